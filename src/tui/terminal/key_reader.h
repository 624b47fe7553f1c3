// libtermkey set up for our terminals, fed with the bytes the terminal
// sends and read back as the framework's inputs. A bracketed paste (what
// the terminal sends between ESC [ 200 ~ and ESC [ 201 ~) never reaches
// libtermkey: it is one input, of its text.
#pragma once

#include <termkey.h>

#include <cstddef>
#include <cstdint>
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

  // The most of a paste's text that is kept, far more than any input line
  // holds; the rest is read and left out.
  static constexpr size_t kMostPasted = 64 * 1024;

  // How many bytes Push takes now: as many as libtermkey has room for,
  // many more while a paste comes, none while a whole one waits for Next.
  size_t Room() const;
  // Bytes as the terminal sent them, in pieces split anywhere.
  void Push(std::string_view bytes);

  enum class Result { Input, Nothing, Incomplete };
  // The next key, mouse report or paste in the bytes pushed, in the order
  // they came; inputs the framework has no use for are skipped.
  // Incomplete: the bytes so far could begin a longer sequence (an ESC
  // alone may be Esc or the start of Alt+x), or a paste has not ended yet;
  // force, once the wait for the rest is over, takes them as they stand,
  // and a paste then ends with what came. A sequence that fills the room
  // is taken as it stands without force, so that the room never stays
  // empty once Next has given all it could.
  Result Next(TerminalInput& input, bool force);

  // How long to wait for the rest of an incomplete sequence, or of a
  // paste.
  int WaitTimeMs() const;

 private:
  enum class Paste : uint8_t { kNone, kComing, kWhole };

  KeyReader(TermKey* tk, bool utf8) : tk_(tk), utf8_(utf8) {}

  // Takes bytes on: keys towards libtermkey, a paste's into the paste,
  // those after a whole paste for once it is taken.
  void Scan(std::string_view bytes);
  // Each return how many bytes they took: ScanKeys stops after the start
  // of a paste, ScanPaste after its end.
  size_t ScanKeys(std::string_view bytes);
  size_t ScanPaste(std::string_view bytes);
  void Keep(std::string_view pasted);
  // The whole paste as an input; what came after it is scanned then.
  void TakePaste(TerminalInput& input);
  // Gives what is held to libtermkey as it stands.
  void Release();
  // Hands libtermkey as many of the bytes for it as its buffer has room
  // for, each one that Admit lets through.
  void TopUp();
  // Whether libtermkey may be given c after what its buffer ends with, as
  // c or as what c is changed into; tail_ follows.
  bool Admit(char& c);
  // The input of a key libtermkey decoded; false for one of no use.
  bool Decoded(const TermKeyKey& key, TerminalInput& input);

  TermKey* tk_;
  bool utf8_;
  // The start of a sequence that libtermkey would misread, kept back
  // until it is whole and rewritten, or turns out to be another.
  std::string held_;
  // Bytes for libtermkey that its buffer has had no room for yet.
  std::string keys_;
  // What ends libtermkey's buffer, of what matters to Admit.
  struct Tail {
    size_t Escapes = 0;  // ESC bytes in a row
    int Utf8Left = 0;    // continuation bytes its last character takes yet
    // A CSI sequence before its final byte: whether the next byte is its
    // first, whether it has a leading byte or intermediate bytes, whether
    // an intermediate byte ended its parameters, the parameters begun, the
    // digits of the last, its first one, and whether one was left empty.
    bool Csi = false;
    bool Leading = false;
    bool Marked = false;
    bool Ended = false;
    int Params = 0;
    int Digits = 0;
    long First = 0;
    bool Empty = false;
    // Bytes of an old mouse report still to come.
    int Payload = 0;

    // The state right after ESC [.
    void BeginCsi();
  };
  Tail tail_;

  Paste paste_ = Paste::kNone;
  // The bytes of the paste, kMostPasted at most.
  std::string pasted_;
  // How much of the end of a paste has been seen.
  size_t endSeen_ = 0;
  // What came after a whole paste.
  std::string after_;
};
