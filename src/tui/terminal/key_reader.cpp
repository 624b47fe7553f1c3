#include "tui/terminal/key_reader.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "tui/terminal/key_decoder.h"

namespace {

// xterm's terminfo entry misleads libtermkey in three ways: its key_mouse
// makes libtermkey read SGR reports as the old three-byte ones (and leak
// the rest as keys); its F13 and up are F1..F12 with modifiers, which
// libtermkey decodes itself once they are gone (Ctrl+F5 instead of F29);
// its key_enter is ESC O M, which would make keypad Enter plain Enter.
const char* HideMisleadingKeys(const char* name, const char* value, void*) {
  if (std::strcmp(name, "key_mouse") == 0 ||
      std::strcmp(name, "key_enter") == 0)
    return nullptr;
  if (std::strncmp(name, "key_f", 5) == 0 && std::atoi(name + 5) > 12)
    return nullptr;
  return value;
}

int FlagsFor(bool utf8) {
  return TERMKEY_FLAG_NOTERMIOS | TERMKEY_FLAG_NOSTART |
         (utf8 ? TERMKEY_FLAG_UTF8 : TERMKEY_FLAG_RAW);
}

// Sequences libtermkey misreads, and the ones it reads right in their
// place. In a pattern '#' stands for one or more digits (the modifiers)
// and '*' for a final byte.
//
// The Backspace key reported with the ^H it sends under Ctrl (xterm's
// modifyOtherKeys for Ctrl+Alt or Ctrl+Shift with it, the CSI u form) is
// Ctrl+H to libtermkey: it gets the DEL kitty reports instead. A keypad
// or function key with modifiers in SS3 form (xterm's keypad in
// application mode: Ctrl+keypad Enter is ESC O 5 M) would leak its
// modifiers and final byte as keys: it gets the CSI form where that has
// one, and goes without its modifiers where not.
struct Rewrite {
  std::string_view Pattern;
  std::string (*Into)(std::string_view sequence);
};

// What lies between a sequence's first and last bytes: the modifiers.
std::string Between(std::string_view sequence, size_t first, size_t last) {
  return std::string(sequence.substr(first, sequence.size() - first - last));
}

constexpr Rewrite kRewrites[] = {
    {"\x1b[27;#;8~",
     [](std::string_view s) {
       return "\x1b[27;" + Between(s, 5, 3) + ";127~";
     }},
    {"\x1b[8;#u",
     [](std::string_view s) { return "\x1b[127;" + Between(s, 4, 1) + "u"; }},
    {"\x1b[8u", [](std::string_view) { return std::string("\x1b[127u"); }},
    {"\x1bO#*",
     [](std::string_view s) {
       const char final = s.back();
       if (std::string_view("ABCDFHPQRS").find(final) == std::string_view::npos)
         return std::string("\x1bO") + final;
       return "\x1b[1;" + Between(s, 2, 1) + final;
     }},
};

// A rewrite makes a sequence half as long again at most (CSI 8 u, four
// bytes, becomes six): pushed bytes and what is held, taking no more than
// half of libtermkey's room, always fit once rewritten.
constexpr size_t kRoomShare = 2;
// Longer runs of digits are no report: what is held goes on as it is.
constexpr size_t kMostHeld = 16;

enum class Fit { kNone, kStart, kWhole };

Fit FitOf(std::string_view pattern, std::string_view text) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t at = 0;
  for (const char p : pattern) {
    if (at == text.size())
      return Fit::kStart;
    const char c = text[at];
    if (p == '#') {
      if (!digit(c))
        return Fit::kNone;
      while (at < text.size() && digit(text[at]))
        ++at;
      continue;
    }
    if (p == '*' ? c < 0x40 || c > 0x7e : c != p)
      return Fit::kNone;
    ++at;
  }
  return at == text.size() ? Fit::kWhole : Fit::kNone;
}

// Whether text may begin a sequence to rewrite; the rewritten sequence in
// into once text is a whole one.
bool MayBeRewritten(std::string_view text, std::string& into) {
  bool start = false;
  for (const Rewrite& rewrite : kRewrites) {
    const Fit fit = FitOf(rewrite.Pattern, text);
    if (fit == Fit::kWhole) {
      into = rewrite.Into(text);
      return true;
    }
    start = start || fit == Fit::kStart;
  }
  into.clear();
  return start && text.size() <= kMostHeld;
}

}  // namespace

std::unique_ptr<KeyReader> KeyReader::ForTerminal(int fd, bool utf8) {
  TermKey* tk = termkey_new(fd, FlagsFor(utf8));
  if (tk == nullptr)
    return nullptr;
  termkey_hook_terminfo_getstr(tk, HideMisleadingKeys, nullptr);
  return std::unique_ptr<KeyReader>(new KeyReader(tk));
}

std::unique_ptr<KeyReader> KeyReader::ForTermType(const char* term, bool utf8) {
  TermKey* tk = termkey_new_abstract(term, FlagsFor(utf8));
  if (tk == nullptr)
    return nullptr;
  termkey_hook_terminfo_getstr(tk, HideMisleadingKeys, nullptr);
  std::unique_ptr<KeyReader> reader(new KeyReader(tk));
  if (!reader->Start())
    return nullptr;
  return reader;
}

KeyReader::~KeyReader() {
  termkey_destroy(tk_);
}

bool KeyReader::Start() {
  return termkey_is_started(tk_) || termkey_start(tk_) != 0;
}

void KeyReader::Stop() {
  if (termkey_is_started(tk_))
    termkey_stop(tk_);
}

size_t KeyReader::Room() const {
  const size_t room = termkey_get_buffer_remaining(tk_) / kRoomShare;
  return room > held_.size() ? room - held_.size() : 0;
}

void KeyReader::Push(std::string_view bytes) {
  std::string out;
  std::string rewritten;
  for (char c : bytes) {
    // Terminals send ^H for Backspace (or Ctrl+Backspace); a real Ctrl+H
    // arrives as a modified-key report when those are on. libtermkey
    // makes both Ctrl+h, so the byte becomes DEL, the other Backspace.
    if (c == '\x08')
      c = '\x7f';
    held_ += c;
    if (MayBeRewritten(held_, rewritten)) {
      if (!rewritten.empty()) {
        out += rewritten;
        held_.clear();
      }
      continue;
    }
    // What was held is another sequence; the byte that told may begin
    // one to rewrite itself.
    held_.pop_back();
    out += held_;
    held_.assign(1, c);
    if (!MayBeRewritten(held_, rewritten)) {
      out += c;
      held_.clear();
    }
  }
  termkey_push_bytes(tk_, out.data(), out.size());
}

void KeyReader::Release() {
  termkey_push_bytes(tk_, held_.data(), held_.size());
  held_.clear();
}

KeyReader::Result KeyReader::Next(TerminalInput& input, bool force) {
  if (force)
    Release();
  for (;;) {
    TermKeyKey key;
    TermKeyResult result = termkey_getkey(tk_, &key);
    if (result == TERMKEY_RES_AGAIN) {
      if (!force)
        return Result::Incomplete;
      result = termkey_getkey_force(tk_, &key);
    }
    if (result != TERMKEY_RES_KEY)
      return held_.empty() ? Result::Nothing : Result::Incomplete;

    if (key.type == TERMKEY_TYPE_MOUSE) {
      TermKeyMouseEvent event;
      int button = 0;
      int line = 0;
      int col = 0;
      termkey_interpret_mouse(tk_, &key, &event, &button, &line, &col);
      if (std::optional<TerminalInput> mouse =
              DecodeMouse(event, button, line, col, key.modifiers)) {
        input = *mouse;
        return Result::Input;
      }
      continue;
    }
    if (std::optional<KeyDownEvent> down = DecodeKey(key)) {
      input = TerminalInput{};
      input.What = TerminalInput::Kind::Key;
      input.Key = *down;
      return Result::Input;
    }
  }
}

int KeyReader::WaitTimeMs() const {
  return termkey_get_waittime(tk_);
}
