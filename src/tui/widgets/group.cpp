/*
 * Keeps a back-to-front list of sub-views and passes events, state changes, data and drawing along
 * it. Place and MoveInOrder set positions in the list, Remove and ForgetView take entries out, and
 * SetCurrent moves selection and focus between views. Execute feeds events to HandleEvent until
 * EndState is set, and ExecView wraps such a loop in saved and restored state. An entry whose
 * Owned is null belongs to a caller, so dropping the entry does not destroy the view.
 */
#include "tui/widgets/group.h"

#include <algorithm>
#include <new>

#include "tui/widgets/program.h"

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
  for (const SubView& sub : subViews_)
    sub.View->DrawView();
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
  // itself); walk a copy and skip those that are gone.
  std::vector<TView*> frontToBack;
  frontToBack.reserve(subViews_.size());
  for (auto it = subViews_.rbegin(); it != subViews_.rend(); ++it)
    frontToBack.push_back(it->View);
  auto each = [&](Phase phase) {
    for (TView* view : frontToBack) {
      if (event.What == evNothing)
        return;
      // IndexOf compares pointers without following them, so this test works even for a view that
      // has been destroyed meanwhile.
      if (IndexOf(view) >= 0)
        HandleIn(view, event, phase);
    }
  };
  // A focused event makes three passes: views with ofPreProcess, then Current, then views with
  // ofPostProcess, until a handler sets What to evNothing. A current view that has one of these
  // options can see the same event more than once; CurrentPhase tells it which pass is running.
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
    // The frontmost visible view under the mouse is the sole candidate. If it is disabled,
    // HandleIn drops the event and the view behind does not get it.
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
  // A pure move leaves the sub-views alone, since their origins are relative to the group.
  if (delta == TPoint{}) {
    Origin = bounds.a;
    DrawView();
    return;
  }
  // The new size must be in place before the loop, because SubViewBounds works from it.
  Origin = bounds.a;
  Size = bounds.b - bounds.a;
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

Command TGroup::Execute() {
  do {
    // Zero means "still running", so a command of 0 cannot end the loop. A refusal by Valid comes
    // back here and clears the refused command.
    EndState = 0;
    do {
      TEvent event;
      try {
        GetEvent(event);
        HandleEvent(event);
      } catch (const std::bad_alloc&) {
        // The event is lost, but this loop and every loop around it go on
        // with their state whole: the program is told, and decides.
        if (TProgram::Application != nullptr)
          TProgram::Application->OutOfMemory();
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
  // Centring rounds down: a view 31 wide in a group 80 wide starts at 24.
  if (p->Options & ofCenterX)
    p->Origin.x = (Size.x - p->Size.x) / 2;
  if (p->Options & ofCenterY)
    p->Origin.y = (Size.y - p->Size.y) / 2;
  // Recorded after centring, so later resizing starts from the centred bounds.
  p->placement_ = {p->GetBounds(), Size};
  const uint16_t saved = p->State;
  // The view is linked in while hidden; SetState then shows it once its Owner and its place in the
  // list are set.
  p->State &= ~sfVisible;
  const int at = target != nullptr ? IndexOf(target) + 1 : 0;
  subViews_.insert(subViews_.begin() + at, std::move(subView));
  p->Owner = this;
  if (State & sfActive)
    p->SetState(sfActive, true);
  if (saved & sfVisible)
    p->SetState(sfVisible, true);
}

std::unique_ptr<TView> TGroup::Remove(TView* view) {
  if (IndexOf(view) < 0)
    return nullptr;
  const bool visible = view->State & sfVisible;
  // Hiding comes first, while the view still has its owner. The index is looked up afresh
  // afterwards in case the list has changed.
  view->Hide();
  const int at = IndexOf(view);
  std::unique_ptr<TView> owned = std::move(subViews_[at].Owned);
  subViews_.erase(subViews_.begin() + at);
  if (Current == view)
    SetCurrent(nullptr, SelectMode::Normal);
  view->Owner = nullptr;
  // The bit is set directly because there is no owner to draw in; Place reads it to decide whether
  // to show the view on a later insertion.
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
  // The view is already being destroyed, so ownership is released to avoid a second delete.
  // Current is cleared directly because SetCurrent would call SetState on the dying view.
  static_cast<void>(subViews_[at].Owned.release());
  subViews_.erase(subViews_.begin() + at);
  if (Current == view)
    Current = nullptr;
  view->Owner = nullptr;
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
  for (size_t i = 0; i < subViews_.size(); ++i) {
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
  std::vector<TView*> views;
  for (auto it = subViews_.rbegin(); it != subViews_.rend(); ++it)
    views.push_back(it->View);
  for (TView* view : views) {
    if (IndexOf(view) >= 0)
      action(view);
  }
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
  // The target is looked up after the erase, which may have shifted it. Moving index 0 in front of
  // index 2 finds the target at 1 and inserts at 2. The view itself must be in the group.
  const int to = target != nullptr ? IndexOf(target) + 1 : 0;
  subViews_.insert(subViews_.begin() + to, std::move(moved));
}
