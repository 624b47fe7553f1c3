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

#include <initializer_list>
#include <memory>
#include <string>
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
    auto session = std::make_unique<e2e::Session>(e2e::SessionOptions{
        .Argv = argv, .Rows = rows, .Cols = cols, .Env = env,
        .WorkDir = Dir()});
    EXPECT_TRUE(session->WaitForText(kMenuBarLabel));
    EXPECT_TRUE(session->WaitQuiet(e2e::Millis(100)));
    return session;
  }

 private:
  TempDir dir_;
};

// Ends the program with Alt+X and expects status 0.
inline void Quit(e2e::Session& s) {
  ASSERT_TRUE(s.Key("Alt+x"));
  EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(0));
}

}  // namespace test
