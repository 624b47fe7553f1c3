// Settings files of thousands of windows, as a user can be left with one
// or be handed one in a shared directory: the application starts on a
// desktop of 5,000 catalog windows whole and moves through them, a file
// that claims more windows than a desktop holds is refused as damaged, and
// a desktop that holds all it can refuses a new window with a box, so the
// application's count of windows never wraps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/catalog_app.h"
#include "app/program_info.h"
#include "app/saved_desktop.h"
#include "platform/file_system.h"
#include "support/memory_terminal.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "tui/objects/stream.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/widget_streams.h"
#include "views/catalog_window.h"
#include "views/list_window.h"

namespace {

// Each start writes the settings file again as the program ends.
class UnsyncedFiles : public FileSystem {
 public:
  int Fsync(int) override { return 0; }
};

class NoFailures : public FailureSink {
 public:
  void Report(const FileFailure&) override {}
  void Inform(const std::string&) override {}
};

class ManyWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterWidgetTypes();
    RegisterListWindows();
    RegisterCatalogWindow();
    info_.ProgramDir = dir_.Path() + "/";
    info_.ProgramName = "QUIRVANE";
    info_.SettingsDir = dir_.Path() + "/";
  }

  // The bytes of a settings file whose desktop holds, in front of its
  // background, views plain views and then catalogs empty catalog
  // windows, each over the whole desktop, the last one current.
  std::string Settings(int views, int catalogs) {
    int16_t count = 0;
    TProgramHost host(nullptr);
    CatalogServices services(files_, failures_, host, count);
    TDesktop desktop(TRect(0, 1, 80, 24));
    for (int i = 0; i < views; ++i)
      desktop.Insert(std::make_unique<TView>(TRect(0, 0, 1, 1)));
    for (int i = 0; i < catalogs; ++i) {
      desktop.Insert(
          std::make_unique<CatalogWindow>(desktop.GetExtent(), services));
    }
    TMemoryStream stream;
    EXPECT_TRUE(WriteSavedDesktop(stream, info_.SettingsSignature(), desktop));
    return stream.Bytes();
  }

  std::string SettingsFile() const { return info_.SettingsFileName(); }

  TempDir dir_;
  ProgramInfo info_;
  UnsyncedFiles files_;
  NoFailures failures_;
};

TEST_F(ManyWindows, FiveThousandWindowsStartWholeAndEachKeyWorks) {
  const std::string saved = Settings(0, 5000);
  WriteBytes(SettingsFile(), saved);
  test::MemoryTerminal terminal({80, 25});
  {
    CatalogApp app(terminal, info_, files_, {});
    ASSERT_EQ(app.WindowCount, 5000);
    TDesktop& desktop = *TProgram::Desktop;
    ASSERT_EQ(desktop.SubViewCount(), 5001);
    TView* front = desktop.Front();
    TView* back = desktop.SubViewAt(1);
    EXPECT_EQ(desktop.Current, front);
    // F6 brings the window at the back to the front, Shift+F6 sends it
    // back again.
    terminal.Key(kbF6);
    TEvent event;
    app.GetEvent(event);
    app.HandleEvent(event);
    EXPECT_EQ(desktop.Front(), back);
    EXPECT_EQ(desktop.Current, back);
    terminal.Key(kbShiftF6, kbShift);
    terminal.Key(kbAltX);
    app.Run();
    app.SaveDesktop();
    EXPECT_EQ(desktop.Current, front);
    EXPECT_EQ(desktop.SubViewAt(1), back);
    EXPECT_NE(test::RowText(terminal.Shown, 0).find("QUIRVANE v1.6"),
              std::string::npos);
  }
  EXPECT_EQ(ReadBytes(SettingsFile()), saved) << "stored whole again";
}

// The desktop's count of sub-views follows the signature, its length byte
// and the desktop's own type number and view fields; the references to its
// current view and its background and one byte end it.
size_t CountOffset(const ProgramInfo& info) {
  return 1 + info.SettingsSignature().size() + 2 + 22;
}
constexpr size_t kDesktopTail = 2 + 2 + 1;

// A desktop of as many views as it holds starts; one view more, stored
// whole in the bytes, is damage and the start is a fresh one.
TEST_F(ManyWindows, AFileOfMoreViewsThanADesktopHoldsIsRefused) {
  std::string bytes = Settings(TDesktop::kMaxViews - 2, 1);
  const size_t at = CountOffset(info_);
  ASSERT_EQ(static_cast<uint8_t>(bytes[at]) |
                static_cast<uint8_t>(bytes[at + 1]) << 8,
            TDesktop::kMaxViews);
  WriteBytes(SettingsFile(), bytes);
  {
    test::MemoryTerminal terminal({80, 25});
    CatalogApp app(terminal, info_, files_, {});
    EXPECT_EQ(TProgram::Desktop->SubViewCount(), TDesktop::kMaxViews);
    terminal.Key(kbAltX);
    app.Run();
  }

  TView extra(TRect(0, 0, 1, 1));
  TMemoryStream view;
  view.Put(&extra);
  bytes.insert(bytes.size() - kDesktopTail, view.Bytes());
  const int claimed = TDesktop::kMaxViews + 1;
  bytes[at] = static_cast<char>(claimed & 0xFF);
  bytes[at + 1] = static_cast<char>(claimed >> 8);
  WriteBytes(SettingsFile(), bytes);
  test::MemoryTerminal terminal({80, 25});
  CatalogApp app(terminal, info_, files_, {});
  EXPECT_EQ(app.WindowCount, 1) << "a fresh desktop of one window";
  EXPECT_EQ(TProgram::Desktop->SubViewCount(), 2);
  terminal.Key(kbAltX);
  app.Run();
}

TEST_F(ManyWindows, AFullDesktopRefusesANewWindowWithABox) {
  WriteBytes(SettingsFile(), Settings(TDesktop::kMaxViews - 2, 1));
  test::MemoryTerminal terminal({80, 25});
  std::vector<std::string> boxes;
  terminal.WhenEmpty = [&] {
    boxes.push_back(test::ScreenText(terminal.Shown));
    terminal.Key(kbEsc);
  };
  CatalogApp app(terminal, info_, files_, {});
  ASSERT_EQ(TProgram::Desktop->SubViewCount(), TDesktop::kMaxViews);
  ASSERT_EQ(app.WindowCount, 1);
  EXPECT_EQ(app.NewCatalogWindow(), nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("The desktop holds all the windows it can"),
            std::string::npos)
      << boxes[0];
  EXPECT_EQ(app.WindowCount, 1);
  EXPECT_EQ(TProgram::Desktop->SubViewCount(), TDesktop::kMaxViews);
  terminal.WhenEmpty = nullptr;
  terminal.Key(kbAltX);
  app.Run();
}

}  // namespace
