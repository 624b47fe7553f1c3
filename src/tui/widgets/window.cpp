/*
 * Provides a framed group that acts on commands to drag, zoom and close itself, and switches the
 * program-wide commands that suit it on and off as it is selected or deselected. Sub-views see
 * each event first; the window handles what they leave. Zooming swaps between the owner's full
 * extent and ZoomRect, judged by the recorded placement rather than the present bounds.
 */
#include "tui/widgets/window.h"

#include <cstdint>

#include "tui/widgets/frame.h"
#include "tui/widgets/scroll_bar.h"

namespace {

constexpr char kBluePalette[] = "\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F";
constexpr char kCyanPalette[] = "\x10\x11\x12\x13\x14\x15\x16\x17";
constexpr char kGrayPalette[] = "\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F";

}  // namespace

TWindow::TWindow(const TRect& bounds, std::string_view title, int16_t number)
    : TGroup(bounds), ZoomRect(bounds), Number(number), Title(title) {
  State |= sfShadow;
  Options |= ofSelectable | ofTopSelect;
  GrowMode = gfGrowAll | gfGrowRel;
  // The group owns the frame; Frame is only a pointer to it.
  Frame = Insert(std::make_unique<TFrame>(GetExtent()));
}

void TWindow::HandleEvent(TEvent& event) {
  TGroup::HandleEvent(event);
  if (event.What == evCommand) {
    // A null InfoPtr addresses whichever window receives the command; otherwise it must name this
    // one.
    const bool mine = event.Message.InfoPtr == nullptr ||
                      event.Message.InfoPtr == static_cast<void*>(this);
    switch (event.Message.Command) {
      case cmResize:
        if (Flags & (wfMove | wfGrow)) {
          TPoint min, max;
          SizeLimits(min, max);
          DragView(event, DragMode | (Flags & (wfMove | wfGrow)),
                   Owner->GetExtent(), min, max);
          ClearEvent(event);
        }
        break;
      case cmClose:
        if ((Flags & wfClose) && mine) {
          // Cleared first, so the command is used up even when Valid refuses the close.
          ClearEvent(event);
          Close();
        }
        break;
      case cmZoom:
        if ((Flags & wfZoom) && mine) {
          Zoom();
          ClearEvent(event);
        }
        break;
      default:
        break;
    }
  } else if (event.What == evKeyDown) {
    if (event.KeyDown.Code == kbTab) {
      FocusNext(true);
      ClearEvent(event);
    } else if (event.KeyDown.Code == kbShiftTab) {
      FocusNext(false);
      ClearEvent(event);
    }
  } else if (event.What == evBroadcast &&
             event.Message.Command == cmSelectWindowNum &&
             reinterpret_cast<intptr_t>(event.Message.InfoPtr) == Number &&
             (Options & ofSelectable)) {
    Select();
    ClearEvent(event);
  } else if (event.What == evMouseWheel) {
    // The wheel scrolls the window wherever it points inside it.
    for (int i = SubViewCount() - 1; i >= 0; --i) {
      auto* bar = dynamic_cast<TScrollBar*>(SubViewAt(i));
      if (bar != nullptr && bar->Size.x == 1 && (bar->State & sfVisible)) {
        bar->HandleEvent(event);
        break;
      }
    }
  }
}

void TWindow::SetState(uint16_t state, bool enable) {
  TGroup::SetState(state, enable);
  if (state & sfSelected) {
    // The nested call carries only sfActive, so it does not enter this branch again.
    SetState(sfActive, enable);
    TCommandSet commands{cmNext, cmPrev};
    if (Flags & (wfGrow | wfMove))
      commands.EnableCmd(cmResize);
    if (Flags & wfClose)
      commands.EnableCmd(cmClose);
    if (Flags & wfZoom)
      commands.EnableCmd(cmZoom);
    if (enable)
      EnableCommands(commands);
    else
      DisableCommands(commands);
  }
}

TPalette TWindow::GetPalette() const {
  switch (Palette) {
    case wpCyanWindow:
      return TPalette(std::string_view(kCyanPalette, 8));
    case wpGrayWindow:
      return TPalette(std::string_view(kGrayPalette, 8));
    // Also catches unknown numbers, since a loaded Palette byte is not checked.
    default:
      return TPalette(std::string_view(kBluePalette, 8));
  }
}

void TWindow::SizeLimits(TPoint& min, TPoint& max) {
  TView::SizeLimits(min, max);
  min = kMinWinSize;
}

bool TWindow::Close() {
  // A modal window only ends its loop; it stays in its owner.
  if (State & sfModal) {
    EndModal(cmCancel);
    return true;
  }
  if (!Valid(cmClose))
    return false;
  // Handlers of this window may still be running: the window goes once the
  // event is done with.
  if (Owner != nullptr)
    DestroyLater(Owner->Remove(this));
  return true;
}

std::string TWindow::GetTitle(int maxSize) const {
  // A negative length cast to size_t would be huge and return the whole title.
  if (maxSize <= 0)
    return {};
  return Title.substr(0, static_cast<size_t>(maxSize));
}

void TWindow::Zoom() {
  if (Owner == nullptr)
    return;
  if (IsZoomed()) {
    Locate(ZoomRect);
  } else {
    // Saves the placement, not the present bounds, which may be the result of an owner's resize.
    ZoomRect = Placement().Bounds;
    Locate(Owner->GetExtent());
  }
}

// A window placed over all of an 80x25 owner still counts as zoomed after the owner grows to
// 100x30.
bool TWindow::IsZoomed() const {
  const TPlacement& placed = Placement();
  return Owner != nullptr && placed.Bounds == TRect(TPoint{}, placed.OwnerSize);
}

// In a 40x12 window the vertical bar takes (39,1)-(40,11) and the horizontal one (2,11)-(38,12).
// Moving both edges across the bar keeps it one cell thick.
TScrollBar* TWindow::StandardScrollBar(uint16_t options) {
  const TRect e = GetExtent();
  TRect r;
  uint8_t grow;
  if (options & sbVertical) {
    r = TRect(e.b.x - 1, e.a.y + 1, e.b.x, e.b.y - 1);
    grow = gfGrowLoX | gfGrowHiX | gfGrowHiY;
  } else {
    r = TRect(e.a.x + 2, e.b.y - 1, e.b.x - 2, e.b.y);
    grow = gfGrowLoY | gfGrowHiX | gfGrowHiY;
  }
  TScrollBar* bar = Insert(std::make_unique<TScrollBar>(r));
  bar->GrowMode = grow;
  if (options & sbHandleKeyboard)
    bar->Options |= ofPostProcess;
  return bar;
}
