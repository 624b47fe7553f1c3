// Follows, in a program's output, the terminal modes that change what keys
// and mouse actions send, and that libvterm keeps to itself or ignores.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace e2e {

class OutputModes {
 public:
  // Takes output in pieces as read; a sequence may be split anywhere.
  void Feed(std::string_view bytes);

  bool AppCursor() const { return app_cursor_; }  // CSI ? 1 h / l
  bool AppKeypad() const { return app_keypad_; }  // ESC = / ESC >
  bool SgrMouse() const { return sgr_mouse_; }    // CSI ? 1006 h / l
  // Pastes sent between CSI 200 ~ and CSI 201 ~: CSI ? 2004 h / l.
  bool BracketedPaste() const { return bracketed_paste_; }
  // xterm's metaSendsEscape, CSI ? 1036 h / l, which starts off as in
  // xterm; CSI ? 1036 s saves it and CSI ? 1036 r restores it (XTSAVE,
  // XTRESTORE), to what it was at start when nothing was saved.
  bool MetaSendsEscape() const { return meta_sends_escape_; }
  // xterm's modifyOtherKeys level, CSI > 4 ; n m; 0 when off.
  int ModifyOtherKeys() const { return modify_other_keys_; }
  // The kitty keyboard flags in force: CSI > f u pushes, CSI < n u pops,
  // CSI = f ; m u changes them.
  int KittyFlags() const { return kitty_flags_; }

 private:
  enum class State { kGround, kEscape, kCsi, kString, kStringEscape };

  void Escape(char final);
  void Csi();
  void Reset();

  State state_ = State::kGround;
  std::string sequence_;  // Parameter and intermediate bytes of a CSI.
  bool app_cursor_ = false;
  bool app_keypad_ = false;
  bool sgr_mouse_ = false;
  bool bracketed_paste_ = false;
  bool meta_sends_escape_ = false;
  bool meta_saved_ = false;
  int modify_other_keys_ = 0;
  int kitty_flags_ = 0;
  std::vector<int> kitty_saved_;
};

}  // namespace e2e
