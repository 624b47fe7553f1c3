// The real program run by an unprivileged user (setpriv, when the tests
// run as root, who writes into any directory) saving a catalog whose
// directory takes no new file: the file is rewritten in place, keeping its
// inode, mode and owner, its old content copied to the settings directory
// meanwhile and gone once the save is done.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/quirvane_session.h"

namespace {

using test::QuirvaneRun;
using test::Row;
using test::Rows;

constexpr uid_t kNobody = 65534;

bool FoundInPath(const std::string& program) {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
    if (::access((std::string(dir) + "/" + program).c_str(), X_OK) == 0)
      return true;
  }
  return false;
}

TEST(UnprivilegedSave, ADirectoryThatTakesNoNewFileStillGetsTheSave) {
  const bool root = ::geteuid() == 0;
  if (root && !FoundInPath("setpriv"))
    GTEST_SKIP() << "setpriv is missing: no unprivileged user to run as";
  if (root && std::system("setpriv --reuid=65534 --regid=65534 "
                          "--clear-groups true") != 0)
    GTEST_SKIP() << "setpriv cannot become nobody here";
  QuirvaneRun run;
  const std::string settings = run.Path("settings");
  ASSERT_TRUE(std::filesystem::create_directory(settings));
  const std::string old = Rows({Row("ZETA", "TXT", "A01")});
  run.Write("CAT.QVN", old);
  ASSERT_EQ(::chmod(run.Path("CAT.QVN").c_str(), 0640), 0);
  if (root) {
    ASSERT_EQ(::chown(run.Path("CAT.QVN").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(settings.c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(::chmod(run.Dir().c_str(), 0555), 0);
  struct stat before {};
  ASSERT_EQ(::stat(run.Path("CAT.QVN").c_str(), &before), 0);

  std::vector<std::string> argv;
  if (root) {
    argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  argv.insert(argv.end(), {QUIRVANE_PATH, "CAT"});
  e2e::Session s(
      {.Argv = argv, .Env = {{"SETTING", settings}}, .WorkDir = run.Dir()});
  ASSERT_TRUE(s.WaitForText(test::kMenuBarLabel));
  ASSERT_TRUE(s.WaitForText("ZETA     TXT A01"));
  ASSERT_TRUE(s.Key("Ins"));
  ASSERT_TRUE(s.WaitForText(" Add "));
  s.Type("ALPHA.TXT");
  s.Key("Tab");
  s.Type("B07");
  s.Key("Enter");
  ASSERT_TRUE(s.WaitForTextGone(" Add "));
  ASSERT_TRUE(s.WaitForText("</"));
  ASSERT_TRUE(s.Key("F2"));
  ASSERT_TRUE(s.WaitForTextGone("</"));
  EXPECT_FALSE(s.WaitForText("error", e2e::Millis(200))) << "no box";
  test::Quit(s);

  ASSERT_EQ(::chmod(run.Dir().c_str(), 0755), 0);
  EXPECT_EQ(run.Read("CAT.QVN"),
            Rows({Row("ALPHA", "TXT", "B07"), Row("ZETA", "TXT", "A01")}));
  struct stat after {};
  ASSERT_EQ(::stat(run.Path("CAT.QVN").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(FileNamesIn(run.Dir()),
            (std::vector<std::string>{"CAT.QVN", "settings"}));
  EXPECT_EQ(FileNamesIn(settings), std::vector<std::string>{"QUIRVANE.SET"});
}

}  // namespace
