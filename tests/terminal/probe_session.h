// terminal_probe in a session, for the terminal backend's end-to-end
// tests: what it shows (see terminal_probe.cpp), read back as text.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "tui/core/key_codes.h"

namespace terminal_e2e {

using e2e::KeyReports;
using e2e::Millis;
using e2e::Session;

inline constexpr KeyReports kPlain = KeyReports::kPlain;
inline constexpr KeyReports kMok = KeyReports::kModifyOtherKeys;
inline constexpr KeyReports kKitty = KeyReports::kKitty;

inline const std::string kProbe = TERMINAL_PROBE_PATH;
inline constexpr int kFirstColumn = 10;
inline constexpr int kGlyphRow = 5;
inline constexpr int kBackRow = 6;
inline constexpr int kForeRow = 7;

using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The probe in a session, up and drawn.
class Probe {
 public:
  explicit Probe(Env env = {}, int rows = 25, int cols = 80)
      : Probe({.Argv = {kProbe}, .Rows = rows, .Cols = cols, .Env = env}) {}
  // Started by what options start (a shell running it), or by typing
  // command to the shell's prompt ("$ ").
  explicit Probe(e2e::SessionOptions options, const std::string& command = "")
      : session_(std::move(options)) {
    if (!command.empty()) {
      EXPECT_TRUE(session_.WaitForText("$"));
      session_.Type(command + "\r");
    }
    EXPECT_TRUE(session_.WaitForTextOnRow(4, "inputs 0"));
    // The rest of the first screen may still be on its way.
    EXPECT_TRUE(session_.WaitQuiet(Millis{100}));
  }

  Session& S() { return session_; }

  // The probe's process: under a shell it is not the session's.
  pid_t Pid() const {
    const std::string row = session_.RowText(9);
    const size_t at = row.find("pid ");
    return at == std::string::npos ? -1 : std::atoi(row.c_str() + at + 4);
  }

  // What the probe shows on row after the input that send makes.
  std::string After(const std::function<bool()>& send, int row) {
    if (!send())
      return "(nothing sent)";
    const std::string tag = "inputs " + std::to_string(++inputs_);
    if (!session_.WaitForTextOnRow(4, tag)) {
      ADD_FAILURE() << "waiting for " << tag;
      return "(nothing arrived)";
    }
    return Text(row);
  }
  std::string Key(std::string_view name, KeyReports reports) {
    return After([&] { return session_.Key(name, reports); }, 1);
  }
  std::string Raw(std::string_view bytes) {
    return After([&] { return session_.SendRaw(bytes); }, 1);
  }
  std::string Mouse(const std::function<bool()>& send) {
    return After(send, 2);
  }

  // A row between the frame's sides, without trailing blanks.
  std::string Text(int row) const {
    std::string text;
    for (int col = 2; col < session_.Cols() - 1; ++col)
      text += session_.CellAt(row, col).Text;
    while (!text.empty() && text.back() == ' ')
      text.pop_back();
    return text;
  }

  std::string Cells(int row, int count) const {
    std::string cells;
    for (int i = 0; i < count; ++i)
      cells += session_.CellAt(row, kFirstColumn + i).Text;
    return cells;
  }

  int Inputs() const { return inputs_; }

 private:
  Session session_;
  int inputs_ = 0;
};

inline std::string KeyText(KeyCode code, uint8_t shift) {
  char text[32];
  std::snprintf(text, sizeof(text), "key %04X shift %02X", code, shift);
  return text;
}

inline std::string MouseText(const char* action,
                             int button,
                             int x,
                             int y,
                             uint8_t shift = 0) {
  char text[64];
  std::snprintf(text, sizeof(text), "mouse %s %d %d,%d shift %02X", action,
                button, x, y, shift);
  return text;
}

}  // namespace terminal_e2e
