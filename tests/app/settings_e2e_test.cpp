// The settings file through the real program: where SETTING puts it, what
// a run leaves in it, and the desktop the next run takes back from it or,
// when anything is wrong with it, silently does without.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/quirvane_session.h"
#include "support/menu_colours.h"
#include "support/shown_colours.h"

namespace {

using test::kMenuBarLabel;
using test::QuirvaneRun;
using test::Rows;
using test::WindowCorners;

// The length byte and the signature every good QUIRVANE.SET starts with.
const std::string kSignature = "\x17QUIRVANE v1.6 settings\x1a";

constexpr int kGreyInk =
    test::ShownColour(test::menu_colours::kDisabled & 0x0F);
constexpr int kEnabledInk = test::menu_colours::kNormal & 0x0F;

void Settle(e2e::Session& s) {
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The start without a desktop to restore: one untitled window over the
// whole desktop, and no message.
::testing::AssertionResult FreshStart(const e2e::Session& s) {
  std::string top = "╔═[■]";
  for (int i = 0; i < s.Cols() - 10; ++i)
    top += "═";
  top += "[↕]═╗";
  if (s.RowText(1) != top || WindowCorners(s).size() != 1 ||
      s.CellAt(s.Rows() - 2, 0).Text != "╚")
    return ::testing::AssertionFailure() << s.Dump();
  return ::testing::AssertionSuccess();
}

int StatusSaveInk(const e2e::Session& s) {
  const int col = e2e::ColumnOf(s.RowText(s.Rows() - 1), "F2 Save");
  EXPECT_GE(col, 0) << s.Dump();
  return s.CellAt(s.Rows() - 1, col + 4).Fg.Index.value_or(-1);
}

// Runs the program with a catalog named and quits, leaving a settings file
// in the test directory that brings that catalog back.
std::string SettingsWithCatalog(const QuirvaneRun& run) {
  run.Write("CAT.QVN", Rows({"ALPHA    TXT B07"}));
  auto s = run.Start({"CAT"});
  EXPECT_TRUE(s->WaitForTextOnRow(2, "ALPHA    TXT B07"));
  test::Quit(*s);
  return run.Read("QUIRVANE.SET");
}

// With SETTING unset the settings file lives in the directory that was
// current at start-up, even when the user changes directory on the way.
TEST(SettingsDir, UnsetMeansTheDirectoryCurrentAtStartUp) {
  QuirvaneRun run;
  ASSERT_EQ(::mkdir(run.Path("sub").c_str(), 0755), 0);
  run.Write("CAT.QVN", Rows({"ALPHA    TXT B07"}));
  const std::vector<std::pair<std::string, std::optional<std::string>>> unset =
      {{"SETTING", std::nullopt}};
  {
    auto s = run.Start({"CAT"}, 25, 80, unset);
    s->Key("Alt+f");
    s->Key("c");
    ASSERT_TRUE(s->WaitForText("Change Directory"));
    s->Type(run.RealDir() + "/sub");
    s->Key("Enter");
    ASSERT_TRUE(s->WaitForTextGone("Change Directory"));
    test::Quit(*s);
  }
  EXPECT_EQ(run.Read("QUIRVANE.SET").substr(0, kSignature.size()), kSignature);
  EXPECT_FALSE(Exists(run.Path("sub/QUIRVANE.SET")));
  auto s = run.Start({}, 25, 80, unset);
  EXPECT_TRUE(s->WaitForTextOnRow(2, "ALPHA    TXT B07"));
  test::Quit(*s);
}

// SETTING naming a directory, relative or absolute, with or without the
// trailing "/": the settings file goes there, and comes back from there.
TEST(SettingsDir, AnExistingDirectoryIsUsed) {
  for (const bool absolute : {false, true}) {
    for (const char* slash : {"", "/"}) {
      QuirvaneRun run;
      const std::string setting =
          (absolute ? run.Path("conf") : std::string("conf")) + slash;
      SCOPED_TRACE(setting);
      ASSERT_EQ(::mkdir(run.Path("conf").c_str(), 0755), 0);
      run.Write("CAT.QVN", Rows({"ALPHA    TXT B07"}));
      {
        auto s = run.Start({"CAT"}, 25, 80, {{"SETTING", setting}});
        test::Quit(*s);
      }
      EXPECT_EQ(run.Read("conf/QUIRVANE.SET").substr(0, kSignature.size()),
                kSignature);
      EXPECT_FALSE(Exists(run.Path("QUIRVANE.SET")));
      EXPECT_FALSE(Exists(run.Path("conf/conf")));
      auto s = run.Start({}, 25, 80, {{"SETTING", setting}});
      EXPECT_TRUE(s->WaitForTextOnRow(2, "ALPHA    TXT B07"));
      test::Quit(*s);
    }
  }
}

// SETTING naming a place that does not exist: the executable's directory
// is used. The program runs from a copy in a directory of its own.
TEST(SettingsDir, AMissingDirectoryMeansTheProgramsDirectory) {
  QuirvaneRun run;
  TempDir bin;
  const std::string program = bin / "quirvane";
  std::filesystem::copy_file(QUIRVANE_PATH, program);
  run.Write("CAT.QVN", Rows({"ALPHA    TXT B07"}));
  const std::string missing = run.Path("missing");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"CAT"}, std::vector<std::string>{}}) {
    e2e::Session s({.Argv =
                        [&] {
                          std::vector<std::string> argv = {program};
                          argv.insert(argv.end(), args.begin(), args.end());
                          return argv;
                        }(),
                    .Env = {{"SETTING", missing}},
                    .WorkDir = run.Dir()});
    ASSERT_TRUE(s.WaitForTextOnRow(2, "ALPHA    TXT B07"));
    Settle(s);
    test::Quit(s);
    EXPECT_EQ(ReadBytes(bin / "QUIRVANE.SET").substr(0, kSignature.size()),
              kSignature);
  }
  EXPECT_FALSE(Exists(missing));
  EXPECT_FALSE(Exists(run.Path("QUIRVANE.SET")));
}

// SETTING naming a plain file: the settings file would be inside it, which
// can be neither read nor written. The save at exit says so and the exit
// goes on; the next start has nothing to restore.
TEST(SettingsDir, APlainFileCannotHoldTheSettings) {
  QuirvaneRun run;
  run.Write("f", "not a directory");
  run.Write("CAT.QVN", Rows({"ALPHA    TXT B07"}));
  const std::string setting = run.Path("f");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"CAT"}, std::vector<std::string>{}}) {
    auto s = run.Start(args, 25, 80, {{"SETTING", setting}});
    if (args.empty()) {
      EXPECT_TRUE(FreshStart(*s));
    }
    s->Key("Alt+x");
    ASSERT_TRUE(s->WaitForText("Unable to save current settings"));
    EXPECT_TRUE(s->WaitForText(setting + "/QUIRVANE.SET"));
    s->Key("Enter");
    EXPECT_EQ(s->WaitForExit(), e2e::ExitStatus::Exited(0));
    EXPECT_TRUE(s->TermiosRestored());
  }
  EXPECT_EQ(run.Read("f"), "not a directory");
  EXPECT_EQ(FileNamesIn(run.Dir()), (std::vector<std::string>{"CAT.QVN", "f"}));
}

// A settings file that fails any check is ignored without a word: the
// fresh desktop, and at exit a good file in its place.
TEST(SettingsFile, AForeignOrDamagedFileIsIgnoredSilently) {
  QuirvaneRun run;
  const std::string good = SettingsWithCatalog(run);
  ASSERT_EQ(good.substr(0, kSignature.size()), kSignature);
  const std::string desktop = good.substr(kSignature.size());
  {
    // The file as written brings the catalog back.
    auto s = run.Start();
    EXPECT_TRUE(s->WaitForTextOnRow(2, "ALPHA    TXT B07"));
    test::Quit(*s);
  }
  const std::pair<const char*, std::string> kFiles[] = {
      {"another program",
       std::string("\x16") + "CATALOG v1.6 settings\x1a" + desktop},
      {"another version", "\x17QUIRVANE v1.5 settings\x1a" + desktop},
      {"a wrong length byte", "\x18" + good.substr(1)},
      {"no end byte", "\x16QUIRVANE v1.6 settings" + desktop},
      {"the last byte missing", good.substr(0, good.size() - 1)},
      {"cut in half", good.substr(0, good.size() / 2)},
      {"the signature alone", kSignature},
      {"garbage after the signature", kSignature + std::string(200, '\xff')},
      {"empty", ""},
  };
  for (const auto& [what, bytes] : kFiles) {
    SCOPED_TRACE(what);
    run.Write("QUIRVANE.SET", bytes);
    auto s = run.Start();
    EXPECT_TRUE(FreshStart(*s));
    test::Quit(*s);
    EXPECT_EQ(run.Read("QUIRVANE.SET").substr(0, kSignature.size()),
              kSignature);
  }
}

// A desktop saved with no window comes back empty: no window is opened and
// the window commands are greyed until one is.
TEST(SettingsFile, ADesktopSavedWithNoWindowComesBackEmpty) {
  QuirvaneRun run;
  {
    auto s = run.Start();
    s->Key("Alt+w");
    s->Key("o");
    ASSERT_TRUE(s->WaitForTextGone("[■]"));
    test::Quit(*s);
  }
  auto s = run.Start();
  EXPECT_TRUE(WindowCorners(*s).empty()) << s->Dump();
  EXPECT_EQ(s->CellAt(12, 40).Text, "░");
  EXPECT_EQ(StatusSaveInk(*s), kGreyInk);
  s->Key("Alt+f");
  s->Key("n");
  ASSERT_TRUE(s->WaitForText("[■]"));
  Settle(*s);
  EXPECT_EQ(StatusSaveInk(*s), kEnabledInk);
  test::Quit(*s);
}

// The restored windows stand where they stood, the same one in front, and
// count as windows: the window commands stay enabled until the last of
// them is closed.
TEST(SettingsFile, RestoredWindowsKeepTheirPlacesAndCount) {
  QuirvaneRun run;
  run.Write("AAA.QVN", Rows({"AAA      TXT A01"}));
  run.Write("BBB.QVN", Rows({"BBB      TXT B01"}));
  std::vector<std::string> saved;
  {
    auto s = run.Start({"AAA", "BBB"}, 25, 120);
    s->Key("Alt+w");
    s->Key("t");
    ASSERT_TRUE(s->WaitForText("AAA      TXT A01"));
    Settle(*s);
    saved = s->ScreenRows();
    test::Quit(*s);
  }
  auto s = run.Start({}, 25, 120);
  ASSERT_TRUE(s->WaitForText("AAA      TXT A01"));
  Settle(*s);
  EXPECT_EQ(s->ScreenRows(), saved);
  EXPECT_EQ(StatusSaveInk(*s), kEnabledInk);
  s->Key("Alt+F3");
  ASSERT_TRUE(s->WaitForTextGone("BBB.QVN"));
  Settle(*s);
  EXPECT_EQ(WindowCorners(*s).size(), 1u);
  EXPECT_EQ(StatusSaveInk(*s), kEnabledInk);
  s->Key("Alt+F3");
  ASSERT_TRUE(s->WaitForTextGone("AAA.QVN"));
  Settle(*s);
  EXPECT_EQ(StatusSaveInk(*s), kGreyInk);
  test::Quit(*s);
}

// Each restored window reads its catalog again as the file is now, from
// its first row, focused; a catalog deleted meanwhile gives an empty
// window under its old name, and a window that had no name none.
TEST(SettingsFile, RestoredWindowsReadTheirCatalogsAgain) {
  QuirvaneRun run;
  run.Write("CAT.QVN",
            Rows({"ONE      TXT A01", "TWO      TXT A01", "THREE    TXT A01"}));
  run.Write("GONE.QVN", Rows({"GONE     TXT A01"}));
  // Wide enough for every title when the three windows stand side by side.
  constexpr int kCols = 180;
  e2e::Cell focused, plain;
  int catCol = -1;
  {
    auto s = run.Start({"GONE", "CAT"}, 25, kCols);
    ASSERT_TRUE(s->WaitForText("THREE    TXT A01"));
    s->Key("Down");
    s->Key("Down");
    s->Key("Alt+w");
    s->Key("n");
    s->Key("Alt+w");
    s->Key("t");
    ASSERT_TRUE(s->WaitForText("GONE     TXT A01"));
    Settle(*s);
    catCol = e2e::ColumnOf(s->RowText(2), "ONE      TXT A01");
    ASSERT_GE(catCol, 0) << s->Dump();
    // The rows read ONE, THREE, TWO; TWO, the last, has the focus.
    ASSERT_EQ(e2e::ColumnOf(s->RowText(4), "TWO      TXT A01"), catCol);
    focused = s->CellAt(4, catCol);
    plain = s->CellAt(2, catCol);
    ASSERT_NE(focused.Bg.Index, plain.Bg.Index);
    test::Quit(*s);
  }
  run.Write("CAT.QVN", Rows({"NEW      TXT A01", "OTHER    TXT A01"}));
  ASSERT_EQ(::unlink(run.Path("GONE.QVN").c_str()), 0);

  auto s = run.Start({}, 25, kCols);
  ASSERT_TRUE(s->WaitForText("NEW      TXT A01"));
  Settle(*s);
  EXPECT_EQ(e2e::ColumnOf(s->RowText(2), "NEW      TXT A01"), catCol);
  EXPECT_EQ(e2e::ColumnOf(s->RowText(3), "OTHER    TXT A01"), catCol);
  EXPECT_EQ(s->CellAt(2, catCol).Bg.Index, focused.Bg.Index);
  EXPECT_EQ(s->CellAt(2, catCol).Fg.Index, focused.Fg.Index);
  EXPECT_EQ(s->CellAt(3, catCol).Bg.Index, plain.Bg.Index);
  const std::string titles = s->RowText(1);
  EXPECT_NE(titles.find(" " + run.RealDir() + "/GONE.QVN "), std::string::npos)
      << titles;
  EXPECT_NE(titles.find(" " + run.RealDir() + "/CAT.QVN "), std::string::npos)
      << titles;
  EXPECT_EQ(WindowCorners(*s).size(), 3u);
  EXPECT_EQ(s->RowText(2).find("GONE     TXT A01"), std::string::npos);
  EXPECT_EQ(s->RowText(2).find("ONE      TXT A01"), std::string::npos);
  for (int row = 1; row < 24; ++row)
    EXPECT_EQ(s->RowText(row).find("Error"), std::string::npos) << row;
  test::Quit(*s);
  EXPECT_FALSE(Exists(run.Path("GONE.QVN")));
}

// A desktop saved on 50 lines comes back on 25 between the menu bar and
// the status line.
TEST(SettingsFile, ADesktopSavedOnFiftyLinesFitsOnTwentyFive) {
  QuirvaneRun run;
  run.Write("CAT.QVN", Rows({"ALPHA    TXT B07"}));
  {
    auto s = run.Start({"CAT"}, 50, 80);
    s->Key("Alt+w");
    s->Key("n");
    ASSERT_TRUE(s->WaitForText("│╔═[■]"));
    Settle(*s);
    ASSERT_EQ(s->CellAt(48, 1).Text, "╚");
    test::Quit(*s);
  }
  auto s = run.Start();
  Settle(*s);
  EXPECT_EQ(s->RowText(0).substr(0, 8), "  File  ");
  EXPECT_NE(e2e::ColumnOf(s->RowText(0), kMenuBarLabel), -1);
  EXPECT_EQ(s->RowText(24), " F2 Save  Alt+X Exit");
  // Both windows, top and bottom corners on the desktop's lines.
  const std::vector<std::pair<int, int>> corners = WindowCorners(*s);
  ASSERT_EQ(corners.size(), 2u) << s->Dump();
  int bottoms = 0;
  for (int row = 1; row < 24; ++row) {
    for (int col = 0; col < 80; ++col) {
      const std::string cell = s->CellAt(row, col).Text;
      bottoms += cell == "└" || cell == "╚";
    }
  }
  EXPECT_EQ(bottoms, 2) << s->Dump();
  // The catalog behind comes to the front with its rows.
  s->Key("F6");
  ASSERT_TRUE(s->WaitForText("ALPHA    TXT B07"));
  EXPECT_TRUE(s->WaitForText(run.RealDir() + "/CAT.QVN"));
  test::Quit(*s);
}

}  // namespace
