#include "tui/terminal/key_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "tui/terminal/key_decoder.h"

namespace {

// xterm's terminfo entry misleads libtermkey in three ways: its key_mouse
// makes libtermkey read SGR reports as the old three-byte ones (and leak
// the rest as keys); its F13 and up are F1..F12 with modifiers, which
// libtermkey decodes itself once they are gone (Ctrl+F5 instead of F29);
// its key_enter is ESC O M, which would make keypad Enter plain Enter.
// The F13 and up of other entries carry no modifiers (rxvt-unicode's and
// the Linux console's F13 to F20 are Shift with F3 to F10): they stay, as
// the entry names them.
const char* HideMisleadingKeys(const char* name, const char* value, void*) {
  if (std::strcmp(name, "key_mouse") == 0 ||
      std::strcmp(name, "key_enter") == 0)
    return nullptr;
  if (std::strncmp(name, "key_f", 5) == 0 && std::atoi(name + 5) > 12 &&
      value != nullptr && value != reinterpret_cast<const char*>(-1) &&
      std::strchr(value, ';') != nullptr)
    return nullptr;
  return value;
}

int FlagsFor(bool utf8) {
  return TERMKEY_FLAG_NOTERMIOS | TERMKEY_FLAG_NOSTART |
         (utf8 ? TERMKEY_FLAG_UTF8 : TERMKEY_FLAG_RAW);
}

// Sequences libtermkey misreads, and the ones it reads right in their
// place.
//
// The Backspace key reported with the ^H it sends under Ctrl (xterm's
// modifyOtherKeys for Ctrl+Alt or Ctrl+Shift with it, the CSI u form) is
// Ctrl+H to libtermkey: it gets the DEL kitty reports instead. A keypad
// or function key with modifiers in SS3 form (xterm's keypad in
// application mode: Ctrl+keypad Enter is ESC O 5 M) would leak its
// modifiers and final byte as keys: it gets the CSI form where that has
// one, and goes without its modifiers where not. The Linux console's F1
// to F5 (ESC [ [ A to E) begin with what libtermkey takes for a whole
// CSI sequence when it comes alone: they go on as they are once whole.
//
// rxvt-unicode marks the modifiers of its editing and function keys with
// the final byte, not with a parameter: ESC [ 5 ^ is Ctrl+PgUp, ESC [ 5 $
// Shift+PgUp, ESC [ 5 @ Ctrl+Shift+PgUp; and its Shift and Ctrl with the
// arrows are ESC [ a to d and ESC O a to d. They get the forms with the
// modifier parameter. ('$' is no final byte: libtermkey would wait for
// one and take the next key's.)
//
// What libtermkey knows of no other sequence it would make Alt with the
// sequence's second byte and type the rest: an SS3 sequence of a final
// byte it has no key for (Alt+O, then a letter) or with parameters, a
// mouse report in CSI M form of other than three numbers (the old report
// has none and is not rewritten). Such a sequence becomes one that
// libtermkey reads whole as no key, so that an ESC before it (Alt) goes
// with it too.
struct Rewrite {
  std::string_view Pattern;
  std::string (*Into)(std::string_view sequence);
};

// What lies between a sequence's first and last bytes: the modifiers.
std::string Between(std::string_view sequence, size_t first, size_t last) {
  return std::string(sequence.substr(first, sequence.size() - first - last));
}

// The final bytes libtermkey reads an SS3 sequence of: the cursor keys,
// Begin, End, Home, F1 to F4, Shift+Tab and the keypad's.
constexpr std::string_view kSs3Finals = "ABCDEFHMPQRSXZjklmnopqrstuvwxy";
// Those of them that have a CSI form with modifiers.
constexpr std::string_view kModifiedSs3Finals = "ABCDFHPQRS";

// A CSI sequence of a final byte that libtermkey has nothing for.
constexpr std::string_view kNoKey = "\x1b[@";

std::string Ss3Key(char final) {
  if (final >= 'a' && final <= 'd')
    return std::string("\x1b[1;5") + static_cast<char>(final - 'a' + 'A');
  if (kSs3Finals.find(final) == std::string_view::npos)
    return std::string(kNoKey);
  return std::string("\x1bO") + final;
}

std::string ModifiedSs3Key(std::string_view s) {
  const char final = s.back();
  if (kModifiedSs3Finals.find(final) == std::string_view::npos)
    return Ss3Key(final);
  return "\x1b[1;" + Between(s, 2, 1) + final;
}

// rxvt-unicode's ESC [ digits and a final byte for the modifiers.
template <char kModifier>
std::string RxvtModified(std::string_view s) {
  return "\x1b[" + Between(s, 2, 1) + ";" + kModifier + "~";
}

std::string RxvtShiftArrow(std::string_view s) {
  return std::string("\x1b[1;2") + static_cast<char>(s.back() - 'a' + 'A');
}

std::string NoKey(std::string_view) {
  return std::string(kNoKey);
}

// SGR's mouse reports (ESC [ <) and the others of three numbers stay.
std::string MouseReport(std::string_view s) {
  if (s[2] == '<')
    return std::string(s);
  int numbers = 0;
  bool digits = false;
  for (const char c : s.substr(2, s.size() - 3)) {
    if (c >= '0' && c <= '9') {
      digits = true;
      continue;
    }
    if (c != ';' || !digits)
      return std::string(kNoKey);
    ++numbers;
    digits = false;
  }
  return digits && numbers == 2 ? std::string(s) : std::string(kNoKey);
}

// In a pattern '#' stands for one or more digits (the modifiers), '%' for
// one or more parameter bytes (0x30 to 0x3F), '*' for a final byte and
// '&' for the final byte of rxvt's arrows, a to d. The first pattern a
// sequence fits whole decides.
constexpr Rewrite kRewrites[] = {
    {"\x1b[27;#;8~",
     [](std::string_view s) {
       return "\x1b[27;" + Between(s, 5, 3) + ";127~";
     }},
    {"\x1b[8;#u",
     [](std::string_view s) { return "\x1b[127;" + Between(s, 4, 1) + "u"; }},
    {"\x1b[8u", [](std::string_view) { return std::string("\x1b[127u"); }},
    {"\x1bO#*", ModifiedSs3Key},
    {"\x1bO%*", NoKey},
    {"\x1bO*", [](std::string_view s) { return Ss3Key(s.back()); }},
    {"\x1b[[*", [](std::string_view s) { return std::string(s); }},
    {"\x1b[#^", RxvtModified<'5'>},
    {"\x1b[#$", RxvtModified<'2'>},
    {"\x1b[#@", RxvtModified<'6'>},
    {"\x1b[&", RxvtShiftArrow},
    {"\x1b[%M", MouseReport},
};

// Longer runs of digits are no report: what is held goes on as it is.
constexpr size_t kMostHeld = 16;

constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";
// How many bytes Push takes at a time while a paste comes: all of them
// go into the paste, or are left out of it.
constexpr size_t kPasteRoom = 64 * 1024;
// A paste whose end does not come (cut off on its way, or a start sent
// alone) ends this long after its last byte, with what came of it: the
// terminal takes it as it stands once no byte has come for WaitTimeMs.
// Until then keys go into the paste.
constexpr int kPasteWaitMs = 1000;

// What libtermkey 0.22 misreads, or reads past its memory for, so that
// libtermkey never gets it:
//
// ESC followed by more is Alt with the key that follows, read with the
// start of the buffer moved past the ESC; a key read while that start
// lies past half the buffer slides the bytes down by half the buffer, and
// moving the start back goes below the buffer when more than one ESC was
// passed (ESC ESC ESC and an incomplete sequence 127 bytes into the
// 256-byte buffer leave the start at -1, and the next push moves bytes
// from before the buffer). No key begins with more than two ESC bytes: a
// third in a row is left out.
constexpr size_t kMostEscapes = 2;
// libtermkey keeps 16 parameters of a CSI sequence, each added up digit
// by digit into a long that overflows past 18 digits: no key or report
// has more parameters, or numbers of more digits, than these, and the
// others are left out.
constexpr int kMostParams = 16;
constexpr int kMostDigits = 9;
// CSI code u (kitty's keys) and CSI 27 ; modifiers ; code ~ (xterm's
// modifyOtherKeys) look up code in a table without a check, and a
// parameter left out or empty is read as a negative or from memory never
// written; the cursor and function keys of CSI form look their final byte
// up with the leading byte (< = > ?) and the intermediate bytes still in
// it, far past their table. Such a sequence ends with '@' instead, which
// no key has.
constexpr char kNoKeyFinal = '@';
constexpr std::string_view kCursorFinals = "ABCDEFHPQRSZ";
// The bytes of an old (X10) mouse report after ESC [ M.
constexpr int kX10Payload = 3;
// libtermkey takes a lone C1 CSI byte for ESC [; the program asks no
// terminal for those, and in UTF-8 a lone one is no character: it is left
// out.
constexpr char kC1Csi = '\x9b';

// How many continuation bytes follow a UTF-8 lead byte, for the leads of
// characters that libtermkey reads whole too; 0 for other bytes.
int ContinuationsAfter(uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF)
    return 1;
  if (byte >= 0xE0 && byte <= 0xEF)
    return 2;
  if (byte >= 0xF0 && byte <= 0xF4)
    return 3;
  return 0;
}

enum class Fit { kNone, kStart, kWhole };

Fit FitOf(std::string_view pattern, std::string_view text) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t at = 0;
  for (const char p : pattern) {
    if (at == text.size())
      return Fit::kStart;
    const char c = text[at];
    if (p == '#' || p == '%') {
      const auto fits = [p, &digit](char b) {
        return p == '#' ? digit(b) : b >= 0x30 && b <= 0x3f;
      };
      if (!fits(c))
        return Fit::kNone;
      while (at < text.size() && fits(text[at]))
        ++at;
      continue;
    }
    const bool fits = p == '*'   ? c >= 0x40 && c <= 0x7e
                      : p == '&' ? c >= 'a' && c <= 'd'
                                 : c == p;
    if (!fits)
      return Fit::kNone;
    ++at;
  }
  return at == text.size() ? Fit::kWhole : Fit::kNone;
}

enum class Held { kOther, kStart, kRewritten, kPasteStart };

// What text, held back, is: the start of a sequence to rewrite or of a
// paste, a whole sequence rewritten (into holds its new form), the start
// of a paste, or another sequence.
Held HeldAs(std::string_view text, std::string& into) {
  into.clear();
  if (text == kPasteStart)
    return Held::kPasteStart;
  bool start = kPasteStart.starts_with(text);
  for (const Rewrite& rewrite : kRewrites) {
    const Fit fit = FitOf(rewrite.Pattern, text);
    if (fit == Fit::kWhole) {
      into = rewrite.Into(text);
      return Held::kRewritten;
    }
    start = start || fit == Fit::kStart;
  }
  return start && text.size() <= kMostHeld ? Held::kStart : Held::kOther;
}

}  // namespace

std::unique_ptr<KeyReader> KeyReader::ForTerminal(int fd, bool utf8) {
  TermKey* tk = termkey_new(fd, FlagsFor(utf8));
  if (tk == nullptr)
    return nullptr;
  termkey_hook_terminfo_getstr(tk, HideMisleadingKeys, nullptr);
  return std::unique_ptr<KeyReader>(new KeyReader(tk, utf8));
}

std::unique_ptr<KeyReader> KeyReader::ForTermType(const char* term, bool utf8) {
  TermKey* tk = termkey_new_abstract(term, FlagsFor(utf8));
  if (tk == nullptr)
    return nullptr;
  termkey_hook_terminfo_getstr(tk, HideMisleadingKeys, nullptr);
  std::unique_ptr<KeyReader> reader(new KeyReader(tk, utf8));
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
  if (paste_ == Paste::kComing)
    return kPasteRoom;
  if (paste_ == Paste::kWhole)
    return 0;
  const size_t room = termkey_get_buffer_remaining(tk_);
  const size_t queued = held_.size() + keys_.size();
  return room > queued ? room - queued : 0;
}

void KeyReader::Push(std::string_view bytes) {
  Scan(bytes);
}

void KeyReader::Scan(std::string_view bytes) {
  while (!bytes.empty()) {
    switch (paste_) {
      case Paste::kNone:
        bytes.remove_prefix(ScanKeys(bytes));
        break;
      case Paste::kComing:
        bytes.remove_prefix(ScanPaste(bytes));
        break;
      case Paste::kWhole:
        after_.append(bytes);
        return;
    }
  }
}

size_t KeyReader::ScanKeys(std::string_view bytes) {
  std::string rewritten;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    // Terminals send ^H for Backspace (or Ctrl+Backspace); a real Ctrl+H
    // arrives as a modified-key report when those are on. libtermkey
    // makes both Ctrl+h, so the byte becomes DEL, the other Backspace.
    if (c == '\x08')
      c = '\x7f';
    held_ += c;
    switch (HeldAs(held_, rewritten)) {
      case Held::kStart:
        continue;
      case Held::kRewritten:
        keys_ += rewritten;
        held_.clear();
        continue;
      case Held::kPasteStart:
        held_.clear();
        paste_ = Paste::kComing;
        return i + 1;
      case Held::kOther:
        break;
    }
    // What was held is another sequence; the byte that told may begin
    // one to rewrite itself.
    held_.pop_back();
    keys_ += held_;
    held_.assign(1, c);
    if (HeldAs(held_, rewritten) != Held::kStart) {
      keys_ += c;
      held_.clear();
    }
  }
  return bytes.size();
}

size_t KeyReader::ScanPaste(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    if (endSeen_ == 0) {
      const size_t escape = bytes.find('\x1b', at);
      Keep(bytes.substr(at, escape - at));
      if (escape == std::string_view::npos)
        return bytes.size();
      at = escape;
    }
    if (bytes[at] == kPasteEnd[endSeen_]) {
      ++at;
      if (++endSeen_ == kPasteEnd.size()) {
        endSeen_ = 0;
        paste_ = Paste::kWhole;
        return at;
      }
      continue;
    }
    // What began like the end was pasted.
    Keep(kPasteEnd.substr(0, endSeen_));
    endSeen_ = 0;
  }
  return at;
}

void KeyReader::Keep(std::string_view pasted) {
  pasted_.append(pasted.substr(0, kMostPasted - pasted_.size()));
}

void KeyReader::TakePaste(TerminalInput& input) {
  input = TerminalInput{};
  input.What = TerminalInput::Kind::Paste;
  input.Text = PastedText(pasted_, utf8_);
  pasted_.clear();
  endSeen_ = 0;
  paste_ = Paste::kNone;
  const std::string after = std::move(after_);
  after_.clear();
  Scan(after);
}

void KeyReader::Release() {
  keys_ += held_;
  held_.clear();
}

void KeyReader::TopUp() {
  const size_t room = termkey_get_buffer_remaining(tk_);
  // Once libtermkey has read all it had, what it had matters no more.
  if (room == termkey_get_buffer_size(tk_))
    tail_ = Tail{};
  std::string bytes;
  size_t used = 0;
  for (; used < keys_.size() && bytes.size() < room; ++used) {
    char c = keys_[used];
    if (Admit(c))
      bytes += c;
  }
  if (!bytes.empty())
    termkey_push_bytes(tk_, bytes.data(), bytes.size());
  keys_.erase(0, used);
}

void KeyReader::Tail::BeginCsi() {
  *this = Tail{};
  Csi = true;
  Leading = true;
  Params = 1;
}

bool KeyReader::Admit(char& c) {
  const auto byte = static_cast<uint8_t>(c);
  // The three bytes of an old mouse report are taken as they are. What
  // they would begin is followed all the same: libtermkey reads them
  // afresh when it takes a report cut short as it stands.
  const bool payload = tail_.Payload > 0;
  if (payload) {
    --tail_.Payload;
    tail_.Utf8Left = 0;
  } else if (tail_.Utf8Left > 0 && byte >= 0x80 && byte < 0xC0) {
    --tail_.Utf8Left;
  } else {
    tail_.Utf8Left = utf8_ ? ContinuationsAfter(byte) : 0;
    if (c == kC1Csi)
      return false;
  }

  const bool afterEscape = tail_.Escapes > 0;
  if (c == '\x1b') {
    if (tail_.Escapes >= kMostEscapes && !payload)
      return false;
    ++tail_.Escapes;
  } else {
    tail_.Escapes = 0;
  }
  // Wherever libtermkey may begin to read afresh, ESC [ begins a CSI
  // sequence, also where it ends one (as its final byte) or lies in a
  // string or a report: what follows is kept safe to read either way.
  const bool begins = (c == '[' && afterEscape) || (payload && c == kC1Csi);
  if (payload) {
    if (begins)
      tail_.BeginCsi();
    return true;
  }

  if (tail_.Csi && byte >= 0x40 && byte < 0x80) {
    // The final byte, as libtermkey finds it.
    const bool empty = tail_.Empty || tail_.Digits == 0;
    const bool noKey =
        (c == 'u' && empty) ||
        (c == '~' && (empty || (tail_.First == 27 && tail_.Params < 3))) ||
        (tail_.Marked && kCursorFinals.find(c) != std::string_view::npos);
    if (noKey)
      c = kNoKeyFinal;
    // ESC [ M with fewer than three numbers is the old mouse report.
    const int numbers = tail_.Params - 1 + (tail_.Digits > 0 ? 1 : 0);
    if (c == 'M' && !tail_.Marked && numbers < 3)
      tail_.Payload = kX10Payload;
    tail_.Csi = false;
    if (begins)
      tail_.BeginCsi();
    return true;
  }
  if (tail_.Csi && !tail_.Ended) {
    if (byte >= 0x20 && byte < 0x30) {
      // An intermediate byte: libtermkey reads no further parameters.
      tail_.Marked = true;
      tail_.Ended = true;
    } else if (tail_.Leading && byte >= '<' && byte <= '?') {
      tail_.Marked = true;
    } else if (c == ';') {
      if (tail_.Params == kMostParams)
        return false;
      tail_.Empty = tail_.Empty || tail_.Digits == 0;
      ++tail_.Params;
      tail_.Digits = 0;
    } else if (c >= '0' && c <= '9') {
      if (tail_.Digits == kMostDigits)
        return false;
      ++tail_.Digits;
      if (tail_.Params == 1)
        tail_.First = tail_.First * 10 + (c - '0');
    }
  }
  tail_.Leading = false;
  if (begins)
    tail_.BeginCsi();
  return true;
}

KeyReader::Result KeyReader::Next(TerminalInput& input, bool force) {
  for (;;) {
    if (force && keys_.empty())
      Release();
    TopUp();
    TermKeyKey key;
    TermKeyResult result = termkey_getkey(tk_, &key);
    // What came before a paste is whole as it stands, and so is a
    // sequence that fills libtermkey's buffer, or the room.
    if (result == TERMKEY_RES_AGAIN &&
        (force || paste_ != Paste::kNone || !keys_.empty() || Room() == 0)) {
      result = termkey_getkey_force(tk_, &key);
      // libtermkey reads on afresh after what it gave up on: bytes still
      // to come of a mouse report or a character may be read as anything.
      tail_.Payload = 0;
      tail_.Utf8Left = 0;
    }
    if (result == TERMKEY_RES_KEY) {
      if (Decoded(key, input))
        return Result::Input;
      continue;
    }
    if (result == TERMKEY_RES_AGAIN)
      return Result::Incomplete;
    // libtermkey has given all it had; a paste comes after that.
    if (paste_ == Paste::kComing && force)
      paste_ = Paste::kWhole;
    if (paste_ == Paste::kWhole) {
      TakePaste(input);
      return Result::Input;
    }
    const bool idle = paste_ == Paste::kNone && held_.empty() && keys_.empty();
    return idle ? Result::Nothing : Result::Incomplete;
  }
}

bool KeyReader::Decoded(const TermKeyKey& key, TerminalInput& input) {
  if (key.type == TERMKEY_TYPE_MOUSE) {
    TermKeyMouseEvent event;
    int button = 0;
    int line = 0;
    int col = 0;
    termkey_interpret_mouse(tk_, &key, &event, &button, &line, &col);
    std::optional<TerminalInput> mouse =
        DecodeMouse(event, button, line, col, key.modifiers);
    if (!mouse)
      return false;
    input = std::move(*mouse);
    return true;
  }
  const std::optional<KeyDownEvent> down = DecodeKey(key);
  if (!down)
    return false;
  input = TerminalInput{};
  input.What = TerminalInput::Kind::Key;
  input.Key = *down;
  return true;
}

int KeyReader::WaitTimeMs() const {
  return paste_ == Paste::kComing ? kPasteWaitMs : termkey_get_waittime(tk_);
}
