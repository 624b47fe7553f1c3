// Malformed reports replayed into the real program while the Find map
// dialog waits for typing: the program stays whole and still ends as
// asked.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "app/quirvane_session.h"

namespace {

using test::QuirvaneRun;
using test::Row;
using test::Rows;

std::string Fixture(const std::string& name) {
  std::ifstream file(std::string(TERMINAL_FIXTURES_DIR) + "/" + name,
                     std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// SGR and X10 mouse reports with numbers past any screen, cut short, run
// into each other and after runs of ESC, three bytes to a write: once as
// the program takes them, once piled up while it is stopped, so that it
// reads them in the largest pieces it takes.
TEST(CraftedInput, MalformedMouseReportsInTheFindMapDialog) {
  const std::string bytes = Fixture("terminal-input-overflow.bin");
  ASSERT_EQ(bytes.size(), 369u);
  const std::string row = Row("KEEP", "TXT", "A01");
  for (const bool piledUp : {false, true}) {
    SCOPED_TRACE(piledUp ? "piled up" : "as they come");
    QuirvaneRun run;
    run.Write("CAT.QVN", Rows({row}));
    auto s = run.Start({"CAT"});
    ASSERT_TRUE(s->WaitForText(row));
    ASSERT_TRUE(s->Key("Ctrl+m"));
    ASSERT_TRUE(s->WaitQuiet(e2e::Millis(100)));
    ASSERT_TRUE(s->Key("Ctrl+f"));
    ASSERT_TRUE(s->WaitForText(" Find map "));

    if (piledUp) {
      ASSERT_TRUE(s->Signal(SIGSTOP));
    }
    for (size_t at = 0; at < bytes.size(); at += 3) {
      ASSERT_TRUE(s->SendRaw(std::string_view(bytes).substr(at, 3)));
      if (!piledUp) {
        ASSERT_TRUE(s->WaitQuiet(e2e::Millis(5)));
      }
    }
    if (piledUp) {
      ASSERT_TRUE(s->Signal(SIGCONT));
    }
    ASSERT_TRUE(s->WaitQuiet(e2e::Millis(300)));

    ASSERT_TRUE(s->Key("Esc"));
    ASSERT_TRUE(s->WaitForTextGone(" Find map "));
    EXPECT_TRUE(s->WaitForTextOnRow(2, row));
    test::Quit(*s);
    EXPECT_EQ(run.Read("CAT.QVN"), Rows({row}));
  }
}

}  // namespace
