// The bytes xterm sends for a key, by the key's name.
#pragma once

#include <string>
#include <string_view>

namespace e2e {

// How the terminal tells modified keys apart that plain control bytes cannot.
enum class KeyReports {
  kPlain,  // xterm as started: Ctrl+M is CR, the same as Enter.
  // Every Ctrl combination as CSI 27;mod;code~ (Ctrl+M is CSI 27;5;109~),
  // the rest as plain: the Ctrl keys as xterm's modifyOtherKeys level 2
  // reports them. (xterm's level 1, CSI > 4 ; 1 m, sends the control byte
  // for Ctrl with a letter, CR for Ctrl+M.)
  kModifyOtherKeys,
  // xterm after CSI > 4 ; 2 m, as xterm 379 sends keys then: see EncodeKey.
  kModifyOtherKeys2,
  kKitty,  // kitty's flag 1, CSI > 1 u: Ctrl+M is CSI 109;5u.
};

// The terminal modes a program can ask for that change what keys send.
struct KeyModes {
  bool AppCursor = false;  // DECCKM, CSI ? 1 h: Up is ESC O A.
  bool AppKeypad = false;  // DECKPAM, ESC =: keypad Enter is ESC O M.
  KeyReports Reports = KeyReports::kPlain;
};

struct EncodedKey {
  bool Ok = false;
  std::string Bytes;  // What the terminal writes, when Ok.
  std::string Error;  // Why the name is no key, when not Ok.
};

// Names are "Shift+", "Ctrl+", "Alt+" in any order and number, followed by
// one of: a single printable character ("a", "Z", "7", "+", "é"), Space,
// Enter, KPEnter, Tab, Backspace, Esc, Up, Down, Left, Right, Home, End,
// PgUp, PgDn, Ins, Del, F1..F12. An upper-case letter is that letter with
// Shift; Shift with any other character is refused, since the character a
// shifted key types depends on the keyboard layout: name that character.
//
// Alt prefixes ESC (xterm with metaSendsEscape) unless a report style
// encodes it. With kModifyOtherKeys every Ctrl combination of a character,
// Space, Enter, Tab, Backspace or Esc is reported as CSI 27 ; mod ; code ~;
// with kModifyOtherKeys2 so is every combination of those with any
// modifier, a letter with Shift by its capital (Shift+a is CSI 27;2;65~),
// but for Shift+Tab, CSI Z, and Ctrl+Backspace, ^H (code 8 in the report
// when Shift or Alt goes with it, 127 for Backspace without Ctrl); with
// kKitty every Ctrl or Alt combination of those, Shift with Enter, Tab,
// Backspace or Esc, and Esc itself, as CSI code ; mod u. Cursor, editing
// and function keys send the xterm sequences under every report style.
EncodedKey EncodeKey(std::string_view name, const KeyModes& modes);

// UTF-8 for one code point.
std::string Utf8(char32_t code);

}  // namespace e2e
