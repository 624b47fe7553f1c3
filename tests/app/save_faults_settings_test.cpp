// The settings file written when the system fails it: each call of a
// successful write of the desktop failed in turn, and a file-size limit
// at each end and between its parts. The file is then either the old bytes with
// the old inode and mode, and the user told, or the new desktop, quietly;
// nothing else is left in the settings directory.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/catalog_app.h"
#include "app/program_info.h"
#include "support/faulty_files.h"
#include "support/memory_terminal.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/widget_streams.h"
#include "views/catalog_window.h"
#include "views/list_window.h"

namespace {

using Names = std::vector<std::string>;

// Not a desktop: the program starts afresh over it and writes its own.
const std::string kOldSettings = "settings of an earlier run";
constexpr mode_t kMode = 0640;

Names NamesIn(const std::string& dir) {
  Names names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct stat StatOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info;
}

// The application over an in-memory terminal with its settings in a
// directory of its own, holding the old settings file; the boxes it shows
// are answered with Enter and kept.
class SettingsRun {
  // First, so that the application goes before what it uses.
  TempDir dir_;
  ProgramInfo info_;
  test::MemoryTerminal terminal_{{80, 25}};

 public:
  explicit SettingsRun(FileSystem& files) {
    RegisterWidgetTypes();
    RegisterListWindows();
    RegisterCatalogWindow();
    info_.ProgramName = "QUIRVANE";
    info_.SettingsDir = dir_.Path() + "/";
    WriteBytes(File(), kOldSettings);
    ::chmod(File().c_str(), kMode);
    Before = StatOf(File());
    terminal_.WhenEmpty = [this] {
      Boxes.push_back(test::ScreenText(terminal_.Shown));
      terminal_.Key(kbEnter);
    };
    App = std::make_unique<CatalogApp>(terminal_, info_, files,
                                       std::vector<std::string>{});
    Boxes.clear();
  }

  std::string File() const { return info_.SettingsFileName(); }
  const std::string& Dir() const { return dir_.Path(); }

  // Whether the last write was told as failed, and only that was shown.
  bool Refused() const {
    return Boxes.size() == 1 &&
           Boxes[0].find("Unable to save current settings") !=
               std::string::npos;
  }

  // The file as it was, or a new desktop in its place with its mode; no
  // other file.
  void ExpectFile(bool refused) const {
    const struct stat after = StatOf(File());
    if (refused) {
      EXPECT_EQ(ReadBytes(File()), kOldSettings);
      EXPECT_EQ(after.st_ino, Before.st_ino);
    } else {
      EXPECT_NE(ReadBytes(File()), kOldSettings);
      const std::string signature = info_.SettingsSignature();
      EXPECT_EQ(ReadBytes(File()).substr(0, signature.size() + 1),
                static_cast<char>(signature.size()) + signature);
    }
    EXPECT_EQ(after.st_mode & 07777, kMode);
    EXPECT_EQ(NamesIn(Dir()), Names{"QUIRVANE.SET"});
  }

  struct stat Before {};
  std::vector<std::string> Boxes;
  std::unique_ptr<CatalogApp> App;
};

// The settings file is replaced by a new file beside it: failing the
// access check, the first open (of the file itself, locked until it is
// replaced), any write, or the first fsync or close (the new file's) fails
// the write; the rest are taken up by a rewrite in place or come after the
// rename.
bool Refuses(FaultyFiles::Call kind, int n) {
  return kind == FaultyFiles::kAccess || kind == FaultyFiles::kWrite ||
         ((kind == FaultyFiles::kFsync || kind == FaultyFiles::kClose ||
           kind == FaultyFiles::kOpen) &&
          n == 1);
}

TEST(SettingsSaveFaults, EachCallOfTheWriteFailedInTurn) {
  int counts[FaultyFiles::kCallKinds] = {};
  {
    FaultyFiles files;
    SettingsRun run(files);
    for (int kind = 0; kind < FaultyFiles::kCallKinds; ++kind)
      counts[kind] = -files.Calls(static_cast<FaultyFiles::Call>(kind));
    run.App->SaveDesktop();
    for (int kind = 0; kind < FaultyFiles::kCallKinds; ++kind)
      counts[kind] += files.Calls(static_cast<FaultyFiles::Call>(kind));
    ASSERT_TRUE(run.Boxes.empty());
    run.ExpectFile(false);
    ASSERT_GE(counts[FaultyFiles::kWrite], 1);
  }
  for (const FailedCall& call : kSaveCalls) {
    for (int n = 1; n <= counts[call.Kind]; ++n) {
      SCOPED_TRACE(std::string(call.Name) + " " + std::to_string(n) + " of " +
                   std::to_string(counts[call.Kind]));
      FaultyFiles files;
      SettingsRun run(files);
      files.Fail(call.Kind, n, call.Error);
      run.App->SaveDesktop();
      const bool refused = Refuses(call.Kind, n);
      EXPECT_EQ(run.Refused(), refused);
      if (!refused) {
        EXPECT_TRUE(run.Boxes.empty());
      }
      run.ExpectFile(refused);
    }
  }
}

TEST(SettingsSaveFaults, AFileSizeLimitAnywhereInTheSettings) {
  size_t size = 0;
  {
    SettingsRun run(SystemFiles());
    run.App->SaveDesktop();
    size = ReadBytes(run.File()).size();
    ASSERT_GT(size, kOldSettings.size());
  }
  // Every byte of a catalog is tried elsewhere; here the ends and the
  // places between the parts of the file.
  ProgramInfo named;
  named.ProgramName = "QUIRVANE";
  const size_t signature = named.SettingsSignature().size();
  for (const rlim_t limit : {size_t{0}, size_t{1}, signature, signature + 1,
                             signature + 2, size / 2, size - 1, size}) {
    SCOPED_TRACE(limit);
    SettingsRun run(SystemFiles());
    const pid_t child = ::fork();
    if (child == 0) {
      ::alarm(60);
      IgnoreFileSizeSignal();
      const rlimit fileSize{limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
        ::_exit(99);
      run.App->SaveDesktop();
      ::_exit(run.Boxes.empty() ? 0 : run.Refused() ? 1 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    const bool refused = limit < size;
    EXPECT_EQ(WEXITSTATUS(status), refused ? 1 : 0);
    run.ExpectFile(refused);
  }
}

// The settings are read as any file is, so their read can fail too: an
// open or a read that fails gives a fresh desktop, as a damaged file does,
// and reads cut short still give the whole saved one.
TEST(SettingsReadFaults, AFailedReadStartsAfreshAndShortReadsDoNot) {
  RegisterWidgetTypes();
  RegisterListWindows();
  RegisterCatalogWindow();
  TempDir dir;
  ProgramInfo info;
  info.ProgramName = "QUIRVANE";
  info.SettingsDir = dir.Path() + "/";
  const std::string catalog = dir / "CAT.QVN";
  WriteBytes(catalog, "BETA     TXT A01\r\n");
  test::MemoryTerminal terminal{{80, 25}};
  {
    CatalogApp app(terminal, info, SystemFiles(), {catalog});
    app.SaveDesktop();
  }
  const std::string saved = ReadBytes(info.SettingsFileName());
  const struct {
    const char* Name;
    FaultyFiles::Call Kind;
    std::size_t ShortReads;
    bool Restored;
  } kCases[] = {
      {"the open fails", FaultyFiles::kOpen, 0, false},
      {"the read fails", FaultyFiles::kRead, 0, false},
      {"reads of 3 bytes", FaultyFiles::kCallKinds, 3, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    FaultyFiles files;
    files.OpenFilter = [&info](const std::string& path) {
      return path == info.SettingsFileName();
    };
    if (c.Kind != FaultyFiles::kCallKinds)
      files.Fail(c.Kind, 1, EIO);
    files.ShortReads = c.ShortReads;
    std::vector<std::string> shown;
    {
      CatalogApp app(terminal, info, files, {});
      EXPECT_EQ(app.WindowCount, 1);
      app.Desktop->ForEach([&shown](TView* view) {
        if (auto* window = dynamic_cast<CatalogWindow*>(view))
          shown.push_back(window->FileName());
      });
    }
    EXPECT_EQ(shown, std::vector<std::string>{c.Restored ? catalog : ""});
    EXPECT_EQ(ReadBytes(info.SettingsFileName()), saved) << "left as it was";
  }
}

}  // namespace
