// libtermkey set up for our terminals, fed with the bytes the terminal
// sends and read back as the framework's inputs.
#pragma once

#include <termkey.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "tui/terminal/terminal.h"

class KeyReader {
 public:
  // Reads what the terminal on fd sends. Starting it switches the keypad
  // to application mode, stopping it switches it back.
  static std::unique_ptr<KeyReader> ForTerminal(int fd, bool utf8);
  // Knows the keys of a terminal type without a terminal: bytes come only
  // through Push. Started.
  static std::unique_ptr<KeyReader> ForTermType(const char* term, bool utf8);

  ~KeyReader();
  KeyReader(const KeyReader&) = delete;
  KeyReader& operator=(const KeyReader&) = delete;

  bool Start();
  void Stop();

  // How many bytes Push takes now.
  size_t Room() const;
  // Bytes as the terminal sent them, in pieces split anywhere.
  void Push(std::string_view bytes);

  enum class Result { Input, Nothing, Incomplete };
  // The next key or mouse report in the bytes pushed; inputs the framework
  // has no use for are skipped. Incomplete: the bytes so far could begin a
  // longer sequence (an ESC alone may be Esc or the start of Alt+x);
  // force takes them as they stand.
  Result Next(TerminalInput& input, bool force);

  // How long to wait for the rest of an incomplete sequence.
  int WaitTimeMs() const;

 private:
  explicit KeyReader(TermKey* tk) : tk_(tk) {}

  // Hands what is held to libtermkey as it stands.
  void Release();

  TermKey* tk_;
  // The start of a sequence that libtermkey would misread, kept back
  // until it is whole and rewritten, or turns out to be another.
  std::string held_;
};
