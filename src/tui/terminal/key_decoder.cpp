#include "tui/terminal/key_decoder.h"

#include <iterator>

#include "text/short_string.h"
#include "tui/terminal/code_page.h"

namespace {

// Modifier bits other than these three are dropped.
uint8_t ShiftStateOf(int modifiers) {
  uint8_t state = 0;
  if (modifiers & TERMKEY_KEYMOD_SHIFT)
    state |= kbShift;
  if (modifiers & TERMKEY_KEYMOD_CTRL)
    state |= kbCtrlShift;
  if (modifiers & TERMKEY_KEYMOD_ALT)
    state |= kbAltShift;
  return state;
}

// A cursor or editing key: its plain code, and the codes Ctrl and Shift
// give where the PC has them (0 where it has not: the plain code then
// goes with the shift state).
struct MotionKey {
  TermKeySym Sym;
  KeyCode Plain;
  KeyCode Ctrl;
  KeyCode Shift;
};

// KeySymCode returns the Ctrl column unchecked, so a row needs a real code there; only the Shift
// column is tested for 0.
constexpr MotionKey kMotionKeys[] = {
    {TERMKEY_SYM_UP, kbUp, kbCtrlUp, 0},
    {TERMKEY_SYM_DOWN, kbDown, kbCtrlDown, 0},
    {TERMKEY_SYM_LEFT, kbLeft, kbCtrlLeft, 0},
    {TERMKEY_SYM_RIGHT, kbRight, kbCtrlRight, 0},
    {TERMKEY_SYM_HOME, kbHome, kbCtrlHome, 0},
    {TERMKEY_SYM_FIND, kbHome, kbCtrlHome, 0},
    {TERMKEY_SYM_END, kbEnd, kbCtrlEnd, 0},
    {TERMKEY_SYM_SELECT, kbEnd, kbCtrlEnd, 0},
    {TERMKEY_SYM_PAGEUP, kbPgUp, kbCtrlPgUp, 0},
    {TERMKEY_SYM_PAGEDOWN, kbPgDn, kbCtrlPgDn, 0},
    {TERMKEY_SYM_INSERT, kbIns, kbCtrlIns, kbShiftIns},
    {TERMKEY_SYM_DELETE, kbDel, kbCtrlDel, kbShiftDel},
};

// The grey keys of the keypad have scan codes of their own.
struct KeypadKey {
  TermKeySym Sym;
  KeyCode Code;
};

// The low byte is the character the key types: 0x2B in 0x4E2B is '+'.
constexpr KeypadKey kKeypadKeys[] = {
    {TERMKEY_SYM_KPENTER, kbKeypadEnter}, {TERMKEY_SYM_KPPLUS, 0x4E2B},
    {TERMKEY_SYM_KPMINUS, 0x4A2D},        {TERMKEY_SYM_KPMULT, 0x372A},
    {TERMKEY_SYM_KPDIV, 0xE02F},
};

// kitty reports the keys of the keypad that type no text with code points
// of their own, KP_0 (57399) first, in this order.
constexpr long kKittyKeypadFirst = 57399;
// The position is the meaning, so entries must not be moved or left out: 57414 - 57399 = 15 is
// TERMKEY_SYM_KPENTER. TERMKEY_SYM_BEGIN has a place here but no code in KeySymCode, so that key
// yields nothing.
constexpr TermKeySym kKittyKeypad[] = {
    TERMKEY_SYM_KP0,     TERMKEY_SYM_KP1,      TERMKEY_SYM_KP2,
    TERMKEY_SYM_KP3,     TERMKEY_SYM_KP4,      TERMKEY_SYM_KP5,
    TERMKEY_SYM_KP6,     TERMKEY_SYM_KP7,      TERMKEY_SYM_KP8,
    TERMKEY_SYM_KP9,     TERMKEY_SYM_KPPERIOD, TERMKEY_SYM_KPDIV,
    TERMKEY_SYM_KPMULT,  TERMKEY_SYM_KPMINUS,  TERMKEY_SYM_KPPLUS,
    TERMKEY_SYM_KPENTER, TERMKEY_SYM_KPEQUALS, TERMKEY_SYM_KPCOMMA,
    TERMKEY_SYM_LEFT,    TERMKEY_SYM_RIGHT,    TERMKEY_SYM_UP,
    TERMKEY_SYM_DOWN,    TERMKEY_SYM_PAGEUP,   TERMKEY_SYM_PAGEDOWN,
    TERMKEY_SYM_HOME,    TERMKEY_SYM_END,      TERMKEY_SYM_INSERT,
    TERMKEY_SYM_DELETE,  TERMKEY_SYM_BEGIN,
};

std::optional<TermKeySym> KittyKeypadSym(long codepoint) {
  if (codepoint < kKittyKeypadFirst ||
      codepoint - kKittyKeypadFirst >=
          static_cast<long>(std::size(kKittyKeypad)))
    return std::nullopt;
  return kKittyKeypad[codepoint - kKittyKeypadFirst];
}

// Terminals of ten function keys a level (rxvt-unicode, the Linux console)
// send F11 to F20 for Shift with F1 to F10: the PC's own F11 and F12 come
// first, so F13 to F20 are the shifted F3 to F10.
constexpr int kShiftedLast = 20;

// F12 is one step of the high byte above F11, which is why these four bases leave a gap between
// them.
constexpr KeyCode kF11 = 0x8500;
constexpr KeyCode kShiftF11 = 0x8700;
constexpr KeyCode kCtrlF11 = 0x8900;
constexpr KeyCode kAltF11 = 0x8B00;

// One modifier picks the base, Alt before Ctrl before Shift, and the key's number then steps the
// high byte. Ctrl+Shift+F12 takes 0x8900 and adds 1 << 8, giving 0x8A00; the Shift shows only in
// the event's shift state.
std::optional<KeyCode> FunctionKeyCode(int number, int modifiers) {
  const bool alt = modifiers & TERMKEY_KEYMOD_ALT;
  const bool ctrl = modifiers & TERMKEY_KEYMOD_CTRL;
  const bool shift = modifiers & TERMKEY_KEYMOD_SHIFT;
  KeyCode base;
  if (number >= 1 && number <= 10) {
    base = alt ? kbAltF1 : ctrl ? kbCtrlF1 : shift ? kbShiftF1 : kbF1;
    return static_cast<KeyCode>(base + ((number - 1) << 8));
  }
  if (number == 11 || number == 12) {
    base = alt ? kAltF11 : ctrl ? kCtrlF11 : shift ? kShiftF11 : kF11;
    return static_cast<KeyCode>(base + ((number - 11) << 8));
  }
  return std::nullopt;
}

// The switch takes keys with rules of their own, then come the two tables, then the keypad keys
// that type a character. A symbol found nowhere gives nothing.
std::optional<KeyCode> KeySymCode(TermKeySym sym, int modifiers) {
  const bool alt = modifiers & TERMKEY_KEYMOD_ALT;
  const bool ctrl = modifiers & TERMKEY_KEYMOD_CTRL;
  const bool shift = modifiers & TERMKEY_KEYMOD_SHIFT;
  switch (sym) {
    case TERMKEY_SYM_BACKSPACE:
    case TERMKEY_SYM_DEL:
      return alt ? kbAltBack : ctrl ? kbCtrlBack : kbBack;
    case TERMKEY_SYM_TAB:
      return shift ? kbShiftTab : kbTab;
    case TERMKEY_SYM_ENTER:
      return ctrl ? kbCtrlEnter : kbEnter;
    case TERMKEY_SYM_ESCAPE:
      return kbEsc;
    case TERMKEY_SYM_SPACE:
      return kbSpace;
    default:
      break;
  }
  for (const MotionKey& key : kMotionKeys) {
    if (key.Sym != sym)
      continue;
    // Ctrl wins over Shift, so Ctrl+Shift+Ins is kbCtrlIns. Alt is not looked at for these keys
    // and is left to the shift state.
    if (ctrl)
      return key.Ctrl;
    if (shift && key.Shift != 0)
      return key.Shift;
    return key.Plain;
  }
  for (const KeypadKey& key : kKeypadKeys) {
    if (key.Sym == sym)
      return key.Code;
  }
  // Relies on libtermkey numbering KP0 to KP9 in a row: KP7 is 7 above KP0 and becomes '7'.
  if (sym >= TERMKEY_SYM_KP0 && sym <= TERMKEY_SYM_KP9)
    return CharKeyCode(static_cast<char>('0' + (sym - TERMKEY_SYM_KP0)));
  if (sym == TERMKEY_SYM_KPPERIOD)
    return CharKeyCode('.');
  if (sym == TERMKEY_SYM_KPCOMMA)
    return CharKeyCode(',');
  if (sym == TERMKEY_SYM_KPEQUALS)
    return CharKeyCode('=');
  return std::nullopt;
}

// The code page 437 byte a character types; nothing for control
// characters and characters code page 437 lacks.
std::optional<uint8_t> TypedByte(char32_t codepoint) {
  if (codepoint < 0x20 || codepoint == 0x7F)
    return std::nullopt;
  if (codepoint < 0x7F)
    return static_cast<uint8_t>(codepoint);
  const std::optional<uint8_t> byte = UnicodeToCp437(codepoint);
  if (!byte || *byte < 0x20 || *byte == 0x7F)
    return std::nullopt;
  return byte;
}

// The lead byte of each longer UTF-8 form (under its mask), its length,
// and the least character it may carry.
struct Utf8Form {
  uint8_t Mask;
  uint8_t Lead;
  size_t Length;
  char32_t Least;
};

constexpr Utf8Form kUtf8Forms[] = {
    {0xE0, 0xC0, 2, 0x80},
    {0xF0, 0xE0, 3, 0x800},
    {0xF8, 0xF0, 4, 0x10000},
};

// The character UTF-8 bytes begin with, and how many bytes it takes;
// nothing, and one byte, where they begin no whole character (a stray
// continuation byte, a cut or overlong sequence, a surrogate).
std::optional<char32_t> NextUtf8(std::string_view bytes, size_t& length) {
  length = 1;
  const auto lead = static_cast<uint8_t>(bytes[0]);
  if (lead < 0x80)
    return lead;
  for (const Utf8Form& form : kUtf8Forms) {
    if ((lead & form.Mask) != form.Lead)
      continue;
    if (bytes.size() < form.Length)
      return std::nullopt;
    char32_t c = lead & static_cast<uint8_t>(~form.Mask);
    for (size_t i = 1; i < form.Length; ++i) {
      const auto next = static_cast<uint8_t>(bytes[i]);
      if ((next & 0xC0) != 0x80)
        return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    if (c < form.Least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      return std::nullopt;
    length = form.Length;
    return c;
  }
  return std::nullopt;
}

std::optional<KeyCode> CharacterCode(long codepoint, int modifiers) {
  const bool alt = modifiers & TERMKEY_KEYMOD_ALT;
  const bool ctrl = modifiers & TERMKEY_KEYMOD_CTRL;
  const bool shift = modifiers & TERMKEY_KEYMOD_SHIFT;
  if (codepoint < 0x20 || codepoint == 0x7F)
    return std::nullopt;
  if (codepoint < 0x7F) {
    char c = static_cast<char>(codepoint);
    // A report of a letter with Shift may name the key's own letter, the
    // lower-case one.
    if (shift)
      c = UpCase(c);
    if (ctrl && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      return CtrlCodeOf(c);
    // Ctrl with @ [ \ ] ^ _ makes the control byte below the character,
    // on the key that types it.
    if (ctrl && c >= '@' && c <= '_')
      return static_cast<KeyCode>((CharKeyCode(c) & 0xFF00) | (c & 0x1F));
    if (alt) {
      const KeyCode code = AltCodeOf(c);
      if (code == 0)
        return std::nullopt;
      return code;
    }
    return CharKeyCode(c);
  }
  if (alt || ctrl)
    return std::nullopt;
  const std::optional<uint8_t> byte =
      TypedByte(static_cast<char32_t>(codepoint));
  if (!byte)
    return std::nullopt;
  return CharKeyCode(static_cast<char>(*byte));
}

}  // namespace

std::optional<KeyDownEvent> DecodeKey(const TermKeyKey& key) {
  int modifiers = key.modifiers;
  std::optional<KeyCode> code;
  switch (key.type) {
    case TERMKEY_TYPE_UNICODE:
      if (const std::optional<TermKeySym> sym =
              KittyKeypadSym(key.code.codepoint))
        code = KeySymCode(*sym, key.modifiers);
      else
        code = CharacterCode(key.code.codepoint, key.modifiers);
      break;
    case TERMKEY_TYPE_FUNCTION: {
      int number = key.code.number;
      if (number > 12 && number <= kShiftedLast) {
        number -= 10;
        modifiers |= TERMKEY_KEYMOD_SHIFT;
      }
      code = FunctionKeyCode(number, modifiers);
      break;
    }
    case TERMKEY_TYPE_KEYSYM:
      code = KeySymCode(key.code.sym, key.modifiers);
      break;
    default:
      break;
  }
  if (!code)
    return std::nullopt;
  KeyDownEvent event;
  event.Code = *code;
  event.ShiftState = ShiftStateOf(modifiers);
  return event;
}

std::optional<TerminalInput> DecodeMouse(TermKeyMouseEvent event,
                                         int button,
                                         int line,
                                         int col,
                                         int modifiers) {
  TerminalInput input;
  input.What = TerminalInput::Kind::Mouse;
  // The column goes first, though the parameters have the line first. Column 1 becomes 0, and a 0
  // or negative report is held at 0 instead of going off the screen.
  input.Mouse.Where = {col > 0 ? col - 1 : 0, line > 0 ? line - 1 : 0};
  input.Mouse.ShiftState = ShiftStateOf(modifiers);
  // The wheel acts on the press alone, so a turn reported with a release as well counts once.
  // Button keeps its default 0.
  if (button == 4 || button == 5) {
    if (event != TERMKEY_MOUSE_PRESS)
      return std::nullopt;
    input.Mouse.Action = button == 4 ? TerminalInput::MouseAction::WheelUp
                                     : TerminalInput::MouseAction::WheelDown;
    return input;
  }
  switch (button) {
    // No button is named: fine for a move or a release, refused below for a press.
    case 0:
      break;
    case 1:
      input.Mouse.Button = mbLeftButton;
      break;
    case 2:
      input.Mouse.Button = mbMiddleButton;
      break;
    case 3:
      input.Mouse.Button = mbRightButton;
      break;
    default:
      return std::nullopt;
  }
  switch (event) {
    case TERMKEY_MOUSE_PRESS:
      if (button == 0)
        return std::nullopt;
      input.Mouse.Action = TerminalInput::MouseAction::Press;
      return input;
    case TERMKEY_MOUSE_DRAG:
      input.Mouse.Action = TerminalInput::MouseAction::Move;
      return input;
    case TERMKEY_MOUSE_RELEASE:
      input.Mouse.Action = TerminalInput::MouseAction::Release;
      return input;
    default:
      return std::nullopt;
  }
}

std::string PastedText(std::string_view bytes, bool utf8) {
  std::string text;
  while (!bytes.empty()) {
    size_t length = 1;
    const std::optional<char32_t> c =
        utf8 ? NextUtf8(bytes, length)
             : static_cast<char32_t>(static_cast<uint8_t>(bytes[0]));
    bytes.remove_prefix(length);
    if (!c)
      continue;
    if (const std::optional<uint8_t> byte = TypedByte(*c))
      text += static_cast<char>(*byte);
  }
  return text;
}
