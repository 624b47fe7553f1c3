// A directory that every user may write and that is sticky, as /tmp is: a
// link another user put there under the name of a catalog or of the
// settings file never gets a file of ours written through it. The save
// refuses with the reason, and the file the link points to stays as it
// was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/quirvane_session.h"

namespace {

using test::QuirvaneRun;
using test::Row;
using test::Rows;

constexpr uid_t kNobody = 65534;
constexpr const char* kRefused =
    "Permission denied: another user's link in a directory shared by all";

// Whether the kernel refuses such links itself, so that even reading
// through one fails.
bool KernelRefusesLinks() {
  std::ifstream setting("/proc/sys/fs/protected_symlinks");
  int value = 0;
  return setting >> value && value != 0;
}

class SharedDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0)
      GTEST_SKIP() << "giving a link another owner needs root";
    shared_ = run_.Path("shared");
    ASSERT_TRUE(std::filesystem::create_directory(shared_));
    ASSERT_EQ(::chmod(shared_.c_str(), 01777), 0);
    victim_ = run_.Path("MINE.QVN");
    run_.Write("MINE.QVN", mine_);
  }

  // Another user's link in the shared directory, to the victim.
  void PlantLink(const std::string& name) {
    const std::string link = shared_ + "/" + name;
    ASSERT_EQ(::symlink(victim_.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), kNobody, kNobody), 0);
  }

  QuirvaneRun run_;
  std::string shared_;
  std::string victim_;
  const std::string mine_ = Rows({Row("MINE", "TXT", "A01")});
};

TEST_F(SharedDirectory, ACatalogThroughAnotherUsersLinkIsNeverWritten) {
  PlantLink("NOTES.QVN");
  auto s = run_.Start({"shared/NOTES"});
  const std::string link = run_.RealDir() + "/shared/NOTES.QVN";
  if (KernelRefusesLinks()) {
    // Not even read: the box says why, and the window keeps no name.
    ASSERT_TRUE(s->WaitForText("Open error")) << s->Dump();
    EXPECT_GE(test::Where(*s, "Permission denied").first, 0) << s->Dump();
    s->Key("Enter");
    ASSERT_TRUE(s->WaitForTextGone("Open error"));
  } else {
    ASSERT_TRUE(s->WaitForText(Row("MINE", "TXT", "A01"))) << s->Dump();
    s->Key("Del");
    ASSERT_TRUE(s->WaitForText(" Delete "));
    s->Key("Enter");
    ASSERT_TRUE(s->WaitForTextOnRow(1, " <" + link + "> "));
    s->Key("F2");
    ASSERT_TRUE(s->WaitForText("Open error")) << s->Dump();
    EXPECT_GE(test::Where(*s, kRefused).first, 0) << s->Dump();
    s->Key("Enter");
    ASSERT_TRUE(s->WaitForTextGone("Open error"));
    EXPECT_TRUE(s->WaitForTextOnRow(1, " <" + link + "> "));
    // Leaving without saving.
    s->Key("Alt+x");
    ASSERT_TRUE(s->WaitForText("Save changes?"));
    s->Key("n");
    EXPECT_EQ(s->WaitForExit(), e2e::ExitStatus::Exited(0));
  }
  EXPECT_EQ(run_.Read("MINE.QVN"), mine_);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST_F(SharedDirectory, TheSettingsFileThroughAnotherUsersLinkIsNeverWritten) {
  PlantLink("QUIRVANE.SET");
  auto s = run_.Start({}, 25, 80, {{"SETTING", shared_}});
  s->Key("Alt+x");
  ASSERT_TRUE(s->WaitForText("Unable to save current settings")) << s->Dump();
  EXPECT_GE(test::Where(*s, kRefused).first, 0) << s->Dump();
  s->Key("Enter");
  EXPECT_EQ(s->WaitForExit(), e2e::ExitStatus::Exited(0));
  EXPECT_EQ(run_.Read("MINE.QVN"), mine_);
}

}  // namespace
