// The catalog program as a user meets it in Debian's xterm with its
// default resources, keys pressed through the X server: Alt+letter, Alt+X
// and Ctrl+M do what the menus and the status line say, and the terminal
// is the shell's again afterwards, its modes and its keys alike. The
// emulator of the other end-to-end tests is not the terminal users run;
// this one is.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "xterm/xterm_lane.h"

namespace xterm_lane {
namespace {

const std::string kQuirvane = QUIRVANE_PATH;

std::string Row(std::string name, std::string ext, const std::string& map) {
  name.resize(8, ' ');
  ext.resize(3, ' ');
  return name + " " + ext + " " + map;
}

std::string Rows(const std::vector<std::string>& rows) {
  std::string bytes;
  for (const std::string& row : rows)
    bytes += row + "\r\n";
  return bytes;
}

// In file-name order ALPHA comes first, in map order ZETA.
const std::string kAlpha = Row("ALPHA", "TXT", "B07");
const std::string kZeta = Row("ZETA", "TXT", "A01");

// What the program sends last as it takes the terminal: from then on
// xterm reports keys as asked.
constexpr std::string_view kModesOn = "\x1b[>1u";

// Alt+X and Ctrl+M in xterm as started, in a UTF-8 locale: Meta sets the
// eighth bit (x becomes ø), Ctrl+M is CR.
const std::string kKeysAfter = "alt+x ctrl+m";
const std::string kDefaultKeysSent = "\xc3\xb8\r";

std::vector<std::string> Keys(const std::string& names) {
  std::vector<std::string> keys;
  size_t at = 0;
  while (at < names.size()) {
    const size_t end = names.find(' ', at);
    keys.push_back(names.substr(at, end - at));
    if (end == std::string::npos)
      break;
    at = end + 1;
  }
  return keys;
}

class XtermLane : public ::testing::Test {
 protected:
  void SetUp() override {
    x_ = std::make_unique<XServer>(dir_.Path());
    if (x_->Display().empty())
      GTEST_SKIP() << "no X server can be started here, so the program is "
                      "not tried in a real xterm: "
                   << x_->Problem();
  }

  // The program on CAT.QVN holding rows, in an xterm of its own, once it
  // has taken the terminal.
  XtermRun& Start(const std::vector<std::string>& rows,
                  std::vector<std::string> resources = {}) {
    run_.reset();
    run_dir_ = std::make_unique<TempDir>();
    WriteBytes(Path("CAT.QVN"), Rows(rows));
    run_ = std::make_unique<XtermRun>(
        *x_, run_dir_->Path(),
        XtermOptions{.Command = {kQuirvane, "CAT.QVN"},
                     .Resources = std::move(resources),
                     .Env = {{"SETTING", run_dir_->Path()}}});
    EXPECT_TRUE(run_->WaitForOutput(kModesOn));
    return *run_;
  }

  std::string Path(const std::string& name) const { return *run_dir_ / name; }

  TempDir dir_;
  std::unique_ptr<XServer> x_;
  std::unique_ptr<TempDir> run_dir_;
  std::unique_ptr<XtermRun> run_;
};

// Alt+X ends the program, and so does SIGTERM; either way the terminal's
// modes are as before and its keys send what they sent before: the Meta
// setting the user's resources gave included.
TEST_F(XtermLane, AltXAndSigtermGiveTheTerminalBack) {
  const struct {
    const char* name;
    std::vector<std::string> resources;
    bool sigterm;
    int status;
    std::string keysSent;
  } cases[] = {
      {"Alt+X", {}, false, 0, kDefaultKeysSent},
      {"Alt+X, metaSendsEscape set by the user",
       {"XTerm*metaSendsEscape: true"},
       false,
       0,
       "\x1bx\r"},
      {"SIGTERM", {}, true, 128 + SIGTERM, kDefaultKeysSent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XtermRun& run = Start({kAlpha}, c.resources);
    if (c.sigterm)
      ASSERT_TRUE(run.Signal(SIGTERM));
    else
      ASSERT_TRUE(run.Press({"alt+x"}));
    const std::optional<Ending> end = run.Finish(Keys(kKeysAfter));
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->Status, c.status);
    EXPECT_EQ(end->SttyAfter, end->SttyBefore);
    EXPECT_EQ(end->KeysAfter, c.keysSent);
    EXPECT_EQ(ReadBytes(Path("CAT.QVN")), Rows({kAlpha}));
    // Alt+X saves the desktop, the catalog's window in it, on the way out.
    if (!c.sigterm) {
      EXPECT_NE(ReadBytes(Path("QUIRVANE.SET")).find("/CAT.QVN"),
                std::string::npos);
    }
  }
}

// Ins opens the Add dialog; the name typed with Shift and without, the
// map code after Tab, Enter adds the row, F2 saves it.
TEST_F(XtermLane, ARowAddedWithInsAndSavedWithF2IsInTheFile) {
  XtermRun& run = Start({kAlpha});
  ASSERT_TRUE(
      run.Press(Keys("Insert shift+n shift+e w period t x t Tab "
                     "shift+a 0 1 Return F2 alt+x")));
  const std::optional<Ending> end = run.Finish(Keys(kKeysAfter));
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->Status, 0);
  EXPECT_EQ(ReadBytes(Path("CAT.QVN")),
            Rows({kAlpha, Row("NEW", "TXT", "A01")}));
  EXPECT_EQ(end->KeysAfter, kDefaultKeysSent);
}

// Ctrl+M shows map order, as the Options menu's Map order does: the row
// Del then deletes is the one first in map order. Were Ctrl+M Enter, the
// Change dialog would take those keys and ZETA would stay.
TEST_F(XtermLane, CtrlMAndTheOptionsMenuShowMapOrder) {
  const struct {
    const char* name;
    std::string keys;
  } ways[] = {
      {"Ctrl+M, F2", "ctrl+m Delete Return F2 alt+x"},
      {"Alt+O M, Alt+F S", "alt+o m Delete Return alt+f s alt+x"},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    XtermRun& run = Start({kAlpha, kZeta});
    ASSERT_TRUE(run.Press(Keys(way.keys)));
    const std::optional<Ending> end = run.Finish(Keys(kKeysAfter));
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->Status, 0);
    EXPECT_EQ(ReadBytes(Path("CAT.QVN")), Rows({kAlpha}));
  }
}

}  // namespace
}  // namespace xterm_lane
