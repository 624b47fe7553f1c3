#include "tui/widgets/group.h"

#include <algorithm>
#include <deque>
#include <new>


namespace {

// A group of more sub-views than this keeps a cover map; with fewer, a
// look at the views in front of a write costs less than the map.
constexpr int kFewSubViews = 16;

// The copies of sub-views that walks make, one for each walk under way
// inside another, kept so that a walk takes no memory once they have
// grown. A deque, so that a deeper walk never moves the copy of an outer
// one.
std::deque<std::vector<TView*>>& WalkCopies() {
  static std::deque<std::vector<TView*>> copies;
  return copies;
}
size_t g_walkDepth = 0;

bool Inside(const TRect& inner, const TRect& outer) {
  return inner.Empty() || (inner.a.x >= outer.a.x && inner.a.y >= outer.a.y &&
                           inner.b.x <= outer.b.x && inner.b.y <= outer.b.y);
}

TRect ShadowOf(const TRect& bounds) {
  return TRect(bounds.a + TView::kShadowSize, bounds.b + TView::kShadowSize);
}

}  // namespace

TGroup::TGroup(const TRect& bounds) : TView(bounds) {
  Options |= ofSelectable;
  EventMask = 0xFFFF;
}

TGroup::~TGroup() {
  Current = nullptr;
  while (!subViews_.empty()) {
    // The entry leaves the list and Owner is cleared before the view is destroyed at the end of
    // the pass, so a dying view no longer refers to this group. A view without Owned is merely
    // unlinked.
    SubView last = std::move(subViews_.back());
    subViews_.pop_back();
    last.View->Owner = nullptr;
  }
}

void TGroup::Draw() {
  DrawSubViewsIn(GetExtent());
}

void TGroup::Redraw() {
  Draw();
}

namespace {

// Hands the event to one sub-view in the given phase, as the focus chain
// and broadcasts do.
void HandleIn(TView* view, TEvent& event, Phase phase) {
  if (view == nullptr)
    return;
  // A disabled view still receives the other kinds of event, such as broadcasts.
  if ((view->State & sfDisabled) &&
      (event.What & (kPositionalEvents | kFocusedEvents)))
    return;
  if (phase == Phase::PreProcess && !(view->Options & ofPreProcess))
    return;
  if (phase == Phase::PostProcess && !(view->Options & ofPostProcess))
    return;
  if (event.What & view->EventMask)
    view->HandleEvent(event);
}

}  // namespace

void TGroup::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.What == evNothing)
    return;
  // Views may leave the group while the event travels (a window closing
  // itself); the walk passes over those that are gone.
  auto each = [&](Phase phase) {
    WalkFrontToBack([&](TView* view) {
      if (event.What == evNothing)
        return false;
      HandleIn(view, event, phase);
      return true;
    });
  };
  if (event.What & kFocusedEvents) {
    CurrentPhase = Phase::PreProcess;
    each(Phase::PreProcess);
    CurrentPhase = Phase::Focused;
    if (event.What != evNothing)
      HandleIn(Current, event, Phase::Focused);
    CurrentPhase = Phase::PostProcess;
    each(Phase::PostProcess);
    CurrentPhase = Phase::Focused;
  } else if (event.What & kPositionalEvents) {
    CurrentPhase = Phase::Focused;
    TView* target = FirstThat([&](TView* v) {
      return (v->State & sfVisible) && v->MouseInView(event.Mouse.Where);
    });
    HandleIn(target, event, Phase::Focused);
  } else {
    CurrentPhase = Phase::Focused;
    each(Phase::Focused);
  }
}

void TGroup::SetState(uint16_t state, bool enable) {
  TView::SetState(state, enable);
  if (state & (sfActive | sfDragging)) {
    // The sub-views change their looks together and the group is drawn
    // once, so that what the group draws itself over them comes back.
    const TRect saved = drawClip_;
    drawClip_ = TRect();
    for (const SubView& sub : subViews_)
      sub.View->SetState(state & (sfActive | sfDragging), enable);
    drawClip_ = saved;
    DrawView();
  }
  // Focus goes to the current view alone, whereas the active and dragging states go to all
  // sub-views.
  if ((state & sfFocused) && Current != nullptr)
    Current->SetState(sfFocused, enable);
}

bool TGroup::Valid(Command command) {
  // Releasing the focus concerns just the current view, and only if it has ofValidate. For other
  // commands the views are asked front to back and the first refusal ends the search.
  if (command == cmReleasedFocus) {
    return Current == nullptr || !(Current->Options & ofValidate) ||
           Current->Valid(command);
  }
  for (auto it = subViews_.rbegin(); it != subViews_.rend(); ++it) {
    if (!it->View->Valid(command))
      return false;
  }
  return true;
}

void TGroup::ChangeBounds(const TRect& bounds) {
  const TPoint delta = (bounds.b - bounds.a) - Size;
  if (Owner != nullptr && bounds != GetBounds())
    Owner->CoverChanged();
  if (delta == TPoint{}) {
    Origin = bounds.a;
    DrawView();
    return;
  }
  Origin = bounds.a;
  Size = bounds.b - bounds.a;
  CoverChanged();
  // The group is drawn once at the end.
  const TRect saved = drawClip_;
  drawClip_ = TRect();
  for (size_t i = 0; i < subViews_.size(); ++i) {
    TView* view = subViews_[i].View;
    view->ChangeBounds(SubViewBounds(*view));
  }
  drawClip_ = saved;
  DrawView();
}

TRect TGroup::SubViewBounds(TView& view) {
  return view.CalcBounds();
}

void TGroup::EndModal(Command command) {
  if (State & sfModal)
    EndState = command;
  else
    TView::EndModal(command);
}

uint16_t TGroup::StoredState(const TView& view) const {
  return view.State;
}

Command TGroup::Execute() {
  do {
    EndState = 0;
    do {
      TEvent event;
      try {
        GetEvent(event);
        HandleEvent(event);
      } catch (const std::bad_alloc&) {
        // The event is lost, but this loop and every loop around it go on
        // with their state whole: the program is told, and decides.
        OutOfMemory();
      }
    } while (EndState == 0);
  } while (!Valid(EndState));
  return EndState;
}

uint16_t TGroup::GetHelpCtx() {
  uint16_t h = hcNoContext;
  if (Current != nullptr)
    h = Current->GetHelpCtx();
  if (h == hcNoContext)
    h = TView::GetHelpCtx();
  return h;
}

size_t TGroup::DataSize() {
  size_t size = 0;
  for (const SubView& sub : subViews_)
    size += sub.View->DataSize();
  return size;
}

void TGroup::GetData(void* rec) {
  // Records lie end to end in Z-order, back to front: sizes 4 and 2 put the second at offset 4.
  // The buffer needs DataSize() bytes, and SetData must find the views in the same order to read
  // it back.
  auto* p = static_cast<char*>(rec);
  for (const SubView& sub : subViews_) {
    sub.View->GetData(p);
    p += sub.View->DataSize();
  }
}

void TGroup::SetData(const void* rec) {
  const auto* p = static_cast<const char*>(rec);
  for (const SubView& sub : subViews_) {
    sub.View->SetData(p);
    p += sub.View->DataSize();
  }
}

void TGroup::Awaken() {
  for (const SubView& sub : subViews_)
    sub.View->Awaken();
}

void TGroup::InsertBefore(std::unique_ptr<TView> view, TView* target) {
  if (view == nullptr || view->Owner != nullptr ||
      (target != nullptr && target->Owner != this))
    return;
  TView* p = view.get();
  Place({p, std::move(view)}, target);
}

void TGroup::Place(SubView subView, TView* target) {
  TView* p = subView.View;
  if (p->Options & ofCenterX)
    p->Origin.x = (Size.x - p->Size.x) / 2;
  if (p->Options & ofCenterY)
    p->Origin.y = (Size.y - p->Size.y) / 2;
  p->placement_ = {p->GetBounds(), Size};
  const uint16_t saved = p->State;
  p->State &= ~sfVisible;
  const int at = target != nullptr ? IndexOf(target) + 1 : 0;
  subViews_.insert(subViews_.begin() + at, std::move(subView));
  p->Owner = this;
  if (!leftDuringWalks_.empty())
    leftDuringWalks_.erase(p);
  if (State & sfActive)
    p->SetState(sfActive, true);
  if (saved & sfVisible)
    p->SetState(sfVisible, true);
}

std::unique_ptr<TView> TGroup::Remove(TView* view) {
  if (IndexOf(view) < 0)
    return nullptr;
  const bool visible = view->State & sfVisible;
  view->Hide();
  const int at = IndexOf(view);
  std::unique_ptr<TView> owned = std::move(subViews_[at].Owned);
  subViews_.erase(subViews_.begin() + at);
  Left(view);
  if (Current == view)
    SetCurrent(nullptr, SelectMode::Normal);
  view->Owner = nullptr;
  if (visible)
    view->State |= sfVisible;
  return owned;
}

void TGroup::Delete(TView* view) {
  // The discarded return value destroys the view, if the group owned it.
  Remove(view);
}

void TGroup::ForgetView(TView* view) {
  const int at = IndexOf(view);
  if (at < 0)
    return;
  static_cast<void>(subViews_[at].Owned.release());
  subViews_.erase(subViews_.begin() + at);
  if (view->State & sfVisible)
    CoverChanged();
  Left(view);
  if (Current == view)
    Current = nullptr;
  view->Owner = nullptr;
}

void TGroup::Left(TView* view) {
  if (walks_ > 0)
    leftDuringWalks_.insert(view);
}

template <class Visit>
void TGroup::WalkFrontToBack(Visit&& visit) const {
  std::deque<std::vector<TView*>>& copies = WalkCopies();
  if (g_walkDepth == copies.size())
    copies.emplace_back();
  std::vector<TView*>& copy = copies[g_walkDepth];
  struct Under {
    explicit Under(const TGroup& g) : group(g) {
      ++g_walkDepth;
      ++group.walks_;
    }
    ~Under() {
      --g_walkDepth;
      if (--group.walks_ == 0)
        group.leftDuringWalks_.clear();
    }
    const TGroup& group;
  } under(*this);
  copy.clear();
  for (auto it = subViews_.rbegin(); it != subViews_.rend(); ++it)
    copy.push_back(it->View);
  for (TView* view : copy) {
    if (!leftDuringWalks_.empty() && leftDuringWalks_.count(view) != 0)
      continue;
    if (!visit(view))
      return;
  }
}

Command TGroup::ExecView(TView* p) {
  if (p == nullptr)
    return cmCancel;
  const uint16_t savedOptions = p->Options;
  const bool lent = p->Owner == nullptr;
  TView* savedTop = topView_;
  TView* savedCurrent = Current;
  TCommandSet savedCommands;
  GetCommands(savedCommands);
  topView_ = p;
  // Without ofSelectable, ResetCurrent and FindNext pass over the modal view while it runs.
  p->Options &= ~ofSelectable;
  p->SetState(sfModal, true);
  // Enter leaves sfSelected on the old current view, and Leave below does not set it again, so the
  // two modes must be used as a pair.
  SetCurrent(p, SelectMode::Enter);
  if (lent)
    Place({p, nullptr}, Front());
  const Command result = p->Execute();
  if (lent)
    static_cast<void>(Remove(p));
  // The earlier current view may have left the group during the modal loop.
  if (IndexOf(savedCurrent) < 0)
    savedCurrent = nullptr;
  SetCurrent(savedCurrent, SelectMode::Leave);
  p->SetState(sfModal, false);
  p->Options = savedOptions;
  topView_ = savedTop;
  SetCommands(savedCommands);
  return result;
}

int TGroup::IndexOf(const TView* view) const {
  for (size_t i = subViews_.size(); i-- > 0;) {
    if (subViews_[i].View == view)
      return static_cast<int>(i);
  }
  return -1;
}

TView* TGroup::Front() const {
  return subViews_.empty() ? nullptr : subViews_.back().View;
}

TView* TGroup::FirstThat(const std::function<bool(TView*)>& test) const {
  for (auto it = subViews_.rbegin(); it != subViews_.rend(); ++it) {
    if (test(it->View))
      return it->View;
  }
  return nullptr;
}

void TGroup::ForEach(const std::function<void(TView*)>& action) const {
  WalkFrontToBack([&](TView* view) {
    action(view);
    return true;
  });
}

std::vector<TView*> TGroup::ShownSubViews() const {
  if (Mapped() && Exposed())
    return ShownIn(MappedCover(), GetExtent());
  std::vector<TView*> views;
  for (const SubView& sub : subViews_) {
    if (sub.View->State & sfVisible)
      views.push_back(sub.View);
  }
  return views;
}

void TGroup::SetCurrent(TView* p, SelectMode mode) {
  if (Current == p)
    return;
  TView* old = Current;
  // Focus changes hands only while the group itself is focused; otherwise SetState passes it to
  // Current later.
  if (old != nullptr && (State & sfFocused))
    old->SetState(sfFocused, false);
  if (old != nullptr && mode != SelectMode::Enter)
    old->SetState(sfSelected, false);
  if (p != nullptr && mode != SelectMode::Leave)
    p->SetState(sfSelected, true);
  Current = p;
  if (p != nullptr && (State & sfFocused))
    p->SetState(sfFocused, true);
}

void TGroup::ResetCurrent() {
  SetCurrent(FirstThat([](TView* v) {
               return (v->State & sfVisible) && (v->Options & ofSelectable);
             }),
             SelectMode::Normal);
}

TView* TGroup::FindNext(bool forwards) const {
  const int n = SubViewCount();
  if (n == 0)
    return nullptr;
  // Without a current view the start is chosen so that the first step lands on index 0 going
  // forwards or n - 1 going backwards. Adding n - 1 keeps the remainder from going negative: with
  // n = 4, index 0 steps back to 3.
  const int start =
      Current != nullptr ? IndexOf(Current) : (forwards ? n - 1 : 0);
  int i = start;
  for (int k = 0; k < n; ++k) {
    i = forwards ? (i + 1) % n : (i + n - 1) % n;
    TView* v = subViews_[i].View;
    if (v == Current)
      break;
    if ((v->State & sfVisible) && (v->Options & ofSelectable) &&
        !(v->State & sfDisabled))
      return v;
  }
  return nullptr;
}

void TGroup::SelectNext(bool forwards) {
  if (TView* next = FindNext(forwards))
    next->Select();
}

bool TGroup::FocusNext(bool forwards) {
  TView* next = FindNext(forwards);
  // Having no other view to go to counts as success.
  return next == nullptr || next->Focus();
}

void TGroup::MoveInOrder(TView* view, TView* target) {
  const int from = IndexOf(view);
  SubView moved = std::move(subViews_[from]);
  subViews_.erase(subViews_.begin() + from);
  const int to = target != nullptr ? IndexOf(target) + 1 : 0;
  subViews_.insert(subViews_.begin() + to, std::move(moved));
  if (view->State & sfVisible) {
    if (view == Front())
      CoverGained(view);
    else
      CoverChanged();
  }
}

bool TGroup::Mapped() const {
  return SubViewCount() > kFewSubViews;
}

const TGroup::Cover& TGroup::MappedCover() const {
  if (!cover_.Valid || !Inside(GetClipRect(), cover_.Area))
    BuildCover();
  return cover_;
}

void TGroup::BuildCover() const {
  Cover& c = cover_;
  c.Area = GetClipRect();
  const int width = c.Area.Empty() ? 0 : c.Area.Width();
  const int height = c.Area.Empty() ? 0 : c.Area.Height();
  const size_t cells = static_cast<size_t>(width) * height;
  c.Shown.assign(cells, nullptr);
  c.Shadowed.assign(cells, 0);
  // A view never mapped carries stamp 0.
  if (++c.Stamp == 0)
    c.Stamp = 1;
  c.FrontLayer = 0;
  c.Valid = true;
  // Front to back, each view takes the cells no view in front took; its
  // shadow falls on the cells still free, which the views behind take
  // darkened. Once every cell is taken the views behind cannot show.
  size_t open = cells;
  int32_t layer = 0;
  for (auto it = subViews_.rbegin(); it != subViews_.rend() && open > 0; ++it) {
    TView* v = it->View;
    if (!(v->State & sfVisible))
      continue;
    const TRect bounds = v->GetBounds();
    TRect r = bounds;
    r.Intersect(c.Area);
    bool took = false;
    for (int y = r.a.y; y < r.b.y; ++y) {
      const size_t row = static_cast<size_t>(y - c.Area.a.y) * width;
      for (int x = r.a.x; x < r.b.x; ++x) {
        TView*& shown = c.Shown[row + (x - c.Area.a.x)];
        if (shown == nullptr) {
          shown = v;
          --open;
          took = true;
        }
      }
    }
    if (took) {
      v->coverStamp_ = c.Stamp;
      v->coverLayer_ = layer++;
    }
    if (v->State & sfShadow) {
      TRect shade = ShadowOf(bounds);
      shade.Intersect(c.Area);
      for (int y = shade.a.y; y < shade.b.y; ++y) {
        const size_t row = static_cast<size_t>(y - c.Area.a.y) * width;
        for (int x = shade.a.x; x < shade.b.x; ++x) {
          const size_t at = row + (x - c.Area.a.x);
          if (c.Shown[at] == nullptr)
            c.Shadowed[at] = 1;
        }
      }
    }
  }
}

void TGroup::PaintCover(TView* view) const {
  Cover& c = cover_;
  const int width = c.Area.Width();
  view->coverStamp_ = c.Stamp;
  view->coverLayer_ = --c.FrontLayer;
  const TRect bounds = view->GetBounds();
  TRect r = bounds;
  r.Intersect(c.Area);
  for (int y = r.a.y; y < r.b.y; ++y) {
    const size_t row = static_cast<size_t>(y - c.Area.a.y) * width;
    for (int x = r.a.x; x < r.b.x; ++x) {
      c.Shown[row + (x - c.Area.a.x)] = view;
      c.Shadowed[row + (x - c.Area.a.x)] = 0;
    }
  }
  if (!(view->State & sfShadow))
    return;
  TRect shade = ShadowOf(bounds);
  shade.Intersect(c.Area);
  for (int y = shade.a.y; y < shade.b.y; ++y) {
    const size_t row = static_cast<size_t>(y - c.Area.a.y) * width;
    for (int x = shade.a.x; x < shade.b.x; ++x) {
      const size_t at = row + (x - c.Area.a.x);
      if (c.Shown[at] != view)
        c.Shadowed[at] = 1;
    }
  }
}

void TGroup::CoverGained(TView* view) {
  if (cover_.Valid && view == Front() && (view->State & sfVisible))
    PaintCover(view);
  else
    CoverChanged();
}

bool TGroup::Shows(const TView* view) const {
  if (!Mapped())
    return true;
  // The map first: making it again stamps the views that show.
  const uint32_t stamp = MappedCover().Stamp;
  return view->coverStamp_ == stamp;
}

bool TGroup::CoveredAt(const TView* view, TPoint p) const {
  if (Mapped()) {
    const Cover& c = MappedCover();
    // A cell outside the clip rectangle cannot show.
    if (!c.Area.Contains(p))
      return true;
    const size_t at = static_cast<size_t>(p.y - c.Area.a.y) * c.Area.Width() +
                      (p.x - c.Area.a.x);
    return c.Shown[at] != view;
  }
  for (int j = IndexOf(view) + 1; j < SubViewCount(); ++j) {
    const TView* front = SubViewAt(j);
    if ((front->State & sfVisible) && front->GetBounds().Contains(p))
      return true;
  }
  return false;
}

void TGroup::MarkCovered(const TView* view,
                         TPoint pos,
                         int lo,
                         int hi,
                         bool* hidden,
                         bool* shadowed) const {
  if (Mapped()) {
    const Cover& c = MappedCover();
    if (pos.y < c.Area.a.y || pos.y >= c.Area.b.y) {
      std::fill(hidden + lo, hidden + hi, true);
      return;
    }
    // The cells outside the clip rectangle cannot show.
    const int from = std::clamp(c.Area.a.x - pos.x, lo, hi);
    const int to = std::clamp(c.Area.b.x - pos.x, from, hi);
    std::fill(hidden + lo, hidden + from, true);
    std::fill(hidden + to, hidden + hi, true);
    const size_t row =
        static_cast<size_t>(pos.y - c.Area.a.y) * c.Area.Width() +
        (pos.x - c.Area.a.x);
    for (int i = from; i < to; ++i) {
      if (c.Shown[row + i] != view)
        hidden[i] = true;
      else if (c.Shadowed[row + i])
        shadowed[i] = true;
    }
    return;
  }
  for (int j = IndexOf(view) + 1; j < SubViewCount(); ++j) {
    const TView* front = SubViewAt(j);
    if (!(front->State & sfVisible))
      continue;
    const TRect r = front->GetBounds();
    if (pos.y >= r.a.y && pos.y < r.b.y) {
      for (int i = std::max(lo, r.a.x - pos.x); i < std::min(hi, r.b.x - pos.x);
           ++i)
        hidden[i] = true;
    }
    if (front->State & sfShadow) {
      const TRect s = ShadowOf(r);
      if (pos.y >= s.a.y && pos.y < s.b.y) {
        for (int i = std::max(lo, s.a.x - pos.x);
             i < std::min(hi, s.b.x - pos.x); ++i)
          shadowed[i] = true;
      }
    }
  }
}

std::vector<TView*> TGroup::ShownIn(const Cover& c, const TRect& area) const {
  TRect r = area;
  r.Intersect(c.Area);
  const int width = c.Area.Width();
  std::vector<TView*> views;
  for (int y = r.a.y; y < r.b.y; ++y) {
    const size_t row = static_cast<size_t>(y - c.Area.a.y) * width;
    const TView* last = nullptr;
    for (int x = r.a.x; x < r.b.x; ++x) {
      TView* shown = c.Shown[row + (x - c.Area.a.x)];
      if (shown != nullptr && shown != last)
        views.push_back(shown);
      last = shown;
    }
  }
  // Layers count from the front.
  std::sort(views.begin(), views.end(), [](const TView* a, const TView* b) {
    return a->coverLayer_ > b->coverLayer_;
  });
  views.erase(std::unique(views.begin(), views.end()), views.end());
  return views;
}

void TGroup::DrawSubViewsIn(const TRect& area) {
  // A group that is not on screen makes no map: nothing of it is drawn.
  if (!Mapped() || !Exposed()) {
    for (int i = 0; i < SubViewCount(); ++i)
      SubViewAt(i)->DrawView();
    return;
  }
  for (TView* view : ShownIn(MappedCover(), area))
    view->DrawView();
}
