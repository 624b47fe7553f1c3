// The real program started on a settings file that is damaged or not a
// file at all: it starts every time, with the saved desktop or a fresh
// one, and can be left as usual. Where it cannot write its settings again
// it says so as it ends, once, and leaves what is there as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/quirvane_session.h"

namespace {

using test::QuirvaneRun;
using test::Row;
using test::Rows;

constexpr const char* kSettings = "QUIRVANE.SET";
const char* const kCatalogs[] = {"ALPHA", "BRAVO", "CHARLIE"};

// A run whose settings file holds three catalog windows, as the program
// wrote it; its bytes.
std::string WriteDesktopOfThree(const QuirvaneRun& run) {
  for (const char* name : kCatalogs) {
    run.Write(std::string(name) + ".QVN",
              Rows({Row("ALPHA", "TXT", "B07"), Row(name, "DOC", "A01")}));
    run.Write(std::string(name) + ".MAP", Rows({"A01 Top", "B07 Attic"}));
  }
  auto s = run.Start({kCatalogs[0], kCatalogs[1], kCatalogs[2]});
  EXPECT_EQ(test::WindowCorners(*s).size(), 3u) << s->Dump();
  test::Quit(*s);
  return run.Read(kSettings);
}

// Leaves the program; a box saying the settings could not be saved is
// answered. Whether it was shown.
bool LeaveTellingOfSettings(e2e::Session& s) {
  EXPECT_TRUE(s.Key("Alt+x"));
  bool told = false;
  for (int i = 0; i < 3 && !s.OutputEnded(); ++i) {
    EXPECT_TRUE(s.WaitQuiet(e2e::Millis(200)));
    if (!s.OutputEnded() &&
        test::Where(s, "Unable to save current settings").first >= 0) {
      told = true;
      EXPECT_TRUE(s.Key("Enter"));
    }
  }
  EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(0));
  return told;
}

TEST(DamagedSettingsStart, DamagedBytesGiveTheSavedDesktopOrAFreshOne) {
  const struct {
    const char* What;
    std::function<std::string(const std::string&)> Damage;
    size_t Windows;  // 3 for the saved desktop, 1 for a fresh one
  } kCases[] = {
      {"empty", [](const std::string&) { return std::string(); }, 1},
      {"cut in half",
       [](const std::string& good) { return good.substr(0, good.size() / 2); },
       1},
      {"one byte short",
       [](const std::string& good) { return good.substr(0, good.size() - 1); },
       1},
      {"a byte of the signature flipped",
       [](const std::string& good) {
         std::string bytes = good;
         bytes[3] ^= 0x01;
         return bytes;
       },
       1},
      {"every byte inverted",
       [](const std::string& good) {
         std::string bytes = good;
         for (char& c : bytes)
           c = static_cast<char>(~c);
         return bytes;
       },
       1},
      {"a letter of a catalog's name changed",
       [](const std::string& good) {
         std::string bytes = good;
         bytes[bytes.find("ALPHA.QVN")] ^= 0x20;
         return bytes;
       },
       3},
      {"a byte added",
       [](const std::string& good) { return good + std::string(1, '\0'); }, 1},
      {"its second half zeroed",
       [](const std::string& good) {
         std::string bytes = good;
         std::fill(bytes.begin() + bytes.size() / 2, bytes.end(), '\0');
         return bytes;
       },
       1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.What);
    QuirvaneRun run;
    const std::string good = WriteDesktopOfThree(run);
    ASSERT_FALSE(good.empty());
    run.Write(kSettings, c.Damage(good));
    auto s = run.Start();
    EXPECT_EQ(test::WindowCorners(*s).size(), c.Windows) << s->Dump();
    EXPECT_FALSE(LeaveTellingOfSettings(*s));
    // What the program leaves is a good settings file again.
    if (c.Windows == 1) {
      auto again = run.Start();
      EXPECT_EQ(test::WindowCorners(*again).size(), 1u) << again->Dump();
      test::Quit(*again);
    }
  }
}

mode_t KindOf(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

TEST(DamagedSettingsStart, ASettingsFileThatIsNoFileStartsFresh) {
  const struct {
    const char* What;
    std::function<bool(const std::string&)> Make;
    bool Told;  // the program cannot write its settings there
  } kCases[] = {
      {"a directory",
       [](const std::string& path) { return mkdir(path.c_str(), 0700) == 0; },
       true},
      {"a FIFO",
       [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; },
       true},
      {"/dev/zero",
       [](const std::string& path) {
         return symlink("/dev/zero", path.c_str()) == 0;
       },
       true},
      {"a link to nowhere",
       [](const std::string& path) {
         return symlink("NOWHERE.SET", path.c_str()) == 0;
       },
       false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.What);
    QuirvaneRun run;
    ASSERT_TRUE(c.Make(run.Path(kSettings)));
    const mode_t kind = KindOf(run.Path(kSettings));
    auto s = run.Start();
    EXPECT_EQ(test::WindowCorners(*s).size(), 1u) << s->Dump();
    EXPECT_EQ(LeaveTellingOfSettings(*s), c.Told);
    EXPECT_EQ(KindOf(run.Path(kSettings)), kind);
  }
}

}  // namespace
