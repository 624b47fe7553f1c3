// The real program in a pseudo terminal, started in a directory of its
// own that also holds its settings file (SETTING points there), with small
// helpers for what the catalog tests look at.
//
//   QuirvaneRun run;
//   run.Write("CAT.QVN", Rows({"README   TXT B07"}));
//   auto s = run.Start({"CAT"});
//   ASSERT_TRUE(s->WaitForText("README   TXT B07"));
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "support/temp_dir.h"

namespace test {

// The text shown at the right end of the menu bar once the program runs.
inline constexpr const char* kMenuBarLabel = "QUIRVANE v1.6";

// Catalog file bytes: each row followed by CR LF.
inline std::string Rows(std::initializer_list<std::string> rows) {
  std::string bytes;
  for (const std::string& row : rows)
    bytes += row + "\r\n";
  return bytes;
}

class QuirvaneRun {
 public:
  QuirvaneRun() = default;

  const std::string& Dir() const { return dir_.Path(); }
  std::string Path(const std::string& name) const { return dir_ / name; }
  void Write(const std::string& name, const std::string& bytes) const {
    WriteBytes(dir_ / name, bytes);
  }
  std::string Read(const std::string& name) const {
    return ReadBytes(dir_ / name);
  }
  // The directory, and the full path of a file in it, as the program sees
  // them: with the links of the temporary directory's path resolved.
  std::string RealDir() const {
    return std::filesystem::canonical(dir_.Path()).string();
  }
  std::string RealPath(const std::string& name) const {
    return RealDir() + "/" + name;
  }

  // Starts the program with args in Dir(), SETTING set to Dir() unless env
  // says otherwise, and waits for its menu bar.
  std::unique_ptr<e2e::Session> Start(
      std::vector<std::string> args = {},
      int rows = 25,
      int cols = 80,
      std::vector<std::pair<std::string, std::optional<std::string>>> env = {})
      const {
    std::vector<std::string> argv = {QUIRVANE_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    env.insert(env.begin(), {"SETTING", Dir()});
    auto session =
        std::make_unique<e2e::Session>(e2e::SessionOptions{.Argv = argv,
                                                           .Rows = rows,
                                                           .Cols = cols,
                                                           .Env = env,
                                                           .WorkDir = Dir()});
    EXPECT_TRUE(session->WaitForText(kMenuBarLabel));
    EXPECT_TRUE(session->WaitQuiet(e2e::Millis(100)));
    return session;
  }

 private:
  TempDir dir_;
};

// A catalog row: the name in 8 columns, a blank, the extension in 3, a
// blank, the map code.
inline std::string Row(std::string name,
                       std::string ext,
                       const std::string& map) {
  name.resize(8, ' ');
  ext.resize(3, ' ');
  return name + " " + ext + " " + map;
}

// The cells of a screen row from col on, width of them, blanks included.
inline std::string Cells(const e2e::Session& s, int row, int col, int width) {
  std::string text;
  for (int c = col; c < col + width; ++c)
    text += s.CellAt(row, c).Text;
  return text;
}

// The first 16 columns of the catalog window's focused row, the one drawn
// in another colour than the empty lines at the bottom of the window; ""
// when none.
inline std::string FocusedRow(const e2e::Session& s) {
  const auto plain = s.CellAt(s.Rows() - 3, 1).Bg.Index;
  for (int row = 2; row < s.Rows() - 3; ++row) {
    if (s.CellAt(row, 1).Bg.Index != plain)
      return Cells(s, row, 1, 16);
  }
  return "";
}

// Where text first stands on the screen, from row fromRow on, once the
// program has finished drawing; -1, -1 when nowhere.
inline std::pair<int, int> Where(e2e::Session& s,
                                 const std::string& text,
                                 int fromRow = 0) {
  EXPECT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  for (int row = fromRow; row < s.Rows(); ++row) {
    const int col = e2e::ColumnOf(s.RowText(row), text);
    if (col >= 0)
      return {row, col};
  }
  return {-1, -1};
}

// The top-left corners of the windows on the desktop, row by row.
inline std::vector<std::pair<int, int>> WindowCorners(const e2e::Session& s) {
  std::vector<std::pair<int, int>> corners;
  for (int row = 1; row < s.Rows() - 1; ++row) {
    for (int col = 0; col < s.Cols(); ++col) {
      const std::string cell = s.CellAt(row, col).Text;
      if (cell == "┌" || cell == "╔")
        corners.emplace_back(row, col);
    }
  }
  return corners;
}

// The terminal as the program found it: modes, screen, cursor, and every
// report switched off.
inline void ExpectTerminalGivenBack(const e2e::Session& s) {
  EXPECT_TRUE(s.TermiosRestored());
  EXPECT_FALSE(s.Props().AltScreen);
  EXPECT_TRUE(s.Props().CursorVisible);
  EXPECT_EQ(s.Props().Mouse, e2e::MouseTracking::kNone);
  EXPECT_FALSE(s.Modes().SgrMouse());
  EXPECT_EQ(s.Modes().ModifyOtherKeys(), 0);
  EXPECT_EQ(s.Modes().KittyFlags(), 0);
}

// Ends the program with Alt+X and expects status 0.
inline void Quit(e2e::Session& s) {
  ASSERT_TRUE(s.Key("Alt+x"));
  EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(0));
}

}  // namespace test
