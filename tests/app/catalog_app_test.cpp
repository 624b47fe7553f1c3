// The application in process over an in-memory terminal, driven by keys
// as a user drives it: the commands it enables follow the focused window
// through whatever redraws the others, every menu's items and which of them
// are greyed with no window open, and the Information and About boxes as
// drawn. The screen is read from the cells the program flushes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/catalog_app.h"
#include "app/program_info.h"
#include "catalog/map_list_file.h"
#include "platform/file_system.h"
#include "support/memory_terminal.h"
#include "support/menu_colours.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "text/short_string.h"
#include "tui/objects/counted_str.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/widget_streams.h"
#include "views/catalog_commands.h"
#include "views/catalog_window.h"
#include "views/list_window.h"

namespace {

namespace colours = test::menu_colours;

constexpr int kCols = 80;
constexpr int kLines = 25;
const std::string kLabel = "QUIRVANE " + std::string(kProgramVersion);

// The cells of line y from column `from` up to, not including, `to`, as
// their code page 437 bytes: a column is an index.
std::string Cells(const TScreenBuffer& screen, int y, int from, int to) {
  std::string text;
  for (int x = from; x < to; ++x)
    text += static_cast<char>(screen.At(x, y).Char);
  return text;
}
std::string Line(const TScreenBuffer& screen, int y) {
  return Cells(screen, y, 0, screen.Width());
}

bool OnScreen(const TScreenBuffer& screen, const std::string& text) {
  return test::ScreenText(screen).find(text) != std::string::npos;
}

// The frame glyphs, as the framework writes them.
constexpr char kBoxTopLeft = static_cast<char>(218);
constexpr char kBoxTopRight = static_cast<char>(191);
constexpr char kBoxBottomLeft = static_cast<char>(192);
constexpr char kBoxDivider = static_cast<char>(195);
constexpr char kDoubleTopLeft = static_cast<char>(201);
constexpr char kDoubleTopRight = static_cast<char>(187);
constexpr char kDoubleBottomLeft = static_cast<char>(200);
constexpr char kDoubleBottomRight = static_cast<char>(188);
constexpr uint8_t kDesktopPattern = 176;

// One line of an open menu box: "text|shortcut", or "-" for a separator;
// with the attribute of the item text's last character, which is never
// its highlighted letter.
struct MenuLine {
  std::string Text;
  uint8_t Attr = 0;
};

// The lines of the menu box open under the menu bar: the only single-line
// frame whose corner is on line 1 while no window or only the front one is
// open.
std::vector<MenuLine> OpenMenuBox(const TScreenBuffer& screen) {
  const std::string top = Line(screen, 1);
  const size_t left = top.find(kBoxTopLeft);
  if (left == std::string::npos)
    return {};
  const size_t right = top.find(kBoxTopRight, left);
  std::vector<MenuLine> lines;
  for (int y = 2; y < screen.Height(); ++y) {
    const char corner = static_cast<char>(screen.At(left, y).Char);
    if (corner == kBoxBottomLeft)
      break;
    if (corner == kBoxDivider) {
      lines.push_back({"-"});
      continue;
    }
    const std::string inside = Cells(screen, y, left + 1, right);
    const size_t from = inside.find_first_not_of(' ');
    const std::string item = TrimSpaces(inside);
    const size_t gap = item.find("  ");
    const std::string text = item.substr(0, gap);
    MenuLine line{text};
    if (gap != std::string::npos)
      line.Text += "|" + TrimSpaces(item.substr(gap));
    line.Attr =
        screen.At(static_cast<int>(left + 1 + from + text.size() - 1), y).Attr;
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Texts(const std::vector<MenuLine>& lines) {
  std::vector<std::string> texts;
  for (const MenuLine& line : lines)
    texts.push_back(line.Text);
  return texts;
}

bool Greyed(uint8_t attr) {
  return attr == colours::kDisabled || attr == colours::kSelectedDisabled;
}
bool Enabled(uint8_t attr) {
  return attr == colours::kNormal || attr == colours::kSelected;
}

struct ExpectedMenu {
  KeyCode Key;        // Alt and the letter that opens it.
  const char* Title;  // On the menu bar.
  std::vector<std::string> Lines;
};

const std::vector<ExpectedMenu>& Menus() {
  static const std::vector<ExpectedMenu> menus = {
      {kbAltF,
       "File",
       {"New", "Open...|F3", "Save|F2", "Save as...", "Save all", "Revert",
        "Export...", "-", "Change dir", "DOS shell", "Exit|Alt+X"}},
      {kbAltE,
       "Edit",
       {"Add|Ins", "Add files...", "Change|Enter", "Delete|Del", "-",
        "Undo|Alt+Backspace", "Redo|Ctrl+Y"}},
      {kbAltS,
       "Search",
       {"Find|Ctrl+F", "Find again|Ctrl+A", "Find in catalogs...|Ctrl+G"}},
      {kbAltO,
       "Options",
       {"EGA lines|Ctrl+E", "-", "Filename order|Ctrl+N", "Map order|Ctrl+M"}},
      {kbAltW, "Window", {"Cascade", "Tile", "Close all", "-", "New window"}},
      {kbAltH, "Help", {"Info|F1", "About", "-", "Map list|F4"}},
  };
  return menus;
}

// The attribute of "Save" in the status line's " F2 Save" item.
uint8_t StatusSaveAttr(const TScreenBuffer& screen) {
  const int y = screen.Height() - 1;
  const size_t col = Line(screen, y).find("F2 Save");
  EXPECT_NE(col, std::string::npos) << test::ScreenText(screen);
  if (col == std::string::npos)
    return 0;
  return screen.At(static_cast<int>(col) + 4, y).Attr;
}

// The desktop with no window on it: only its pattern between the menu bar
// and the status line.
::testing::AssertionResult EmptyDesktop(const TScreenBuffer& screen) {
  for (int y = 1; y < screen.Height() - 1; ++y) {
    for (int x = 0; x < screen.Width(); ++x) {
      if (screen.At(x, y).Char != kDesktopPattern)
        return ::testing::AssertionFailure()
               << "line " << y << " column " << x << "\n"
               << test::ScreenText(screen);
    }
  }
  return ::testing::AssertionSuccess();
}

// A catalog row: the name in columns 1-8, the extension in 10-12, the map
// code in 14-16.
std::string Row(const std::string& name,
                const std::string& ext,
                const std::string& map) {
  return name + std::string(8 - name.size(), ' ') + ' ' + ext +
         std::string(3 - ext.size(), ' ') + ' ' + map;
}

std::string FileBytes(const std::vector<std::string>& rows) {
  std::string bytes;
  for (const std::string& row : rows)
    bytes += row + "\r\n";
  return bytes;
}

// The application over an 80 x 25 in-memory terminal, its settings in a
// directory of its own where none were saved. A test lists steps; each
// runs when the program next waits for input, with the screen it shows
// then in terminal.Shown, and may queue keys. Run adds Alt+X and runs the
// program to its end.
class CatalogAppRun : public ::testing::Test {
 protected:
  CatalogAppRun() {
    RegisterWidgetTypes();
    RegisterListWindows();
    RegisterCatalogWindow();
    info_.ProgramDir = dir_.Path() + "/";
    info_.ProgramName = "QUIRVANE";
    info_.SettingsDir = dir_.Path() + "/";
    terminal_.WhenEmpty = [this] { NextStep(); };
  }

  // Starts the application with the catalogs named, each a file in the
  // test's directory.
  CatalogApp& Start(const std::vector<std::string>& names = {}) {
    std::vector<std::string> catalogs;
    for (const std::string& name : names)
      catalogs.push_back(dir_ / name);
    app_.reset();
    app_ = std::make_unique<CatalogApp>(terminal_, info_, files_, catalogs);
    return *app_;
  }

  void Then(std::function<void()> step) { steps_.push_back(std::move(step)); }
  void ThenKeys(std::initializer_list<KeyCode> keys) {
    const std::vector<KeyCode> queued(keys);
    Then([this, queued] { Keys(queued); });
  }
  void Keys(const std::vector<KeyCode>& keys) {
    for (const KeyCode key : keys)
      terminal_.Key(key);
  }
  void Type(const std::string& text) {
    for (const char c : text)
      terminal_.Key(CharKeyCode(c));
  }

  void Run() {
    ThenKeys({kbAltX});
    app_->Run();
    EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps never ran";
  }

  const TScreenBuffer& Shown() const { return terminal_.Shown; }

  // The members of commands that are enabled now, or disabled now.
  static std::vector<Command> CommandsWhere(const TCommandSet& commands,
                                            bool enabled) {
    std::vector<Command> found;
    for (int c = 0; c < TCommandSet::kSize; ++c) {
      const auto command = static_cast<Command>(c);
      if (commands.Has(command) && TView::CommandEnabled(command) == enabled)
        found.push_back(command);
    }
    return found;
  }

  // The catalog window in front.
  static CatalogWindow* Front() {
    return dynamic_cast<CatalogWindow*>(TProgram::Desktop->Current);
  }
  // Its file name and its focused row, or what stands in their place.
  static std::string FrontName() {
    return Front() != nullptr ? Front()->FileName() : "<no catalog window>";
  }
  static std::string FrontRow() {
    if (Front() == nullptr || Front()->Document().Count() == 0)
      return "<no row>";
    return std::string(StrOf(Front()->CurrentRow()));
  }

  // Each menu's lines, opened with its Alt key and closed with Esc, one
  // step for each; read as `read` says once all are read.
  void ThenReadMenus(
      std::function<void(const std::vector<std::vector<MenuLine>>&)> read) {
    auto boxes = std::make_shared<std::vector<std::vector<MenuLine>>>();
    for (const ExpectedMenu& menu : Menus()) {
      const KeyCode key = menu.Key;
      Then([this, key] { Keys({key}); });
      Then([this, boxes] {
        boxes->push_back(OpenMenuBox(Shown()));
        Keys({kbEsc});
      });
    }
    Then([this, boxes, read] {
      EXPECT_TRUE(OpenMenuBox(Shown()).empty()) << test::ScreenText(Shown());
      read(*boxes);
    });
  }

  // Which items of every menu are greyed, as "Menu/Item"; a line neither
  // greyed nor enabled fails.
  static std::vector<std::string> GreyedItems(
      const std::vector<std::vector<MenuLine>>& boxes) {
    std::vector<std::string> greyed;
    for (size_t i = 0; i < boxes.size(); ++i) {
      for (const MenuLine& line : boxes[i]) {
        if (line.Text == "-")
          continue;
        EXPECT_TRUE(Greyed(line.Attr) || Enabled(line.Attr))
            << line.Text << " attribute " << int{line.Attr};
        if (Greyed(line.Attr))
          greyed.push_back(std::string(Menus()[i].Title) + "/" +
                           line.Text.substr(0, line.Text.find('|')));
      }
    }
    return greyed;
  }

  TempDir dir_;
  ProgramInfo info_;
  FileSystem files_;
  test::MemoryTerminal terminal_{{kCols, kLines}};

 private:
  void NextStep() {
    if (steps_.empty()) {
      // Waiting where no step was planned: a box nobody expected, or a
      // key that was lost. Say what shows, then try to leave.
      if (stray_++ < 5) {
        ADD_FAILURE() << "the program waits after the last step\n"
                      << test::ScreenText(Shown());
        Keys({kbEsc, kbAltX});
      }
      return;
    }
    const std::function<void()> step = std::move(steps_.front());
    steps_.pop_front();
    step();
  }

  std::deque<std::function<void()>> steps_;
  int stray_ = 0;
  // Last, so that it goes before everything it uses.
  std::unique_ptr<CatalogApp> app_;
};

using CatalogAppCommands = CatalogAppRun;
using CatalogAppMenus = CatalogAppRun;
using CatalogAppBoxes = CatalogAppRun;

// Find again in the front window after Save all, which every window
// answers and redraws: the commands stay those of the front window, so its
// remembered text is searched for and the box tells that no further row
// begins with it.
TEST_F(CatalogAppCommands, FindAgainFollowsTheFrontWindowThroughSaveAll) {
  const std::string hammer = Row("HAMMER", "TXT", "A01");
  const std::string nails = Row("NAILS", "DOC", "B02");
  const std::string saw = Row("SAW", "TXT", "A01");
  // Out of file-name order, so that a save shows in the file.
  WriteBytes(dir_ / "ALPHA.QVN", FileBytes({saw, nails}));
  WriteBytes(dir_ / "BRAVO.QVN", FileBytes({nails, hammer}));
  Start({"ALPHA.QVN", "BRAVO.QVN"});
  ASSERT_EQ(FrontName(), dir_ / "BRAVO.QVN");
  Then([&] {
    EXPECT_FALSE(TView::CommandEnabled(cmFindAgain)) << "nothing to find";
    Keys({kbCtrlF});
  });
  Then([&] {
    ASSERT_TRUE(OnScreen(Shown(), " Find file")) << test::ScreenText(Shown());
    Type("HAMMER");
    Keys({kbEnter});
  });
  Then([&] {
    EXPECT_EQ(FrontRow(), hammer);
    EXPECT_TRUE(TView::CommandEnabled(cmFindAgain));
    Keys({kbAltF, CharKeyCode('l')});
  });
  Then([&] {
    EXPECT_EQ(ReadBytes(dir_ / "ALPHA.QVN"), FileBytes({nails, saw}));
    EXPECT_EQ(ReadBytes(dir_ / "BRAVO.QVN"), FileBytes({hammer, nails}));
    EXPECT_EQ(FrontName(), dir_ / "BRAVO.QVN");
    EXPECT_TRUE(TView::CommandEnabled(cmFindAgain));
    Keys({kbCtrlA});
  });
  Then([&] {
    EXPECT_TRUE(OnScreen(Shown(), "No files matching \"HAMMER\" found"))
        << test::ScreenText(Shown());
    EXPECT_TRUE(OnScreen(Shown(), " Information "))
        << test::ScreenText(Shown());
    Keys({kbEnter});
  });
  Then([&] {
    EXPECT_FALSE(OnScreen(Shown(), "No files matching"));
    EXPECT_EQ(FrontRow(), hammer);
  });
  Run();
}

// An empty window in front of one whose catalog has a map list has no Map
// list; the one behind has it again once it is in front; closing the last
// window greys every window command.
TEST_F(CatalogAppCommands, MapListAndWindowCommandsFollowTheFrontWindow) {
  WriteBytes(dir_ / "ALPHA.QVN", FileBytes({Row("HAMMER", "TXT", "A01")}));
  WriteBytes(MapListFileName(dir_ / "ALPHA.QVN"), "A01 Top drawer\r\n");
  Start({"ALPHA.QVN"});
  const TCommandSet all =
      WindowCommands() + EntryCommands() + MapListCommands();
  Then([&] {
    EXPECT_TRUE(TView::CommandEnabled(cmMapList));
    Keys({kbAltW, CharKeyCode('n')});
  });
  Then([&] {
    EXPECT_EQ(FrontName(), "");
    EXPECT_FALSE(TView::CommandEnabled(cmMapList));
    EXPECT_FALSE(TView::CommandEnabled(cmChangeEntry));
    Keys({kbF4});
  });
  Then([&] {
    EXPECT_FALSE(OnScreen(Shown(), " Map list ")) << test::ScreenText(Shown());
    Keys({kbAltF3});
  });
  Then([&] {
    EXPECT_EQ(FrontName(), dir_ / "ALPHA.QVN");
    EXPECT_EQ(CommandsWhere(all, false), std::vector<Command>{cmFindAgain})
        << "all but Find again, with nothing to find";
    Keys({kbAltF3});
  });
  Then([&] {
    EXPECT_EQ(Front(), nullptr);
    EXPECT_EQ(CommandsWhere(all, true), std::vector<Command>{});
  });
  Run();
}

TEST_F(CatalogAppMenus, EveryMenuShowsItsItemsShortcutsAndSeparators) {
  Start();
  // F10 takes the menu bar at its first menu; Enter opens it, Right each
  // next one.
  ThenKeys({kbF10, kbEnter});
  for (const ExpectedMenu& menu : Menus()) {
    Then([&] {
      SCOPED_TRACE(std::string("F10 to ") + menu.Title);
      EXPECT_EQ(Texts(OpenMenuBox(Shown())), menu.Lines)
          << test::ScreenText(Shown());
      Keys({kbRight});
    });
  }
  ThenKeys({kbEsc, kbEsc});
  ThenReadMenus([](const std::vector<std::vector<MenuLine>>& boxes) {
    ASSERT_EQ(boxes.size(), Menus().size());
    for (size_t i = 0; i < boxes.size(); ++i)
      EXPECT_EQ(Texts(boxes[i]), Menus()[i].Lines) << Menus()[i].Title;
  });
  // With the bar taken, a letter opens its menu and the next one chooses
  // an item: Help, About.
  ThenKeys({kbF10, CharKeyCode('h')});
  Then([&] {
    EXPECT_EQ(Texts(OpenMenuBox(Shown())), Menus().back().Lines);
    Keys({CharKeyCode('a')});
  });
  Then([&] {
    EXPECT_NE(Line(Shown(), 8).find(kLabel), std::string::npos)
        << test::ScreenText(Shown());
    Keys({kbEnter});
  });
  Run();
}

// With no catalog window, the commands that need one are greyed in the
// menus and on the status line, whichever way the last window went; a new
// window enables them again.
TEST_F(CatalogAppMenus, WindowCommandsAreGreyedWhileNoWindowIsOpen) {
  const std::vector<std::string> withEmptyWindow = {
      "File/Revert", "Edit/Change",       "Edit/Delete",  "Edit/Undo",
      "Edit/Redo",   "Search/Find",       "Search/Find again",
      "Help/Map list"};
  const std::vector<std::string> withoutWindow = {
      "File/Save",         "File/Save as...", "File/Save all",
      "File/Revert",       "File/Export...",  "Edit/Add",
      "Edit/Add files...", "Edit/Change",     "Edit/Delete",
      "Edit/Undo",         "Edit/Redo",       "Search/Find",
      "Search/Find again", "Window/Cascade",  "Window/Tile",
      "Window/Close all",  "Help/Map list"};
  const std::vector<std::vector<KeyCode>> kCloseKeys = {
      {kbAltW, CharKeyCode('o')}, {kbAltF3}};
  for (const std::vector<KeyCode>& close : kCloseKeys) {
    SCOPED_TRACE(close.size() == 1 ? "Alt+F3" : "Window/Close all");
    {
      const auto withEmpty = [&](const std::vector<std::vector<MenuLine>>& b) {
        EXPECT_EQ(GreyedItems(b), withEmptyWindow);
        EXPECT_EQ(StatusSaveAttr(Shown()), colours::kNormal);
      };
      Start();
      ThenReadMenus(withEmpty);
      Then([&] { Keys(close); });
      Then([&] {
        EXPECT_EQ(Front(), nullptr);
        EXPECT_TRUE(EmptyDesktop(Shown()));
        EXPECT_EQ(StatusSaveAttr(Shown()), colours::kDisabled);
      });
      ThenReadMenus([&](const std::vector<std::vector<MenuLine>>& boxes) {
        EXPECT_EQ(GreyedItems(boxes), withoutWindow);
        Keys({kbAltF, CharKeyCode('n')});
      });
      Then([&] {
        ASSERT_NE(Front(), nullptr);
        EXPECT_EQ(StatusSaveAttr(Shown()), colours::kNormal);
      });
      ThenReadMenus(withEmpty);
      Run();
    }
  }
}

// The Information box: two lines centred, the box centred on the desktop.
// The box that tells what a read left out shows over the rows just read,
// not over an empty window.
TEST_F(CatalogAppBoxes, TheReadNotesShowOverTheRowsRead) {
  const std::string first = Row("ALPHA", "TXT", "A01");
  const std::string second = Row("BETA", "TXT", "A01");
  WriteBytes(dir_ / "DUP.QVN", FileBytes({second, first, second}));
  Then([&] {
    EXPECT_TRUE(OnScreen(Shown(), "1 repeated file name was dropped"))
        << test::ScreenText(Shown());
    EXPECT_EQ(Cells(Shown(), 2, 1, 17), first) << test::ScreenText(Shown());
    EXPECT_EQ(Cells(Shown(), 3, 1, 17), second);
    Keys({kbEnter});
  });
  Start({"DUP.QVN"});
  Run();
}

// A Find that lands on a row that does not begin with the text says so on
// the status line until the next key; one that finds it says nothing.
TEST_F(CatalogAppBoxes, AMissedFindIsToldOnTheStatusLine) {
  WriteBytes(dir_ / "CAT.QVN", FileBytes({Row("BETA", "TXT", "A01"),
                                          Row("GAMMA", "TXT", "B07")}));
  const auto statusLine = [this] { return Line(Shown(), kLines - 1); };
  Then([&] {
    Keys({kbCtrlF});
    Type("QQQQ");
    Keys({kbEnter});
  });
  Then([&] {
    EXPECT_NE(statusLine().find("No row begins with \"QQQQ\""),
              std::string::npos)
        << statusLine();
    EXPECT_EQ(FrontRow(), Row("GAMMA", "TXT", "B07"));
    Keys({kbUp});
  });
  Then([&] {
    EXPECT_EQ(statusLine().find("No row begins"), std::string::npos)
        << statusLine();
    Keys({kbCtrlM});  // map order
    Keys({kbCtrlF});
    Type("B7");
    Keys({kbEnter});
  });
  Then([&] {
    EXPECT_EQ(statusLine().find("No row begins"), std::string::npos)
        << "B7 is B07, found: " << statusLine();
    Keys({kbCtrlF});
    Type("A02");
    Keys({kbEnter});
  });
  Then([&] {
    EXPECT_NE(statusLine().find("No row begins with \"A02\""),
              std::string::npos)
        << statusLine();
  });
  Start({"CAT.QVN"});
  Run();
}

// A window restored from the settings tells what its read left out once
// the desktop is on screen, over its rows, and the keys reach the box.
TEST_F(CatalogAppBoxes, ARestoredWindowTellsItsReadNotesOnTheScreen) {
  const std::string first = Row("ALPHA", "TXT", "A01");
  const std::string second = Row("BETA", "TXT", "A01");
  WriteBytes(dir_ / "DUP.QVN", FileBytes({second, first, second}));
  ThenKeys({kbEnter});  // the box at the first start
  Start({"DUP.QVN"}).SaveDesktop();
  Run();
  Then([&] {
    EXPECT_TRUE(OnScreen(Shown(), "1 repeated file name was dropped"))
        << test::ScreenText(Shown());
    EXPECT_EQ(Cells(Shown(), 2, 1, 17), first) << test::ScreenText(Shown());
    Keys({kbEnter});
  });
  Then([&] {
    EXPECT_FALSE(OnScreen(Shown(), "repeated file name")) << test::ScreenText(Shown());
    EXPECT_EQ(FrontName(), dir_ / "DUP.QVN");
  });
  Start();
  Run();
}

TEST_F(CatalogAppBoxes, InfoShowsTheRowLayout) {
  const std::vector<std::vector<KeyCode>> kWays = {{kbF1},
                                                   {kbAltH, CharKeyCode('i')}};
  Start();
  for (const std::vector<KeyCode>& keys : kWays) {
    Then([&] { Keys(keys); });
    Then([&] {
      SCOPED_TRACE(keys.size() == 1 ? "F1" : "Help/Info");
      int titleRow = -1, nameRow = -1, layoutRow = -1;
      for (int y = 1; y < kLines - 1; ++y) {
        const std::string text = Line(Shown(), y);
        if (text.find("Information") != std::string::npos)
          titleRow = y;
        if (text.find("Quirvane") != std::string::npos)
          nameRow = y;
        if (text.find("<filename> <ext> <map>") != std::string::npos)
          layoutRow = y;
      }
      ASSERT_GE(titleRow, 0) << test::ScreenText(Shown());
      EXPECT_EQ(layoutRow, nameRow + 1);
      const std::string top = Line(Shown(), titleRow);
      const int left = static_cast<int>(top.find(kDoubleTopLeft));
      const int right = static_cast<int>(top.find(kDoubleTopRight));
      EXPECT_EQ(left + right, kCols - 1);
      int bottomRow = titleRow + 1;
      while (bottomRow < kLines - 2 &&
             static_cast<char>(Shown().At(left, bottomRow).Char) !=
                 kDoubleBottomLeft)
        ++bottomRow;
      EXPECT_EQ(titleRow + bottomRow, 1 + kLines - 2)
          << test::ScreenText(Shown());
      const size_t nameCol = Line(Shown(), nameRow).find("Quirvane");
      const size_t layoutCol =
          Line(Shown(), layoutRow).find("<filename> <ext> <map>");
      EXPECT_EQ(2 * nameCol + 8, 2 * layoutCol + 22);
      Keys({kbEnter});
    });
    Then([&] {
      EXPECT_FALSE(OnScreen(Shown(), "Information"))
          << test::ScreenText(Shown());
    });
  }
  Run();
}

// The About box stands at desktop (20,5)-(60,17): screen lines 6 to 17,
// columns 20 to 59. The name and version, then four credit lines with an
// empty line after the first, each centred.
TEST_F(CatalogAppBoxes, AboutHasFixedBoundsAndNameVersionFirst) {
  Start();
  ThenKeys({kbAltH, CharKeyCode('a')});
  Then([&] {
    const TScreenBuffer& s = Shown();
    ASSERT_TRUE(OnScreen(s, "Information")) << test::ScreenText(s);
    EXPECT_EQ(static_cast<char>(s.At(20, 6).Char), kDoubleTopLeft);
    EXPECT_EQ(static_cast<char>(s.At(59, 6).Char), kDoubleTopRight);
    EXPECT_EQ(static_cast<char>(s.At(20, 17).Char), kDoubleBottomLeft);
    EXPECT_EQ(static_cast<char>(s.At(59, 17).Char), kDoubleBottomRight);
    std::vector<std::string> lines;
    for (int y = 7; y < 17; ++y) {
      const std::string line = TrimSpaces(Cells(s, y, 21, 59));
      if (line.find("OK") != std::string::npos)
        break;
      if (!line.empty() || !lines.empty())
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty())
      lines.pop_back();
    ASSERT_EQ(lines.size(), 6u) << test::ScreenText(s);
    EXPECT_EQ(lines[0], kLabel);
    for (const size_t i : {1u, 3u, 4u, 5u})
      EXPECT_FALSE(lines[i].empty()) << i;
    EXPECT_TRUE(lines[2].empty());
    // Centred: as much room on the left as on the right, give or take one.
    for (int y = 7; y < 15; ++y) {
      const std::string inside = Cells(s, y, 21, 59);
      if (TrimSpaces(inside).empty())
        continue;
      const int leftRoom = static_cast<int>(inside.find_first_not_of(' '));
      const int rightRoom =
          static_cast<int>(inside.size() - 1 - inside.find_last_not_of(' '));
      EXPECT_LE(std::abs(leftRoom - rightRoom), 1) << inside;
    }
    Keys({kbEnter});
  });
  Then([&] {
    EXPECT_FALSE(OnScreen(Shown(), "Information")) << test::ScreenText(Shown());
  });
  Run();
}

}  // namespace
