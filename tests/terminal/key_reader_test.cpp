#include "tui/terminal/key_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bytes as xterm (and kitty) send them, decoded with xterm-256color's
// terminfo entry, whose misleading entries the reader must hide.
class KeyReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reader_ = KeyReader::ForTermType("xterm-256color", true);
    ASSERT_NE(reader_, nullptr);
  }

  std::vector<TerminalInput> Decode(const std::string& bytes) {
    reader_->Push(bytes);
    std::vector<TerminalInput> inputs;
    TerminalInput input;
    while (reader_->Next(input, true) == KeyReader::Result::Input)
      inputs.push_back(input);
    return inputs;
  }

  std::unique_ptr<KeyReader> reader_;
};

TEST_F(KeyReaderTest, KeySequencesGetThePcCodes) {
  const struct {
    const char* name;
    std::string bytes;
    KeyCode code;
    uint8_t shift;
  } cases[] = {
      {"Enter", "\r", kbEnter, 0},
      {"keypad Enter", "\x1bOM", kbKeypadEnter, 0},
      {"Ctrl+M kitty", "\x1b[109;5u", kbCtrlM, kbCtrlShift},
      {"Ctrl+M modifyOtherKeys", "\x1b[27;5;109~", kbCtrlM, kbCtrlShift},
      {"Ctrl+H modifyOtherKeys", "\x1b[27;5;104~", 0x2308, kbCtrlShift},
      {"Ctrl+A", "\x01", kbCtrlA, kbCtrlShift},
      {"Ctrl+A kitty", "\x1b[97;5u", kbCtrlA, kbCtrlShift},
      {"Backspace", "\x7f", kbBack, 0},
      {"^H", "\x08", kbBack, 0},
      {"Backspace kitty", "\x1b[127u", kbBack, 0},
      {"Ctrl+Backspace kitty", "\x1b[127;5u", kbCtrlBack, kbCtrlShift},
      {"Alt+Backspace", "\x1b\x7f", kbAltBack, kbAltShift},
      {"Esc kitty", "\x1b[27u", kbEsc, 0},
      {"Enter kitty", "\x1b[13u", kbEnter, 0},
      {"Tab", "\t", kbTab, 0},
      {"Tab kitty", "\x1b[9u", kbTab, 0},
      {"Shift+Tab", "\x1b[Z", kbShiftTab, kbShift},
      {"Shift+Tab kitty", "\x1b[9;2u", kbShiftTab, kbShift},
      {"Alt+x", "\x1bx", kbAltX, kbAltShift},
      {"Alt+x kitty", "\x1b[120;3u", kbAltX, kbAltShift},
      {"Up", "\x1b[A", kbUp, 0},
      {"Up, application mode", "\x1bOA", kbUp, 0},
      {"Shift+Up", "\x1b[1;2A", kbUp, kbShift},
      {"Ctrl+Left", "\x1b[1;5D", kbCtrlLeft, kbCtrlShift},
      {"Home", "\x1b[H", kbHome, 0},
      {"Home, application mode", "\x1bOH", kbHome, 0},
      {"Home as ESC [1~", "\x1b[1~", kbHome, 0},
      {"End as ESC [4~", "\x1b[4~", kbEnd, 0},
      {"Ctrl+End", "\x1b[1;5F", kbCtrlEnd, kbCtrlShift},
      {"Shift+Del", "\x1b[3;2~", kbShiftDel, kbShift},
      {"F1", "\x1bOP", kbF1, 0},
      {"Shift+F1", "\x1b[1;2P", kbShiftF1, kbShift},
      {"Ctrl+F5", "\x1b[15;5~", kbCtrlF5, kbCtrlShift},
      {"Shift+F6", "\x1b[17;2~", kbShiftF6, kbShift},
      {"Alt+F3", "\x1b[1;3R", kbAltF3, kbAltShift},
      {"F12", "\x1b[24~", 0x8600, 0},
      {"Alt+F12", "\x1b[24;3~", 0x8C00, kbAltShift},
      {"ü", "\xc3\xbc", 0x0081, 0},
  };
  for (const auto& c : cases) {
    const std::vector<TerminalInput> inputs = Decode(c.bytes);
    ASSERT_EQ(inputs.size(), 1u) << c.name;
    EXPECT_EQ(inputs[0].What, TerminalInput::Kind::Key) << c.name;
    EXPECT_EQ(inputs[0].Key.Code, c.code)
        << c.name << std::hex << " got " << inputs[0].Key.Code;
    EXPECT_EQ(inputs[0].Key.ShiftState, c.shift) << c.name;
  }
}

TEST_F(KeyReaderTest, SgrMouseReportsLeaveNoStrayKeys) {
  using Action = TerminalInput::MouseAction;
  const struct {
    std::string bytes;
    Action action;
    uint8_t button;
    TPoint where;
    uint8_t shift;
  } cases[] = {
      {"\x1b[<0;5;3M", Action::Press, mbLeftButton, {4, 2}, 0},
      {"\x1b[<32;6;3M", Action::Move, mbLeftButton, {5, 2}, 0},
      {"\x1b[<0;6;3m", Action::Release, mbLeftButton, {5, 2}, 0},
      {"\x1b[<2;1;1M", Action::Press, mbRightButton, {0, 0}, 0},
      {"\x1b[<1;80;25M", Action::Press, mbMiddleButton, {79, 24}, 0},
      {"\x1b[<64;9;9M", Action::WheelUp, 0, {8, 8}, 0},
      {"\x1b[<65;9;9M", Action::WheelDown, 0, {8, 8}, 0},
      {"\x1b[<16;2;2M", Action::Press, mbLeftButton, {1, 1}, kbCtrlShift},
      {"\x1b[<0;300;120M", Action::Press, mbLeftButton, {299, 119}, 0},
  };
  for (const auto& c : cases) {
    const std::vector<TerminalInput> inputs = Decode(c.bytes);
    ASSERT_EQ(inputs.size(), 1u) << c.bytes.substr(1);
    EXPECT_EQ(inputs[0].What, TerminalInput::Kind::Mouse);
    EXPECT_EQ(inputs[0].Mouse.Action, c.action) << c.bytes.substr(1);
    EXPECT_EQ(inputs[0].Mouse.Button, c.button) << c.bytes.substr(1);
    EXPECT_EQ(inputs[0].Mouse.Where, c.where) << c.bytes.substr(1);
    EXPECT_EQ(inputs[0].Mouse.ShiftState, c.shift) << c.bytes.substr(1);
  }
}

TEST_F(KeyReaderTest, ALoneEscWaitsForWhatMayFollow) {
  TerminalInput input;
  reader_->Push("\x1b");
  EXPECT_EQ(reader_->Next(input, false), KeyReader::Result::Incomplete);
  EXPECT_EQ(reader_->Next(input, true), KeyReader::Result::Input);
  EXPECT_EQ(input.Key.Code, kbEsc);
  EXPECT_EQ(reader_->Next(input, false), KeyReader::Result::Nothing);

  // A sequence split between reads is one key once complete.
  reader_->Push("\x1b[15");
  EXPECT_EQ(reader_->Next(input, false), KeyReader::Result::Incomplete);
  reader_->Push(";5~");
  EXPECT_EQ(reader_->Next(input, false), KeyReader::Result::Input);
  EXPECT_EQ(input.Key.Code, kbCtrlF5);
  EXPECT_GT(reader_->WaitTimeMs(), 0);
}

TEST_F(KeyReaderTest, ReportsThatAreNoKeysAreSkipped) {
  // F13 and up, a mode report, a device control string and Alt with
  // punctuation.
  const std::vector<TerminalInput> inputs =
      Decode("\x1b[25~\x1b[?1;2$y\x1bP1$r0m\x1b\\\x1b;a");
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].Key.Code, 0x1E61);
}

TEST(KeyReaderRaw, BytesOutsideUtf8AreLatin1) {
  std::unique_ptr<KeyReader> reader =
      KeyReader::ForTermType("xterm-256color", false);
  ASSERT_NE(reader, nullptr);
  reader->Push("\xfc");
  TerminalInput input;
  ASSERT_EQ(reader->Next(input, true), KeyReader::Result::Input);
  EXPECT_EQ(input.Key.Code, 0x0081);
}

}  // namespace
