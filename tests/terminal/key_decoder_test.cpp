#include "tui/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// libtermkey's modifier bits, which go into a key; the expected shift states use the separate kb
// constants, so the tests also cover the translation between the two sets.
constexpr int kS = TERMKEY_KEYMOD_SHIFT;
constexpr int kA = TERMKEY_KEYMOD_ALT;
constexpr int kC = TERMKEY_KEYMOD_CTRL;

// Builds a key that libtermkey reports as a character. The structure is zeroed first, so that
// fields not set here, such as the UTF-8 text, are empty and the result can depend only on type,
// code point and modifiers.
TermKeyKey Char(long codepoint, int modifiers = 0) {
  TermKeyKey key{};
  key.type = TERMKEY_TYPE_UNICODE;
  // The code member is a union, so the type set above decides which of its members may be read;
  // each builder must set the matching pair.
  key.code.codepoint = codepoint;
  key.modifiers = modifiers;
  return key;
}

TermKeyKey Sym(TermKeySym sym, int modifiers = 0) {
  TermKeyKey key{};
  key.type = TERMKEY_TYPE_KEYSYM;
  key.code.sym = sym;
  key.modifiers = modifiers;
  return key;
}

// Function keys carry their plain number, 1 for F1, with the modifiers kept apart. F13 can thus be
// built like the others, though the decoder is expected to drop it.
TermKeyKey Fn(int number, int modifiers = 0) {
  TermKeyKey key{};
  key.type = TERMKEY_TYPE_FUNCTION;
  key.code.number = number;
  key.modifiers = modifiers;
  return key;
}

struct KeyCase {
  const char* name;
  TermKeyKey key;
  // The full 16-bit code. Where the PC has a separate code for a combination, the modifier shows
  // here as well as in the shift state: Ctrl+Left changes both, while Shift+Left keeps kbLeft and
  // differs only in shift.
  KeyCode code;
  uint8_t shift;
};

const KeyCase kKeys[] = {
    // Characters, typed and with modifiers.
    {"a", Char('a'), 0x1E61, 0},
    {"A", Char('A'), 0x1E41, 0},
    {"7", Char('7'), 0x0837, 0},
    {"ü", Char(0xFC), 0x0081, 0},
    {"░", Char(0x2591), 0x00B0, 0},
    {"Ctrl+a", Char('a', kC), kbCtrlA, kbCtrlShift},
    {"Ctrl+Shift+a", Char('a', kC | kS), kbCtrlA, kbCtrlShift | kbShift},
    {"Ctrl+m", Char('m', kC), kbCtrlM, kbCtrlShift},
    {"Ctrl+h", Char('h', kC), 0x2308, kbCtrlShift},
    {"Ctrl+]", Char(']', kC), 0x1B1D, kbCtrlShift},
    {"Ctrl+1", Char('1', kC), 0x0231, kbCtrlShift},
    {"Alt+x", Char('x', kA), kbAltX, kbAltShift},
    {"Alt+X", Char('X', kA), kbAltX, kbAltShift},
    {"Alt+3", Char('3', kA), 0x7A00, kbAltShift},
    {"Ctrl+Alt+f", Char('f', kC | kA), kbCtrlF, kbCtrlShift | kbAltShift},
    // Letters with Shift as reports name them, by the capital or by the key.
    {"Shift+A reported", Char('A', kS), 0x1E41, kbShift},
    {"Shift+a reported", Char('a', kS), 0x1E41, kbShift},
    {"Shift+z reported", Char('z', kS), 0x2C5A, kbShift},
    {"Alt+Shift+x", Char('x', kA | kS), kbAltX, kbAltShift | kbShift},
    {"Ctrl+Shift+A", Char('A', kC | kS), kbCtrlA, kbCtrlShift | kbShift},
    // Keys with names.
    {"Enter", Sym(TERMKEY_SYM_ENTER), kbEnter, 0},
    {"Shift+Enter", Sym(TERMKEY_SYM_ENTER, kS), kbEnter, kbShift},
    {"Ctrl+Enter", Sym(TERMKEY_SYM_ENTER, kC), kbCtrlEnter, kbCtrlShift},
    {"keypad Enter", Sym(TERMKEY_SYM_KPENTER), kbKeypadEnter, 0},
    {"Tab", Sym(TERMKEY_SYM_TAB), kbTab, 0},
    {"Shift+Tab", Sym(TERMKEY_SYM_TAB, kS), kbShiftTab, kbShift},
    {"Esc", Sym(TERMKEY_SYM_ESCAPE), kbEsc, 0},
    {"Backspace", Sym(TERMKEY_SYM_BACKSPACE), kbBack, 0},
    {"DEL", Sym(TERMKEY_SYM_DEL), kbBack, 0},
    {"Ctrl+Backspace", Sym(TERMKEY_SYM_DEL, kC), kbCtrlBack, kbCtrlShift},
    {"Alt+Backspace", Sym(TERMKEY_SYM_BACKSPACE, kA), kbAltBack, kbAltShift},
    {"Ctrl+Space", Sym(TERMKEY_SYM_SPACE, kC), kbSpace, kbCtrlShift},
    {"Up", Sym(TERMKEY_SYM_UP), kbUp, 0},
    {"Shift+Left", Sym(TERMKEY_SYM_LEFT, kS), kbLeft, kbShift},
    {"Ctrl+Left", Sym(TERMKEY_SYM_LEFT, kC), kbCtrlLeft, kbCtrlShift},
    {"Ctrl+Right", Sym(TERMKEY_SYM_RIGHT, kC), kbCtrlRight, kbCtrlShift},
    {"Ctrl+Up", Sym(TERMKEY_SYM_UP, kC), kbCtrlUp, kbCtrlShift},
    {"Ctrl+Down", Sym(TERMKEY_SYM_DOWN, kC), kbCtrlDown, kbCtrlShift},
    {"Home", Sym(TERMKEY_SYM_HOME), kbHome, 0},
    {"Find", Sym(TERMKEY_SYM_FIND), kbHome, 0},
    {"Select", Sym(TERMKEY_SYM_SELECT), kbEnd, 0},
    {"Ctrl+Home", Sym(TERMKEY_SYM_HOME, kC), kbCtrlHome, kbCtrlShift},
    {"Ctrl+End", Sym(TERMKEY_SYM_END, kC), kbCtrlEnd, kbCtrlShift},
    {"Ctrl+PgUp", Sym(TERMKEY_SYM_PAGEUP, kC), kbCtrlPgUp, kbCtrlShift},
    {"Ctrl+PgDn", Sym(TERMKEY_SYM_PAGEDOWN, kC), kbCtrlPgDn, kbCtrlShift},
    {"Shift+PgDn", Sym(TERMKEY_SYM_PAGEDOWN, kS), kbPgDn, kbShift},
    {"Ins", Sym(TERMKEY_SYM_INSERT), kbIns, 0},
    {"Shift+Ins", Sym(TERMKEY_SYM_INSERT, kS), kbShiftIns, kbShift},
    {"Ctrl+Ins", Sym(TERMKEY_SYM_INSERT, kC), kbCtrlIns, kbCtrlShift},
    {"Shift+Del", Sym(TERMKEY_SYM_DELETE, kS), kbShiftDel, kbShift},
    {"Ctrl+Del", Sym(TERMKEY_SYM_DELETE, kC), kbCtrlDel, kbCtrlShift},
    {"keypad +", Sym(TERMKEY_SYM_KPPLUS), 0x4E2B, 0},
    {"keypad 7", Sym(TERMKEY_SYM_KP7), 0x0837, 0},
    // The keypad as kitty reports it, by code points of its own.
    {"kitty keypad 0", Char(57399), 0x0B30, 0},
    {"kitty keypad 9", Char(57408), 0x0A39, 0},
    {"kitty keypad .", Char(57409), 0x342E, 0},
    {"kitty keypad /", Char(57410), 0xE02F, 0},
    {"kitty keypad *", Char(57411), 0x372A, 0},
    {"kitty keypad -", Char(57412), 0x4A2D, 0},
    {"kitty keypad +", Char(57413), 0x4E2B, 0},
    {"kitty keypad Enter", Char(57414), kbKeypadEnter, 0},
    {"Ctrl+kitty keypad Enter", Char(57414, kC), kbKeypadEnter, kbCtrlShift},
    {"kitty keypad =", Char(57415), 0x0D3D, 0},
    {"kitty keypad ,", Char(57416), 0x332C, 0},
    {"kitty keypad Left", Char(57417), kbLeft, 0},
    {"Ctrl+kitty keypad Right", Char(57418, kC), kbCtrlRight, kbCtrlShift},
    {"kitty keypad Up", Char(57419), kbUp, 0},
    {"kitty keypad Down", Char(57420), kbDown, 0},
    {"kitty keypad PgUp", Char(57421), kbPgUp, 0},
    {"kitty keypad PgDn", Char(57422), kbPgDn, 0},
    {"kitty keypad Home", Char(57423), kbHome, 0},
    {"kitty keypad End", Char(57424), kbEnd, 0},
    {"kitty keypad Ins", Char(57425), kbIns, 0},
    {"Shift+kitty keypad Del", Char(57426, kS), kbShiftDel, kbShift},
    // Function keys: Alt over Ctrl over Shift, as the PC has it.
    {"F1", Fn(1), kbF1, 0},
    {"F10", Fn(10), kbF10, 0},
    {"Shift+F1", Fn(1, kS), kbShiftF1, kbShift},
    {"Shift+F6", Fn(6, kS), kbShiftF6, kbShift},
    {"Shift+F10", Fn(10, kS), kbShiftF10, kbShift},
    {"Ctrl+F5", Fn(5, kC), kbCtrlF5, kbCtrlShift},
    {"Ctrl+F10", Fn(10, kC), kbCtrlF10, kbCtrlShift},
    {"Alt+F3", Fn(3, kA), kbAltF3, kbAltShift},
    {"Alt+Shift+F1", Fn(1, kA | kS), kbAltF1, kbAltShift | kbShift},
    {"F11", Fn(11), 0x8500, 0},
    {"F12", Fn(12), 0x8600, 0},
    {"Shift+F11", Fn(11, kS), 0x8700, kbShift},
    {"Shift+F12", Fn(12, kS), 0x8800, kbShift},
    {"Ctrl+F11", Fn(11, kC), 0x8900, kbCtrlShift},
    {"Ctrl+F12", Fn(12, kC), 0x8A00, kbCtrlShift},
    {"Alt+F11", Fn(11, kA), 0x8B00, kbAltShift},
    {"Alt+F12", Fn(12, kA), 0x8C00, kbAltShift},
    // F13 to F20 are Shift with F3 to F10, as terminals of ten function
    // keys a level send them.
    {"F13", Fn(13), 0x5600, kbShift},
    {"F16", Fn(16), kbShiftF6, kbShift},
    {"F20", Fn(20), kbShiftF10, kbShift},
    {"Ctrl+F16", Fn(16, kC), 0x6300, kbCtrlShift | kbShift},
};

TEST(KeyDecoder, KeysGetThePcCodes) {
  for (const KeyCase& c : kKeys) {
    const std::optional<KeyDownEvent> event = DecodeKey(c.key);
    // Has to be a fatal check, because the lines below read through the optional; the first key
    // that is dropped therefore ends the whole table.
    ASSERT_TRUE(event.has_value()) << c.name;
    EXPECT_EQ(event->Code, c.code)
        << c.name << std::hex << " got " << event->Code;
    EXPECT_EQ(event->ShiftState, c.shift) << c.name;
  }
}

TEST(KeyDecoder, KeysThePcHasNoCodeForAreDropped) {
  TermKeyKey position{};
  position.type = TERMKEY_TYPE_POSITION;
  const struct {
    const char* name;
    TermKeyKey key;
  } cases[] = {
      {"€", Char(0x20AC)},
      {"☺ typed", Char(0x263A)},
      {"Alt+;", Char(';', kA)},
      {"Alt+é", Char(0xE9, kA)},
      {"F21", Fn(21)},
      {"kitty keypad Begin", Char(57427)},
      {"kitty F35", Char(57398)},
      {"kitty media Play", Char(57428)},
      {"Begin", Sym(TERMKEY_SYM_BEGIN)},
      {"a position report", position},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(DecodeKey(c.key).has_value()) << c.name;
}

// libtermkey numbers buttons 1 left, 2 middle and 3 right, and reports the wheel as presses of
// buttons 4 and 5. The wheel must come out as an action of its own with no button set.
TEST(KeyDecoder, MouseReportsBecomeZeroBasedCellsAndButtons) {
  using Action = TerminalInput::MouseAction;
  const struct {
    TermKeyMouseEvent event;
    int button;
    int modifiers;
    Action action;
    uint8_t buttons;
    uint8_t shift;
  } cases[] = {
      {TERMKEY_MOUSE_PRESS, 1, 0, Action::Press, mbLeftButton, 0},
      {TERMKEY_MOUSE_PRESS, 2, 0, Action::Press, mbMiddleButton, 0},
      {TERMKEY_MOUSE_PRESS, 3, 0, Action::Press, mbRightButton, 0},
      {TERMKEY_MOUSE_DRAG, 1, 0, Action::Move, mbLeftButton, 0},
      {TERMKEY_MOUSE_RELEASE, 3, 0, Action::Release, mbRightButton, 0},
      {TERMKEY_MOUSE_PRESS, 4, 0, Action::WheelUp, 0, 0},
      {TERMKEY_MOUSE_PRESS, 5, 0, Action::WheelDown, 0, 0},
      {TERMKEY_MOUSE_PRESS, 1, kC, Action::Press, mbLeftButton, kbCtrlShift},
      {TERMKEY_MOUSE_PRESS, 1, kS | kA, Action::Press, mbLeftButton,
       kbShift | kbAltShift},
  };
  for (const auto& c : cases) {
    const std::optional<TerminalInput> input =
        DecodeMouse(c.event, c.button, 4, 11, c.modifiers);
    ASSERT_TRUE(input.has_value()) << c.button;
    EXPECT_EQ(input->What, TerminalInput::Kind::Mouse);
    EXPECT_EQ(input->Mouse.Action, c.action) << c.button;
    EXPECT_EQ(input->Mouse.Button, c.buttons) << c.button;
    EXPECT_EQ(input->Mouse.Where, (TPoint{10, 3}));
    EXPECT_EQ(input->Mouse.ShiftState, c.shift) << c.button;
  }
  EXPECT_FALSE(DecodeMouse(TERMKEY_MOUSE_UNKNOWN, 1, 1, 1, 0).has_value());
  // Button 4 is the wheel, which can be pressed but not dragged, so this pair gives nothing.
  EXPECT_FALSE(DecodeMouse(TERMKEY_MOUSE_DRAG, 4, 1, 1, 0).has_value());
}

// A paste's text keeps what typing would type, in code page 437: control
// characters, characters code page 437 has no printable byte for, and
// bytes that begin no whole UTF-8 character are left out.
TEST(PastedText, KeepsWhatTypingWouldType) {
  using std::string_literals::operator""s;
  const struct {
    const char* Name;
    std::string Bytes;
    bool Utf8;
    std::string Text;
  } cases[] = {
      {"plain", "KEEP.TXT", true, "KEEP.TXT"},
      {"control characters", "a\r\nb\tc\x1b\x7f\x01\0d"s, true, "abcd"},
      {"code page 437", "\xc3\xbc\xe2\x96\x88\xc3\x9f", true, "\x81\xdb\xe1"},
      {"C1 control, and a glyph in a control's place", "\xc2\x85\xe2\x98\xba",
       true, ""},
      {"outside code page 437", "a\xe2\x82\xac\xf0\x9f\x98\x80z", true, "az"},
      {"stray continuation", "a\x80\xbfz", true, "az"},
      {"cut short", "a\xc3", true, "a"},
      {"cut by ASCII", "\xe2\x96Z", true, "Z"},
      {"overlong", "\xc0\xaf\xe0\x80\xaf", true, ""},
      {"surrogate", "\xed\xa0\x80z", true, "z"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", true, ""},
      {"Latin-1", "\xfc\xe9\x85x", false, "\x81\x82x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PastedText(c.Bytes, c.Utf8), c.Text) << c.Name;
}

}  // namespace
