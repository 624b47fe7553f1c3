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
  return termkey_get_buffer_remaining(tk_);
}

void KeyReader::Push(std::string_view bytes) {
  // Terminals send ^H for Backspace (or Ctrl+Backspace); a real Ctrl+H
  // arrives as a modified-key report when those are on. libtermkey makes
  // both Ctrl+h, so the byte becomes DEL, the other Backspace, first.
  std::string copy(bytes);
  for (char& c : copy) {
    if (c == '\x08')
      c = '\x7f';
  }
  termkey_push_bytes(tk_, copy.data(), copy.size());
}

KeyReader::Result KeyReader::Next(TerminalInput& input, bool force) {
  for (;;) {
    TermKeyKey key;
    TermKeyResult result = termkey_getkey(tk_, &key);
    if (result == TERMKEY_RES_AGAIN) {
      if (!force)
        return Result::Incomplete;
      result = termkey_getkey_force(tk_, &key);
    }
    if (result != TERMKEY_RES_KEY)
      return Result::Nothing;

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
