// Every key of fixtures/terminal-keys.txt, the bytes kitty, rxvt-unicode,
// st, mlterm and xterm sent for it, read through the key table of the
// terminal's own TERM: each is the key pressed (or the one the terminal
// cannot tell it from), whole, a byte at a time, and with the terminal's
// other keys in one read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tui/terminal/key_reader.h"

namespace {

struct Recorded {
  std::string Terminal;
  std::string Term;
  std::string Key;
  std::string Bytes;
};

std::string Unescaped(const std::string& text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      bytes += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 'e') {
      bytes += '\x1b';
    } else if (c == 'r') {
      bytes += '\r';
    } else if (c == 'x' && i + 2 < text.size()) {
      bytes += static_cast<char>(
          std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      bytes += c;
    }
  }
  return bytes;
}

std::vector<Recorded> ReadFixture() {
  std::ifstream in(std::string(TERMINAL_FIXTURES_DIR) + "/terminal-keys.txt");
  std::vector<Recorded> keys;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<std::string> fields;
    size_t at = 0;
    for (size_t tab; (tab = line.find('\t', at)) != std::string::npos;
         at = tab + 1)
      fields.push_back(line.substr(at, tab - at));
    fields.push_back(line.substr(at));
    EXPECT_EQ(fields.size(), 4u) << line;
    if (fields.size() == 4)
      keys.push_back({fields[0], fields[1], fields[2], Unescaped(fields[3])});
  }
  return keys;
}

struct Key {
  KeyCode Code;
  uint8_t Shift;
};

const std::map<std::string, Key> kPressed = {
    {"Esc", {kbEsc, 0}},
    {"Alt+F", {kbAltF, kbAltShift}},
    {"F2", {kbF2, 0}},
    {"F3", {kbF3, 0}},
    {"F4", {kbF4, 0}},
    {"Shift+F6", {kbShiftF6, kbShift}},
    {"Ctrl+F5", {kbCtrlF5, kbCtrlShift}},
    {"Alt+F3", {kbAltF3, kbAltShift}},
    {"Ctrl+Home", {kbCtrlHome, kbCtrlShift}},
    {"Ctrl+End", {kbCtrlEnd, kbCtrlShift}},
    {"Ctrl+PgUp", {kbCtrlPgUp, kbCtrlShift}},
    {"Ctrl+PgDn", {kbCtrlPgDn, kbCtrlShift}},
    {"Ctrl+Left", {kbCtrlLeft, kbCtrlShift}},
    {"Ctrl+Right", {kbCtrlRight, kbCtrlShift}},
    {"Ctrl+M", {kbCtrlM, kbCtrlShift}},
    {"Ctrl+Y", {kbCtrlY, kbCtrlShift}},
    {"Shift+Tab", {kbShiftTab, kbShift}},
    {"Ctrl+Z", {CtrlCodeOf('z'), kbCtrlShift}},
    {"KP Enter", {kbKeypadEnter, 0}},
};

// Keys a terminal sends the bytes of another key for: rxvt-unicode and st
// send CR for Ctrl+M, st sends Home for Ctrl+Home.
const std::map<std::pair<std::string, std::string>, Key> kSentAsAnother = {
    {{"urxvt", "Ctrl+M"}, {kbEnter, 0}},
    {{"st", "Ctrl+M"}, {kbEnter, 0}},
    {{"st", "Ctrl+Home"}, {kbHome, 0}},
};

Key Expected(const Recorded& r) {
  if (const auto other = kSentAsAnother.find({r.Terminal, r.Key});
      other != kSentAsAnother.end())
    return other->second;
  return kPressed.at(r.Key);
}

std::string Described(const TerminalInput& input) {
  if (input.What != TerminalInput::Kind::Key)
    return "no key";
  char text[32];
  std::snprintf(text, sizeof text, "%04x shift %x", input.Key.Code,
                input.Key.ShiftState);
  return text;
}

std::string Described(Key key) {
  TerminalInput input;
  input.What = TerminalInput::Kind::Key;
  input.Key.Code = key.Code;
  input.Key.ShiftState = key.Shift;
  return Described(input);
}

class TerminalKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = ReadFixture();
    ASSERT_FALSE(keys_.empty());
    for (const Recorded& r : keys_)
      ASSERT_TRUE(kPressed.contains(r.Key)) << "no key " << r.Key;
  }

  static std::unique_ptr<KeyReader> ReaderFor(const Recorded& r) {
    std::unique_ptr<KeyReader> reader =
        KeyReader::ForTermType(r.Term.c_str(), true);
    EXPECT_NE(reader, nullptr) << "no terminfo entry for TERM=" << r.Term;
    return reader;
  }

  std::vector<Recorded> keys_;
};

// An ESC alone is Esc only once the wait for more is over; every other
// key comes as soon as its last byte does, and not before it.
TEST_F(TerminalKeys, EachIsTheKeyPressedWholeOrAByteAtATime) {
  for (const Recorded& r : keys_) {
    SCOPED_TRACE(r.Terminal + " " + r.Key);
    const std::string expected = Described(Expected(r));
    const bool alone = r.Bytes == "\x1b";
    for (const bool byByte : {false, true}) {
      SCOPED_TRACE(byByte ? "a byte at a time" : "whole");
      std::unique_ptr<KeyReader> reader = ReaderFor(r);
      ASSERT_NE(reader, nullptr);
      TerminalInput input;
      if (byByte) {
        for (size_t i = 0; i + 1 < r.Bytes.size(); ++i) {
          reader->Push(r.Bytes.substr(i, 1));
          ASSERT_EQ(reader->Next(input, false), KeyReader::Result::Incomplete)
              << "after " << i + 1 << " bytes: " << Described(input);
        }
        reader->Push(r.Bytes.substr(r.Bytes.size() - 1));
      } else {
        reader->Push(r.Bytes);
      }
      ASSERT_EQ(reader->Next(input, false), alone
                                                ? KeyReader::Result::Incomplete
                                                : KeyReader::Result::Input);
      if (alone) {
        ASSERT_EQ(reader->Next(input, true), KeyReader::Result::Input);
      }
      EXPECT_EQ(Described(input), expected);
      EXPECT_EQ(reader->Next(input, true), KeyReader::Result::Nothing);
    }
  }
}

// What a terminal sends for all its keys, in one read (its ESC alone
// last, as it would be Alt with the key after it).
TEST_F(TerminalKeys, ATerminalsKeysInOneReadAreEachTheKey) {
  std::map<std::string, std::vector<const Recorded*>> byTerminal;
  for (const Recorded& r : keys_)
    byTerminal[r.Terminal].push_back(&r);
  for (const auto& [terminal, keys] : byTerminal) {
    SCOPED_TRACE(terminal);
    std::string bytes;
    std::string expected;
    std::string last;
    for (const Recorded* r : keys) {
      if (r->Bytes == "\x1b") {
        last = Described(Expected(*r)) + "\n";
        continue;
      }
      bytes += r->Bytes;
      expected += Described(Expected(*r)) + "\n";
    }
    std::unique_ptr<KeyReader> reader = ReaderFor(*keys.front());
    ASSERT_NE(reader, nullptr);
    reader->Push(bytes + (last.empty() ? "" : "\x1b"));
    std::string got;
    TerminalInput input;
    while (reader->Next(input, false) == KeyReader::Result::Input)
      got += Described(input) + "\n";
    while (reader->Next(input, true) == KeyReader::Result::Input)
      got += Described(input) + "\n";
    EXPECT_EQ(got, expected + last);
  }
}

}  // namespace
