// Feeds arbitrary bytes to the key reader as a terminal's input, through
// the key table of one of the terminal types below, in pieces of the size
// the input asks for, and checks what the backend relies on: libtermkey
// is never led to read or write past its memory (the sanitizers watch
// its calls into the C library, and what it hands back); the reader
// always has room again once it has given all it could; it ends up holding
// nothing; every key has a code and every paste's text no control
// character and no more than it keeps; and the pastes are the same
// whichever the pieces. (The keys may differ: what libtermkey still holds
// decides how strange sequences are read.)
//
// The first byte of the input picks the terminal type (low three bits)
// and UTF-8 or not (high bit), the second the piece size (1 to 256); the
// rest is what the terminal sends.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "tui/terminal/key_reader.h"

namespace {

// Stops the run with what went wrong, so that libFuzzer keeps the input.
void Require(bool ok, const char* what) {
  if (ok)
    return;
  std::fprintf(stderr, "key_reader_fuzz: %s\n", what);
  std::abort();
}

constexpr const char* kTermTypes[] = {"xterm-256color", "rxvt-unicode-256color",
                                      "linux",          "tmux-256color",
                                      "st-256color",    "mlterm",
                                      "xterm-kitty",    "xterm"};

struct Run {
  std::string Pastes;  // Their texts, one a line.
};

void Note(const TerminalInput& input, Run& run) {
  switch (input.What) {
    case TerminalInput::Kind::Key:
      Require(input.Key.Code != 0, "a key without a code");
      return;
    case TerminalInput::Kind::Mouse:
      return;
    case TerminalInput::Kind::Paste:
      Require(input.Text.size() <= KeyReader::kMostPasted,
              "a paste longer than is kept");
      for (const char c : input.Text) {
        const auto byte = static_cast<uint8_t>(c);
        Require(byte >= 0x20 && byte != 0x7f, "a control character pasted");
      }
      run.Pastes += input.Text + "\n";
      return;
    case TerminalInput::Kind::Resize:
    case TerminalInput::Kind::Signal:
      break;
  }
  Require(false, "an input the reader does not make");
}

// Everything Next gives now, before the wait for the rest is over.
void Drain(KeyReader& reader, Run& run) {
  TerminalInput input;
  while (reader.Next(input, false) == KeyReader::Result::Input)
    Note(input, run);
  Require(reader.Room() > 0, "no room once all was given");
}

Run Feed(const char* term, bool utf8, std::string_view bytes, size_t piece) {
  std::unique_ptr<KeyReader> reader = KeyReader::ForTermType(term, utf8);
  Require(reader != nullptr, "no key reader for the terminal type");
  Run run;
  while (!bytes.empty()) {
    const size_t n = std::min({piece, reader->Room(), bytes.size()});
    reader->Push(bytes.substr(0, n));
    bytes.remove_prefix(n);
    Drain(*reader, run);
  }
  // The wait for the rest is over: everything held comes out.
  TerminalInput input;
  KeyReader::Result result;
  for (size_t rounds = 0;; ++rounds) {
    Require(rounds <= 64 * 1024, "the reader never stops giving inputs");
    result = reader->Next(input, true);
    if (result != KeyReader::Result::Input)
      break;
    Note(input, run);
  }
  Require(result == KeyReader::Result::Nothing,
          "something held after all was taken as it stands");
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2)
    return 0;
  const char* term = kTermTypes[data[0] & 7];
  const bool utf8 = (data[0] & 0x80) != 0;
  const size_t piece = static_cast<size_t>(data[1]) + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2),
                               size - 2);
  const Run pieces = Feed(term, utf8, bytes, piece);
  const Run whole = Feed(term, utf8, bytes, bytes.size());
  Require(pieces.Pastes == whole.Pastes,
          "the pastes depend on how the bytes were split");
  return 0;
}
