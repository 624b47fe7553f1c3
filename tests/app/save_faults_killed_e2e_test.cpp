// The real program killed (SIGKILL) at chance moments while it saves a
// large catalog, run after run on the file the last run left: the file is
// always the whole old content or the whole new one, and the litter a
// killed save leaves is gone after the next save that ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/quirvane_session.h"

namespace {

using test::QuirvaneRun;
using test::Row;

constexpr int kRows = 200000;
constexpr int kKills = 8;

// Rows in file-name order with names of one length; the maps and
// extensions by chance.
std::string LargeCatalog() {
  std::mt19937 chance(20261225);
  const char* const kExtensions[] = {"TXT", "DOC", "EXE", "BAS", "C"};
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(kRows) * 18);
  char name[9];
  char map[4];
  for (int i = 0; i < kRows; ++i) {
    std::snprintf(name, sizeof name, "A%07d", i);
    std::snprintf(map, sizeof map, "%c%02u",
                  static_cast<char>('A' + chance() % 26),
                  static_cast<unsigned>(chance() % 100));
    bytes += Row(name, kExtensions[chance() % 5], map) + "\r\n";
  }
  return bytes;
}

// The row added in run n: after every generated row and every row added
// before it.
std::string AddedRow(int n) {
  char name[9];
  std::snprintf(name, sizeof name, "N%03d", n);
  return Row(name, "TXT", "C01");
}

// Starts the program on the catalog, waits until it is read, adds the row
// of run n and gives the session back with the catalog modified.
std::unique_ptr<e2e::Session> StartModified(const QuirvaneRun& run, int n) {
  auto s = run.Start({"CAT"});
  EXPECT_TRUE(s->WaitForText("A0000000", e2e::Millis(60000)));
  EXPECT_TRUE(s->WaitForTextGone("Reading", e2e::Millis(60000)));
  EXPECT_TRUE(s->Key("Ins"));
  EXPECT_TRUE(s->WaitForText(" Add "));
  s->Type(AddedRow(n).substr(0, 4) + ".TXT");
  s->Key("Tab");
  s->Type("C01");
  s->Key("Enter");
  EXPECT_TRUE(s->WaitForTextGone(" Add "));
  EXPECT_TRUE(s->WaitForText(AddedRow(n)));
  EXPECT_TRUE(s->WaitForText(" <" + run.RealPath("CAT.QVN") + "> "));
  return s;
}

TEST(KilledSave, LeavesTheWholeOldOrTheWholeNewCatalog) {
  QuirvaneRun run;
  std::string content = LargeCatalog();
  run.Write("CAT.QVN", content);

  // A save that ends tells how long one takes here.
  std::chrono::steady_clock::duration saveTime{};
  {
    auto s = StartModified(run, 0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(s->Key("F2"));
    ASSERT_TRUE(s->WaitForText(" " + run.RealPath("CAT.QVN") + " ",
                               e2e::Millis(60000)));
    saveTime = std::chrono::steady_clock::now() - start;
    content += AddedRow(0) + "\r\n";
    ASSERT_EQ(run.Read("CAT.QVN"), content);
    ASSERT_TRUE(s->Signal(SIGKILL));
    s->WaitForExit();
  }

  // Killed anywhere from the key on to a little after the save would have
  // ended.
  std::mt19937 chance(7);
  std::uniform_int_distribution<long long> moment(
      0,
      std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count() *
          6 / 5);
  int before = 0;
  int writing = 0;
  for (int n = 1; n <= kKills; ++n) {
    SCOPED_TRACE("run " + std::to_string(n));
    auto s = StartModified(run, n);
    const std::chrono::microseconds delay(moment(chance));
    ASSERT_TRUE(s->Key("F2"));
    std::this_thread::sleep_for(delay);
    ASSERT_TRUE(s->Signal(SIGKILL));
    EXPECT_EQ(s->WaitForExit(), e2e::ExitStatus::KilledBy(SIGKILL));
    const std::string after = run.Read("CAT.QVN");
    const std::string saved = content + AddedRow(n) + "\r\n";
    if (after == saved) {
      content = saved;
    } else {
      ASSERT_EQ(after.size(), content.size())
          << "killed " << delay.count() << " us after F2";
      ASSERT_TRUE(after == content)
          << "killed " << delay.count() << " us after F2";
      ++before;
      // The new file this run's save wrote before it could take the old
      // one's place.
      const std::string started =
          ".CAT.QVN.new-" + std::to_string(s->Pid()) + "-";
      for (const std::string& name : FileNamesIn(run.Dir()))
        writing += name.rfind(started, 0) == 0 ? 1 : 0;
    }
  }
  std::printf(
      "[          ] of %d kills, %d before the save took its place, %d of "
      "them while it wrote\n",
      kKills, before, writing);

  // The next save that ends takes away what the killed ones left.
  auto s = StartModified(run, kKills + 1);
  ASSERT_TRUE(s->Key("F2"));
  ASSERT_TRUE(
      s->WaitForText(" " + run.RealPath("CAT.QVN") + " ", e2e::Millis(60000)));
  EXPECT_EQ(run.Read("CAT.QVN"), content + AddedRow(kKills + 1) + "\r\n");
  test::Quit(*s);
  EXPECT_EQ(FileNamesIn(run.Dir()),
            (std::vector<std::string>{"CAT.QVN", "QUIRVANE.SET"}));
}

}  // namespace
