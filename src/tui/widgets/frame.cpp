#include "tui/widgets/frame.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tui/widgets/group.h"
#include "tui/widgets/window.h"

namespace {

// Which neighbours a line cell joins.
enum : uint8_t {
  kJoinUp = 0x1,
  kJoinDown = 0x2,
  kJoinLeft = 0x4,
  kJoinRight = 0x8,
};

// Code page 437 box characters of one line style; the tees are those that
// join a single outline running into the frame.
struct LineSet {
  uint8_t TopLeft, Horizontal, TopRight, Vertical, BottomLeft, BottomRight;
  uint8_t TeeDown, TeeUp, TeeRight, TeeLeft;
};

constexpr LineSet kDoubleLines{201, 205, 187, 186, 200,
                               188, 209, 207, 199, 182};
constexpr LineSet kSingleLines{218, 196, 191, 179, 192,
                               217, 194, 193, 195, 180};

// The single-line character for a set of kJoin bits.
uint8_t SingleJoin(uint8_t joins) {
  static constexpr uint8_t kChars[16] = {
      0,   179, 179, 179,  // none, up, down, up+down
      196, 217, 191, 180,  // left, +up, +down, +up+down
      196, 192, 218, 195,  // right, +up, +down, +up+down
      196, 193, 194, 197,  // left+right, +up, +down, +up+down
  };
  return kChars[joins & 0xF];
}

// The lines one cell around every visible framed sibling of the frame, as
// kJoin bits per cell of an area of the frame. Outlines that cross or touch
// merge into the proper junctions. Only the area is worked out, so that a
// frame far larger than the screen costs what shows of it.
class OutlineJoins {
 public:
  OutlineJoins(const TFrame& frame, const TRect& area)
      : area_(area),
        joins_(static_cast<size_t>(area.Width()) * area.Height(), 0) {
    const TGroup* owner = frame.Owner;
    if (owner == nullptr || area.Empty())
      return;
    for (int i = 0; i < owner->SubViewCount(); ++i) {
      const TView* v = owner->SubViewAt(i);
      if (v == &frame || !(v->Options & ofFramed) || !(v->State & sfVisible))
        continue;
      TRect r = v->GetBounds();
      r.Move(-frame.Origin.x, -frame.Origin.y);
      r.Grow(1, 1);
      Outline(r);
    }
  }

  // No bits outside the area.
  uint8_t At(int x, int y) const {
    if (!area_.Contains({x, y}))
      return 0;
    return joins_[Index(x, y)];
  }

 private:
  TRect area_;
  std::vector<uint8_t> joins_;

  size_t Index(int x, int y) const {
    return static_cast<size_t>(y - area_.a.y) * area_.Width() + (x - area_.a.x);
  }
  void Mark(int x, int y, uint8_t bits) {
    if (area_.Contains({x, y}))
      joins_[Index(x, y)] |= bits;
  }
  void Outline(const TRect& r) {
    const int x0 = r.a.x, y0 = r.a.y, x1 = r.b.x - 1, y1 = r.b.y - 1;
    for (int x = std::max(x0, area_.a.x); x <= std::min(x1, area_.b.x - 1);
         ++x) {
      const uint8_t bits = (x > x0 ? kJoinLeft : 0) | (x < x1 ? kJoinRight : 0);
      Mark(x, y0, bits);
      Mark(x, y1, bits);
    }
    for (int y = std::max(y0, area_.a.y); y <= std::min(y1, area_.b.y - 1);
         ++y) {
      const uint8_t bits = (y > y0 ? kJoinUp : 0) | (y < y1 ? kJoinDown : 0);
      Mark(x0, y, bits);
      Mark(x1, y, bits);
    }
  }
};

bool OnIcon(TPoint p, int x) {
  return p.y == 0 && p.x >= x && p.x < x + 3;
}

// Where the icons and the number sit on the top line.
constexpr int kCloseIconX = 2;
int ZoomIconX(int width) {
  return width - 5;
}
int NumberX(int width, uint8_t flags) {
  return (flags & wfZoom) ? width - 7 : width - 3;
}

}  // namespace

TFrame::TFrame(const TRect& bounds) : TView(bounds) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  EventMask |= evBroadcast;
}

void TFrame::Draw() {
  const int w = std::min(Size.x, kMaxViewWidth);
  const int h = Size.y;
  // Only what can show is composed: the rows and columns inside every
  // owner, and the joins one cell further, where the edges look for the
  // outlines that run into them.
  TRect visible = GetClipRect();
  visible.Intersect(TRect(0, 0, w, h));
  if (visible.Empty())
    return;
  TRect joinArea = visible;
  joinArea.Grow(1, 1);
  joinArea.Intersect(TRect(0, 0, w, h));
  const OutlineJoins joins(*this, joinArea);
  const int firstX = std::max(visible.a.x, 1);
  const int endX = std::min(visible.b.x, w - 1);

  const bool active = State & sfActive;
  const bool dragging = State & sfDragging;
  const LineSet& lines = (active && !dragging) ? kDoubleLines : kSingleLines;
  uint16_t lineColor = 1;
  uint16_t titleColor = 2;
  if (dragging) {
    lineColor = titleColor = 5;
  } else if (active) {
    lineColor = 3;
    titleColor = 4;
  }
  const auto frameAttr = static_cast<uint8_t>(GetColor(lineColor));
  const auto titleAttr = static_cast<uint8_t>(GetColor(titleColor));
  const auto iconAttr = static_cast<uint8_t>(GetColor(5));
  const uint16_t iconAttrs = static_cast<uint16_t>(iconAttr << 8 | frameAttr);
  const auto* window = dynamic_cast<const TWindow*>(Owner);

  TDrawBuffer b;
  // Top line: outline tees, then title, number and icons over them.
  if (visible.a.y == 0) {
    b.MoveChar(0, lines.Horizontal, frameAttr, w);
    b.PutChar(0, lines.TopLeft);
    b.PutChar(w - 1, lines.TopRight);
    for (int x = firstX; h > 2 && x < endX; ++x) {
      if (joins.At(x, 1) & kJoinUp)
        b.PutChar(x, lines.TeeDown);
    }
    if (window != nullptr) {
      const uint8_t flags = window->Flags;
      const bool numbered = window->Number >= 1 && window->Number <= 9;
      // The title keeps clear of the icons and the number on both sides, so
      // it stays centred and in place whether or not the icons show: the
      // icons end 5 cells from either edge, the number 7 from the right.
      const int reserve = numbered ? 8 : (flags & (wfClose | wfZoom)) ? 6 : 3;
      const int room = w - 2 * reserve;
      if (room > 0) {
        std::string title = window->GetTitle(room);
        if (static_cast<int>(title.size()) > room)
          title.resize(static_cast<size_t>(room));
        if (!title.empty()) {
          const int len = static_cast<int>(title.size());
          const int at = (w - len) / 2;
          b.MoveChar(at - 1, ' ', titleAttr, 1);
          b.MoveStr(at, title, titleAttr);
          b.MoveChar(at + len, ' ', titleAttr, 1);
        }
      }
      if (numbered && NumberX(w, flags) > 0)
        b.MoveChar(NumberX(w, flags),
                   static_cast<uint8_t>('0' + window->Number), frameAttr, 1);
      if (active && (flags & wfClose))
        b.MoveCStr(kCloseIconX, "[~\xFE~]", iconAttrs);
      // A zoomed window's icon offers to restore it.
      if (active && (flags & wfZoom))
        b.MoveCStr(ZoomIconX(w), window->IsZoomed() ? "[~\x12~]" : "[~\x18~]",
                   iconAttrs);
    }
    WriteLine(0, 0, w, 1, b);
  }

  for (int y = std::max(visible.a.y, 1); y < std::min(visible.b.y, h - 1);
       ++y) {
    b.MoveChar(0, ' ', frameAttr, w);
    b.PutChar(0, lines.Vertical);
    b.PutChar(w - 1, lines.Vertical);
    for (int x = firstX; x < endX; ++x) {
      if (const uint8_t c = SingleJoin(joins.At(x, y)))
        b.PutChar(x, c);
    }
    if (w > 2 && (joins.At(1, y) & kJoinLeft))
      b.PutChar(0, lines.TeeRight);
    if (w > 2 && (joins.At(w - 2, y) & kJoinRight))
      b.PutChar(w - 1, lines.TeeLeft);
    WriteLine(0, y, w, 1, b);
  }

  if (h > 1 && visible.b.y == h) {
    b.MoveChar(0, lines.Horizontal, frameAttr, w);
    b.PutChar(0, lines.BottomLeft);
    b.PutChar(w - 1, lines.BottomRight);
    for (int x = firstX; h > 2 && x < endX; ++x) {
      if (joins.At(x, h - 2) & kJoinDown)
        b.PutChar(x, lines.TeeUp);
    }
    if (window != nullptr && active && (window->Flags & wfGrow) && w >= 2) {
      b.MoveChar(w - 2, 196, iconAttr, 1);
      b.MoveChar(w - 1, 217, iconAttr, 1);
    }
    WriteLine(0, h - 1, w, 1, b);
  }
}

void TFrame::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.What != evMouseDown)
    return;
  auto* window = dynamic_cast<TWindow*>(Owner);
  if (window == nullptr)
    return;
  const TPoint p = MakeLocal(event.Mouse.Where);
  const uint8_t flags = window->Flags;
  const bool active = State & sfActive;

  // An icon acts when the button is let go over it, so a press can still
  // be taken back by sliding off.
  auto releasedOn = [&](int x) {
    while (MouseEvent(event, evMouseMove)) {
    }
    return OnIcon(MakeLocal(event.Mouse.Where), x);
  };
  auto post = [&](Command command) {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = command;
    e.Message.InfoPtr = window;
    PutEvent(e);
  };
  auto drag = [&](uint8_t mode) {
    if (window->Owner == nullptr)
      return;
    TPoint min, max;
    window->SizeLimits(min, max);
    window->DragView(event, window->DragMode | mode, window->Owner->GetExtent(),
                     min, max);
  };

  if (p.y == 0) {
    if (active && (flags & wfClose) && OnIcon(p, kCloseIconX)) {
      if (releasedOn(kCloseIconX))
        post(cmClose);
    } else if (active && (flags & wfZoom) && OnIcon(p, ZoomIconX(Size.x))) {
      if (releasedOn(ZoomIconX(Size.x)))
        post(cmZoom);
    } else if ((flags & wfZoom) && event.Mouse.Double) {
      post(cmZoom);
    } else if (flags & wfMove) {
      drag(dmDragMove);
    } else {
      return;
    }
  } else if ((flags & wfGrow) && p.y == Size.y - 1 && p.x >= Size.x - 2) {
    drag(dmDragGrow);
  } else {
    return;
  }
  ClearEvent(event);
}

void TFrame::SetState(uint16_t state, bool enable) {
  TView::SetState(state, enable);
  if (state & (sfActive | sfDragging))
    DrawView();
}

TPalette TFrame::GetPalette() const {
  return TPalette("\x01\x01\x02\x02\x03");
}
