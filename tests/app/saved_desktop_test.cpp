// The settings file's desktop: written and read back with its catalog
// windows, refused whole for any fault of signature or stream, and the
// settings seeds of the fuzz target.
#include "app/saved_desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/program_info.h"
#include "catalog/map_list_file.h"
#include "support/collection_texts.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/widget_streams.h"
#include "tui/widgets/window.h"
#include "views/catalog_window.h"
#include "views/list_window.h"

namespace {

using Texts = std::vector<std::string>;

const std::string kTools = "HAMMER   TXT A01";
const std::string kNails = "NAILS    DOC B02";

// Read checks files against the default name, so a file written under another name has to be
// refused.
std::string Signature(const std::string& programName = "QUIRVANE") {
  ProgramInfo info;
  info.ProgramName = programName;
  return info.SettingsSignature();
}

// Low byte first, whatever the machine's own order: 0x0102 gives the bytes 02 01.
std::string Le16(int value) {
  return {static_cast<char>(value & 0xFF),
          static_cast<char>((value >> 8) & 0xFF)};
}

struct SavedDesktop : ::testing::Test {
  // Runs before each test, so the registrations are repeated within one process. They must come
  // before the first write or read, as the stream handles only types it knows.
  void SetUp() override {
    RegisterWidgetTypes();
    RegisterListWindows();
    RegisterCatalogWindow();
  }

  // A desktop as the program leaves it: catalog windows at places of
  // their own, one per name given ("" for a catalog without a name).
  std::unique_ptr<TDesktop> Desktop(const std::vector<std::string>& names) {
    auto desktop = std::make_unique<TDesktop>(TRect(0, 1, 80, 24));
    desktop->TileColumnsFirst = true;
    // Each window is 50 x 15 and stands 3 further right and down than the one before: (0, 0, 50,
    // 15), then (3, 3, 53, 18).
    int at = 0;
    for (const std::string& name : names) {
      auto window = std::make_unique<CatalogWindow>(
          TRect(at, at, at + 50, at + 15), services);
      if (!name.empty())
        window->OpenFile(name);
      // The desktop owns the window from here on. The last one inserted ends up as the current
      // window.
      desktop->Insert(std::move(window));
      at += 3;
    }
    return desktop;
  }
  // The settings file's bytes for a desktop of those windows; the
  // windows are gone again afterwards.
  std::string Written(const std::vector<std::string>& names,
                      const std::string& signature = Signature()) {
    const std::unique_ptr<TDesktop> desktop = Desktop(names);
    TMemoryStream out;
    EXPECT_TRUE(WriteSavedDesktop(out, signature, *desktop));
    return out.Bytes();
  }
  // Null means the bytes were refused. The stream's context has to be null again after a refusal
  // as well as after a success.
  std::unique_ptr<TDesktop> Read(const std::string& bytes) {
    TMemoryStream in(bytes);
    std::unique_ptr<TDesktop> desktop =
        ReadSavedDesktop(in, Signature(), services);
    EXPECT_EQ(in.Context(), nullptr) << "the context is the read's only";
    return desktop;
  }
  // The background is a subview too, and the cast leaves it out. The pointers are borrowed and die
  // with the desktop.
  static std::vector<CatalogWindow*> WindowsOf(const TDesktop& desktop) {
    std::vector<CatalogWindow*> windows;
    for (int i = 0; i < desktop.SubViewCount(); ++i) {
      if (auto* w = dynamic_cast<CatalogWindow*>(desktop.SubViewAt(i)))
        windows.push_back(w);
    }
    return windows;
  }

  TempDir dir;
  RecordingSink sink;
  int16_t windowCount = 0;
  TProgramHost host{nullptr};
  CatalogServices services{SystemFiles(), sink, host, windowCount};
};

TEST_F(SavedDesktop, WindowsComeBackWhereTheyWereWithTheirCatalogsReadAgain) {
  const std::string catalog = dir / "TOOLS.QVN";
  WriteBytes(catalog, kNails + "\r\n" + kTools + "\r\n");
  WriteBytes(MapListFileName(catalog), "A01 Top drawer\r\n");
  const std::string bytes = Written({catalog, ""});
  ASSERT_EQ(windowCount, 0);
  const std::string signature = Signature();
  EXPECT_EQ(bytes.substr(0, 1 + signature.size()),
            std::string(1, static_cast<char>(signature.size())) + signature);
  EXPECT_EQ(bytes.substr(1 + signature.size(), 2), Le16(kDesktopStreamType));

  const std::unique_ptr<TDesktop> desktop = Read(bytes);
  ASSERT_NE(desktop, nullptr);
  EXPECT_TRUE(desktop->TileColumnsFirst);
  EXPECT_NE(desktop->Background, nullptr);
  const std::vector<CatalogWindow*> windows = WindowsOf(*desktop);
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windowCount, 2);
  EXPECT_EQ(desktop->Current, windows[1]);

  EXPECT_EQ(windows[0]->GetBounds(), TRect(0, 0, 50, 15));
  EXPECT_EQ(windows[0]->FileName(), catalog);
  EXPECT_EQ(windows[0]->Title, catalog);
  EXPECT_EQ(TextsOf(windows[0]->Rows()), (Texts{kTools, kNails}));
  EXPECT_EQ(windows[0]->CurRow, 0);
  EXPECT_EQ(windows[0]->GetText(0), kTools + " Top drawer");
  EXPECT_FALSE(windows[0]->IsModified());

  EXPECT_EQ(windows[1]->GetBounds(), TRect(3, 3, 53, 18));
  EXPECT_EQ(windows[1]->FileName(), "");
  EXPECT_EQ(windows[1]->Rows().Count(), 0);
}

TEST_F(SavedDesktop, ADesktopWithoutWindowsComesBackEmpty) {
  const std::unique_ptr<TDesktop> desktop = Read(Written({}));
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(desktop->SubViewCount(), 1) << "only the background";
  EXPECT_NE(desktop->Background, nullptr);
  EXPECT_EQ(windowCount, 0);
}

TEST_F(SavedDesktop, AnyFaultOfTheFileGivesNoDesktopAndNoWindowsLeft) {
  const std::string catalog = dir / "TOOLS.QVN";
  WriteBytes(catalog, kTools + "\r\n");
  // Three windows, so that a file cut partway may fail after some of them have been built. Those
  // must be destroyed too, which the count of 0 below checks.
  const std::string good = Written({catalog, catalog, ""});
  const std::string signature = Signature();
  // Offset of the first byte after the signature, where the stored desktop begins.
  const size_t head = 1 + signature.size();
  std::string damaged = good;
  // Flips one bit in the signature's thirteenth character. The length byte stays right, so only
  // comparing the text can find the fault.
  damaged[1 + 12] ^= 0x20;
  std::string wrongLength = good;
  wrongLength[0] = static_cast<char>(signature.size() - 1);
  // A window is a type the stream can store, so this case fails for being the wrong object and not
  // for being unreadable.
  TWindow plain(TRect(0, 0, 20, 8), "Not a desktop", 0);
  TMemoryStream window;
  window.Put(&plain);

  // QUIRVANX is as long as the real name and differs in one letter, while QVN changes the length
  // as well.
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"an empty file", ""},
      {"another program's signature",
       Written({catalog}, Signature("QUIRVANX"))},
      {"a signature of another length", Written({catalog}, Signature("QVN"))},
      {"a damaged signature", damaged},
      {"a length byte that disagrees", wrongLength},
      {"cut inside the signature", good.substr(0, 10)},
      {"only the signature", good.substr(0, head)},
      {"cut inside the desktop", good.substr(0, good.size() / 2)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"a window where the desktop belongs",
       good.substr(0, head) + window.Bytes()},
      {"no desktop at all", good.substr(0, head) + Le16(0)},
  };
  ASSERT_EQ(windowCount, 0);
  // The undamaged file must read, or the refusals below would prove nothing. The desktop is a
  // temporary destroyed within this statement, so the count is back at 0 for the loop.
  ASSERT_NE(Read(good), nullptr);
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.Bytes).get(), nullptr) << c.Name;
    EXPECT_EQ(windowCount, 0) << c.Name;
  }
}

// Bytes after the desktop mean the file is not what this program wrote:
// damaged, or written over by something else.
TEST_F(SavedDesktop, BytesAfterTheDesktopAreADamagedFile) {
  const std::string good = Written({""});
  ASSERT_NE(Read(good), nullptr);
  // The zero byte needs the count constructor, since a string made from the literal "\0" would be
  // empty. The size is printed because the byte itself would not show.
  for (const std::string& tail : {std::string("junk"), std::string(1, '\0')}) {
    EXPECT_EQ(Read(good + tail).get(), nullptr) << tail.size();
    EXPECT_EQ(windowCount, 0);
  }
}

TEST_F(SavedDesktop, ADesktopThatCannotBeStoredIsReported) {
  // SetUp does not register this type, so the stream cannot store it.
  struct Gauge : TView {
    using TView::TView;
  };
  const std::unique_ptr<TDesktop> desktop = Desktop({""});
  // It stands beside a catalog window that can be stored: one bad subview is enough to fail the
  // whole write.
  desktop->Insert(std::make_unique<Gauge>(TRect(0, 0, 5, 1)));
  TMemoryStream out;
  EXPECT_FALSE(WriteSavedDesktop(out, Signature(), *desktop));
}

// --- the fuzz target's seeds ---

// The seeds are settings files this code writes. The catalog they name is
// one the fuzz target holds in its memory files. QVN_WRITE_SETTINGS_SEEDS=1
// writes them again after a change of a stored form.
TEST_F(SavedDesktop, TheSettingsSeedsAreTheFilesWrittenNow) {
  // The three parent steps drop the file name, app and tests, so moving this source file to
  // another depth breaks the path.
  const std::filesystem::path seeds = std::filesystem::path(__FILE__)
                                          .parent_path()
                                          .parent_path()
                                          .parent_path() /
                                      "fuzz" / "corpus" / "settings";
  // The catalog's name goes into the stored bytes, so it is a fixed path; one in the temporary
  // directory would not give the same bytes on each run.
  const struct {
    const char* Name;
    std::vector<std::string> Catalogs;
  } kSeeds[] = {
      {"two_windows.set", {"/catalogs/TOOLS.QVN", ""}},
      {"no_window.set", {}},
  };
  const char* write = std::getenv("QVN_WRITE_SETTINGS_SEEDS");
  for (const auto& seed : kSeeds) {
    const std::string path = (seeds / seed.Name).string();
    const std::string bytes = Written(seed.Catalogs);
    // Comes before the write, so that bytes which do not read back never replace a seed.
    ASSERT_NE(Read(bytes), nullptr) << seed.Name;
    // The null test must come first, as a std::string cannot be made from a null pointer. Values
    // other than "1" write nothing.
    if (write != nullptr && std::string(write) == "1")
      WriteBytes(path, bytes);
    // Also runs after a rewrite, and then checks that the new bytes reached the file.
    EXPECT_EQ(ReadBytes(path), bytes)
        << path << " is stale: run with QVN_WRITE_SETTINGS_SEEDS=1";
  }
}

}  // namespace
