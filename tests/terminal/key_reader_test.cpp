#include "tui/terminal/key_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Bytes as xterm (and kitty) send them, decoded with xterm-256color's
// terminfo entry, whose misleading entries the reader must hide.
class KeyReaderTest : public ::testing::Test {
 protected:
  // Each test gets a new reader, so no bytes carry over from one test to the next. A failed fatal
  // check here keeps the test body from running with a null reader.
  void SetUp() override {
    reader_ = KeyReader::ForTermType("xterm-256color", true);
    ASSERT_NE(reader_, nullptr);
  }

  // Pushes the bytes and collects every input they yield. Passing true makes a trailing lone Esc
  // count as a key instead of being held back. The loop ends at the first result other than Input,
  // so anything the reader ignores has to be passed over inside Next, or the inputs behind it
  // would be missed.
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

// The number after the semicolon is 1 plus the modifier bits Shift 1, Alt 2 and Ctrl 4, so 5 is
// Ctrl and 3 is Alt. Enter and Ctrl+M differ only where the terminal sends a report for the
// latter: a bare \r is Enter, and code 109 with modifier 5 is Ctrl+M. In the same way byte 8 alone
// is Backspace, while code 104 with Ctrl is Ctrl+H.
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
    // One reader serves the whole table, so a sequence that left bytes behind would upset the next
    // case. The exact count also catches a report that falls apart into several keys.
    ASSERT_EQ(inputs.size(), 1u) << c.name;
    EXPECT_EQ(inputs[0].What, TerminalInput::Kind::Key) << c.name;
    EXPECT_EQ(inputs[0].Key.Code, c.code)
        << c.name << std::hex << " got " << inputs[0].Key.Code;
    EXPECT_EQ(inputs[0].Key.ShiftState, c.shift) << c.name;
  }
}

// Every key xterm reports once asked for modifyOtherKeys level 2, as
// xterm 379 sends it, and the same keys in the CSI u form (kitty's, and
// xterm's with formatOtherKeys), as kitty 0.26 sends those it has: each
// arrives as the key itself.
TEST_F(KeyReaderTest, ModifiedKeyReportsGetThePcCodes) {
  // With both modifiers held, the shift state has both bits, but the code can follow only one of
  // them: X takes its Ctrl code, Backspace its Alt code.
  constexpr uint8_t kCA = kbCtrlShift | kbAltShift;
  const struct {
    const char* name;
    std::string bytes;
    KeyCode code;
    // Num Lock must leave no trace here: 133 is 1 + 4 + 128, and only the 4, Ctrl, remains. The
    // application keypad rows (\x1bO5M, \x1bO2k) expect 0, although the digit names a modifier,
    // whereas F1 and Up in the same form keep theirs.
    uint8_t shift;
  } cases[] = {
      // xterm's CSI 27 ; mod ; code ~.
      {"A typed", "\x1b[27;2;65~", 0x1E41, kbShift},
      {"Z typed", "\x1b[27;2;90~", 0x2C5A, kbShift},
      {"Ctrl+M", "\x1b[27;5;109~", kbCtrlM, kbCtrlShift},
      {"Ctrl+A", "\x1b[27;5;97~", kbCtrlA, kbCtrlShift},
      {"Ctrl+N", "\x1b[27;5;110~", CtrlCodeOf('n'), kbCtrlShift},
      {"Ctrl+Z", "\x1b[27;5;122~", CtrlCodeOf('z'), kbCtrlShift},
      {"Ctrl+Shift+A", "\x1b[27;6;65~", kbCtrlA, kbCtrlShift | kbShift},
      {"Ctrl+]", "\x1b[27;5;93~", 0x1B1D, kbCtrlShift},
      {"Alt+X", "\x1b[27;3;120~", kbAltX, kbAltShift},
      {"Alt+F", "\x1b[27;3;102~", kbAltF, kbAltShift},
      {"Alt+Shift+X", "\x1b[27;4;88~", kbAltX, kbAltShift | kbShift},
      {"Alt+7", "\x1b[27;3;55~", 0x7E00, kbAltShift},
      {"Ctrl+Alt+X", "\x1b[27;7;120~", CtrlCodeOf('x'), kCA},
      {"Ctrl+Tab", "\x1b[27;5;9~", kbTab, kbCtrlShift},
      {"Alt+Tab", "\x1b[27;3;9~", kbTab, kbAltShift},
      {"Ctrl+Shift+Tab", "\x1b[27;6;9~", kbShiftTab, kbCtrlShift | kbShift},
      {"Shift+Esc", "\x1b[27;2;27~", kbEsc, kbShift},
      {"Alt+Esc", "\x1b[27;3;27~", kbEsc, kbAltShift},
      {"Shift+Backspace", "\x1b[27;2;127~", kbBack, kbShift},
      {"Alt+Backspace", "\x1b[27;3;127~", kbAltBack, kbAltShift},
      {"Ctrl+Alt+Backspace", "\x1b[27;7;8~", kbAltBack, kCA},
      {"Ctrl+Shift+Backspace", "\x1b[27;6;8~", kbCtrlBack,
       kbCtrlShift | kbShift},
      {"Ctrl+H", "\x1b[27;5;104~", 0x2308, kbCtrlShift},
      {"Ctrl+Space", "\x1b[27;5;32~", kbSpace, kbCtrlShift},
      {"Shift+Space", "\x1b[27;2;32~", kbSpace, kbShift},
      {"Ctrl+Enter", "\x1b[27;5;13~", kbCtrlEnter, kbCtrlShift},
      {"Shift+Enter", "\x1b[27;2;13~", kbEnter, kbShift},
      // xterm's keypad in application mode, with modifiers.
      {"Ctrl+keypad Enter", "\x1bO5M", kbKeypadEnter, 0},
      {"Shift+keypad +", "\x1bO2k", 0x4E2B, 0},
      {"Shift+F1 as SS3", "\x1bO2P", kbShiftF1, kbShift},
      {"Ctrl+Up as SS3", "\x1bO5A", kbCtrlUp, kbCtrlShift},
      // CSI code ; mod u.
      {"A typed, CSI u", "\x1b[97;2u", 0x1E41, kbShift},
      {"Ctrl+Shift+A, CSI u", "\x1b[97;6u", kbCtrlA, kbCtrlShift | kbShift},
      // kitty 0.26 counts Num Lock (128) in where it is on.
      {"Ctrl+A, Num Lock on", "\x1b[97;133u", kbCtrlA, kbCtrlShift},
      {"Alt+Backspace, Num Lock on", "\x1b[127;131u", kbAltBack, kbAltShift},
      {"F12, Num Lock on", "\x1b[24;129~", 0x8600, 0},
      {"Alt+Shift+X, CSI u", "\x1b[120;4u", kbAltX, kbAltShift | kbShift},
      {"Ctrl+Alt+X, CSI u", "\x1b[120;7u", CtrlCodeOf('x'), kCA},
      {"Alt+Esc, CSI u", "\x1b[27;3u", kbEsc, kbAltShift},
      {"Ctrl+Enter, CSI u", "\x1b[13;5u", kbCtrlEnter, kbCtrlShift},
      {"Shift+Enter, CSI u", "\x1b[13;2u", kbEnter, kbShift},
      {"Ctrl+Tab, CSI u", "\x1b[9;5u", kbTab, kbCtrlShift},
      {"Alt+Backspace, CSI u", "\x1b[127;3u", kbAltBack, kbAltShift},
      {"Ctrl+Alt+Backspace, CSI u", "\x1b[8;7u", kbAltBack, kCA},
      {"Backspace as ^H, CSI u", "\x1b[8u", kbBack, 0},
      {"keypad Enter, kitty", "\x1b[57414u", kbKeypadEnter, 0},
      {"Ctrl+keypad Left, kitty", "\x1b[57417;5u", kbCtrlLeft, kbCtrlShift},
      {"keypad /, kitty", "\x1b[57410u", 0xE02F, 0},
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

// Reports read a byte at a time, as a slow terminal line may bring them,
// are one key each once whole, and nothing before.
TEST_F(KeyReaderTest, ReportsSplitAnywhereAreOneKey) {
  const struct {
    std::string bytes;
    KeyCode code;
  } cases[] = {
      {"\x1b[27;7;8~", kbAltBack}, {"\x1b[8;5u", kbCtrlBack},
      {"\x1b[27;5;109~", kbCtrlM}, {"\x1bO5M", kbKeypadEnter},
      {"\x1b[27;2;65~", 0x1E41},   {"\x1b[2~", kbIns},
  };
  for (const auto& c : cases) {
    TerminalInput input;
    // Pushes all bytes but the last, asking after each one. For \x1b[2~ that makes three
    // Incomplete results before the final ~ completes Ins. With false, even the first Esc may not
    // be given out as a key, or the rest would arrive as typed characters.
    for (size_t i = 0; i + 1 < c.bytes.size(); ++i) {
      reader_->Push(c.bytes.substr(i, 1));
      EXPECT_EQ(reader_->Next(input, false), KeyReader::Result::Incomplete)
          << c.bytes.substr(1) << " at " << i;
    }
    reader_->Push(c.bytes.substr(c.bytes.size() - 1));
    ASSERT_EQ(reader_->Next(input, false), KeyReader::Result::Input)
        << c.bytes.substr(1);
    EXPECT_EQ(input.Key.Code, c.code) << c.bytes.substr(1);
    // Nothing, unlike Incomplete, means that no byte of the report is left waiting.
    EXPECT_EQ(reader_->Next(input, false), KeyReader::Result::Nothing);
  }
}

// Reports made longer for libtermkey all arrive, as many short ones as
// the reader has room for, though they fill more than its buffer then.
TEST_F(KeyReaderTest, RewrittenReportsFillingTheRoomAllArrive) {
  const std::string report = "\x1b[8u";
  // Room is asked while the reader is still empty, and the division rounds down, so the four-byte
  // reports never exceed it.
  const size_t count = reader_->Room() / report.size();
  // Guards the test itself: with a tiny room, a few reports would fit even if their growth were
  // not allowed for.
  ASSERT_GT(count, 8u);
  std::string bytes;
  for (size_t i = 0; i < count; ++i)
    bytes += report;
  const std::vector<TerminalInput> inputs = Decode(bytes);
  ASSERT_EQ(inputs.size(), count);
  for (const TerminalInput& input : inputs)
    EXPECT_EQ(input.Key.Code, kbBack);
}

// In these reports button 0 is left, 1 middle and 2 right; 16 is added for Ctrl and 32 for motion,
// and 64 and 65 are the wheel. A final M is a press or a move, a small m a release. Positions are
// column then row from 1, so 5;3 becomes {4, 2}. Column 300 is beyond the 223 that the older
// one-byte coordinates can express.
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
  // The same Esc is asked for twice: false must leave it in the reader, so that the call with true
  // can still deliver it.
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
  // A positive time gives the caller something to wait for the rest of a sequence before it
  // settles a lone Esc with true.
  EXPECT_GT(reader_->WaitTimeMs(), 0);
}

TEST_F(KeyReaderTest, ReportsThatAreNoKeysAreSkipped) {
  // A function key number past F20, a mode report, a device control
  // string and Alt with punctuation.
  const std::vector<TerminalInput> inputs =
      Decode("\x1b[35~\x1b[?1;2$y\x1bP1$r0m\x1b\\\x1b;a");
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].Key.Code, 0x1E61);
}

// What the inputs were, one line each, for comparing whole sequences.
std::string Describe(const std::vector<TerminalInput>& inputs) {
  std::string text;
  for (const TerminalInput& input : inputs) {
    switch (input.What) {
      case TerminalInput::Kind::Key:
        text += "key " + std::to_string(input.Key.Code) + "\n";
        break;
      case TerminalInput::Kind::Paste:
        text += "paste " + input.Text + "\n";
        break;
      case TerminalInput::Kind::Mouse:
        text += "mouse " + std::to_string(input.Mouse.Where.x) + "," +
                std::to_string(input.Mouse.Where.y) + "\n";
        break;
      default:
        text += "other\n";
        break;
    }
  }
  return text;
}

// Bytes pushed in pieces of size bytes at most, and never more than the
// reader has room for, each piece decoded before the next as the terminal
// does; what is left is taken as it stands at the end. Each time the
// reader has given all it could, it has room again.
std::vector<TerminalInput> DecodeInPieces(KeyReader& reader,
                                          std::string_view bytes,
                                          size_t size) {
  std::vector<TerminalInput> inputs;
  TerminalInput input;
  while (!bytes.empty()) {
    const size_t n = std::min({size, reader.Room(), bytes.size()});
    reader.Push(bytes.substr(0, n));
    bytes.remove_prefix(n);
    while (reader.Next(input, false) == KeyReader::Result::Input)
      inputs.push_back(input);
    if (reader.Room() == 0) {
      ADD_FAILURE() << "no room once all was given";
      break;
    }
  }
  while (reader.Next(input, true) == KeyReader::Result::Input)
    inputs.push_back(input);
  return inputs;
}

std::string Pasted(std::string_view text) {
  return "\x1b[200~" + std::string(text) + "\x1b[201~";
}

// A paste is one input, between the keys before and after it in the order
// they came, however the bytes are split: its line ends, tabs and ESC
// bytes left out, its characters in code page 437, and nothing in it read
// as a key or a report.
TEST_F(KeyReaderTest, APasteIsOneInputOfItsTextBetweenTheKeys) {
  const std::string bytes = "a\x1b[A" +
                            Pasted(
                                "keep.txt\r\nLOST.TXT\nNEW\tGr\xc3\xbc"
                                "\xc3\x9f\x1b[Be \x1b[201x\r") +
                            "\x1b[B" + Pasted("") + Pasted("2\x1b") + "z";
  const std::string expected = "key " + std::to_string(CharKeyCode('a')) +
                               "\nkey " + std::to_string(kbUp) +
                               "\npaste keep.txtLOST.TXTNEWGr\x81\xe1[Be "
                               "[201x\nkey " +
                               std::to_string(kbDown) +
                               "\npaste \npaste 2\nkey " +
                               std::to_string(CharKeyCode('z')) + "\n";
  for (size_t size = 1; size <= bytes.size(); ++size) {
    SetUp();
    EXPECT_EQ(Describe(DecodeInPieces(*reader_, bytes, size)), expected)
        << "in pieces of " << size;
  }
}

// Keys after a paste that came with it in one read, more than libtermkey
// holds at once, all arrive after it, and a paste that follows them is
// one input again.
TEST_F(KeyReaderTest, KeysThatCameWithAPasteFollowIt) {
  std::string keys;
  for (int i = 0; i < 100; ++i)
    keys += "x\x1b[8u";
  std::string expected = "paste p\n";
  for (int i = 0; i < 100; ++i)
    expected += "key " + std::to_string(CharKeyCode('x')) + "\nkey " +
                std::to_string(kbBack) + "\n";
  expected += "paste q\n";
  EXPECT_EQ(Describe(DecodeInPieces(*reader_, Pasted("p") + keys + Pasted("q"),
                                    1 << 20)),
            expected);
}

// A paste whose end never comes holds the keys that follow only until the
// terminal's wait for the rest is over: then it ends with what came, the
// text it keeps bounded however much came, and keys are keys again. The
// reader takes all that comes meanwhile.
TEST_F(KeyReaderTest, APasteCutOffEndsWithWhatCame) {
  const struct {
    const char* Name;
    std::string Bytes;
    std::string Text;
  } cases[] = {
      {"a start alone", "\x1b[200~", ""},
      {"cut in its text", "\x1b[200~ab\x1b[A", "ab[A"},
      {"cut in its end", "\x1b[200~ab\x1b[20", "ab"},
      {"more than is kept",
       "\x1b[200~" + std::string(KeyReader::kMostPasted + 5000, 'x'),
       std::string(KeyReader::kMostPasted, 'x')},
  };
  for (const auto& c : cases) {
    SetUp();
    TerminalInput input;
    std::string_view bytes = c.Bytes;
    while (!bytes.empty()) {
      ASSERT_GT(reader_->Room(), 0u) << c.Name;
      const size_t n = std::min(reader_->Room(), bytes.size());
      reader_->Push(bytes.substr(0, n));
      bytes.remove_prefix(n);
      ASSERT_EQ(reader_->Next(input, false), KeyReader::Result::Incomplete)
          << c.Name;
    }
    EXPECT_GT(reader_->WaitTimeMs(), 0) << c.Name;
    ASSERT_EQ(reader_->Next(input, true), KeyReader::Result::Input) << c.Name;
    EXPECT_EQ(input.What, TerminalInput::Kind::Paste) << c.Name;
    EXPECT_EQ(input.Text, c.Text) << c.Name;
    reader_->Push("\x1b[A");
    ASSERT_EQ(reader_->Next(input, false), KeyReader::Result::Input) << c.Name;
    EXPECT_EQ(input.Key.Code, kbUp) << c.Name;
  }
}

// A run of ESC bytes before a report cut short, where libtermkey's
// buffer has been read past half its length: libtermkey would take its
// start back to before the buffer while it looks for the rest. The keys
// all come out, and then the report, as Alt with it.
TEST_F(KeyReaderTest, RunsOfEscBeforeAReportCutShort) {
  for (const size_t escapes : {3, 4, 6}) {
    for (size_t before = 120; before <= 128; ++before) {
      SCOPED_TRACE(std::to_string(escapes) + " ESC after " +
                   std::to_string(before) + " keys");
      SetUp();
      reader_->Push(std::string(before, 'a') + std::string(escapes, '\x1b') +
                    "[<0;2;81");
      std::vector<TerminalInput> inputs;
      TerminalInput input;
      while (reader_->Next(input, false) == KeyReader::Result::Input)
        inputs.push_back(input);
      reader_->Push("M");
      while (reader_->Next(input, false) == KeyReader::Result::Input)
        inputs.push_back(input);
      ASSERT_EQ(inputs.size(), before + 1);
      EXPECT_EQ(Describe({inputs.begin(), inputs.end() - 1}),
                Describe(Decode(std::string(before, 'a'))));
      EXPECT_EQ(Describe({inputs.back()}), "mouse 1,80\n");
      EXPECT_EQ(inputs.back().Mouse.ShiftState, kbAltShift);
    }
  }
}

// Sequences no terminal sends, that libtermkey would read past its
// memory for: parameters left out where it looks a code up, more of them
// than it holds, numbers past a long, cursor keys with a leading or an
// intermediate byte, a lone C1 CSI byte. Each decodes as what it stands
// for (nothing, mostly), and the key after it is whole.
TEST_F(KeyReaderTest, CraftedSequencesDecodeSafely) {
  const struct {
    std::string Bytes;
    std::string Like;  // What it decodes as.
  } cases[] = {
      {"\x1b[u", ""},
      {"\x1b[;u", ""},
      {"\x1b[;5u", ""},
      {"\x1b[~", ""},
      {"\x1b[;5~", ""},
      {"\x1b[27~", ""},
      {"\x1b[27;5~", ""},
      {"\x1b[27;5;~", ""},
      {"\x1b[27;;97~", ""},
      {"\x1b[27'5~", ""},
      {"\x1b[?1;5A", ""},
      {"\x1b[1 D", ""},
      {"\x1b[<1;5$R", ""},
      {"\x1b[18446744073709551615u", ""},
      {"\x1b[9223372036854775808u", ""},
      {"\x1b[27;5;18446744073709551615~", ""},
      {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20~", "\x1b[1;2~"},
      {"\x9b;5u", ";5u"},
      {"\xe2\x95\x9b", "\xe2\x95\x9b"},
  };
  for (const auto& c : cases) {
    SetUp();
    const std::string got = Describe(Decode(c.Bytes + "x"));
    SetUp();
    EXPECT_EQ(got, Describe(Decode(c.Like + "x"))) << c.Bytes.substr(1);
  }
  SetUp();
  EXPECT_EQ(Describe(Decode("\xe2\x95\x9b")),
            "key " + std::to_string(CharKeyCode('\xbe')) + "\n");
}

// A sequence that never ends (a CSI sequence without its final byte, a
// device control string without its terminator) fills libtermkey's
// buffer and is taken as it stands; libtermkey then reads what follows
// its first bytes afresh. Wherever the buffer ends, what comes next is
// safe to read either way: a cursor key with an intermediate byte, which
// libtermkey would look up far past its table, is no key (its final byte
// typed as '@' where libtermkey reads the bytes as text); a paste is a
// paste.
TEST_F(KeyReaderTest, WhatFollowsASequenceFillingTheBufferIsReadAfresh) {
  const struct {
    const char* Name;
    std::string Start;
    char Filler;
    std::vector<KeyCode> Typed;
  } cases[] = {
      {"CSI", "\x1b[1;", '\0', {kbSpace, CharKeyCode(';')}},
      {"DCS", "\x1bP", 'a', {kbAltP, CharKeyCode('a')}},
  };
  const std::string after = "1?)A@x";
  for (const auto& c : cases) {
    for (size_t fill = 240; fill <= 260; ++fill) {
      const std::string cutShort = c.Start + std::string(fill, c.Filler);
      for (const size_t piece : {size_t{1}, size_t{7}, size_t{512}}) {
        SCOPED_TRACE(std::string(c.Name) + " of " + std::to_string(fill) +
                     " bytes, in pieces of " + std::to_string(piece));
        SetUp();
        const std::vector<TerminalInput> keys =
            DecodeInPieces(*reader_, cutShort + "\x1b[11?)Ax", piece);
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys.back().Key.Code, CharKeyCode('x'));
        for (const TerminalInput& key : keys) {
          const bool typed =
              std::find(c.Typed.begin(), c.Typed.end(), key.Key.Code) !=
                  c.Typed.end() ||
              after.find(static_cast<char>(key.Key.Code & 0xFF)) !=
                  std::string::npos;
          EXPECT_TRUE(key.What == TerminalInput::Kind::Key && typed)
              << Describe({key});
        }
        SetUp();
        const std::vector<TerminalInput> pasted =
            DecodeInPieces(*reader_, cutShort + Pasted("pasted") + "x", piece);
        ASSERT_GE(pasted.size(), 2u);
        EXPECT_EQ(
            Describe({pasted.end() - 2, pasted.end()}),
            "paste pasted\nkey " + std::to_string(CharKeyCode('x')) + "\n");
      }
    }
  }
}

// rxvt-unicode's forms of modified keys, beside those of the fixture's
// keys: the modifiers in the final byte (^ Ctrl, $ Shift, @ both), Shift
// and Ctrl with the arrows in final bytes of their own, F11 to F20 for
// Shift with F1 to F10. Each is the key, a byte at a time too, also where
// TERM names another terminal.
TEST(KeyReaderRxvt, ModifiedKeysGetThePcCodes) {
  constexpr uint8_t kCS = kbCtrlShift | kbShift;
  const struct {
    const char* name;
    std::string bytes;
    KeyCode code;
    uint8_t shift;
  } cases[] = {
      {"Shift+Home", "\x1b[7$", kbHome, kbShift},
      {"Shift+Del", "\x1b[3$", kbShiftDel, kbShift},
      {"Shift+PgDn", "\x1b[6$", kbPgDn, kbShift},
      {"Ctrl+Del", "\x1b[3^", kbCtrlDel, kbCtrlShift},
      {"Ctrl+Ins", "\x1b[2^", kbCtrlIns, kbCtrlShift},
      {"Ctrl+Shift+Home", "\x1b[7@", kbCtrlHome, kCS},
      {"Ctrl+Shift+PgUp", "\x1b[5@", kbCtrlPgUp, kCS},
      {"Ctrl+F1", "\x1b[11^", kbCtrlF1, kbCtrlShift},
      {"Ctrl+F10", "\x1b[21^", kbCtrlF10, kbCtrlShift},
      {"Shift+F3", "\x1b[25~", 0x5600, kbShift},
      {"Shift+F10", "\x1b[34~", kbShiftF10, kbShift},
      {"Shift+F11", "\x1b[23$", 0x8700, kbShift},
      {"Ctrl+Shift+F6", "\x1b[29^", 0x6300, kCS},
      {"Alt+Shift+F6", "\x1b\x1b[29~", 0x6D00, kbAltShift | kbShift},
      {"Ctrl+Up", "\x1bOa", kbCtrlUp, kbCtrlShift},
      {"Ctrl+Down", "\x1bOb", kbCtrlDown, kbCtrlShift},
      {"Shift+Up", "\x1b[a", kbUp, kbShift},
      {"Shift+Down", "\x1b[b", kbDown, kbShift},
      {"Shift+Right", "\x1b[c", kbRight, kbShift},
      {"Shift+Left", "\x1b[d", kbLeft, kbShift},
      {"Ctrl+Alt+Left", "\x1b\x1bOd", kbCtrlLeft, kbCtrlShift | kbAltShift},
  };
  for (const char* term : {"rxvt-unicode-256color", "xterm-256color"}) {
    for (const auto& c : cases) {
      for (const size_t piece : {c.bytes.size(), size_t{1}}) {
        SCOPED_TRACE(std::string(term) + " " + c.name + " in pieces of " +
                     std::to_string(piece));
        std::unique_ptr<KeyReader> reader = KeyReader::ForTermType(term, true);
        ASSERT_NE(reader, nullptr);
        const std::vector<TerminalInput> inputs =
            DecodeInPieces(*reader, c.bytes, piece);
        ASSERT_EQ(inputs.size(), 1u);
        EXPECT_EQ(inputs[0].Key.Code, c.code)
            << std::hex << " got " << inputs[0].Key.Code;
        EXPECT_EQ(inputs[0].Key.ShiftState, c.shift);
      }
    }
  }
}

// A sequence no key or report has goes whole, with the ESC before it
// (Alt), however it is split; the key after it is read as ever. None
// becomes Alt with its second byte and the rest typed.
TEST(KeyReaderUnknown, SequencesNoKeyHasAreDroppedWhole) {
  const std::string sequences[] = {
      "\x1bOz",   "\x1bO~",    "\x1bO2z",       "\x1bO1;5A",     "\x1bO?A",
      "\x1b[1M",  "\x1b[1;5M", "\x1b[1;2;3;4M", "\x1b[27;5;M",   "\x1b[;5;3M",
      "\x1b[99~", "\x1b[1;5X", "\x1b[>1;2;3c",  "\x1b[5;5;5;5y",
  };
  const std::string after = "\x1b[Ax";
  for (const char* term :
       {"xterm-256color", "rxvt-unicode-256color", "linux"}) {
    std::unique_ptr<KeyReader> plain = KeyReader::ForTermType(term, true);
    ASSERT_NE(plain, nullptr);
    const std::string expected = Describe(DecodeInPieces(*plain, after, 64));
    for (const std::string& sequence : sequences) {
      for (const std::string alt : {"", "\x1b"}) {
        for (const size_t piece : {size_t{64}, size_t{1}}) {
          SCOPED_TRACE(std::string(term) + (alt.empty() ? " " : " Alt ") +
                       sequence.substr(1) + " in pieces of " +
                       std::to_string(piece));
          std::unique_ptr<KeyReader> reader =
              KeyReader::ForTermType(term, true);
          EXPECT_EQ(
              Describe(DecodeInPieces(*reader, alt + sequence + after, piece)),
              expected);
        }
      }
    }
  }
}

// The old mouse report, ESC [ M and three bytes, and the one of three
// numbers that some terminals send without SGR's '<', are still reports.
TEST(KeyReaderUnknown, MouseReportsWithoutSgrStay) {
  std::unique_ptr<KeyReader> reader =
      KeyReader::ForTermType("xterm-256color", true);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(
      Describe(DecodeInPieces(*reader, "\x1b[M !!\x1b[32;5;3Mx", 1)),
      "mouse 0,0\nmouse 4,2\nkey " + std::to_string(CharKeyCode('x')) + "\n");
}

// The Linux console's F1 to F5 begin with what libtermkey takes for a
// whole sequence: split after it, they are still the keys.
TEST(KeyReaderLinux, FunctionKeysSplitAnywhereAreTheKeys) {
  const struct {
    std::string Bytes;
    KeyCode Code;
  } cases[] = {{"\x1b[[A", kbF1}, {"\x1b[[E", kbF5}};
  for (const auto& c : cases) {
    for (size_t cut = 1; cut < c.Bytes.size(); ++cut) {
      std::unique_ptr<KeyReader> reader =
          KeyReader::ForTermType("linux", false);
      ASSERT_NE(reader, nullptr);
      TerminalInput input;
      reader->Push(c.Bytes.substr(0, cut));
      EXPECT_EQ(reader->Next(input, false), KeyReader::Result::Incomplete)
          << c.Bytes.substr(1) << " cut at " << cut;
      reader->Push(c.Bytes.substr(cut));
      ASSERT_EQ(reader->Next(input, false), KeyReader::Result::Input);
      EXPECT_EQ(input.Key.Code, c.Code)
          << c.Bytes.substr(1) << " cut at " << cut;
    }
  }
}

// Made without the fixture, which sets its reader up for UTF-8. The lone byte 0xFC is not valid
// UTF-8; read as Latin-1 it is ü and gives 0x0081, the same code that the two bytes \xc3\xbc give
// in the UTF-8 table.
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
