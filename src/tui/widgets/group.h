// TGroup: a view that owns sub-views in Z-order (the last is in front),
// keeps one of them current, routes events to them and runs the modal loop.
#pragma once

#include <functional>
#include <memory>
#include <unordered_set>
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
  // The state flags a sub-view goes into a stream with: its own, unless
  // the group is stored as it will be loaded rather than as it shows.
  virtual uint16_t StoredState(const TView& view) const;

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
  // -1 when view is not a sub-view. Looks from the front, so a view near
  // it is found at once.
  int IndexOf(const TView* view) const;
  // The view in front of all others, or null.
  TView* Front() const;
  // The first sub-view, front to back, for which test holds.
  TView* FirstThat(const std::function<bool(TView*)>& test) const;
  // Each sub-view, front to back; a view that leaves the group on the way
  // (closed by an action) is passed over.
  void ForEach(const std::function<void(TView*)>& action) const;
  // The visible sub-views that show some of themselves in the group, back
  // to front. In a group of many sub-views on screen these are the ones
  // not covered whole by views in front, found from the cells of the group
  // rather than from every view; otherwise every visible one.
  std::vector<TView*> ShownSubViews() const;
  // Whether view, a sub-view, cannot show at p, a point of the group inside
  // its extent: a visible sub-view in front of it covers p, or p lies
  // outside what of the group can reach the screen.
  bool CoveredAt(const TView* view, TPoint p) const;

  void SetCurrent(TView* p, SelectMode mode);
  // Makes the frontmost visible, selectable sub-view the current one.
  void ResetCurrent();
  // Selects the next (or previous) selectable sub-view in insertion order,
  // wrapping around.
  void SelectNext(bool forwards);
  bool FocusNext(bool forwards);
  // Draws every sub-view that can show again.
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

  // Which visible sub-view shows at each cell of the group that can reach
  // the screen (its clip rectangle), and which of those cells lie in the
  // shadow of a view in front of the one shown there. A group of many
  // sub-views keeps one, so that a write, the hardware cursor and the
  // question whether a view shows at all look at cells, not at every view
  // in front. It is made again when first needed after a change that can
  // uncover cells; a view brought in front of all others is painted over
  // it instead.
  struct Cover {
    bool Valid = false;
    // The cells mapped, in the group's coordinates.
    TRect Area;
    std::vector<TView*> Shown;
    std::vector<uint8_t> Shadowed;
    // Changes each time the map is made again: a view that showed in it
    // carries the same stamp, and its place front to back as its layer.
    uint32_t Stamp = 0;
    int32_t FrontLayer = 0;
  };

  void Place(SubView subView, TView* target);
  void MoveInOrder(TView* view, TView* target);
  TView* FindNext(bool forwards) const;
  // Drops a sub-view that is being destroyed, without touching it.
  void ForgetView(TView* view);
  // A sub-view that leaves while walks over copies of the sub-views run.
  void Left(TView* view);
  // Calls visit for each sub-view, front to back, over a copy of them, and
  // passes over those that leave the group meanwhile; stops when visit
  // returns false.
  template <class Visit>
  void WalkFrontToBack(Visit&& visit) const;

  // Whether the group looks up its cells in a cover map.
  bool Mapped() const;
  // The map, made again first when it is out of date.
  const Cover& MappedCover() const;
  void BuildCover() const;
  // Paints view, in front of all others, over a map that is up to date.
  void PaintCover(TView* view) const;
  // A sub-view moved, changed size, was hidden or sent back, or left.
  void CoverChanged() { cover_.Valid = false; }
  // A sub-view came into view or to the front, or began to cast a shadow;
  // nothing else changed.
  void CoverGained(TView* view);
  // Whether some of view, a sub-view, can show in the group.
  bool Shows(const TView* view) const;
  // Marks, among the cells from lo to hi of a line that view writes at pos
  // (in the group's coordinates), those a view in front covers and those
  // in the shadow of one.
  void MarkCovered(const TView* view,
                   TPoint pos,
                   int lo,
                   int hi,
                   bool* hidden,
                   bool* shadowed) const;
  // Draws the sub-views that can show inside area, back to front.
  void DrawSubViewsIn(const TRect& area);
  // The sub-views shown inside area of a cover map, back to front.
  std::vector<TView*> ShownIn(const Cover& cover, const TRect& area) const;

  std::vector<SubView> subViews_;
  // Walks over copies of the sub-views under way, and the views that left
  // the group since the first of them began.
  mutable int walks_ = 0;
  mutable std::unordered_set<const TView*> leftDuringWalks_;
  mutable Cover cover_;
};
