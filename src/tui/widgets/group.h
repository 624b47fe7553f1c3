// TGroup: a view that owns sub-views in Z-order (the last is in front),
// keeps one of them current, routes events to them and runs the modal loop.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "tui/widgets/view.h"

// Phases of a focused event's trip through a group.
enum class Phase : uint8_t { Focused, PreProcess, PostProcess };

// How SetCurrent treats the old and the new current view.
enum class SelectMode : uint8_t { Normal, Enter, Leave };

class TGroup : public TView {
 public:
  explicit TGroup(const TRect& bounds);
  // Destroys the sub-views, front to back.
  ~TGroup() override;

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t state, bool enable) override;
  // True when every sub-view agrees.
  bool Valid(Command command) override;
  // The sub-views take the bounds SubViewBounds gives for the new size.
  void ChangeBounds(const TRect& bounds) override;
  void EndModal(Command command) override;
  // The modal loop: events until EndModal, then again until Valid of the
  // ending command holds.
  Command Execute() override;
  uint16_t GetHelpCtx() override;
  size_t DataSize() override;
  void GetData(void* rec) override;
  void SetData(const void* rec) override;
  void Awaken() override;

  // The bounds a sub-view takes once the group has changed size: its
  // CalcBounds.
  virtual TRect SubViewBounds(TView& view);

  // Takes ownership, puts the view in front of all others and selects it
  // when it is selectable; its bounds become its placement. Returns the
  // view.
  template <class V>
  V* Insert(std::unique_ptr<V> view) {
    V* p = view.get();
    InsertBefore(std::move(view), Front());
    return p;
  }
  // Inserts just in front of target (behind everything when target is
  // null).
  void InsertBefore(std::unique_ptr<TView> view, TView* target);
  // Takes the view out and hands its ownership back; null for a view that
  // ExecView holds for its caller, who owns it.
  std::unique_ptr<TView> Remove(TView* view);
  // Takes the view out and destroys it (unless ExecView holds it).
  void Delete(TView* view);

  // Runs p modally inside this group and returns the command that ended
  // it. A view without an owner is shown in front of the group's views for
  // the time being and taken out afterwards; it stays its caller's, who
  // must keep it alive until ExecView returns. However the view ends its
  // loop (EndModal, a closing command, its close icon, Close()), it is
  // never destroyed here.
  Command ExecView(TView* p);

  // Sub-views back to front (index 0 is the one behind all others), that
  // is in insertion order unless the Z-order was changed.
  int SubViewCount() const { return static_cast<int>(subViews_.size()); }
  TView* SubViewAt(int index) const { return subViews_[index].View; }
  // -1 when view is not a sub-view.
  int IndexOf(const TView* view) const;
  // The view in front of all others, or null.
  TView* Front() const;
  // The first sub-view, front to back, for which test holds.
  TView* FirstThat(const std::function<bool(TView*)>& test) const;
  void ForEach(const std::function<void(TView*)>& action) const;

  void SetCurrent(TView* p, SelectMode mode);
  // Makes the frontmost visible, selectable sub-view the current one.
  void ResetCurrent();
  // Selects the next (or previous) selectable sub-view in insertion order,
  // wrapping around.
  void SelectNext(bool forwards);
  bool FocusNext(bool forwards);
  // Draws every sub-view again.
  void Redraw();

  TView* Current = nullptr;
  Phase CurrentPhase = Phase::Focused;
  Command EndState = 0;
  // Where a group without an owner draws: the application's screen, or a
  // test's.
  TScreenBuffer* Buffer = nullptr;

 private:
  friend class TView;
  // A sub-view, and the group's ownership of it: none (Owned null) for a
  // view that ExecView shows for a caller who owns it.
  struct SubView {
    TView* View;
    std::unique_ptr<TView> Owned;
  };

  void Place(SubView subView, TView* target);
  void MoveInOrder(TView* view, TView* target);
  TView* FindNext(bool forwards) const;
  // Drops a sub-view that is being destroyed, without touching it.
  void ForgetView(TView* view);

  std::vector<SubView> subViews_;
};
