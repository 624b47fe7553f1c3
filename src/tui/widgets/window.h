// TWindow: a movable, resizable group with a frame, a title, a number and
// optional standard scroll bars on its frame.
#pragma once

#include <string>
#include <string_view>

#include "tui/widgets/group.h"

class TFrame;
class TScrollBar;

// Window flags.
enum : uint8_t {
  wfMove = 0x01,
  wfGrow = 0x02,
  wfClose = 0x04,
  wfZoom = 0x08,
};

inline constexpr int16_t wnNoNumber = 0;

// Which of the application palette's window colour sets a window uses.
enum : uint8_t {
  wpBlueWindow = 0,
  wpCyanWindow = 1,
  wpGrayWindow = 2,
};

// Options of StandardScrollBar.
enum : uint16_t {
  sbHorizontal = 0x0000,
  sbVertical = 0x0001,
  sbHandleKeyboard = 0x0002,
};

// The smallest size a window can be given by dragging.
inline constexpr TPoint kMinWinSize{16, 6};

class TWindow : public TGroup {
 public:
  // The title is code page 437 text; an empty title shows none.
  TWindow(const TRect& bounds, std::string_view title, int16_t number);

  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t state, bool enable) override;
  TPalette GetPalette() const override;
  void SizeLimits(TPoint& min, TPoint& max) override;

  // Closes the window. A modal one ends its loop with cmCancel (the loop
  // asks Valid(cmCancel)) and stays with whoever owns it. Any other is
  // taken from its owner and destroyed, once Valid(cmClose) agrees, and
  // must not be used after Close returns true.
  virtual bool Close();
  // The title as the frame shows it, in at most maxSize cells.
  virtual std::string GetTitle(int maxSize) const;
  // Toggles between the owner's whole extent and ZoomRect.
  virtual void Zoom();
  // Whether the window was placed over its owner's whole extent (by Zoom or
  // otherwise); the desktop keeps such a window filling it at any size.
  bool IsZoomed() const;

  // A scroll bar on the window's right frame column (sbVertical) or bottom
  // frame line (sbHorizontal); with sbHandleKeyboard it also takes the
  // arrow and paging keys while the window has the focus.
  TScrollBar* StandardScrollBar(uint16_t options);

  uint8_t Flags = wfMove | wfGrow | wfClose | wfZoom;
  // The placement a zoomed window goes back to.
  TRect ZoomRect;
  int16_t Number;
  uint8_t Palette = wpBlueWindow;
  TFrame* Frame = nullptr;
  std::string Title;
};
