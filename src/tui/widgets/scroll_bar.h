// TScrollBar: a bar of arrows, a page area and an indicator that shows and
// sets a value in a range. It tells its owner of every change of the value
// with the cmScrollBarChanged broadcast.
#pragma once

#include "tui/widgets/view.h"

// The parts of a bar a press can hit, as ScrollStep receives them. Bit 0
// is the direction (set: towards MaxVal), bit 1 marks a page part, bit 2 a
// vertical bar.
enum : int {
  sbLeftArrow = 0,
  sbRightArrow = 1,
  sbPageLeft = 2,
  sbPageRight = 3,
  sbUpArrow = 4,
  sbDownArrow = 5,
  sbPageUp = 6,
  sbPageDown = 7,
  sbIndicator = 8,
};

class TScrollBar : public TView {
 public:
  // Vertical when the bounds are one column wide, horizontal otherwise.
  explicit TScrollBar(const TRect& bounds);

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  // 1 page area, 2 arrows, 3 indicator.
  TPalette GetPalette() const override;

  // Called whenever Value changed; tells the owner.
  virtual void ScrollDraw();
  // The signed change of Value for a press on part.
  virtual int ScrollStep(int part);

  // MaxVal becomes at least MinVal and Value is kept inside them.
  void SetParams(int value, int min, int max, int pgStep, int arStep);
  void SetRange(int min, int max);
  void SetStep(int pgStep, int arStep);
  void SetValue(int value);

  bool Vertical() const { return Size.x == 1; }

  int Value = 0;
  int MinVal = 0;
  int MaxVal = 0;
  int PgStep = 1;
  int ArStep = 1;

 private:
  // Cells along the bar and the indicator's cell among them.
  int Length() const;
  int IndicatorPos() const;
  // The part at a local point, or -1 off the bar.
  int PartAt(TPoint local) const;
  // The value that puts the indicator at cell pos.
  int ValueAt(int pos) const;
  // Moves Value by delta, stopping at the ends of the range.
  void ScrollBy(int delta);
  void TrackIndicator(TEvent& event);
  void RepeatPart(TEvent& event, int part);
  bool HandleKey(KeyCode code);
};
