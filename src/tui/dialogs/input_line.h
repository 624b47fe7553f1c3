// TInputLine: a one-line text editor for dialogs. Its data record is a
// counted string: one length byte, then MaxLen bytes of text.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tui/dialogs/validator.h"
#include "tui/widgets/view.h"

class TInputLine : public TView {
 public:
  // Takes at most maxLen code page 437 characters; the validator, when
  // given, is asked about every edit and about the finished text.
  TInputLine(const TRect& bounds,
             int maxLen,
             std::unique_ptr<TValidator> validator = nullptr);

  // MaxLen + 1, unless the validator transfers the data itself.
  size_t DataSize() override;
  // Writes the length byte and the text, zero-filling the rest.
  void GetData(void* rec) override;
  // Reads the length byte (at most MaxLen) and the text, and shows it all
  // selected with the cursor at its end.
  void SetData(const void* rec) override;
  // The visible part of the text, the selection in the selected colour,
  // and "◄" / "►" where text lies beyond either edge.
  void Draw() override;
  // 1 passive, 2 active, 3 selected, 4 arrows.
  TPalette GetPalette() const override;
  // Editing keys (Ctrl+Y clears the line), typing, pastes, and mouse
  // placing and selecting. A paste goes in as its characters typed one
  // by one, each that the validator refuses left out, until the line is
  // full.
  void HandleEvent(TEvent& event) override;
  // The whole text gets selected when the line takes the focus.
  void SetState(uint16_t state, bool enable) override;
  // For commands other than cmCancel and cmValid, the validator's verdict
  // on the text; a refused text is selected whole.
  bool Valid(Command command) override;

  // Selects the whole text (and moves the cursor to its end), or nothing.
  void SelectAll(bool enable);
  void SetValidator(std::unique_ptr<TValidator> validator);

  std::string Data;
  int MaxLen;
  int CurPos = 0;
  int FirstPos = 0;
  int SelStart = 0;
  int SelEnd = 0;

 private:
  int Len() const { return static_cast<int>(Data.size()); }
  // Which way a press scrolls the text: -1 on the left arrow's column, 1
  // on the right one's, else 0.
  int MouseDelta(const TEvent& event) const;
  // The text position under the mouse.
  int MousePos(const TEvent& event) const;
  // Whether there is text beyond the edge in that direction.
  bool CanScroll(int delta) const;
  // Scrolls as little as keeps the cursor on the line, and never so far
  // that blanks follow the text's end while some of it is hidden before.
  void ScrollToCursor();
  void DeleteSelect();
  // Types c over the selection, or where the cursor is; false when the
  // validator refuses the text that makes, which is left to the caller
  // to undo.
  bool Type(char c);
  void Paste(std::string_view text);
  void AdjustSelectBlock(int anchor);
  // The validator's verdict on the text as it stands after an edit.
  bool CheckValid(bool noAutoFill);

  std::unique_ptr<TValidator> validator_;
};
