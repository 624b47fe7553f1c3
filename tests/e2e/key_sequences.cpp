/*
 * Turns a key name such as "Ctrl+Up" into the bytes a terminal would send for it. EncodeKey strips
 * the modifier prefixes into bits, then tries the rest as a function key, the keypad's Enter, a
 * named text key and at last a single UTF-8 character. FunctionKeyBytes and TextKeyBytes choose
 * the byte form from the modes the caller passes in. Nothing is kept between calls, and a bad name
 * comes back as a failed EncodedKey with a message.
 */
#include "e2e/key_sequences.h"

#include <array>
#include <optional>

namespace e2e {
namespace {

// Modifier bits as xterm counts them: its parameter is 1 + these.
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;

enum class Layout {
  kCursor,  // ESC [ X, ESC O X in application cursor mode.
  kSs3,     // ESC O X: F1..F4.
  kTilde,   // ESC [ n ~.
};

// Number is written out for kTilde alone, and Final for the other two kinds.
struct FunctionKey {
  std::string_view Name;
  Layout Kind;
  int Number;
  char Final;
};

// The tilde numbers skip 16 and 22, as xterm's do, so they cannot be worked out from the F number.
constexpr std::array kFunctionKeys = {
    FunctionKey{"Up", Layout::kCursor, 1, 'A'},
    FunctionKey{"Down", Layout::kCursor, 1, 'B'},
    FunctionKey{"Right", Layout::kCursor, 1, 'C'},
    FunctionKey{"Left", Layout::kCursor, 1, 'D'},
    FunctionKey{"Home", Layout::kCursor, 1, 'H'},
    FunctionKey{"End", Layout::kCursor, 1, 'F'},
    FunctionKey{"Ins", Layout::kTilde, 2, '~'},
    FunctionKey{"Del", Layout::kTilde, 3, '~'},
    FunctionKey{"PgUp", Layout::kTilde, 5, '~'},
    FunctionKey{"PgDn", Layout::kTilde, 6, '~'},
    FunctionKey{"F1", Layout::kSs3, 1, 'P'},
    FunctionKey{"F2", Layout::kSs3, 1, 'Q'},
    FunctionKey{"F3", Layout::kSs3, 1, 'R'},
    FunctionKey{"F4", Layout::kSs3, 1, 'S'},
    FunctionKey{"F5", Layout::kTilde, 15, '~'},
    FunctionKey{"F6", Layout::kTilde, 17, '~'},
    FunctionKey{"F7", Layout::kTilde, 18, '~'},
    FunctionKey{"F8", Layout::kTilde, 19, '~'},
    FunctionKey{"F9", Layout::kTilde, 20, '~'},
    FunctionKey{"F10", Layout::kTilde, 21, '~'},
    FunctionKey{"F11", Layout::kTilde, 23, '~'},
    FunctionKey{"F12", Layout::kTilde, 24, '~'},
};

// Keys that type a character or a C0 control, by the code they report.
struct TextKey {
  std::string_view Name;
  char32_t Code;
};

constexpr std::array kTextKeys = {
    TextKey{"Enter", U'\r'}, TextKey{"Tab", U'\t'},  TextKey{"Backspace", 0x7f},
    TextKey{"Esc", 0x1b},    TextKey{"Space", U' '},
};

std::string Num(int n) {
  return std::to_string(n);
}

std::string FunctionKeyBytes(const FunctionKey& key,
                             int mods,
                             const KeyModes& modes) {
  const std::string param = Num(1 + mods);
  switch (key.Kind) {
    case Layout::kCursor:
      if (mods != 0)
        return "\x1b[1;" + param + key.Final;
      // Application cursor mode matters only without modifiers: Up becomes ESC O A, but Ctrl+Up is
      // ESC [ 1 ; 5 A in either mode.
      return std::string(modes.AppCursor ? "\x1bO" : "\x1b[") + key.Final;
    case Layout::kSs3:
      if (mods != 0)
        return "\x1b[1;" + param + key.Final;
      return std::string("\x1bO") + key.Final;
    case Layout::kTilde:
      return "\x1b[" + Num(key.Number) + (mods != 0 ? ";" + param : "") + "~";
  }
  return {};
}

// The control byte xterm sends for Ctrl with a character; characters without
// one are sent unchanged, as xterm does.
char32_t ControlOf(char32_t c) {
  // Keeps the low five bits: 'm', 0x6d, becomes 0x0d, '[', 0x5b, becomes 0x1b, and a blank becomes
  // 0.
  if ((c >= 'a' && c <= 'z') || (c >= '@' && c <= '_') || c == ' ')
    return c & 0x1f;
  if (c == '?' || c == '8')
    return 0x7f;
  if (c == '2')
    return 0;
  if (c >= '3' && c <= '7')
    return c - '3' + 0x1b;
  if (c == '/')
    return 0x1f;
  return c;
}

// Letters come in lower case, with Shift in mods. A report style returns early for the keys it
// covers; the others fall through to the plain bytes at the end.
std::string TextKeyBytes(char32_t code, int mods, const KeyModes& modes) {
  const bool shift = (mods & kShift) != 0;
  const bool alt = (mods & kAlt) != 0;
  const bool ctrl = (mods & kCtrl) != 0;
  const bool is_letter = code >= 'a' && code <= 'z';
  const bool is_control = code < 0x20 || code == 0x7f;
  const char32_t typed = shift && is_letter ? code - 'a' + 'A' : code;

  if (modes.Reports == KeyReports::kKitty) {
    if (code == 0x1b && mods == 0)
      return "\x1b[27u";
    // Shift alone with a letter is not reported, so Shift+a is still "A". Ctrl+Shift+a reports the
    // unshifted 97 with 1 + 5 = 6.
    if (ctrl || alt || (shift && is_control))
      return "\x1b[" + Num(static_cast<int>(code)) + ";" + Num(1 + mods) + "u";
  }
  const auto modify_other_keys = [mods](char32_t reported) {
    return "\x1b[27;" + Num(1 + mods) + ";" + Num(static_cast<int>(reported)) +
           "~";
  };
  // This level reports keys held with Ctrl; Alt+x still goes out as ESC x.
  if (modes.Reports == KeyReports::kModifyOtherKeys && ctrl)
    return modify_other_keys(typed);
  // Here any modifier is enough, Shift included, but Shift+Tab and Ctrl+Backspace keep their older
  // bytes.
  if (modes.Reports == KeyReports::kModifyOtherKeys2 && mods != 0) {
    if (code == U'\t' && mods == kShift)
      return "\x1b[Z";
    if (code == 0x7f && ctrl)
      return mods == kCtrl ? "\x08" : modify_other_keys(0x08);
    return modify_other_keys(typed);
  }

  std::string bytes;
  switch (code) {
    case U'\r':
    case 0x1b:
      bytes = Utf8(code);
      break;
    case U'\t':
      bytes = shift ? "\x1b[Z" : "\t";
      break;
    case 0x7f:
      bytes = ctrl ? "\x08" : "\x7f";
      break;
    default:
      bytes = Utf8(ctrl ? ControlOf(typed) : typed);
  }
  // Alt puts ESC in front of what the key sends without it: Ctrl+Alt+c is ESC and 0x03.
  return alt ? "\x1b" + bytes : bytes;
}

// The code point of a name that is one UTF-8 character, if it is one.
std::optional<char32_t> SingleCharacter(std::string_view s) {
  if (s.empty())
    return std::nullopt;
  const auto lead = static_cast<unsigned char>(s[0]);
  std::size_t length = 1;
  char32_t code = lead;
  if (lead >= 0xf0 && lead < 0xf8) {
    length = 4;
    code = lead & 0x07;
  } else if (lead >= 0xe0) {
    length = 3;
    code = lead & 0x0f;
  } else if (lead >= 0xc2 && lead < 0xe0) {
    length = 2;
    code = lead & 0x1f;
  } else if (lead >= 0x80) {
    return std::nullopt;
  }
  if (s.size() != length)
    return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(s[i]);
    if ((next & 0xc0) != 0x80)
      return std::nullopt;
    code = (code << 6) | (next & 0x3f);
  }
  // Encoding again rejects malformed input that the checks above let pass: e0 80 80 decodes to 0,
  // whose UTF-8 is one byte, and a lead byte of f8 or more does not come back.
  if (Utf8(code) != s)
    return std::nullopt;
  return code;
}

}  // namespace

// U+00E9 takes the two-byte form: 0xe9 >> 6 is 3, giving c3, and the low six bits, 0x29, give a9.
// Code 0 gives a string of one NUL, which Ctrl+Space needs.
std::string Utf8(char32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xc0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xe0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  }
  return out;
}

EncodedKey EncodeKey(std::string_view name, const KeyModes& modes) {
  auto fail = [name](std::string_view why) {
    return EncodedKey{
        false, {}, "key \"" + std::string(name) + "\": " + std::string(why)};
  };
  int mods = 0;
  std::string_view key = name;
  constexpr std::array<std::pair<std::string_view, int>, 3> kPrefixes = {{
      {"Shift+", kShift},
      {"Ctrl+", kCtrl},
      {"Alt+", kAlt},
  }};
  for (bool found = true; found;) {
    found = false;
    for (const auto& [prefix, bit] : kPrefixes) {
      // A prefix comes off only when something is left behind it, so "Ctrl+" stays whole and is
      // unknown, while "Ctrl++" leaves "+". The outer loop runs until nothing matches, so
      // modifiers may come in any order and a repeated one changes nothing.
      if (key.size() > prefix.size() && key.starts_with(prefix)) {
        mods |= bit;
        key.remove_prefix(prefix.size());
        found = true;
      }
    }
  }

  for (const FunctionKey& f : kFunctionKeys) {
    if (f.Name == key)
      return {true, FunctionKeyBytes(f, mods, modes), {}};
  }
  if (key == "KPEnter") {
    if (mods != 0)
      return fail("keypad Enter takes no modifiers here");
    return {true, modes.AppKeypad ? "\x1bOM" : "\r", {}};
  }
  for (const TextKey& t : kTextKeys) {
    if (t.Name == key)
      return {true, TextKeyBytes(t.Code, mods, modes), {}};
  }
  const std::optional<char32_t> code = SingleCharacter(key);
  if (!code)
    return fail("unknown key name");
  // Rejects the blank, DEL and both control ranges, up to 0x1f and 0x80 to 0x9f; a blank goes by
  // the name Space.
  if (*code <= 0x20 || *code == 0x7f || (*code >= 0x80 && *code < 0xa0))
    return fail("not a printable character; use its key name");
  char32_t base = *code;
  // TextKeyBytes wants a lower-case letter with Shift as a bit, so "A" and "Shift+a" end up the
  // same.
  if (base >= 'A' && base <= 'Z') {
    base = base - 'A' + 'a';
    mods |= kShift;
  } else if ((mods & kShift) != 0 && !(base >= 'a' && base <= 'z')) {
    return fail("Shift goes with letters only; name the shifted character");
  }
  return {true, TextKeyBytes(base, mods, modes), {}};
}

}  // namespace e2e
