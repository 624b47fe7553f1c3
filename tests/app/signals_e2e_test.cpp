// Hang-up and termination through the real program: every modified catalog
// with rows goes to a new ".save" file, nothing else is written, the
// catalog files stay as they are, the terminal is given back and the
// program ends by the signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <string.h>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/quirvane_session.h"

namespace {

using test::ExpectTerminalGivenBack;
using test::QuirvaneRun;
using test::Rows;

// Out of file-name order, so that a catalog written back would differ.
const std::string kCatalog = Rows({"ZETA     TXT A01", "ALPHA    TXT B07"});
const std::string kSorted = Rows({"ALPHA    TXT B07", "ZETA     TXT A01"});
const std::string kAdded = "NEW      TXT C01";

// The names in a directory, sorted, but the settings file's: whether the
// desktop is kept on such an end is no concern here.
std::vector<std::string> DirNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename() != "QUIRVANE.SET")
      names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

int ModeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return -1;
  return static_cast<int>(st.st_mode & 07777);
}

// Adds the row NEW.TXT C01 through the Add dialog of the front window.
void AddRow(e2e::Session& s) {
  ASSERT_TRUE(s.Key("Ins"));
  ASSERT_TRUE(s.WaitForText(" Add "));
  s.Type("NEW.TXT");
  s.Key("Tab");
  s.Type("C01");
  s.Key("Enter");
  ASSERT_TRUE(s.WaitForTextGone(" Add "));
  ASSERT_TRUE(s.WaitForText(kAdded));
}

void EndBy(e2e::Session& s, int signal) {
  ASSERT_TRUE(s.Signal(signal));
  EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::KilledBy(signal));
  ExpectTerminalGivenBack(s);
}

constexpr int kSignals[] = {SIGTERM, SIGHUP};

// Catalogs without changes, named or not, leave no file behind.
TEST(Signals, UnmodifiedCatalogsAreLeftAlone) {
  for (const int signal : kSignals) {
    SCOPED_TRACE(::strsignal(signal));
    QuirvaneRun run;
    run.Write("CAT.QVN", kCatalog);
    auto s = run.Start({"CAT", "MISSING"});
    s->Key("Alt+w");
    s->Key("n");
    ASSERT_TRUE(s->WaitForText("││╔═[■]"));
    EndBy(*s, signal);
    EXPECT_EQ(run.Read("CAT.QVN"), kCatalog);
    EXPECT_EQ(DirNames(run.Dir()), std::vector<std::string>{"CAT.QVN"});
  }
}

// A modified catalog's rows go to a new file beside it, 0600, never over
// one that is there; the catalog file is untouched.
TEST(Signals, AModifiedCatalogGoesToASaveFileBesideIt) {
  for (const int signal : kSignals) {
    SCOPED_TRACE(::strsignal(signal));
    QuirvaneRun run;
    run.Write("CAT.QVN", kCatalog);
    run.Write("CAT.QVN.save", "an earlier copy");
    run.Write("OTHER.QVN", kCatalog);
    auto s = run.Start({"OTHER", "CAT"});
    AddRow(*s);
    ASSERT_TRUE(s->WaitForText("</"));
    EndBy(*s, signal);
    EXPECT_EQ(run.Read("CAT.QVN"), kCatalog);
    EXPECT_EQ(run.Read("OTHER.QVN"), kCatalog);
    EXPECT_EQ(run.Read("CAT.QVN.save"), "an earlier copy");
    EXPECT_EQ(run.Read("CAT.QVN.save.1"),
              Rows({"ALPHA    TXT B07", kAdded, "ZETA     TXT A01"}));
    EXPECT_EQ(ModeOf(run.Path("CAT.QVN.save.1")), 0600);
    EXPECT_EQ(DirNames(run.Dir()),
              (std::vector<std::string>{"CAT.QVN", "CAT.QVN.save",
                                        "CAT.QVN.save.1", "OTHER.QVN"}));
  }
}

// A modified catalog without a name goes to QUIRVANE.save in the settings
// directory; so it does while a box is open.
TEST(Signals, AModifiedCatalogWithoutANameGoesToTheSettingsDirectory) {
  for (const bool dialogOpen : {false, true}) {
    for (const int signal : kSignals) {
      SCOPED_TRACE(std::string(::strsignal(signal)) +
                   (dialogOpen ? " in a box" : ""));
      QuirvaneRun run;
      ASSERT_EQ(::mkdir(run.Path("conf").c_str(), 0755), 0);
      auto s = run.Start({}, 25, 80, {{"SETTING", run.Path("conf")}});
      AddRow(*s);
      if (dialogOpen) {
        s->Key("F1");
        ASSERT_TRUE(s->WaitForText("Information"));
      }
      EndBy(*s, signal);
      EXPECT_EQ(run.Read("conf/QUIRVANE.save"), Rows({kAdded}));
      EXPECT_EQ(ModeOf(run.Path("conf/QUIRVANE.save")), 0600);
      EXPECT_EQ(DirNames(run.Path("conf")),
                std::vector<std::string>{"QUIRVANE.save"});
      EXPECT_EQ(DirNames(run.Dir()), std::vector<std::string>{"conf"});
    }
  }
}

}  // namespace
