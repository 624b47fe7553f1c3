// The catalog window on a running application over an in-memory terminal:
// rows inserted and deleted in both orders, the modified mark in the
// title, the question before changes are lost and each answer to it,
// saving and Save as, also when the write fails or the file changed on
// disk since it was read, the broadcasts of Save all and Close all, the
// commands each draw enables, the count of catalog windows, the recovery
// copies written when the program is made to end, and the stored form that
// brings a window back with its catalog read again.
#include "views/catalog_window.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalog/generated_file.h"
#include "catalog/map_list_file.h"
#include "support/collection_texts.h"
#include "support/faulty_files.h"
#include "support/memory_terminal.h"
#include "support/recording_sink.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "tui/dialogs/history.h"
#include "tui/objects/counted_str.h"
#include "tui/widgets/application.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/scroll_bar.h"
#include "tui/widgets/widget_streams.h"
#include "views/catalog_commands.h"

namespace {

using Texts = std::vector<std::string>;

// A catalog row: the name in columns 1-8, the extension in 10-12, the map
// code in 14-16.
std::string Row(const std::string& name,
                const std::string& ext,
                const std::string& map) {
  return name + std::string(8 - name.size(), ' ') + ' ' + ext +
         std::string(3 - ext.size(), ' ') + ' ' + map;
}

const std::string kBeta = Row("BETA", "TXT", "A01");
const std::string kDelta = Row("DELTA", "DOC", "C02");
const std::string kGamma = Row("GAMMA", "TXT", "B07");

std::string FileBytes(const Texts& rows) {
  std::string bytes;
  for (const std::string& row : rows)
    bytes += row + "\r\n";
  return bytes;
}

struct CatalogFixture : ::testing::Test {
  CatalogFixture() {
    terminal.WhenEmpty = [this] {
      Shown.push_back(terminal.Shown);
      if (!Script.empty()) {
        const std::function<void()> step = std::move(Script.front());
        Script.pop_front();
        step();
      }
    };
    ClearHistory();
  }
  ~CatalogFixture() override { ClearHistory(); }

  // Each step runs when the program waits for input, after the screen it
  // shows then is kept in Shown.
  void ThenKey(KeyCode code) {
    Script.push_back([this, code] { terminal.Key(code); });
  }
  // Types text over what the focused line holds, then Enter.
  void ThenType(const std::string& text) {
    Script.push_back([this, text] {
      for (char c : text)
        terminal.Key(CharKeyCode(c));
      terminal.Key(kbEnter);
    });
  }
  std::string ShownText(size_t i) const {
    return test::ScreenText(Shown.at(i));
  }

  CatalogWindow* NewWindow() {
    return static_cast<CatalogWindow*>(app.InsertWindow(
        std::make_unique<CatalogWindow>(TRect(0, 0, 60, 20), services)));
  }
  // A window showing the catalog file name, written with rows first, and
  // its map list with mapLines when there are any.
  CatalogWindow* Opened(const std::string& name,
                        const Texts& rows,
                        const Texts& mapLines = {}) {
    WriteBytes(dir / name, FileBytes(rows));
    if (!mapLines.empty())
      WriteBytes(MapListFileName(dir / name), FileBytes(mapLines));
    CatalogWindow* window = NewWindow();
    window->OpenFile(dir / name);
    return window;
  }
  static Texts MapOrder(const CatalogWindow& window) {
    return TextsOf(window.MapOrder());
  }

  TempDir dir;
  FaultyFiles files;
  RecordingSink sink;
  // Declared before the application, whose desktop destroys the windows
  // that count themselves here.
  int16_t windowCount = 0;
  test::MemoryTerminal terminal{{80, 25}};
  TApplication app{terminal, TProgram::Parts{}};
  TProgramHost host{&app};
  CatalogServices services{files, sink, host, windowCount};
  std::deque<std::function<void()>> Script;
  std::vector<TScreenBuffer> Shown;
};

// --- rows ---

// A catalog read again or cleared drops the old map order at once and
// gets the new one.
TEST_F(CatalogFixture, AReadOrAClearGivesTheMapOrderOfTheNewRows) {
  CatalogWindow* w = Opened("CAT.QVN", {kDelta, kBeta, kGamma});
  EXPECT_TRUE(w->Document().OrdersAgree());
  EXPECT_EQ(MapOrder(*w), (Texts{kBeta, kGamma, kDelta}));

  WriteBytes(dir / "NEXT.QVN", FileBytes({kGamma}));
  w->OpenFile(dir / "NEXT.QVN");
  EXPECT_TRUE(w->Document().OrdersAgree());
  w->ShowMapOrder();
  EXPECT_EQ(MapOrder(*w), (Texts{kGamma}));
  EXPECT_EQ(StrOf(w->CurrentRow()), kGamma);

  w->ClearCatalog();
  EXPECT_TRUE(w->Document().OrdersAgree());
  EXPECT_EQ(MapOrder(*w), Texts{});
}

// The system's files, but the reads of a file after it was sought back to
// its start (the read that follows the pass that picks the first rows) wait
// until Open says so.
class GatedFiles : public FileSystem {
 public:
  off_t Seek(int fd, off_t offset) override {
    seeked_ = true;
    return FileSystem::Seek(fd, offset);
  }
  ssize_t Read(int fd, void* buffer, std::size_t size) override {
    if (seeked_) {
      std::unique_lock<std::mutex> lock(mutex_);
      opened_.wait(lock, [this] { return open_; });
    }
    return FileSystem::Read(fd, buffer, size);
  }
  void Open() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  std::atomic<bool> seeked_ = false;
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

void Press(CatalogWindow& w, KeyCode code) {
  TEvent event;
  event.What = evKeyDown;
  event.KeyDown.Code = code;
  w.HandleEvent(event);
}

// A large catalog shows its first rows while the rest is read: moves among
// them are answered at once; a move past them, or a command on the rows,
// waits for the read and then lands where it would have with all rows
// there; the window takes in the rows once the read is done.
TEST_F(CatalogFixture, ALargeCatalogIsShownWhileItIsRead) {
  Texts rows;
  std::string bytes;
  for (int i = 0; i < 300000; ++i) {
    rows.push_back(Row("R" + std::to_string(100000 + i), "TXT", "A01"));
  }
  // Out of order, so that the read has to sort.
  for (std::size_t i = 0; i < rows.size(); ++i)
    bytes += rows[(i * 7919) % rows.size()] + "\r\n";
  WriteBytes(dir / "BIG.QVN", bytes);
  GatedFiles gated;
  CatalogServices slow{gated, sink, host, windowCount};
  auto* w = static_cast<CatalogWindow*>(app.InsertWindow(
      std::make_unique<CatalogWindow>(TRect(0, 0, 60, 20), slow)));
  w->OpenFile(dir / "BIG.QVN");
  ASSERT_TRUE(w->Document().Loading());
  EXPECT_EQ(slow.ReadsGoingOn, 1) << "for the idle moments to look at";
  EXPECT_EQ(w->FileName(), dir / "BIG.QVN");
  EXPECT_FALSE(w->IsModified());
  EXPECT_EQ(StrOf(w->Document().At(kFileNameOrder, 0)), rows[0]);
  for (int i = 0; i < 3; ++i)
    Press(*w, kbDown);
  Press(*w, kbPgDn);
  EXPECT_EQ(StrOf(w->CurrentRow()), rows[3 + 17]);
  Press(*w, kbEnd);
  EXPECT_EQ(StrOf(w->CurrentRow()), rows.back());
  EXPECT_EQ(StrOf(w->Document().At(kFileNameOrder, w->TopRow)),
            rows[rows.size() - 18]);
  Press(*w, kbUp);
  EXPECT_EQ(StrOf(w->CurrentRow()), rows[rows.size() - 2]);
  EXPECT_TRUE(w->Document().Loading()) << "all of it answered at once";

  // Past the last rows known, the read is waited for.
  gated.Open();
  for (int i = 0; i < 40; ++i)
    Press(*w, kbPgUp);
  EXPECT_FALSE(w->Document().Loading());
  EXPECT_EQ(slow.ReadsGoingOn, 0);
  EXPECT_EQ(w->Document().Count(), static_cast<int32_t>(rows.size()));
  EXPECT_EQ(StrOf(w->CurrentRow()), rows[rows.size() - 2 - 40 * 17]);
  EXPECT_TRUE(w->Document().OrdersAgree());
  EXPECT_TRUE(sink.messages.empty());

  // A window closed while its read goes on stops the read.
  GatedFiles closing;
  CatalogServices other{closing, sink, host, windowCount};
  auto* second = static_cast<CatalogWindow*>(app.InsertWindow(
      std::make_unique<CatalogWindow>(TRect(0, 0, 60, 20), other)));
  second->OpenFile(dir / "BIG.QVN");
  ASSERT_TRUE(second->Document().Loading());
  closing.Open();
  ASSERT_EQ(other.ReadsGoingOn, 1);
  second->Close();
  CollectDestroyed();
  EXPECT_EQ(other.ReadsGoingOn, 0);
  EXPECT_EQ(windowCount, 1);
  EXPECT_TRUE(sink.messages.empty());
  w->Close();
  CollectDestroyed();
}

TEST_F(CatalogFixture, InsertRowGoesIntoBothOrdersAndTakesTheFocus) {
  CatalogWindow* w = Opened("CAT.QVN", {kBeta, kDelta});
  ASSERT_EQ(w->LastRow, 1);
  EXPECT_TRUE(w->InsertRow(kGamma));
  EXPECT_EQ(TextsOf(w->Rows()), (Texts{kBeta, kDelta, kGamma}));
  EXPECT_EQ(MapOrder(*w), (Texts{kBeta, kGamma, kDelta}));
  EXPECT_EQ(w->LastRow, 2);
  EXPECT_EQ(w->CurRow, 2);
  EXPECT_TRUE(w->IsModified()) << "the rows differ from the file";
  EXPECT_EQ(w->Title, "<" + (dir / "CAT.QVN") + ">");

  // In map order the focus goes to the new row's place there.
  w->ShowMapOrder();
  const std::string alpha = Row("ALPHA", "", "Z09");
  EXPECT_TRUE(w->InsertRow(alpha));
  EXPECT_EQ(w->Rows().At(0), w->MapOrder().At(3))
      << "one string in both orders";
  EXPECT_EQ(w->CurRow, 3);
  EXPECT_EQ(std::string(StrOf(w->CurrentRow())), alpha);
  w->ShowFileNameOrder();
  EXPECT_EQ(w->CurRow, 0);
  EXPECT_TRUE(Shown.empty()) << "no box was shown";
}

TEST_F(CatalogFixture, ADuplicateFileNameIsRefusedWithABoxAndChangesNothing) {
  CatalogWindow* w = Opened("CAT.QVN", {kBeta, kDelta, kGamma});
  w->FocusItem(2);
  ThenKey(kbEnter);
  EXPECT_FALSE(w->InsertRow(Row("BETA", "TXT", "Z01")));
  ASSERT_EQ(Shown.size(), 1u);
  const std::string box = ShownText(0);
  EXPECT_NE(box.find("Information"), std::string::npos) << box;
  EXPECT_NE(box.find("Cannot add \"BETA     TXT Z01\","), std::string::npos)
      << box;
  EXPECT_NE(box.find("duplicate filename."), std::string::npos) << box;
  EXPECT_EQ(TextsOf(w->Rows()), (Texts{kBeta, kDelta, kGamma}));
  EXPECT_EQ(MapOrder(*w), (Texts{kBeta, kGamma, kDelta}));
  EXPECT_EQ(w->CurRow, 2);
  EXPECT_EQ(w->LastRow, 2);
  EXPECT_FALSE(w->IsModified());
}

TEST_F(CatalogFixture, DeleteCurrentRowRemovesTheFocusedRowOfTheOrderShown) {
  struct Case {
    const char* Name;
    uint8_t Order;
    int32_t Focus;
    Texts Left;
    int32_t CurRow;
  };
  const Case cases[] = {
      {"file-name order, middle row", kFileNameOrder, 1, {kBeta, kGamma}, 1},
      {"file-name order, last row", kFileNameOrder, 2, {kBeta, kDelta}, 1},
      {"map order, middle row", kMapOrder, 1, {kBeta, kDelta}, 1},
      {"map order, last row", kMapOrder, 2, {kBeta, kGamma}, 1},
  };
  for (const Case& c : cases) {
    CatalogWindow* w = Opened("CAT.QVN", {kBeta, kDelta, kGamma});
    if (c.Order == kMapOrder)
      w->ShowMapOrder();
    w->FocusItem(c.Focus);
    EXPECT_TRUE(w->DeleteCurrentRow()) << c.Name;
    EXPECT_EQ(TextsOf(w->Rows()), c.Left) << c.Name;
    EXPECT_EQ(w->MapOrder().Count(), 2) << c.Name;
    EXPECT_EQ(w->CurRow, c.CurRow) << c.Name;
    EXPECT_EQ(w->LastRow, 1) << c.Name;
    EXPECT_TRUE(w->IsModified()) << c.Name;
    w->SetModified(false);
    w->Close();
  }

  CatalogWindow* only = Opened("ONE.QVN", {kBeta});
  EXPECT_TRUE(only->DeleteCurrentRow());
  EXPECT_EQ(only->Rows().Count(), 0);
  EXPECT_EQ(only->MapOrder().Count(), 0);
  EXPECT_EQ(only->LastRow, -1);
  EXPECT_FALSE(only->DeleteCurrentRow()) << "nothing left to delete";
}

TEST_F(CatalogFixture, RowsShowTheirMapDescriptionInEitherOrder) {
  CatalogWindow* w = Opened("CAT.QVN", {kBeta, kDelta, kGamma},
                            {"A01 First map", "B07 Second map"});
  EXPECT_EQ(w->GetText(0), kBeta + " First map");
  EXPECT_EQ(w->GetText(1), kDelta + " ") << "C02 is not listed";
  EXPECT_EQ(w->GetText(3), "");
  w->ShowMapOrder();
  EXPECT_EQ(w->GetText(1), kGamma + " Second map");
}

// Rows cut short in a file edited by hand have no map field: they show with
// one trailing space and no description.
TEST_F(CatalogFixture, ARowWithoutAMapFieldShowsNoDescription) {
  CatalogWindow* w =
      Opened("CAT.QVN", {"README", "NOTES    TXT"}, {"A01 First map"});
  EXPECT_EQ(w->GetText(0), "NOTES    TXT ");
  EXPECT_EQ(w->GetText(1), "README ");
}

// --- the title and the question ---

TEST_F(CatalogFixture, ACatalogThatRunsOutOfMemoryLeavesTheWindowUntitled) {
  // The file's rows take the window's memory; the window must not keep its
  // name, or a save would write its empty catalog over the file.
  const std::string big = dir / "BIG.QVN";
  GeneratedFile generated(big, 18 * 1000, [](uint64_t i) {
    return Row("R" + std::to_string(i % 1000000), "TXT", "A01") + "\r\n";
  });
  generated.ExhaustAtRead = 1;
  CatalogServices exhausted{generated, sink, host, windowCount};
  auto* window = static_cast<CatalogWindow*>(app.InsertWindow(
      std::make_unique<CatalogWindow>(TRect(0, 0, 60, 20), exhausted)));
  window->OpenFile(big);
  EXPECT_EQ(window->FileName(), "");
  EXPECT_EQ(window->Title, "");
  EXPECT_EQ(window->Document().Count(), 0);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_NE(sink.messages[0].find(kNoMemoryText), std::string::npos);
  EXPECT_NE(sink.messages[0].find(big), std::string::npos);
  app.Desktop->Delete(window);
}

// A read or write that runs long shows its progress, here at once, and
// Esc stops it; other keys do not.
// Add files reads the directory typed, with its progress (here at once)
// and Esc to stop it, which adds nothing.
// File/Export writes the rows with their descriptions as CSV to the file
// chosen, asking before it replaces another.
TEST_F(CatalogFixture, ExportWritesTheRowsAsCsv) {
  CatalogWindow* w = Opened("CAT.QVN", {kGamma, kBeta}, {"A01 Shelf, top", "B07 Box \"7\""});
  const std::string csv = dir / "OUT.CSV";
  const std::string expected =
      "name,extension,map,description\r\n"
      "BETA,TXT,A01,\"Shelf, top\"\r\n"
      "GAMMA,TXT,B07,\"Box \"\"7\"\"\"\r\n";
  ThenType(csv);
  w->ExportCatalog();
  EXPECT_EQ(ReadBytes(csv), expected);
  EXPECT_FALSE(w->IsModified());

  WriteBytes(csv, "keep me");
  ThenType(csv);
  ThenKey(CharKeyCode('n'));  // the file already exists: No
  w->ExportCatalog();
  EXPECT_EQ(ReadBytes(csv), "keep me");
  ThenType(csv);
  ThenKey(CharKeyCode('y'));
  w->ExportCatalog();
  EXPECT_EQ(ReadBytes(csv), expected);
}

TEST_F(CatalogFixture, EscStopsTheWalkOfAddFilesAndNothingIsAdded) {
  CatalogWindow* w = Opened("CAT.QVN", {kBeta});
  std::filesystem::create_directories(dir / "files");
  WriteBytes(dir / "files/gamma.txt", "");
  w->ProgressDelay = std::chrono::milliseconds(0);
  Script.push_back([this] {
    for (char c : dir / "files")
      terminal.Key(CharKeyCode(c));
    terminal.Key(kbTab);
    for (char c : std::string("A01"))
      terminal.Key(CharKeyCode(c));
    terminal.Key(kbEnter);
  });
  ThenKey(kbEsc);
  w->AddFiles();
  ASSERT_EQ(Shown.size(), 2u);
  EXPECT_NE(ShownText(0).find("Add files"), std::string::npos) << ShownText(0);
  EXPECT_NE(ShownText(1).find(dir / "files"), std::string::npos) << ShownText(1);
  EXPECT_NE(ShownText(1).find("Esc cancels"), std::string::npos);
  EXPECT_EQ(TextsOf(w->Rows()), (Texts{kBeta}));
  EXPECT_FALSE(w->IsModified());
  EXPECT_FALSE(w->Document().CanUndo());

  // Without Esc the file becomes a row, as one step.
  w->ProgressDelay = std::chrono::seconds(60);
  Script.push_back([this] {
    for (char c : dir / "files")
      terminal.Key(CharKeyCode(c));
    terminal.Key(kbTab);
    for (char c : std::string("B07"))
      terminal.Key(CharKeyCode(c));
    terminal.Key(kbEnter);
  });
  ThenKey(kbEnter);  // the box with the counts
  w->AddFiles();
  EXPECT_EQ(TextsOf(w->Rows()), (Texts{kBeta, Row("GAMMA", "TXT", "B07")}));
  EXPECT_NE(ShownText(Shown.size() - 1).find("1 row was added"),
            std::string::npos)
      << ShownText(Shown.size() - 1);
  w->Undo();
  EXPECT_EQ(TextsOf(w->Rows()), (Texts{kBeta}));
  EXPECT_FALSE(w->IsModified());
}

TEST_F(CatalogFixture, EscStopsALongReadOrWriteWhoseProgressShows) {
  const std::string big = dir / "BIG.QVN";
  GeneratedFile generated(big, off_t{1} << 30, [](uint64_t i) {
    return Row("R" + std::to_string(i % 1000000), "TXT", "A01") + "\r\n";
  });
  CatalogServices slow{generated, sink, host, windowCount};
  auto* w = static_cast<CatalogWindow*>(app.InsertWindow(
      std::make_unique<CatalogWindow>(TRect(0, 0, 60, 20), slow)));
  w->ProgressDelay = std::chrono::milliseconds(0);
  ThenKey(CharKeyCode('x'));
  ThenKey(kbEsc);
  w->OpenFile(big);
  ASSERT_EQ(Shown.size(), 2u);
  const std::string box = ShownText(0);
  EXPECT_NE(box.find("Reading"), std::string::npos) << box;
  EXPECT_NE(box.find(big), std::string::npos) << box;
  EXPECT_NE(box.find("0%"), std::string::npos) << box;
  EXPECT_NE(box.find("Esc cancels"), std::string::npos) << box;
  // Empty and without a name, so that no save can reach the file.
  EXPECT_EQ(w->FileName(), "");
  EXPECT_EQ(w->Title, "");
  EXPECT_EQ(w->Document().Count(), 0);
  EXPECT_TRUE(sink.messages.empty()) << "the user stopped it";
  EXPECT_EQ(TProgram::Desktop->SubViewCount(), 2) << "the box is gone";
  EXPECT_EQ(TProgram::Desktop->Current, w);

  // A stopped write fails as any failed write does: the file as it was,
  // the window modified.
  Shown.clear();
  Texts rows;
  for (int i = 100000; i < 200000; ++i)
    rows.push_back(Row("R" + std::to_string(i), "TXT", "A01"));
  CatalogWindow* many = Opened("MANY.QVN", rows);
  many->InsertRow(kBeta);
  many->SetModified(true);
  many->ProgressDelay = std::chrono::milliseconds(0);
  ThenKey(kbEsc);
  many->SaveCatalog();
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_NE(ShownText(0).find("Writing"), std::string::npos) << ShownText(0);
  EXPECT_TRUE(many->IsModified());
  EXPECT_EQ(ReadBytes(dir / "MANY.QVN"), FileBytes(rows));
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1)
      << "nothing left beside the file";

  // Once all is written, the box says that what follows cannot be stopped.
  Shown.clear();
  many->SaveCatalog();
  ASSERT_FALSE(Shown.empty());
  const std::string last = ShownText(Shown.size() - 1);
  EXPECT_NE(last.find("100%"), std::string::npos) << last;
  EXPECT_NE(last.find("Saving: it cannot be stopped now"), std::string::npos)
      << last;
  EXPECT_EQ(ShownText(0).find("cannot be stopped"), std::string::npos);
  EXPECT_FALSE(many->IsModified());
  // Before the file system it reads through goes.
  app.Desktop->Delete(w);
}

TEST_F(CatalogFixture, TheTitleMarksUnsavedChanges) {
  CatalogWindow* nameless = NewWindow();
  EXPECT_EQ(nameless->Title, "");
  nameless->SetModified(true);
  EXPECT_EQ(nameless->Title, "<>");

  CatalogWindow* named = Opened("CAT.QVN", {kBeta});
  EXPECT_EQ(named->Title, dir / "CAT.QVN");
  named->SetModified(true);
  EXPECT_EQ(named->Title, "<" + (dir / "CAT.QVN") + ">");
  named->SetModified(false);
  EXPECT_EQ(named->Title, dir / "CAT.QVN");

  // The closing mark is the 81st character of the title and is cut off.
  const std::string longName = "/" + std::string(74, 'n') + ".QVN";
  ASSERT_EQ(longName.size(), kMaxFileNameLen);
  named->OpenFile(longName);
  named->SetModified(true);
  EXPECT_EQ(named->Title, "<" + longName);
}

// The catalog asked about: under a name, without one, or under a name
// with every row deleted.
enum class Kind { Named, Nameless, Emptied };

struct Question {
  const char* Name;
  Command Asked;
  Kind Catalog;
  // The answers given, box by box.
  std::vector<KeyCode> Answers;
  bool Valid;
  // Whether the catalog file holds the rows afterwards; the catalog stays
  // modified unless it does.
  bool Saved;
};

TEST_F(CatalogFixture, ClosingOrQuittingAModifiedCatalogAsksFirst) {
  const KeyCode yes = CharKeyCode('y');
  const KeyCode no = CharKeyCode('n');
  const Question cases[] = {
      {"Yes saves", cmClose, Kind::Named, {yes}, true, true},
      {"Yes on quitting", cmQuit, Kind::Named, {yes}, true, true},
      {"No gives the changes up", cmClose, Kind::Named, {no}, true, false},
      {"No on quitting", cmQuit, Kind::Named, {no}, true, false},
      {"Cancel keeps the window", cmClose, Kind::Named, {kbEsc}, false, false},
      {"Cancel on quitting", cmQuit, Kind::Named, {kbEsc}, false, false},
      // Yes asks for a name; cancelling that refuses.
      {"Yes, no name", cmClose, Kind::Nameless, {yes, kbEsc}, false, false},
      {"Quit, no name", cmQuit, Kind::Nameless, {yes, kbEsc}, false, false},
      // The last row deleted: the file is left empty.
      {"Yes, no rows left", cmClose, Kind::Emptied, {yes}, true, true},
      {"No, no rows left", cmClose, Kind::Emptied, {no}, true, false},
  };
  for (const Question& c : cases) {
    Shown.clear();
    const bool named = c.Catalog != Kind::Nameless;
    // The file holds other rows than the window, to see whether the save
    // wrote it.
    CatalogWindow* w = named ? Opened("CAT.QVN", {kGamma}) : NewWindow();
    if (named)
      w->DeleteCurrentRow();
    if (c.Catalog == Kind::Nameless) {
      w->InsertRow(kBeta);
    } else if (c.Catalog == Kind::Named) {
      w->InsertRow(kBeta);
      w->InsertRow(kDelta);
    }
    w->SetModified(true);
    for (KeyCode answer : c.Answers)
      ThenKey(answer);

    EXPECT_EQ(w->Valid(c.Asked), c.Valid) << c.Name;
    ASSERT_EQ(Shown.size(), c.Answers.size()) << c.Name;
    const std::string box = ShownText(0);
    EXPECT_NE(box.find("Warning"), std::string::npos) << c.Name;
    EXPECT_NE(box.find("Save changes?"), std::string::npos) << c.Name;
    EXPECT_NE(box.find("Yes"), std::string::npos) << c.Name;
    EXPECT_NE(box.find("Cancel"), std::string::npos) << c.Name;
    if (named) {
      EXPECT_NE(box.find(dir / "CAT.QVN"), std::string::npos) << c.Name;
    }
    if (c.Answers.size() > 1) {
      EXPECT_NE(ShownText(1).find("Save File"), std::string::npos) << c.Name;
    }
    EXPECT_EQ(w->IsModified(), !c.Saved) << c.Name;
    const std::string saved =
        c.Catalog == Kind::Emptied ? "" : FileBytes({kBeta, kDelta});
    EXPECT_EQ(ReadBytes(dir / "CAT.QVN"), c.Saved ? saved : FileBytes({kGamma}))
        << c.Name;
    EXPECT_TRUE(Script.empty()) << c.Name;

    w->SetModified(false);
    w->Close();
  }

  // Nothing is asked of an unmodified catalog, nor for other commands.
  Shown.clear();
  CatalogWindow* w = Opened("CAT.QVN", {kBeta});
  EXPECT_TRUE(w->Valid(cmClose));
  w->SetModified(true);
  EXPECT_TRUE(w->Valid(cmValid));
  EXPECT_TRUE(Shown.empty());
}

// --- saving ---

TEST_F(CatalogFixture, AFailedSaveKeepsTheCatalogModified) {
  CatalogWindow* w = Opened("CAT.QVN", {kBeta});
  w->InsertRow(kGamma);
  w->SetModified(true);
  files.Fail(FaultyFiles::kWrite, 1, ENOSPC);
  w->SaveCatalog();
  EXPECT_TRUE(w->IsModified());
  EXPECT_EQ(w->Title, "<" + (dir / "CAT.QVN") + ">");
  EXPECT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(ReadBytes(dir / "CAT.QVN"), FileBytes({kBeta}));

  w->SaveCatalog();
  EXPECT_FALSE(w->IsModified());
  EXPECT_EQ(w->Title, dir / "CAT.QVN");
  EXPECT_EQ(ReadBytes(dir / "CAT.QVN"), FileBytes({kBeta, kGamma}));
}

TEST_F(CatalogFixture, AFailedSaveAsChangesNothingInTheWindow) {
  CatalogWindow* w =
      Opened("OLD.QVN", {kBeta, kGamma}, {"A01 First map", "B07 Second map"});
  w->ShowMapOrder();
  w->FindFileText = "BE";
  w->FindMapText = "B07";
  w->SetModified(true);
  files.Fail(FaultyFiles::kWrite, 1, ENOSPC);
  ThenType(dir / "NEW.QVN");
  w->SaveCatalogAs();
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_NE(ShownText(0).find("Save File"), std::string::npos);
  EXPECT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(w->FileName(), dir / "OLD.QVN");
  EXPECT_EQ(w->Order, kMapOrder);
  EXPECT_EQ(w->FindFileText.str(), "BE");
  EXPECT_EQ(w->FindMapText.str(), "B07");
  EXPECT_TRUE(w->IsModified());
  EXPECT_EQ(w->Title, "<" + (dir / "OLD.QVN") + ">");
  struct stat st {};
  EXPECT_NE(::stat((dir / "NEW.QVN").c_str(), &st), 0);

  // Once the write succeeds the window starts afresh under the new name,
  // still with the old name's map list.
  ThenType(dir / "NEW.QVN");
  w->SaveCatalogAs();
  EXPECT_EQ(w->FileName(), dir / "NEW.QVN");
  EXPECT_EQ(w->Order, kFileNameOrder);
  EXPECT_TRUE(w->FindFileText.empty());
  EXPECT_TRUE(w->FindMapText.empty());
  EXPECT_FALSE(w->IsModified());
  EXPECT_EQ(w->Title, dir / "NEW.QVN");
  EXPECT_EQ(ReadBytes(dir / "NEW.QVN"), FileBytes({kBeta, kGamma}));
  EXPECT_EQ(ReadBytes(dir / "OLD.QVN"), FileBytes({kBeta, kGamma}));
  EXPECT_EQ(w->GetText(1), kGamma + " Second map");

  // A cancelled dialog changes nothing either.
  w->SetModified(true);
  ThenKey(kbEsc);
  w->SaveCatalogAs();
  EXPECT_TRUE(w->IsModified());
  EXPECT_EQ(w->FileName(), dir / "NEW.QVN");
}

// Another program's write of the catalog file since the window read it:
// each changes what stat tells in its own way.
struct DiskChange {
  const char* Name;
  std::function<void(const std::string& path)> Change;
  bool Asks;
};

TEST_F(CatalogFixture, SaveAsksBeforeOverwritingAFileChangedOnDisk) {
  const DiskChange cases[] = {
      {"untouched", [](const std::string&) {}, false},
      {"rewritten, another size",
       [](const std::string& path) { WriteBytes(path, FileBytes({kGamma})); },
       true},
      {"replaced by a file of the same size",
       [](const std::string& path) {
         WriteBytes(path + ".tmp", FileBytes({kDelta}));
         std::filesystem::rename(path + ".tmp", path);
       },
       true},
      {"only its modification time",
       [](const std::string& path) {
         const struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 6789}};
         ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       },
       true},
      {"deleted",
       [](const std::string& path) { std::filesystem::remove(path); }, false},
  };
  const KeyCode yes = CharKeyCode('y');
  const KeyCode no = CharKeyCode('n');
  for (const DiskChange& c : cases) {
    for (const KeyCode answer : {no, yes}) {
      SCOPED_TRACE(std::string(c.Name) + (answer == yes ? ", yes" : ", no"));
      Shown.clear();
      CatalogWindow* w = Opened("CAT.QVN", {kBeta});
      w->InsertRow(kDelta);
      w->SetModified(true);
      const std::string path = dir / "CAT.QVN";
      c.Change(path);
      const bool existed = std::filesystem::exists(path);
      const std::string before = existed ? ReadBytes(path) : "";
      if (c.Asks)
        ThenKey(answer);
      w->SaveCatalog();
      ASSERT_EQ(Shown.size(), c.Asks ? 1u : 0u);
      if (c.Asks) {
        const std::string box = ShownText(0);
        EXPECT_NE(box.find("Warning"), std::string::npos) << box;
        EXPECT_NE(box.find("The file has changed on disk since it was read."),
                  std::string::npos)
            << box;
        EXPECT_NE(box.find("Overwrite it?"), std::string::npos) << box;
        EXPECT_NE(box.find(path), std::string::npos) << box;
        EXPECT_EQ(box.find("Cancel"), std::string::npos) << box;
      }
      const bool written = !c.Asks || answer == yes;
      EXPECT_EQ(w->IsModified(), !written);
      EXPECT_EQ(ReadBytes(path), written ? FileBytes({kBeta, kDelta}) : before);
      EXPECT_TRUE(sink.messages.empty());
      // The window's own save is no change: the next one asks nothing.
      if (written) {
        Shown.clear();
        w->InsertRow(kGamma);
        w->SetModified(true);
        w->SaveCatalog();
        EXPECT_TRUE(Shown.empty());
        EXPECT_EQ(ReadBytes(path), FileBytes({kBeta, kDelta, kGamma}));
      }
      w->SetModified(false);
      w->Close();
    }
  }
}

TEST_F(CatalogFixture, EverySaveOfTheSameNameAsksAboutAChangedFile) {
  const std::string path = dir / "NEW.QVN";
  CatalogWindow* w = NewWindow();
  w->OpenFile(path);  // no file yet: an empty catalog under that name
  w->InsertRow(kBeta);
  w->SetModified(true);
  // A file made since the window found none counts as changed too.
  WriteBytes(path, FileBytes({kGamma}));

  // The Yes of "Save changes?", then No to overwriting: the window stays.
  ThenKey(CharKeyCode('y'));
  ThenKey(CharKeyCode('n'));
  EXPECT_FALSE(w->Valid(cmClose));
  ASSERT_EQ(Shown.size(), 2u);
  EXPECT_NE(ShownText(1).find("Overwrite it?"), std::string::npos);
  // Save all.
  ThenKey(CharKeyCode('n'));
  Message(TProgram::Desktop, evBroadcast, cmSaveCatalog, nullptr);
  ASSERT_EQ(Shown.size(), 3u);
  EXPECT_NE(ShownText(2).find("Overwrite it?"), std::string::npos);
  // Save as to the same name.
  ThenType(path);
  ThenKey(CharKeyCode('n'));
  w->SaveCatalogAs();
  ASSERT_EQ(Shown.size(), 5u);
  EXPECT_NE(ShownText(4).find("Overwrite it?"), std::string::npos);
  EXPECT_TRUE(w->IsModified());
  EXPECT_EQ(ReadBytes(path), FileBytes({kGamma}));

  // Save as to another name asks nothing, and the file saved is the
  // window's from then on.
  ThenType(dir / "OTHER.QVN");
  w->SaveCatalogAs();
  EXPECT_EQ(Shown.size(), 6u);
  EXPECT_FALSE(w->IsModified());
  EXPECT_EQ(ReadBytes(dir / "OTHER.QVN"), FileBytes({kBeta}));
  w->InsertRow(kDelta);
  w->SetModified(true);
  w->SaveCatalog();
  EXPECT_EQ(Shown.size(), 6u);
  EXPECT_EQ(ReadBytes(dir / "OTHER.QVN"), FileBytes({kBeta, kDelta}));
  EXPECT_EQ(ReadBytes(path), FileBytes({kGamma}));
  EXPECT_TRUE(Script.empty());
}

// A link put in the catalog's place leads the save elsewhere: the
// question names the link and, on a line of its own, where it leads.
TEST_F(CatalogFixture, TheChangedOnDiskQuestionNamesWhereALinkNowLeads) {
  CatalogWindow* w = Opened("CAT.QVN", {kBeta});
  WriteBytes(dir / "OTHER.QVN", FileBytes({kGamma}));
  std::filesystem::remove(dir / "CAT.QVN");
  std::filesystem::create_symlink(dir / "OTHER.QVN", dir / "CAT.QVN");
  w->SetModified(true);
  ThenKey(CharKeyCode('n'));
  w->SaveCatalog();
  ASSERT_EQ(Shown.size(), 1u);
  const std::string box = ShownText(0);
  const size_t asked = box.find("has changed on disk");
  const size_t link = box.find(dir / "CAT.QVN");
  const size_t target = box.find(dir / "OTHER.QVN");
  EXPECT_NE(asked, std::string::npos) << box;
  EXPECT_NE(link, std::string::npos) << box;
  EXPECT_NE(target, std::string::npos) << box;
  EXPECT_LT(link, target) << box;
  EXPECT_TRUE(w->IsModified());
  EXPECT_EQ(ReadBytes(dir / "OTHER.QVN"), FileBytes({kGamma}));
  EXPECT_TRUE(Script.empty());
}

TEST_F(CatalogFixture, SaveAllAndCloseAllReachEveryCatalogWindow) {
  CatalogWindow* first = Opened("ONE.QVN", {kBeta});
  CatalogWindow* second = Opened("TWO.QVN", {kDelta});
  CatalogWindow* empty = NewWindow();
  for (CatalogWindow* w : {first, second}) {
    w->InsertRow(kGamma);
    w->SetModified(true);
  }
  empty->SetModified(true);
  EXPECT_EQ(windowCount, 3);

  // The modified empty one has no name: it asks for one, and Esc leaves it
  // modified.
  ThenKey(kbEsc);
  Message(TProgram::Desktop, evBroadcast, cmSaveCatalog, nullptr);
  EXPECT_FALSE(first->IsModified());
  EXPECT_FALSE(second->IsModified());
  EXPECT_TRUE(empty->IsModified());
  EXPECT_EQ(ReadBytes(dir / "ONE.QVN"), FileBytes({kBeta, kGamma}));
  EXPECT_EQ(ReadBytes(dir / "TWO.QVN"), FileBytes({kDelta, kGamma}));
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_NE(ShownText(0).find("Save File"), std::string::npos);
  Shown.clear();

  // The modified empty one asks; No lets it go with the others.
  ThenKey(CharKeyCode('n'));
  Message(TProgram::Desktop, evBroadcast, cmCloseCatalog, nullptr);
  CollectDestroyed();
  EXPECT_EQ(Shown.size(), 1u);
  EXPECT_EQ(windowCount, 0);
  EXPECT_EQ(TProgram::Desktop->SubViewCount(), 1) << "only the background";
}

// --- files that other tools wrote ---

// What a read left out, or kept that is not a row, is told once when the
// file opens; the first save over a file the read did not keep whole asks,
// No leaves the file byte for byte, Yes saves and is not asked again.
TEST_F(CatalogFixture, WhatAReadLeftOutIsToldAndItsFirstSaveAsks) {
  const std::string b = kBeta, g = kGamma;
  struct Case {
    const char* name;
    std::string bytes;
    Texts told;  // the sentences of the notice; none for no notice
    bool asks;
  };
  const std::vector<Case> cases = {
      {"LF-ended rows", g + "\n" + b + "\n", {}, false},
      {"lower case, empty lines, CR alone",
       "\r\n" + b + "\rgamma    txt b07\n\n",
       {},
       false},
      {"a repeated name",
       g + "\n" + b + "\n" + Row("GAMMA", "TXT", "C02") + "\n",
       {"1 repeated file name was dropped"},
       true},
      {"a long line",
       b + std::string(300, '-') + "\r\n" + g,
       {"1 line was cut to 255 characters", "1 line is not in row form"},
       true},
      {"text after Ctrl+Z",
       b + "\r\n\x1a" + g + "\r\n",
       {"the text after a Ctrl+Z was ignored"},
       true},
      {"lines that are not rows",
       "#!/bin/sh\necho hi\n" + b + "\n",
       {"2 lines are not in row form"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shown.clear();
    sink.notices.clear();
    const std::string path = dir / "CAT.QVN";
    WriteBytes(path, c.bytes);
    CatalogWindow* w = NewWindow();
    w->OpenFile(path);
    if (c.told.empty()) {
      EXPECT_TRUE(sink.notices.empty());
    } else {
      std::string told = "\x03" + path + "\r";
      for (const std::string& line : c.told)
        told += "\r\x03" + line;
      EXPECT_EQ(sink.notices, Texts{told});
    }
    w->SetModified(true);
    if (c.asks) {
      ThenKey(CharKeyCode('n'));
      w->SaveCatalog();
      ASSERT_EQ(Shown.size(), 1u);
      const std::string box = ShownText(0);
      EXPECT_NE(box.find("Saving over"), std::string::npos) << box;
      EXPECT_NE(box.find(c.told[0]), std::string::npos) << box;
      EXPECT_EQ(box.find("not in row form"), std::string::npos) << box;
      EXPECT_TRUE(w->IsModified());
      EXPECT_EQ(ReadBytes(path), c.bytes);
      ThenKey(CharKeyCode('y'));
      w->SaveCatalog();
      EXPECT_EQ(Shown.size(), 2u);
      EXPECT_FALSE(w->IsModified());
      w->SetModified(true);
    }
    w->SaveCatalog();
    EXPECT_EQ(Shown.size(), c.asks ? 2u : 0u) << "asked once only";
    EXPECT_FALSE(w->IsModified());
    EXPECT_EQ(ReadBytes(path), FileBytes(TextsOf(w->Rows())));
    EXPECT_TRUE(Script.empty());
    w->Close();
  }
}

TEST_F(CatalogFixture, SaveAsOntoAnotherFileThatExistsAsksFirst) {
  CatalogWindow* w = Opened("CAT.QVN", {kBeta});
  WriteBytes(dir / "OTHER.QVN", FileBytes({kGamma}));
  w->InsertRow(kDelta);
  w->SetModified(true);

  ThenType(dir / "OTHER.QVN");
  ThenKey(CharKeyCode('n'));
  w->SaveCatalogAs();
  ASSERT_EQ(Shown.size(), 2u);
  const std::string box = ShownText(1);
  EXPECT_NE(box.find("The file already exists."), std::string::npos) << box;
  EXPECT_NE(box.find("Overwrite it?"), std::string::npos) << box;
  EXPECT_NE(box.find(dir / "OTHER.QVN"), std::string::npos) << box;
  EXPECT_EQ(ReadBytes(dir / "OTHER.QVN"), FileBytes({kGamma}));
  EXPECT_EQ(w->FileName(), dir / "CAT.QVN");
  EXPECT_TRUE(w->IsModified());
  EXPECT_EQ(TextsOf(w->Rows()), (Texts{kBeta, kDelta}));

  ThenType(dir / "OTHER.QVN");
  ThenKey(CharKeyCode('y'));
  w->SaveCatalogAs();
  EXPECT_EQ(Shown.size(), 4u);
  EXPECT_EQ(ReadBytes(dir / "OTHER.QVN"), FileBytes({kBeta, kDelta}));
  EXPECT_EQ(ReadBytes(dir / "CAT.QVN"), FileBytes({kBeta}));
  EXPECT_EQ(w->FileName(), dir / "OTHER.QVN");
  EXPECT_FALSE(w->IsModified());
  EXPECT_TRUE(Script.empty());
}

// Save as onto the file another window shows: that window closes once the
// file is replaced, asking first about its own changes; Cancel there
// leaves both as they were.
TEST_F(CatalogFixture, SaveAsOntoTheFileAnotherWindowShowsClosesThatWindow) {
  CatalogWindow* w = Opened("CAT.QVN", {kBeta});
  CatalogWindow* other = Opened("OTHER.QVN", {kGamma});
  other->InsertRow(kDelta);
  other->SetModified(true);
  w->Select();

  ThenType(dir / "OTHER.QVN");
  ThenKey(CharKeyCode('y'));  // the file already exists
  ThenKey(kbEsc);             // the other window's "Save changes?"
  w->SaveCatalogAs();
  ASSERT_EQ(Shown.size(), 3u);
  EXPECT_NE(ShownText(2).find("Save changes?"), std::string::npos);
  CollectDestroyed();
  EXPECT_EQ(windowCount, 2);
  EXPECT_EQ(w->FileName(), dir / "CAT.QVN");
  EXPECT_EQ(ReadBytes(dir / "OTHER.QVN"), FileBytes({kGamma}));

  ThenType(dir / "OTHER.QVN");
  ThenKey(CharKeyCode('y'));
  ThenKey(CharKeyCode('n'));  // its changes are given up
  w->SaveCatalogAs();
  CollectDestroyed();
  EXPECT_EQ(windowCount, 1);
  EXPECT_EQ(w->FileName(), dir / "OTHER.QVN");
  EXPECT_EQ(ReadBytes(dir / "OTHER.QVN"), FileBytes({kBeta}));
  EXPECT_TRUE(Script.empty());
}

// Deleting the last row and saving leaves an empty file; a catalog that
// never had rows is not written.
TEST_F(CatalogFixture, ACatalogEmptiedByDeletesIsSavedAsAnEmptyFile) {
  CatalogWindow* w = Opened("CAT.QVN", {kBeta});
  ASSERT_TRUE(w->DeleteCurrentRow());
  w->SetModified(true);
  w->SaveCatalog();
  EXPECT_FALSE(w->IsModified());
  EXPECT_EQ(ReadBytes(dir / "CAT.QVN"), "");
  EXPECT_EQ(w->Title, dir / "CAT.QVN");

  CatalogWindow* fresh = Opened("NEW.QVN", {});
  std::filesystem::remove(dir / "NEW.QVN");
  fresh->SaveCatalog();
  EXPECT_FALSE(std::filesystem::exists(dir / "NEW.QVN"));
  EXPECT_TRUE(Shown.empty());
}

// A file that cannot be a catalog is refused with its reason, and the
// window keeps no name under which its empty catalog could be saved.
TEST_F(CatalogFixture, WhatIsNoCatalogFileLeavesTheWindowWithoutAName) {
  ::mkdir((dir / "SUB.QVN").c_str(), 0755);
  CatalogWindow* w = NewWindow();
  w->OpenFile(dir / "SUB.QVN");
  EXPECT_EQ(w->FileName(), "");
  EXPECT_EQ(sink.messages, Texts{"\x03Open error\r\r\x03" + (dir / "SUB.QVN") +
                                 "\r\x03Is a directory"});
}

TEST_F(CatalogFixture, FindCatalogWindowKnowsAFileByItsPathOrItsIdentity) {
  CatalogWindow* w = Opened("CAT.QVN", {kBeta});
  NewWindow();
  std::filesystem::create_symlink(dir / "CAT.QVN", dir / "LINK.QVN");
  EXPECT_EQ(FindCatalogWindow(*TProgram::Desktop, dir / "CAT.QVN", files), w);
  EXPECT_EQ(FindCatalogWindow(*TProgram::Desktop, dir / "LINK.QVN", files), w);
  EXPECT_EQ(FindCatalogWindow(*TProgram::Desktop, dir / "NO.QVN", files),
            nullptr);
  EXPECT_EQ(FindCatalogWindow(*TProgram::Desktop, "", files), nullptr);
}

// --- commands and the count of windows ---

// What a window can carry out follows its own rows, order, find texts and
// map list, and no other window's; drawing sets nothing.
TEST_F(CatalogFixture, EachWindowTellsTheCommandsItCanCarryOut) {
  const auto has = [](const CatalogWindow* w, Command c) {
    return w->EnabledCommands().Has(c);
  };
  CatalogWindow* mapped =
      Opened("MAPPED.QVN", {kBeta, kGamma}, {"A01 First map"});
  for (Command c : {cmChangeEntry, cmDeleteEntry, cmFindEntry, cmMapList})
    EXPECT_TRUE(has(mapped, c)) << c;
  EXPECT_FALSE(has(mapped, cmFindAgain)) << "no find text yet";
  mapped->FindFileText = "BE";
  EXPECT_TRUE(has(mapped, cmFindAgain));
  mapped->ShowMapOrder();
  EXPECT_FALSE(has(mapped, cmFindAgain)) << "map order has a find text of its own";
  mapped->FindMapText = "A01";
  EXPECT_TRUE(has(mapped, cmFindAgain));

  CatalogWindow* empty = NewWindow();
  CatalogWindow* unmapped = Opened("PLAIN.QVN", {kDelta});
  const TCommandSet before = [] {
    TCommandSet set;
    TView::GetCommands(set);
    return set;
  }();
  empty->DrawView();
  unmapped->DrawView();
  mapped->DrawView();
  TCommandSet after;
  TView::GetCommands(after);
  EXPECT_EQ(after, before) << "a draw changed the commands";
  EXPECT_TRUE(empty->EnabledCommands().IsEmpty());
  EXPECT_FALSE(has(unmapped, cmMapList));
  EXPECT_TRUE(has(unmapped, cmChangeEntry));
  EXPECT_TRUE(has(mapped, cmMapList));
}

// Sequences of edits, undos and redos on a window: the rows in both
// orders, the focus (the row a step touched, or the nearest one when it is
// gone) and the marks, which follow the file as last saved or read.
TEST_F(CatalogFixture, UndoAndRedoWalkBackAndForthWithTheMarks) {
  const std::string alpha = Row("ALPHA", "DOC", "C09");
  struct Case {
    const char* Name;
    std::string Actions;  // + add ALPHA, - delete the focused row,
                          // u undo, r redo, s save, R revert, o open again
    Texts Rows;
    bool Modified;
    std::string Focused;
  };
  const Case cases[] = {
      {"an add undone", "+u", {kBeta, kDelta, kGamma}, false, kBeta},
      {"an add undone and redone", "+ur", {alpha, kBeta, kDelta, kGamma}, true,
       alpha},
      {"a delete undone", "-u", {kBeta, kDelta, kGamma}, false, kBeta},
      {"two steps undone, one redone", "+-uur",
       {alpha, kBeta, kDelta, kGamma}, true, alpha},
      {"a new edit drops the redo", "+u-r", {kDelta, kGamma}, true, kDelta},
      {"undo across a save", "+su", {kBeta, kDelta, kGamma}, true, kBeta},
      {"back to the saved rows", "+s-u", {alpha, kBeta, kDelta, kGamma},
       false, alpha},
      {"undo past nothing", "uuu", {kBeta, kDelta, kGamma}, false, kBeta},
      {"an add and the delete of its row", "+-", {kBeta, kDelta, kGamma},
       false, kBeta},
      {"revert, then undo brings the edit back", "-Ru", {kDelta, kGamma}, true,
       kDelta},
      {"revert undone and redone", "+Rur", {kBeta, kDelta, kGamma}, false,
       kBeta},
      {"open drops the history", "+ou", {kBeta, kDelta, kGamma}, false, kBeta},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CatalogWindow* w = Opened("CAT.QVN", {kBeta, kDelta, kGamma});
    for (const char action : std::string(c.Actions)) {
      switch (action) {
        case '+':
          w->InsertRow(alpha);
          break;
        case '-':
          w->DeleteCurrentRow();
          break;
        case 'u':
          w->Undo();
          break;
        case 'r':
          w->Redo();
          break;
        case 's':
          w->SaveCatalog();
          break;
        case 'R':
          ThenKey(CharKeyCode('y'));  // revert to the file on disk
          w->Revert();
          break;
        default:
          w->OpenFile(w->FileName());
          break;
      }
      ASSERT_TRUE(w->Document().OrdersAgree());
    }
    EXPECT_EQ(TextsOf(w->Rows()), c.Rows);
    EXPECT_EQ(w->MapOrder().Count(), static_cast<int32_t>(c.Rows.size()));
    EXPECT_EQ(w->IsModified(), c.Modified);
    EXPECT_EQ(w->Title.front() == '<', c.Modified) << w->Title;
    EXPECT_EQ(StrOf(w->CurrentRow()), c.Focused);
    EXPECT_TRUE(Script.empty()) << "a question was not asked";
    w->SetModified(false);
    w->Close();
  }
}

// In map order the focus goes to the row in its place there.
TEST_F(CatalogFixture, UndoFocusesInTheOrderShown) {
  CatalogWindow* w = Opened("CAT.QVN", {kBeta, kDelta, kGamma});
  w->ShowMapOrder();
  w->FocusItem(2);  // DELTA, C02
  ASSERT_EQ(StrOf(w->CurrentRow()), kDelta);
  w->DeleteCurrentRow();
  w->FocusItem(0);
  w->Undo();
  EXPECT_EQ(w->CurRow, 2);
  EXPECT_EQ(StrOf(w->CurrentRow()), kDelta);
  w->Redo();
  EXPECT_EQ(w->CurRow, 1) << "where DELTA stood, the last row now";
  TCommandSet commands = w->EnabledCommands();
  EXPECT_TRUE(commands.Has(cmUndo));
  EXPECT_FALSE(commands.Has(cmRedo));
  EXPECT_TRUE(commands.Has(cmRevertCatalog));
  EXPECT_FALSE(NewWindow()->EnabledCommands().Has(cmRevertCatalog))
      << "no file to read again";
}

TEST_F(CatalogFixture, WindowCountFollowsConstructionAndDestruction) {
  CatalogWindow* a = NewWindow();
  NewWindow();
  EXPECT_EQ(windowCount, 2);
  {
    CatalogWindow unowned(TRect(0, 0, 30, 10), services);
    EXPECT_EQ(windowCount, 3);
  }
  EXPECT_EQ(windowCount, 2);
  EXPECT_TRUE(a->Close());
  CollectDestroyed();
  EXPECT_EQ(windowCount, 1);
}

// --- recovery copies ---

TEST_F(CatalogFixture, RecoveryCopiesGoBesideTheCatalogAndNeverOverAFile) {
  services.SpareDir = dir.Path();
  CatalogWindow* w = Opened("CAT.QVN", {kBeta});
  EXPECT_EQ(w->WriteRecoveryCopy("QUIRVANE.save"), "") << "nothing changed";
  w->InsertRow(kGamma);
  w->SetModified(true);

  const std::string first = w->WriteRecoveryCopy("QUIRVANE.save");
  EXPECT_EQ(first, dir / "CAT.QVN.save");
  EXPECT_EQ(ReadBytes(first), FileBytes({kBeta, kGamma}));
  struct stat st {};
  ASSERT_EQ(::stat(first.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadBytes(dir / "CAT.QVN"), FileBytes({kBeta}))
      << "the catalog itself is untouched";
  EXPECT_TRUE(w->IsModified());
  WriteBytes(dir / "CAT.QVN.save.1", "someone else's");
  w->InsertRow(kDelta);
  EXPECT_EQ(w->WriteRecoveryCopy("QUIRVANE.save"), dir / "CAT.QVN.save.2");
  EXPECT_EQ(ReadBytes(first), FileBytes({kBeta, kGamma}));
  EXPECT_EQ(ReadBytes(dir / "CAT.QVN.save.1"), "someone else's");
  EXPECT_EQ(ReadBytes(dir / "CAT.QVN.save.2"),
            FileBytes({kBeta, kDelta, kGamma}));

  // Every number to 1000 taken: the next one is used.
  for (int n = 3; n <= 1000; ++n)
    WriteBytes(dir / ("CAT.QVN.save." + std::to_string(n)), "taken");
  EXPECT_EQ(w->WriteRecoveryCopy("QUIRVANE.save"), dir / "CAT.QVN.save.1001");

  CatalogWindow* nameless = NewWindow();
  nameless->SetModified(true);
  EXPECT_EQ(nameless->WriteRecoveryCopy("QUIRVANE.save"), "") << "no rows";
  nameless->InsertRow(kDelta);
  EXPECT_EQ(nameless->WriteRecoveryCopy("QUIRVANE.save"),
            dir / "QUIRVANE.save");
  EXPECT_EQ(ReadBytes(dir / "QUIRVANE.save"), FileBytes({kDelta}));
}

// Where no copy can be made beside the catalog, it goes to the settings
// directory, then to the directory for temporary files, named by the
// catalog's whole path; the next open of the catalog says where it is.
TEST_F(CatalogFixture, ARecoveryCopyFindsAPlaceAndTheNextOpenSaysWhere) {
  TempDir settings;
  TempDir temporary;
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before != nullptr ? before : "";
  ::setenv("TMPDIR", temporary.Path().c_str(), 1);
  std::filesystem::create_directory(dir / "sub");
  const std::string path = dir / "sub/CAT.QVN";
  const std::string elsewhere = RecoveryNameElsewhere(path) + ".save";
  EXPECT_EQ(elsewhere.find('/'), std::string::npos);
  // A directory that takes no copy: the catalog's removed while the window
  // shows it, the settings directory one that is not there.
  struct Case {
    const char* name;
    bool catalogDirGone;
    bool settingsDirGone;
    std::string copy;
  };
  const Case cases[] = {
      {"beside the catalog", false, false, dir / "sub/CAT.QVN.save"},
      {"in the settings directory", true, false, settings / elsewhere},
      {"in the temporary directory", true, true, temporary / elsewhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& place :
         {dir / "sub/CAT.QVN.save", settings / elsewhere,
          temporary / elsewhere})
      std::filesystem::remove(place);
    Shown.clear();
    services.SpareDir = settings.Path();
    CatalogWindow* w = Opened("sub/CAT.QVN", {kBeta});
    w->InsertRow(kGamma);
    w->SetModified(true);
    if (c.catalogDirGone)
      std::filesystem::remove_all(dir / "sub");
    if (c.settingsDirGone)
      services.SpareDir = dir / "nosettings";
    EXPECT_EQ(w->WriteRecoveryCopy("QUIRVANE.save"), c.copy);
    EXPECT_EQ(ReadBytes(c.copy), FileBytes({kBeta, kGamma}));
    w->SetModified(false);
    w->Close();

    services.SpareDir = settings.Path();
    std::filesystem::create_directory(dir / "sub");
    ThenKey(kbEnter);
    Opened("sub/CAT.QVN", {kBeta});
    ASSERT_EQ(Shown.size(), 1u);
    const std::string box = ShownText(0);
    EXPECT_NE(box.find("Unsaved changes of"), std::string::npos) << box;
    EXPECT_NE(box.find("CAT.QVN.save"), std::string::npos) << box;
  }
  if (before != nullptr)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

// The copy a crash's handler writes: the same places and names, the rows
// the same bytes.
TEST_F(CatalogFixture, TheCrashCopyGoesWhereTheOthersGo) {
  TempDir settings;
  std::filesystem::create_directory(dir / "sub");
  CatalogWindow* w = Opened("sub/CAT.QVN", {kBeta});
  const char* const dirs[] = {settings.Path().c_str(), nullptr};
  char name[4096];
  EXPECT_FALSE(w->Document().WriteRecoveryCopy(dirs, "QUIRVANE.save", name, sizeof name))
      << "nothing changed";
  w->InsertRow(kGamma);
  w->SetModified(true);
  ASSERT_TRUE(w->Document().WriteRecoveryCopy(dirs, "QUIRVANE.save", name, sizeof name));
  EXPECT_EQ(std::string(name), dir / "sub/CAT.QVN.save");
  ASSERT_TRUE(w->Document().WriteRecoveryCopy(dirs, "QUIRVANE.save", name, sizeof name));
  EXPECT_EQ(std::string(name), dir / "sub/CAT.QVN.save.1");
  EXPECT_EQ(ReadBytes(name), FileBytes({kBeta, kGamma}));
  struct stat st {};
  ASSERT_EQ(::stat(name, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // Its directory gone, the copy goes to the first of dirs.
  std::filesystem::remove_all(dir / "sub");
  ASSERT_TRUE(w->Document().WriteRecoveryCopy(dirs, "QUIRVANE.save", name, sizeof name));
  EXPECT_EQ(std::string(name),
            settings / (RecoveryNameElsewhere(dir / "sub/CAT.QVN") + ".save"));
  EXPECT_EQ(ReadBytes(name), FileBytes({kBeta, kGamma}));

  CatalogWindow* nameless = NewWindow();
  nameless->InsertRow(kDelta);
  nameless->SetModified(true);
  ASSERT_TRUE(
      nameless->Document().WriteRecoveryCopy(dirs, "QUIRVANE.save", name, sizeof name));
  EXPECT_EQ(std::string(name), settings / "QUIRVANE.save");
  EXPECT_EQ(ReadBytes(name), FileBytes({kDelta}));
}

// --- the stored form ---

std::string Le16(int value) {
  return {static_cast<char>(value & 0xFF),
          static_cast<char>((value >> 8) & 0xFF)};
}

struct CatalogStreams : CatalogFixture {
  void SetUp() override {
    RegisterWidgetTypes();
    RegisterListWindows();
    RegisterCatalogWindow();
  }
  std::unique_ptr<CatalogWindow> Load(const std::string& bytes,
                                      TStreamContext* context) {
    TMemoryStream in(bytes);
    in.SetContext(context);
    std::unique_ptr<CatalogWindow> window = in.GetAs<CatalogWindow>();
    LastStatus = in.Status();
    Unread = in.Remaining();
    return window;
  }
  int LastStatus = stOk;
  size_t Unread = 0;
};

TEST_F(CatalogStreams, AStoredWindowHoldsItsNameAndNoRows) {
  CatalogWindow* w =
      Opened("CAT.QVN", {kBeta, kDelta, kGamma}, {"A01 First map"});
  w->FocusItem(2);
  w->SetModified(true);
  TMemoryStream out;
  out.Put(w);
  ASSERT_TRUE(out.Ok()) << out.Status();
  // Storing changes nothing: the window goes on showing its catalog.
  EXPECT_EQ(TextsOf(w->Rows()), (Texts{kBeta, kDelta, kGamma}));
  EXPECT_EQ(w->MapList().Count(), 1);
  EXPECT_EQ(w->LastRow, 2);
  EXPECT_EQ(w->CurRow, 2);
  EXPECT_TRUE(w->IsModified());

  // It goes in as a window of no rows, as it is once loaded and before its
  // rows are read again: at its first row, its scroll bars hidden.
  ASSERT_TRUE(w->VScrollBar->GetState(sfVisible));
  EXPECT_EQ(w->StoredState(*w->VScrollBar) & sfVisible, 0);

  TMemoryStream windowPart;
  StoreWindow(windowPart, *w);
  const std::string name = dir / "CAT.QVN";
  std::string field(80, '\0');
  field[0] = static_cast<char>(name.size());
  field.replace(1, name.size(), name);
  EXPECT_EQ(out.Bytes(), Le16(10050) + windowPart.Bytes() + Le16(2) + Le16(3) +
                             Le16(0) + Le16(0) + Le16(-1) + Le16(0) + Le16(0) +
                             field);

  const std::string longName = "/" + std::string(74, 'n') + ".QVN";
  CatalogWindow* named = NewWindow();
  named->OpenFile(longName);
  TMemoryStream longOut;
  longOut.Put(named);
  const std::string& bytes = longOut.Bytes();
  EXPECT_EQ(bytes.substr(bytes.size() - 80), "\x4f" + longName);
}

TEST_F(CatalogStreams, ALoadedWindowReadsItsCatalogAgain) {
  CatalogWindow* w =
      Opened("CAT.QVN", {kBeta, kDelta, kGamma}, {"A01 First map"});
  w->ShowMapOrder();
  w->FocusItem(2);
  w->SetModified(true);
  TMemoryStream out;
  out.Put(w);
  const std::string bytes = out.Bytes();

  // The file changed since: the window shows it as it is now.
  WriteBytes(dir / "CAT.QVN", FileBytes({kGamma, kBeta}));
  std::unique_ptr<CatalogWindow> back = Load(bytes, &services);
  ASSERT_NE(back, nullptr) << LastStatus;
  EXPECT_EQ(Unread, 0u);
  EXPECT_EQ(windowCount, 2);
  EXPECT_EQ(back->FileName(), dir / "CAT.QVN");
  EXPECT_EQ(back->Title, dir / "CAT.QVN");
  EXPECT_EQ(TextsOf(back->Rows()), (Texts{kBeta, kGamma}));
  EXPECT_EQ(MapOrder(*back), (Texts{kBeta, kGamma}));
  EXPECT_EQ(back->Order, kFileNameOrder);
  EXPECT_FALSE(back->IsModified());
  EXPECT_EQ(back->CurRow, 0);
  EXPECT_EQ(back->TopRow, 0);
  EXPECT_EQ(back->LastRow, 1);
  EXPECT_EQ(back->GetText(0), kBeta + " First map");
  EXPECT_EQ(back->GetBounds(), w->GetBounds());

  // A catalog file that was deleted gives an empty window under its name.
  std::filesystem::remove(dir / "CAT.QVN");
  std::unique_ptr<CatalogWindow> gone = Load(bytes, &services);
  ASSERT_NE(gone, nullptr) << LastStatus;
  EXPECT_EQ(gone->Title, dir / "CAT.QVN");
  EXPECT_EQ(gone->Rows().Count(), 0);
  EXPECT_EQ(gone->LastRow, -1);
  EXPECT_TRUE(sink.messages.empty());

  // A window without a name comes back empty and nameless.
  TMemoryStream nameless;
  nameless.Put(NewWindow());
  std::unique_ptr<CatalogWindow> fresh = Load(nameless.Bytes(), &services);
  ASSERT_NE(fresh, nullptr) << LastStatus;
  EXPECT_EQ(fresh->FileName(), "");
  EXPECT_EQ(fresh->Rows().Count(), 0);
  EXPECT_EQ(windowCount, 5);
  back.reset();
  gone.reset();
  fresh.reset();
  EXPECT_EQ(windowCount, 2);
}

TEST_F(CatalogStreams, LoadingNeedsTheProgramsServicesAsContext) {
  CatalogWindow* w = Opened("CAT.QVN", {kBeta});
  TMemoryStream out;
  out.Put(w);
  struct OtherContext : TStreamContext {};
  OtherContext other;
  for (TStreamContext* context : {static_cast<TStreamContext*>(nullptr),
                                  static_cast<TStreamContext*>(&other)}) {
    EXPECT_EQ(Load(out.Bytes(), context).get(), nullptr);
    EXPECT_EQ(LastStatus, stGetError);
    EXPECT_EQ(windowCount, 1);
  }
  // Cut short anywhere, a stream loads no window and counts none.
  for (size_t n : {size_t{2}, out.Bytes().size() / 2, out.Bytes().size() - 1}) {
    TMemoryStream in(out.Bytes().substr(0, n));
    in.SetContext(&services);
    EXPECT_EQ(in.GetAs<CatalogWindow>().get(), nullptr) << n;
    EXPECT_FALSE(in.Ok()) << n;
    EXPECT_EQ(windowCount, 1) << n;
  }
}

}  // namespace
