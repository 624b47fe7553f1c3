#include "e2e/output_modes.h"

#include <cstdlib>

namespace e2e {
namespace {

// Longer parameter strings are no sequence any program here writes; they are
// dropped rather than kept growing.
constexpr std::size_t kMaxSequence = 64;

// Parameters split at ';'; a missing one is -1.
std::vector<int> Params(std::string_view s) {
  // The result has at least one element: "" gives {-1}, "4;" gives {4, -1} and "4;1" gives {4, 1}.
  std::vector<int> params;
  while (true) {
    const std::size_t end = s.find(';');
    const std::string_view part = s.substr(0, end);
    params.push_back(part.empty() ? -1 : std::atoi(std::string(part).c_str()));
    if (end == std::string_view::npos)
      return params;
    s.remove_prefix(end + 1);
  }
}

// An explicit 0 is kept; only an absent or empty parameter takes the fallback.
int ParamOr(const std::vector<int>& params, std::size_t i, int fallback) {
  return i < params.size() && params[i] >= 0 ? params[i] : fallback;
}

}  // namespace

void OutputModes::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (state_) {
      case State::kGround:
        if (byte == 0x1b)
          state_ = State::kEscape;
        break;
      case State::kEscape:
        if (byte == '[') {
          sequence_.clear();
          state_ = State::kCsi;
        } else if (byte == ']' || byte == 'P' || byte == '_' || byte == '^' ||
                   byte == 'X') {
          // The payload is skipped up to its terminator, so bytes in it that look like a mode
          // sequence change nothing.
          state_ = State::kString;
        } else if (byte >= 0x20 && byte <= 0x2f) {
          // ESC ( B and the like: the intermediate and final byte are
          // skipped without meaning anything here.
          state_ = State::kGround;
        } else if (byte != 0x1b) {
          // A repeated ESC does not get here and stays in kEscape, so ESC ESC = still counts as
          // ESC =.
          Escape(c);
          state_ = State::kGround;
        }
        break;
      case State::kCsi:
        if (byte >= 0x40 && byte <= 0x7e) {
          // Csi reads the final byte from the end of sequence_, so it must be appended before the
          // call.
          sequence_ += c;
          Csi();
          state_ = State::kGround;
        } else if (byte == 0x1b) {
          state_ = State::kEscape;
        } else if (byte == 0x18 || byte == 0x1a ||
                   sequence_.size() >= kMaxSequence) {
          state_ = State::kGround;
        } else if (byte >= 0x20) {
          sequence_ += c;
        }
        break;
      case State::kString:
        if (byte == 0x07 || byte == 0x18 || byte == 0x1a)
          state_ = State::kGround;
        else if (byte == 0x1b)
          state_ = State::kStringEscape;
        break;
      case State::kStringEscape:
        state_ = byte == '\\' ? State::kGround : State::kString;
        break;
    }
  }
}

void OutputModes::Escape(char final) {
  if (final == '=')
    app_keypad_ = true;
  else if (final == '>')
    app_keypad_ = false;
  else if (final == 'c')
    Reset();
}

void OutputModes::Csi() {
  const char final = sequence_.back();
  std::string_view body(sequence_.data(), sequence_.size() - 1);
  char leader = 0;
  if (!body.empty() && body[0] >= '<' && body[0] <= '?') {
    leader = body[0];
    body.remove_prefix(1);
  }
  std::string_view intermediate;
  const std::size_t cut = body.find_first_of(" !\"#$%&'()*+,-./");
  if (cut != std::string_view::npos) {
    intermediate = body.substr(cut);
    body = body.substr(0, cut);
  }
  const std::vector<int> params = Params(body);

  if (leader == 0 && intermediate == "!" && final == 'p') {
    // DECSTR, the soft reset, puts the cursor keys and keypad back.
    app_cursor_ = false;
    app_keypad_ = false;
    return;
  }
  if (!intermediate.empty())
    return;
  if (leader == '?' && (final == 'h' || final == 'l')) {
    for (const int p : params) {
      if (p == 1)
        app_cursor_ = final == 'h';
      else if (p == 1006)
        sgr_mouse_ = final == 'h';
      else if (p == 2004)
        bracketed_paste_ = final == 'h';
      else if (p == 1036)
        meta_sends_escape_ = final == 'h';
    }
  } else if (leader == '?' && (final == 's' || final == 'r')) {
    for (const int p : params) {
      if (p == 1036 && final == 's')
        meta_saved_ = meta_sends_escape_;
      else if (p == 1036)
        meta_sends_escape_ = meta_saved_;
    }
  } else if (leader == '>' && final == 'm') {
    // CSI > m with no resource resets them all, modifyOtherKeys among them.
    if (ParamOr(params, 0, 4) == 4)
      modify_other_keys_ = ParamOr(params, 1, 0);
  } else if (leader == '>' && final == 'n') {
    if (ParamOr(params, 0, -1) == 4)
      modify_other_keys_ = 0;
  } else if (leader == '>' && final == 'u') {
    kitty_saved_.push_back(kitty_flags_);
    kitty_flags_ = ParamOr(params, 0, 0);
  } else if (leader == '<' && final == 'u') {
    for (int n = ParamOr(params, 0, 1); n > 0; --n) {
      if (kitty_saved_.empty()) {
        kitty_flags_ = 0;
        break;
      }
      kitty_flags_ = kitty_saved_.back();
      kitty_saved_.pop_back();
    }
  } else if (leader == '=' && final == 'u') {
    const int flags = ParamOr(params, 0, 0);
    switch (ParamOr(params, 1, 1)) {
      case 1:
        kitty_flags_ = flags;
        break;
      case 2:
        kitty_flags_ |= flags;
        break;
      case 3:
        kitty_flags_ &= ~flags;
        break;
    }
  }
}

void OutputModes::Reset() {
  app_cursor_ = false;
  app_keypad_ = false;
  sgr_mouse_ = false;
  bracketed_paste_ = false;
  meta_sends_escape_ = false;
  meta_saved_ = false;
  modify_other_keys_ = 0;
  kitty_flags_ = 0;
  kitty_saved_.clear();
}

}  // namespace e2e
