#include "tui/widgets/view.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "tui/widgets/group.h"

TRect TView::drawClip_(INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2);
TView* TView::topView_ = nullptr;
bool TView::CommandSetChanged = false;
uint64_t TView::viewsMade_ = 0;

namespace {

// Every command starts enabled except those that need a window to act on;
// a selected window enables those it supports.
TCommandSet InitialCommands() {
  TCommandSet all;
  for (int c = 0; c < TCommandSet::kSize; ++c)
    all.EnableCmd(static_cast<Command>(c));
  all.DisableCmd({cmZoom, cmClose, cmResize, cmNext, cmPrev});
  return all;
}

// Each axis as large as size asks, within the limits; min wins over max.
TPoint Limited(TPoint size, TPoint min, TPoint max) {
  return {std::max(min.x, std::min(size.x, max.x)),
          std::max(min.y, std::min(size.y, max.y))};
}

std::vector<std::unique_ptr<TView>>& Destroyed() {
  static std::vector<std::unique_ptr<TView>> views;
  return views;
}

}  // namespace

TCommandSet TView::curCommandSet_ = InitialCommands();

TView::TView(const TRect& bounds)
    : Origin(bounds.a), Size(bounds.b - bounds.a), placement_{bounds, {}} {
  ++viewsMade_;
}

// Clears the pointers that the owner and topView_ may hold to this view, which would otherwise
// dangle.
TView::~TView() {
  if (Owner != nullptr)
    Owner->ForgetView(this);
  if (topView_ == this)
    topView_ = nullptr;
}

void TView::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<uint8_t>(GetColor(1)), Size.x);
  WriteLine(0, 0, Size.x, Size.y, b);
}

void TView::HandleEvent(TEvent& event) {
  // A press on an unselected view first moves the focus. Unless that succeeds and ofFirstClick is
  // set, the press is used up here and a derived handler sees no click.
  if (event.What == evMouseDown && !(State & (sfSelected | sfDisabled)) &&
      (Options & ofSelectable)) {
    if (!Focus() || !(Options & ofFirstClick))
      ClearEvent(event);
  }
}

void TView::SetState(uint16_t state, bool enable) {
  const TRect before = GetBounds();
  const uint16_t was = State;
  if (enable)
    State |= state;
  else
    State &= ~state;
  if (Owner == nullptr)
    return;
  // What the owner shows where changes before anything is drawn again.
  if ((was ^ State) & (sfVisible | sfShadow)) {
    if (enable)
      Owner->CoverGained(this);
    else
      Owner->CoverChanged();
  }
  switch (state) {
    case sfVisible:
      if (enable) {
        if (State & sfShadow)
          DrawUnderView(before);
        DrawView();
      } else {
        DrawUnderView(before);
      }
      if (Options & ofSelectable)
        Owner->ResetCurrent();
      break;
    case sfShadow:
      DrawUnderView(before);
      break;
    case sfFocused:
      Message(Owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus,
              this);
      break;
    default:
      break;
  }
}

TPalette TView::GetPalette() const {
  return TPalette();
}

bool TView::Valid(Command) {
  return true;
}

void TView::ChangeBounds(const TRect& bounds) {
  if (Owner != nullptr && bounds != GetBounds())
    Owner->CoverChanged();
  Origin = bounds.a;
  Size = bounds.b - bounds.a;
  DrawView();
}

// Starts from the bounds last asked for and the owner's size at that time, not from the present
// bounds, so repeated resizing loses nothing. A right edge at 70 in an owner 80 wide, with
// gfGrowHiX, goes to 40 when the owner shrinks to 50 and returns to 70 at 80.
TRect TView::CalcBounds() {
  TRect bounds = placement_.Bounds;
  auto follow = [this](int& coord, int now, int then) {
    // Scales in proportion, rounded: 20 in an owner of 80 becomes (20 * 120 + 40) / 80 = 30 at
    // 120. An old size of zero cannot be divided by, so the plain difference is used.
    if ((GrowMode & gfGrowRel) && then != 0) {
      coord = static_cast<int>(
          (static_cast<long long>(coord) * now + (then >> 1)) / then);
    } else {
      coord += now - then;
    }
  };
  const TPoint now = Owner != nullptr ? Owner->Size : TPoint{};
  const TPoint then = placement_.OwnerSize;
  if (GrowMode & gfGrowLoX)
    follow(bounds.a.x, now.x, then.x);
  if (GrowMode & gfGrowHiX)
    follow(bounds.b.x, now.x, then.x);
  if (GrowMode & gfGrowLoY)
    follow(bounds.a.y, now.y, then.y);
  if (GrowMode & gfGrowHiY)
    follow(bounds.b.y, now.y, then.y);
  TPoint min, max;
  SizeLimits(min, max);
  bounds.b = bounds.a + Limited(bounds.Size(), min, max);
  return bounds;
}

// Cuts the size to the room, applies the size limits, then shifts the view: 20 columns asked for
// at 70 in a room from 0 to 80 end up at 60. A minimum size larger than the room still wins.
TRect TView::KeepInside(const TRect& bounds, const TRect& room) {
  TPoint min, max;
  SizeLimits(min, max);
  const TPoint roomSize{std::max(room.Width(), 0), std::max(room.Height(), 0)};
  const TPoint fitting{std::min(bounds.Width(), roomSize.x),
                       std::min(bounds.Height(), roomSize.y)};
  const TPoint size = Limited(fitting, min, max);
  // Moved back from the far side first, then from the near one, so that a
  // view too large for room starts at its corner.
  auto place = [](int at, int extent, int lo, int hi) {
    return std::max(lo, std::min(at, hi - extent));
  };
  const TPoint at{place(bounds.a.x, size.x, room.a.x, room.b.x),
                  place(bounds.a.y, size.y, room.a.y, room.b.y)};
  return TRect(at, at + size);
}

void TView::SizeLimits(TPoint& min, TPoint& max) {
  min = {0, 0};
  max = Owner != nullptr ? Owner->Size : TPoint{INT_MAX, INT_MAX};
}

uint16_t TView::GetHelpCtx() {
  if (State & sfDragging)
    return hcDragging;
  return HelpCtx;
}

// Hands the command to the modal view in use. A view that is itself on top stops here, as the call
// would otherwise recurse without end.
void TView::EndModal(Command command) {
  TView* top = TopView();
  if (top != nullptr && top != this)
    top->EndModal(command);
}

void TView::OutOfMemory() {
  if (Owner != nullptr)
    Owner->OutOfMemory();
}

Command TView::Execute() {
  return cmCancel;
}

size_t TView::DataSize() {
  return 0;
}

void TView::GetData(void*) {}

void TView::SetData(const void*) {}

// Passes the request up the owners until a view overrides it, as TProgram does to read the
// terminal.
void TView::GetEvent(TEvent& event) {
  if (Owner != nullptr)
    Owner->GetEvent(event);
  else
    event = TEvent{};
}

void TView::PutEvent(const TEvent& event) {
  if (Owner != nullptr)
    Owner->PutEvent(event);
}

void TView::Awaken() {}

TRect TView::GetBounds() const {
  return TRect(Origin, Origin + Size);
}

TRect TView::GetExtent() const {
  return TRect(0, 0, Size.x, Size.y);
}

// The part of the view its owners leave visible, in local coordinates; siblings in front are not
// considered. At x 5 in an owner 20 wide, the owner's extent becomes -5 to 15, so a view 30 wide
// is cut to 0 to 15.
TRect TView::GetClipRect() const {
  TRect clip = GetExtent();
  TPoint offset;
  for (const TView* v = this; v->Owner != nullptr; v = v->Owner) {
    offset += v->Origin;
    TRect ownerExtent = v->Owner->GetExtent();
    ownerExtent.Move(-offset.x, -offset.y);
    clip.Intersect(ownerExtent);
  }
  return clip;
}

// Adds the view's own Origin and each owner's, the root's included; MakeLocal subtracts the same
// ones.
TPoint TView::MakeGlobal(TPoint local) const {
  for (const TView* v = this; v != nullptr; v = v->Owner)
    local += v->Origin;
  return local;
}

TPoint TView::MakeLocal(TPoint global) const {
  for (const TView* v = this; v != nullptr; v = v->Owner)
    global -= v->Origin;
  return global;
}

bool TView::MouseInView(TPoint global) const {
  return GetExtent().Contains(MakeLocal(global));
}

void TView::Locate(TRect bounds) {
  // Records the bounds as asked for, before the limits cut them, so that CalcBounds can return to
  // them once there is room.
  placement_ = {bounds, Owner != nullptr ? Owner->Size : TPoint{}};
  TPoint min, max;
  SizeLimits(min, max);
  bounds.b = bounds.a + Limited(bounds.Size(), min, max);
  const TRect before = GetBounds();
  if (bounds == before)
    return;
  ChangeBounds(bounds);
  // ChangeBounds has moved the view by now, so this covers both places and repaints what was
  // uncovered.
  if (Owner != nullptr && (State & sfVisible))
    DrawUnderView(before);
}

void TView::MoveTo(int x, int y) {
  Locate(TRect(x, y, x + Size.x, y + Size.y));
}

void TView::MoveGrow(TPoint p,
                     TPoint s,
                     const TRect& limits,
                     TPoint minSize,
                     TPoint maxSize,
                     uint8_t mode) {
  // The upper limit is raised to the lower one where needed, since std::clamp requires them in
  // order.
  s.x = std::clamp(s.x, minSize.x, std::max(minSize.x, maxSize.x));
  s.y = std::clamp(s.y, minSize.y, std::max(minSize.y, maxSize.y));
  // Keeps at least one cell inside the limits: 20 columns within 0 to 80 may start from -19 to 79.
  // The mode flags below then hold single edges fully inside; the high edges come last, so they
  // win when the view is too large for both.
  p.x = std::min(std::max(p.x, limits.a.x - s.x + 1), limits.b.x - 1);
  p.y = std::min(std::max(p.y, limits.a.y - s.y + 1), limits.b.y - 1);
  if (mode & dmLimitLoX)
    p.x = std::max(p.x, limits.a.x);
  if (mode & dmLimitLoY)
    p.y = std::max(p.y, limits.a.y);
  if (mode & dmLimitHiX)
    p.x = std::min(p.x, limits.b.x - s.x);
  if (mode & dmLimitHiY)
    p.y = std::min(p.y, limits.b.y - s.y);
  Locate(TRect(p, p + s));
}

void TView::DragView(TEvent& event,
                     uint8_t mode,
                     const TRect& limits,
                     TPoint minSize,
                     TPoint maxSize) {
  // Each Locate during the drag overwrites placement_, so the old one is saved for a drag that
  // changes nothing.
  const TPlacement placed = placement_;
  const TRect start = GetBounds();
  SetState(sfDragging, true);
  if (event.What == evMouseDown) {
    if (mode & dmDragMove) {
      // A fixed distance from mouse to corner keeps the grabbed cell under the mouse. It also
      // absorbs the difference between global mouse positions and an Origin relative to the owner.
      const TPoint offset = Origin - event.Mouse.Where;
      do {
        MoveGrow(event.Mouse.Where + offset, Size, limits, minSize, maxSize,
                 mode);
      } while (MouseEvent(event, evMouseMove));
    } else {
      // The same idea for the size: the press itself changes nothing, and each later move adds its
      // distance.
      const TPoint offset = Size - event.Mouse.Where;
      do {
        MoveGrow(Origin, event.Mouse.Where + offset, limits, minSize, maxSize,
                 mode);
      } while (MouseEvent(event, evMouseMove));
    }
  } else {
    do {
      TPoint p = Origin;
      TPoint s = Size;
      KeyEvent(event);
      // Shift with an arrow resizes, a plain arrow moves.
      const bool shift = event.KeyDown.ShiftState & kbShift;
      auto change = [&](int dx, int dy) {
        if ((mode & dmDragMove) && !shift)
          p += TPoint{dx, dy};
        else if ((mode & dmDragGrow) && shift)
          s += TPoint{dx, dy};
      };
      switch (event.KeyDown.Code) {
        case kbLeft:
          change(-1, 0);
          break;
        case kbRight:
          change(1, 0);
          break;
        case kbUp:
          change(0, -1);
          break;
        case kbDown:
          change(0, 1);
          break;
        case kbCtrlLeft:
          change(-8, 0);
          break;
        case kbCtrlRight:
          change(8, 0);
          break;
        case kbHome:
          p.x = limits.a.x;
          break;
        case kbEnd:
          p.x = limits.b.x - s.x;
          break;
        case kbPgUp:
          p.y = limits.a.y;
          break;
        case kbPgDn:
          p.y = limits.b.y - s.y;
          break;
        default:
          break;
      }
      MoveGrow(p, s, limits, minSize, maxSize, mode);
    } while (event.KeyDown.Code != kbEsc && event.KeyDown.Code != kbEnter &&
             event.KeyDown.Code != kbKeypadEnter);
    if (event.KeyDown.Code == kbEsc)
      Locate(start);
  }
  // Without this, a cancelled drag would tie the bounds to the owner's present size, and
  // CalcBounds could no longer restore the earlier placement.
  if (GetBounds() == start)
    placement_ = placed;
  SetState(sfDragging, false);
}

void TView::Show() {
  if (!(State & sfVisible))
    SetState(sfVisible, true);
}

void TView::Hide() {
  if (State & sfVisible)
    SetState(sfVisible, false);
}

// With ofTopSelect the view comes to the front and PutInFrontOf has the owner choose its current
// view again; otherwise the order stays and the view is made current directly.
void TView::Select() {
  if (!(Options & ofSelectable) || Owner == nullptr)
    return;
  if (Options & ofTopSelect)
    MakeFirst();
  else
    Owner->SetCurrent(this, SelectMode::Normal);
}

// Focuses the owners first, then asks the current sibling. If that one has ofValidate and fails
// Valid(cmReleasedFocus), the focus stays with it and the result is false.
bool TView::Focus() {
  if (State & (sfSelected | sfModal))
    return true;
  if (Owner == nullptr)
    return true;
  if (!Owner->Focus())
    return false;
  TView* current = Owner->Current;
  if (current != nullptr && (current->Options & ofValidate) &&
      !current->Valid(cmReleasedFocus))
    return false;
  Select();
  return true;
}

void TView::MakeFirst() {
  if (Owner != nullptr)
    PutInFrontOf(Owner->Front());
}

void TView::PutInFrontOf(TView* target) {
  if (Owner == nullptr || target == this ||
      (target != nullptr && target->Owner != Owner))
    return;
  const int from = Owner->IndexOf(this);
  const int to = target != nullptr ? Owner->IndexOf(target) + 1 : 0;
  if (to != from && to != from + 1) {
    Owner->MoveInOrder(this, target);
    // A view brought forward draws over what is now behind it, and its
    // shadow falls on that too.
    if (State & sfVisible) {
      if (to > from && !(State & sfShadow))
        DrawView();
      else
        DrawUnderView(GetBounds());
    }
  }
  if (Options & ofSelectable)
    Owner->ResetCurrent();
}

namespace {

// The group at the top of view's owners, or view itself when it is a
// group without an owner; null when the top is no group.
const TGroup* RootOf(const TView* view) {
  if (view->Owner == nullptr)
    return dynamic_cast<const TGroup*>(view);
  const TGroup* root = view->Owner;
  while (root->Owner != nullptr)
    root = root->Owner;
  return root;
}

}  // namespace

bool TView::Exposed() const {
  for (const TView* v = this; v != nullptr; v = v->Owner) {
    if (!(v->State & sfVisible))
      return false;
  }
  const TGroup* root = RootOf(this);
  if (root == nullptr || root->Buffer == nullptr)
    return false;
  // Only then the cover maps, which a desktop not yet on screen need not
  // make.
  for (const TView* v = this; v->Owner != nullptr; v = v->Owner) {
    if (!v->Owner->Shows(v))
      return false;
  }
  return true;
}

// Without a recorded top view, the nearest modal view from this one upwards serves; the result is
// null when there is none.
TView* TView::TopView() {
  if (topView_ != nullptr)
    return topView_;
  TView* p = this;
  while (p != nullptr && !(p->State & sfModal))
    p = p->Owner;
  return p;
}

void TView::DrawView() {
  // Nothing can reach the screen while a group has closed the clip to draw
  // itself once afterwards.
  if (!drawClip_.Empty() && Exposed())
    Draw();
}

void TView::DrawUnderView(const TRect& oldBounds) {
  if (Owner == nullptr || !Owner->Exposed())
    return;
  TRect area = oldBounds;
  area.Union(GetBounds());
  // Shadows fall right and down of a view; redraw them with it.
  area.b += kShadowSize;
  const TPoint origin = Owner->MakeGlobal({0, 0});
  TRect onScreen = area;
  onScreen.Move(origin.x, origin.y);
  const TRect saved = drawClip_;
  drawClip_.Intersect(onScreen);
  if (!drawClip_.Empty())
    Owner->DrawSubViewsIn(area);
  drawClip_ = saved;
}

// Each palette on the way up translates the index for the next owner, and empty ones pass it on.
// Entry 1 of a scroll bar becomes 4, which its owner's palette then looks up. What leaves the root
// is the screen attribute; zero or an index past a palette's end gives kErrorAttr.
uint8_t TView::MapColor(uint8_t color) const {
  if (color == 0)
    return kErrorAttr;
  for (const TView* v = this; v != nullptr; v = v->Owner) {
    const TPalette p = v->GetPalette();
    if (p.Empty())
      continue;
    if (color > p.Size())
      return kErrorAttr;
    color = p[color];
    if (color == 0)
      return kErrorAttr;
  }
  return color;
}

// Maps two indexes at once, one in each byte. A high byte of zero means no second colour and stays
// zero instead of becoming kErrorAttr.
uint16_t TView::GetColor(uint16_t color) const {
  uint16_t result = MapColor(color & 0xFF);
  if (color >> 8)
    result |= MapColor(color >> 8) << 8;
  return result;
}

void TView::WriteCells(int x, int y, int count, const TScreenCell* cells) {
  if (count <= 0 || y < 0 || y >= Size.y)
    return;
  int lo = std::max(0, -x);
  int hi = std::min({count, Size.x - x, kMaxViewWidth});
  if (lo >= hi)
    return;
  // Where the line lands on the screen, and whether it can: the screen and
  // the clip are looked at before any view in front is.
  TPoint onScreen{x, y};
  for (const TView* v = this; v != nullptr; v = v->Owner) {
    if (!(v->State & sfVisible))
      return;
    onScreen += v->Origin;
  }
  const TGroup* root = RootOf(this);
  if (root == nullptr || root->Buffer == nullptr)
    return;
  TScreenBuffer& screen = *root->Buffer;
  if (onScreen.y < std::max(0, drawClip_.a.y) ||
      onScreen.y >= std::min(screen.Height(), drawClip_.b.y))
    return;
  lo = std::max({lo, -onScreen.x, drawClip_.a.x - onScreen.x});
  hi = std::min({hi, screen.Width() - onScreen.x, drawClip_.b.x - onScreen.x});
  if (lo >= hi)
    return;
  // Cells covered by views in front are dropped; cells in the shadow of
  // one are darkened. Only the cells from lo to hi are ever looked at.
  bool hidden[kMaxViewWidth];
  bool shadowed[kMaxViewWidth];
  std::fill(hidden + lo, hidden + hi, false);
  std::fill(shadowed + lo, shadowed + hi, false);
  TPoint pos{x, y};
  for (const TView* v = this; v->Owner != nullptr; v = v->Owner) {
    const TGroup* g = v->Owner;
    pos += v->Origin;
    // Clipped first, so that a line far wider than its owners costs what
    // shows of it.
    lo = std::max(lo, -pos.x);
    hi = std::min(hi, g->Size.x - pos.x);
    if (lo >= hi || pos.y < 0 || pos.y >= g->Size.y)
      return;
    g->MarkCovered(v, pos, lo, hi, hidden, shadowed);
  }
  for (int i = lo; i < hi; ++i) {
    if (hidden[i])
      continue;
    TScreenCell cell = cells[i];
    if (shadowed[i])
      cell.Attr = kShadowAttr;
    screen.At(onScreen.x + i, onScreen.y) = cell;
  }
}

// The buffer holds h rows of w cells without gaps, so the step between rows stays w even where
// WriteCells cuts the row.
void TView::WriteBuf(int x, int y, int w, int h, const TScreenCell* buf) {
  for (int row = 0; row < h; ++row)
    WriteCells(x, y + row, w, buf + static_cast<size_t>(row) * w);
}

void TView::WriteLine(int x, int y, int w, int h, const TDrawBuffer& b) {
  for (int row = 0; row < h; ++row)
    WriteCells(x, y + row, std::min(w, kMaxViewWidth), b.Data());
}

void TView::WriteStr(int x, int y, std::string_view s, uint8_t color) {
  TDrawBuffer b;
  const int n = b.MoveStr(0, s, MapColor(color));
  WriteCells(x, y, n, b.Data());
}

// The position and the cursor flags are only stored, as SetState has no case for them; FindCursor
// reads them.
void TView::SetCursor(int x, int y) {
  Cursor = {x, y};
}

void TView::ShowCursor() {
  SetState(sfCursorVis, true);
}

void TView::BlockCursor() {
  SetState(sfCursorIns, true);
}

// Leaves the handler's address in the event, which Message returns to its caller.
void TView::ClearEvent(TEvent& event) {
  event.What = evNothing;
  event.Message.InfoPtr = this;
}

// Drops events outside the mask, but evMouseUp is accepted whatever the mask, so a tracking loop
// ends at the release. The result is then false and event holds that release.
bool TView::MouseEvent(TEvent& event, uint16_t mask) {
  do {
    GetEvent(event);
  } while (!(event.What & (mask | evMouseUp)));
  return event.What != evMouseUp;
}

void TView::KeyEvent(TEvent& event) {
  do {
    GetEvent(event);
  } while (event.What != evKeyDown);
}

bool TView::CommandEnabled(Command command) {
  return curCommandSet_.Has(command);
}

void TView::EnableCommands(const TCommandSet& commands) {
  const TCommandSet before = curCommandSet_;
  curCommandSet_ += commands;
  // Combined with the old flag, so a call that changes nothing does not wipe out an earlier
  // change.
  CommandSetChanged |= curCommandSet_ != before;
}

void TView::DisableCommands(const TCommandSet& commands) {
  const TCommandSet before = curCommandSet_;
  curCommandSet_ -= commands;
  CommandSetChanged |= curCommandSet_ != before;
}

void TView::GetCommands(TCommandSet& commands) {
  commands = curCommandSet_;
}

void TView::SetCommands(const TCommandSet& commands) {
  // Must compare before the assignment below, or the sets would always be equal.
  CommandSetChanged |= curCommandSet_ != commands;
  curCommandSet_ = commands;
}

void TView::EnableCommand(Command command) {
  EnableCommands({command});
}

void TView::DisableCommand(Command command) {
  DisableCommands({command});
}

// Sends an event straight to one view. When the receiver clears it, the result is the view that
// did so; null means nobody took it, or there was no receiver.
void* Message(TView* receiver, uint16_t what, Command command, void* infoPtr) {
  if (receiver == nullptr)
    return nullptr;
  TEvent event;
  event.What = what;
  event.Message.Command = command;
  event.Message.InfoPtr = infoPtr;
  receiver->HandleEvent(event);
  return event.What == evNothing ? event.Message.InfoPtr : nullptr;
}

// Takes ownership but keeps the view alive until CollectDestroyed, so a view can be given up while
// its own methods still run.
void DestroyLater(std::unique_ptr<TView> view) {
  Destroyed().push_back(std::move(view));
}

void CollectDestroyed() {
  // Destroying a view may hand on others; take them in turns.
  while (!Destroyed().empty()) {
    std::vector<std::unique_ptr<TView>> batch;
    // The swap empties the shared list first, so views handed on by destructors join a new batch
    // rather than the vector being destroyed.
    batch.swap(Destroyed());
  }
}

TCursorState FindCursor(TView* root) {
  TView* v = root;
  while (auto* g = dynamic_cast<TGroup*>(v)) {
    if (g->Current == nullptr)
      break;
    v = g->Current;
  }
  TCursorState hidden;
  if (v == nullptr || !(v->State & sfFocused) || !(v->State & sfCursorVis))
    return hidden;
  TPoint pos = v->Cursor;
  if (!v->GetExtent().Contains(pos))
    return hidden;
  for (const TView* c = v; c->Owner != nullptr; c = c->Owner) {
    if (!(c->State & sfVisible))
      return hidden;
    pos += c->Origin;
    const TGroup* g = c->Owner;
    if (!g->GetExtent().Contains(pos) || g->CoveredAt(c, pos))
      return hidden;
  }
  TCursorState state;
  state.Where = pos + root->Origin;
  state.Shape =
      (v->State & sfCursorIns) ? CursorShape::Block : CursorShape::Underline;
  return state;
}
