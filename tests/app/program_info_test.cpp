// What the program learns about itself at start-up: its directory and
// name from the executable's path, the settings directory from SETTING,
// and the settings file's name and signature.
#include "app/program_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/file_paths.h"
#include "support/temp_dir.h"

namespace {

TEST(InitSettingsDir, ProgramNameIsTheExecutablesNameInUpperCaseCut) {
  const struct {
    const char* Executable;
    const char* Dir;
    const char* Name;
  } cases[] = {
      {"/usr/local/bin/quirvane", "/usr/local/bin/", "QUIRVANE"},
      {"/opt/Catalogue.exe", "/opt/", "CATALOGU"},
      {"/opt/qvn.tar.gz", "/opt/", "QVN"},
      {"/opt/maps/averylongname", "/opt/maps/", "AVERYLON"},
      {"/q", "/", "Q"},
      // A relative path, or none, starts from the current directory.
      {"bin/qvn", "/home/user/bin/", "QVN"},
      {"", "/home/user/", "QUIRVANE"},
  };
  for (const auto& c : cases) {
    const ProgramInfo info =
        InitSettingsDir(c.Executable, "/", "/home/user", SystemFiles());
    EXPECT_EQ(info.ProgramDir, c.Dir) << c.Executable;
    EXPECT_EQ(info.ProgramName, c.Name) << c.Executable;
  }
}

TEST(InitSettingsDir, SettingsDirFollowsSetting) {
  TempDir tmp;
  WriteBytes(tmp / "plain", "not a directory");
  ASSERT_EQ(::mkdir((tmp / "sub").c_str(), 0755), 0);
  // The directory given as the current one, not the process's.
  const std::string here = tmp.Path() + "/";
  const std::string exe = "/opt/qvn/quirvane";
  const struct {
    const char* Name;
    std::string Setting;
    bool Unset;
    std::string Dir;
  } cases[] = {
      {"unset: the current directory", "", true, here},
      {"empty: the current directory", "", false, here},
      {"an existing directory", tmp.Path(), false, here},
      {"relative to the current directory", "sub", false, tmp / "sub/"},
      {"with a trailing slash", tmp.Path() + "/", false, here},
      {"with slashes repeated", tmp.Path() + "//", false, here},
      {"dots resolved", tmp.Path() + "/sub/..", false, here},
      {"the root", "/", false, "/"},
      {"a missing directory: the program's", tmp / "missing", false,
       "/opt/qvn/"},
      {"a plain file passes the test", tmp / "plain", false, tmp / "plain/"},
  };
  for (const auto& c : cases) {
    const ProgramInfo info = InitSettingsDir(
        exe, c.Unset ? nullptr : c.Setting.c_str(), tmp.Path(), SystemFiles());
    EXPECT_EQ(info.SettingsDir, c.Dir) << c.Name;
    EXPECT_EQ(info.SettingsFileName(), c.Dir + "QUIRVANE.SET") << c.Name;
  }
}

TEST(ProgramInfo, TheSignatureNamesTheProgramAndVersion) {
  ProgramInfo info;
  info.ProgramName = "QUIRVANE";
  EXPECT_EQ(info.SettingsSignature(),
            std::string("QUIRVANE v1.6 settings\x1a"));
  // 8 for the name, 1 blank, 4 for "v1.6", 1 blank, 8 for "settings" and 1 for the closing \x1a
  // make 23.
  EXPECT_EQ(info.SettingsSignature().size(), 23u);
  info.ProgramName = "QVN";
  EXPECT_EQ(info.SettingsSignature(), std::string("QVN v1.6 settings\x1a"));
}

TEST(ProgramInfo, ExecutablePathIsTheRunningProgram) {
  const std::string path = ExecutablePath();
  // Stops here on an empty path, since front() on an empty string is undefined.
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  // Holds only while the test binary is called app_tests.
  EXPECT_EQ(BaseName(path), "app_tests");
}

}  // namespace
