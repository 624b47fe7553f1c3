// A settings file of three catalog windows, as the program leaves it, cut
// at every length and with every single bit flipped in turn, read by the
// application as it starts: each start gives the desktop that was saved, or
// a fresh one, never a part of one, and the screen can be drawn and the
// program left as usual.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/catalog_app.h"
#include "app/program_info.h"
#include "catalog/map_list_file.h"
#include "platform/file_system.h"
#include "support/memory_terminal.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/widget_streams.h"
#include "tui/widgets/window.h"
#include "views/catalog_window.h"
#include "views/list_window.h"

namespace {

// Every start writes the settings file again as the program ends; thousands
// of starts need not wait for the disk each time.
class UnsyncedFiles : public FileSystem {
 public:
  int Fsync(int) override { return 0; }
};

// How many Esc keys a start may need for the boxes it shows before the
// test gives up on it.
constexpr int kMaxBoxes = 20;

struct Start {
  bool Taken = false;      // RestoreDesktop took the file
  int Windows = 0;         // the windows on the desktop
  int CatalogWindows = 0;  // of them, catalog windows
  int WindowCount = 0;     // the application's own count
  std::vector<std::string> FileNames;
  int Boxes = 0;       // Esc keys the start and the drawing took
  bool Drawn = false;  // the menu bar came to the screen
};

class DamagedSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterWidgetTypes();
    RegisterListWindows();
    RegisterCatalogWindow();
    info_.ProgramDir = dir_.Path() + "/";
    info_.ProgramName = "QUIRVANE";
    info_.SettingsDir = dir_.Path() + "/";
    for (const char* name : {"ALPHA", "BRAVO", "CHARLIE"}) {
      const std::string catalog = dir_ / (std::string(name) + ".QVN");
      WriteBytes(catalog, "HAMMER   TXT A01\r\nNAILS    DOC B02\r\n");
      WriteBytes(MapListFileName(catalog), "A01 Top drawer\r\nB02 Shelf\r\n");
      catalogs_.push_back(catalog);
    }
  }

  // Starts the application with the catalogs named (none by default),
  // lets it draw and leaves it with Alt+X, its desktop saved as the
  // program saves it; what the desktop held once it had started.
  Start StartAndLeave(const std::vector<std::string>& catalogs = {}) {
    Start start;
    test::MemoryTerminal terminal({80, 25});
    terminal.WhenEmpty = [&] {
      if (start.Boxes < kMaxBoxes) {
        ++start.Boxes;
        terminal.Key(kbEsc);
      }
    };
    {
      CatalogApp app(terminal, info_, files_, catalogs);
      const int boxes = start.Boxes;
      start = DesktopOf(app, false);
      start.Boxes = boxes;
      terminal.Key(kbAltX);
      app.Run();
      app.SaveDesktop();
    }
    start.Drawn = terminal.Flushes > 0 &&
                  terminal.Shown.Size() == TPoint{80, 25} &&
                  test::RowText(terminal.Shown, 0).find("QUIRVANE v1.6") !=
                      std::string::npos;
    return start;
  }

  // What the application's desktop holds now.
  static Start DesktopOf(const CatalogApp& app, bool taken) {
    Start start;
    start.Taken = taken;
    const TDesktop& desktop = *TProgram::Desktop;
    for (int i = 0; i < desktop.SubViewCount(); ++i) {
      if (dynamic_cast<TWindow*>(desktop.SubViewAt(i)) == nullptr)
        continue;
      ++start.Windows;
      if (auto* w = dynamic_cast<CatalogWindow*>(desktop.SubViewAt(i))) {
        ++start.CatalogWindows;
        start.FileNames.push_back(w->FileName());
      }
    }
    start.WindowCount = app.WindowCount;
    return start;
  }

  std::string SettingsFile() const { return info_.SettingsFileName(); }

  TempDir dir_;
  ProgramInfo info_;
  UnsyncedFiles files_;
  std::vector<std::string> catalogs_;
};

// The whole saved desktop: its three catalog windows and nothing else.
// Bits of a file name can name another file, which then opens empty under
// that name, so the names are not compared.
bool Restored(const Start& s) {
  return s.Windows == 3 && s.CatalogWindows == 3;
}
// A fresh desktop: one empty catalog window without a name.
bool Fresh(const Start& s) {
  return s.Windows == 1 && s.CatalogWindows == 1 && s.FileNames[0].empty();
}

std::string Describe(const Start& s) {
  std::string text = "windows " + std::to_string(s.Windows) + ", catalog " +
                     std::to_string(s.CatalogWindows) + ", counted " +
                     std::to_string(s.WindowCount) + ", boxes " +
                     std::to_string(s.Boxes) + ", drawn " +
                     (s.Drawn ? "yes" : "no") + ", names";
  for (const std::string& name : s.FileNames)
    text += " [" + name + "]";
  return text;
}

// The good file cut to every shorter length, then with each bit flipped.
std::vector<std::pair<std::string, std::string>> Damaged(
    const std::string& good) {
  std::vector<std::pair<std::string, std::string>> damaged;
  for (size_t length = 0; length < good.size(); ++length)
    damaged.emplace_back("cut to " + std::to_string(length),
                         good.substr(0, length));
  for (size_t at = 0; at < good.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string bytes = good;
      bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
      damaged.emplace_back(
          "bit " + std::to_string(bit) + " of byte " + std::to_string(at),
          bytes);
    }
  }
  return damaged;
}

// Every damaged file through the start-up's own read, RestoreDesktop, in
// one application: a file taken replaces the desktop whole and is drawn as
// it goes in, a file refused leaves the desktop there was and no window
// behind.
TEST_F(DamagedSettings, EveryCutAndEveryFlippedBitGivesAWholeDesktopOrNone) {
  StartAndLeave(catalogs_);
  const std::string good = ReadBytes(SettingsFile());
  ASSERT_FALSE(good.empty());

  test::MemoryTerminal terminal({80, 25});
  int boxes = 0;
  terminal.WhenEmpty = [&] {
    if (boxes < kMaxBoxes) {
      ++boxes;
      terminal.Key(kbEsc);
    }
  };
  CatalogApp app(terminal, info_, files_, {});
  ASSERT_EQ(app.WindowCount, 3);
  int taken = 0;
  int refused = 0;
  for (const auto& [what, bytes] : Damaged(good)) {
    SCOPED_TRACE(what);
    WriteBytes(SettingsFile(), bytes);
    const TDesktop* before = TProgram::Desktop;
    const Start s = DesktopOf(app, app.RestoreDesktop());
    if (s.Taken) {
      ++taken;
      ASSERT_NE(TProgram::Desktop, before);
      ASSERT_TRUE(Restored(s)) << Describe(s);
    } else {
      ++refused;
      ASSERT_EQ(TProgram::Desktop, before);
    }
    ASSERT_EQ(s.WindowCount, s.CatalogWindows) << Describe(s);
    ASSERT_EQ(app.Screen().Size(), (TPoint{80, 25}));
    ASSERT_NE(test::RowText(app.Screen(), 0).find("QUIRVANE v1.6"),
              std::string::npos);
    ASSERT_LT(boxes, kMaxBoxes);
  }
  // A cut file is never taken; some flipped bits of places and names are.
  EXPECT_GE(refused, static_cast<int>(good.size()));
  EXPECT_GT(taken, 0);
  terminal.Key(kbAltX);
  app.Run();
}

// A sample of the damaged files through whole starts of the application,
// which then draws and is left with Alt+X as a user would.
TEST_F(DamagedSettings, DamagedFilesStartTheApplicationWithAWholeDesktop) {
  StartAndLeave(catalogs_);
  const std::string good = ReadBytes(SettingsFile());
  {
    const Start again = StartAndLeave();
    ASSERT_TRUE(Restored(again)) << Describe(again);
    EXPECT_EQ(again.FileNames, catalogs_);
    ASSERT_EQ(ReadBytes(SettingsFile()), good) << "a restart changes nothing";
  }
  const auto damaged = Damaged(good);
  // A stride prime to 8 samples every bit position and every part.
  constexpr size_t kStride = 29;
  for (size_t i = 0; i < damaged.size(); i += kStride) {
    const auto& [what, bytes] = damaged[i];
    SCOPED_TRACE(what);
    WriteBytes(SettingsFile(), bytes);
    const Start s = StartAndLeave();
    ASSERT_TRUE(Restored(s) || Fresh(s)) << Describe(s);
    ASSERT_EQ(s.WindowCount, s.CatalogWindows) << Describe(s);
    ASSERT_TRUE(s.Drawn) << Describe(s);
    ASSERT_LT(s.Boxes, kMaxBoxes) << Describe(s);
  }
}

}  // namespace
