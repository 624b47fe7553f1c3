#include "tui/widgets/widget_streams.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <typeindex>
#include <vector>

#include "tui/widgets/background.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/frame.h"
#include "tui/widgets/scroll_bar.h"
#include "tui/widgets/window.h"

namespace {

// Flags that describe the running program rather than the view.
constexpr uint16_t kRunningStates =
    sfActive | sfSelected | sfFocused | sfModal | sfDragging | sfExposed;

// The smallest stored sub-view: its type number.
constexpr size_t kMinStoredObject = 2;

// No screen is larger than the widest line a view can write, so a loaded
// view is made to fit one: no side longer than that and no corner further
// than that from its owner's. The program writes larger bounds only from a
// terminal wider than any view can draw, and refusing them would lose the
// whole stored desktop for it; hand-made ones would otherwise cost drawing
// time in line with the size they claim, not with what shows.
constexpr int kMaxLoadedExtent = kMaxViewWidth;

// Negative origins are kept, since a view may start left of or above its owner.
TPoint LoadedOrigin(TPoint p) {
  return {std::clamp(p.x, -kMaxLoadedExtent, kMaxLoadedExtent),
          std::clamp(p.y, -kMaxLoadedExtent, kMaxLoadedExtent)};
}

// The floor of 0 matters for ZoomRect: corners at 10 and 4 give a side of -6, which becomes 0.
// LoadViewInto refuses a negative size before it gets here.
TPoint LoadedSize(TPoint p) {
  return {std::clamp(p.x, 0, kMaxLoadedExtent),
          std::clamp(p.y, 0, kMaxLoadedExtent)};
}

// Saturates instead of wrapping: 40000 is stored as 32767, where a bare cast would give -25536.
// Sizes pass 0 as lowest, so that no negative size is written that LoadViewInto would refuse.
void PutInt16(TStream& s, int value, int lowest = INT16_MIN) {
  s.WriteInt16(static_cast<int16_t>(std::clamp(value, lowest, INT16_MAX)));
}

void PutRect(TStream& s, const TRect& r) {
  PutInt16(s, r.a.x);
  PutInt16(s, r.a.y);
  PutInt16(s, r.b.x);
  PutInt16(s, r.b.y);
}

// The most sub-views group's stored form holds.
int StoredLimit(const TGroup& group) {
  return dynamic_cast<const TDesktop*>(&group) != nullptr ? TDesktop::kMaxViews
                                                          : kMaxStoredSubViews;
}

// The sub-views group's stored form holds, back to front: all of them
// that go into a stream when they fit, else the front-most that fit with
// the current one and a desktop's background, which the group's
// references name, among them.
std::vector<const TView*> StoredSubViews(const TGroup& group) {
  const int count = group.SubViewCount();
  const int limit = StoredLimit(group);
  std::vector<const TView*> stored;
  if (count <= limit) {
    for (int i = 0; i < count; ++i) {
      if (group.SubViewAt(i)->Stored())
        stored.push_back(group.SubViewAt(i));
    }
    return stored;
  }
  const auto* desktop = dynamic_cast<const TDesktop*>(&group);
  const TView* background = desktop != nullptr ? desktop->Background : nullptr;
  auto named = [&](const TView* v) {
    return v->Stored() && (v == group.Current || v == background);
  };
  int room = limit;
  for (int i = 0; i < count; ++i)
    room -= named(group.SubViewAt(i)) ? 1 : 0;
  for (int i = count - 1; i >= 0; --i) {
    const TView* view = group.SubViewAt(i);
    if (!view->Stored())
      continue;
    if (named(view)) {
      stored.push_back(view);
    } else if (room > 0) {
      stored.push_back(view);
      --room;
    }
  }
  std::reverse(stored.begin(), stored.end());
  return stored;
}

// Does not check the stream; the caller must test Ok before using the result.
TRect GetRect(TStream& s) {
  TRect r;
  r.a.x = s.ReadInt16();
  r.a.y = s.ReadInt16();
  r.b.x = s.ReadInt16();
  r.b.y = s.ReadInt16();
  return r;
}

// Gives a typed Store function the signature that a TStreamRec holds. The downcast is unchecked,
// so the record must be used only for objects that are a T.
template <class T, void (*Store)(TStream&, const T&)>
void StoreAs(TStream& s, const TStreamable& object) {
  Store(s, static_cast<const T&>(object));
}

template <class T>
TStreamRec RecordOf(uint16_t type,
                    std::unique_ptr<TStreamable> (*load)(TStream&),
                    void (*store)(TStream&, const TStreamable&)) {
  return TStreamRec{type, std::type_index(typeid(T)), load, store};
}

// The empty rectangle only satisfies the constructor. After a failed read the view is still
// returned, and the stream's state tells the caller.
std::unique_ptr<TStreamable> LoadView(TStream& s) {
  auto view = std::make_unique<TView>(TRect());
  LoadViewInto(s, *view);
  return view;
}

std::unique_ptr<TStreamable> LoadFrame(TStream& s) {
  auto frame = std::make_unique<TFrame>(TRect());
  LoadViewInto(s, *frame);
  return frame;
}

std::unique_ptr<TStreamable> LoadScrollBar(TStream& s) {
  auto bar = std::make_unique<TScrollBar>(TRect());
  LoadScrollBarInto(s, *bar);
  return bar;
}

std::unique_ptr<TStreamable> LoadGroup(TStream& s) {
  auto group = std::make_unique<TGroup>(TRect());
  LoadGroupInto(s, *group);
  return group;
}

// The title and number are overwritten by a successful load, and the frame that the constructor
// inserts is deleted by LoadGroupInto.
std::unique_ptr<TStreamable> LoadWindow(TStream& s) {
  auto window = std::make_unique<TWindow>(TRect(), "", wnNoNumber);
  LoadWindowInto(s, *window);
  return window;
}

std::unique_ptr<TStreamable> LoadBackground(TStream& s) {
  auto background = std::make_unique<TBackground>(TRect(), kDesktopPattern);
  LoadBackgroundInto(s, *background);
  return background;
}

std::unique_ptr<TStreamable> LoadDesktop(TStream& s) {
  auto desktop = std::make_unique<TDesktop>(TRect());
  LoadDesktopInto(s, *desktop);
  return desktop;
}

}  // namespace

void RegisterViews() {
  RegisterType(
      RecordOf<TView>(kViewStreamType, LoadView, StoreAs<TView, StoreView>));
  // A frame adds no stored fields, so it is stored as a plain TView; its own type number is what
  // brings it back as a TFrame.
  RegisterType(
      RecordOf<TFrame>(kFrameStreamType, LoadFrame, StoreAs<TView, StoreView>));
  RegisterType(RecordOf<TScrollBar>(kScrollBarStreamType, LoadScrollBar,
                                    StoreAs<TScrollBar, StoreScrollBar>));
  RegisterType(RecordOf<TGroup>(kGroupStreamType, LoadGroup,
                                StoreAs<TGroup, StoreGroup>));
  RegisterType(RecordOf<TWindow>(kWindowStreamType, LoadWindow,
                                 StoreAs<TWindow, StoreWindow>));
}

void RegisterApp() {
  RegisterType(RecordOf<TBackground>(kBackgroundStreamType, LoadBackground,
                                     StoreAs<TBackground, StoreBackground>));
  RegisterType(RecordOf<TDesktop>(kDesktopStreamType, LoadDesktop,
                                  StoreAs<TDesktop, StoreDesktop>));
}

void RegisterWidgetTypes() {
  RegisterViews();
  RegisterApp();
}

void StoreView(TStream& s, const TView& view) {
  PutInt16(s, view.Origin.x);
  PutInt16(s, view.Origin.y);
  PutInt16(s, view.Size.x, 0);
  PutInt16(s, view.Size.y, 0);
  PutInt16(s, view.Cursor.x);
  PutInt16(s, view.Cursor.y);
  s.Write8(view.GrowMode);
  s.Write8(view.DragMode);
  s.Write16(view.HelpCtx);
  const uint16_t state =
      view.Owner != nullptr ? view.Owner->StoredState(view) : view.State;
  s.Write16(state & ~kRunningStates);
  s.Write16(view.Options);
  s.Write16(view.EventMask);
}

// Reads everything into locals first, so a short or malformed stream leaves the view as it was
// built.
void LoadViewInto(TStream& s, TView& view) {
  TPoint origin, size, cursor;
  origin.x = s.ReadInt16();
  origin.y = s.ReadInt16();
  size.x = s.ReadInt16();
  size.y = s.ReadInt16();
  cursor.x = s.ReadInt16();
  cursor.y = s.ReadInt16();
  const uint8_t growMode = s.Read8();
  const uint8_t dragMode = s.Read8();
  const uint16_t helpCtx = s.Read16();
  const uint16_t state = s.Read16();
  const uint16_t options = s.Read16();
  const uint16_t eventMask = s.Read16();
  if (size.x < 0 || size.y < 0)
    s.Error(stFormatError);
  if (!s.Ok())
    return;
  // Set directly rather than through Locate, so nothing is redrawn or resized and no placement is
  // recorded; the group that takes the view in does that.
  view.Origin = LoadedOrigin(origin);
  view.Size = LoadedSize(size);
  view.Cursor = cursor;
  view.GrowMode = growMode;
  view.DragMode = dragMode;
  view.HelpCtx = helpCtx;
  // Masked again on loading, so that a stream with these bits set cannot produce a view that
  // believes it is focused or modal.
  view.State = state & ~kRunningStates;
  view.Options = options;
  view.EventMask = eventMask;
}

void StoreGroup(TStream& s, const TGroup& group) {
  StoreView(s, group);
  const std::vector<const TView*> stored = StoredSubViews(group);
  s.Write16(static_cast<uint16_t>(stored.size()));
  for (const TView* view : stored)
    s.Put(view);
  PutSubViewRef(s, group, group.Current);
}

int SubViewsLeftOut(const TGroup& group) {
  return std::max(0, group.SubViewCount() - StoredLimit(group));
}

void LoadGroupInto(TStream& s, TGroup& group) {
  // The constructor's own sub-views give way to those stored.
  while (TView* view = group.Front())
    group.Delete(view);
  LoadViewInto(s, group);
  const size_t count = s.Read16();
  if (count > s.Remaining() / kMinStoredObject)
    s.Error(stReadError);
  else if (count > static_cast<size_t>(StoredLimit(group)))
    s.Error(stFormatError);
  for (size_t i = 0; i < count && s.Ok(); ++i) {
    std::unique_ptr<TView> view = s.GetAs<TView>();
    if (view == nullptr) {
      s.Error(stFormatError);
      return;
    }
    // Inserting centres a view that asks for it; the stored place wins, as
    // the view may have been moved since, and becomes its placement.
    TView* p = view.get();
    const uint16_t options = p->Options;
    p->Options &= ~ofCentered;
    group.InsertBefore(std::move(view), group.Front());
    p->Options = options;
  }
  TView* current = GetSubViewRef(s, group);
  if (s.Ok())
    group.SetCurrent(current, SelectMode::Normal);
}

void StoreWindow(TStream& s, const TWindow& window) {
  StoreGroup(s, window);
  s.Write8(window.Flags);
  PutRect(s, window.ZoomRect);
  s.WriteInt16(window.Number);
  s.Write8(window.Palette);
  s.WriteStr(window.Title);
  // The frame was already stored as a sub-view; a reference avoids a second copy of it.
  PutSubViewRef(s, window, window.Frame);
}

void LoadWindowInto(TStream& s, TWindow& window) {
  // Must come before LoadGroupInto, which deletes the old frame and would leave this pointer
  // dangling. If loading fails, it stays null.
  window.Frame = nullptr;
  LoadGroupInto(s, window);
  const uint8_t flags = s.Read8();
  const TRect zoomRect = GetRect(s);
  const int16_t number = s.ReadInt16();
  const uint8_t palette = s.Read8();
  std::string title = s.ReadStr();
  TFrame* frame = GetSubViewRefAs<TFrame>(s, window);
  if (!s.Ok())
    return;
  window.Flags = flags;
  const TPoint zoomOrigin = LoadedOrigin(zoomRect.a);
  // The far corner is rebuilt from the limited origin and size, so limiting the origin moves the
  // rectangle without stretching it.
  window.ZoomRect = TRect(zoomOrigin, zoomOrigin + LoadedSize(zoomRect.Size()));
  window.Number = number;
  window.Palette = palette;
  window.Title = std::move(title);
  window.Frame = frame;
}

void StoreScrollBar(TStream& s, const TScrollBar& bar) {
  StoreView(s, bar);
  s.WriteInt32(bar.Value);
  s.WriteInt32(bar.MinVal);
  s.WriteInt32(bar.MaxVal);
  s.WriteInt32(bar.PgStep);
  s.WriteInt32(bar.ArStep);
}

void LoadScrollBarInto(TStream& s, TScrollBar& bar) {
  LoadViewInto(s, bar);
  const int value = s.ReadInt32();
  const int minVal = s.ReadInt32();
  const int maxVal = s.ReadInt32();
  const int pgStep = s.ReadInt32();
  const int arStep = s.ReadInt32();
  if (!s.Ok())
    return;
  // The bar's own rules: the range is never empty and holds the value; a
  // step moves towards the end its arrow points to.
  bar.MinVal = minVal;
  // MaxVal is settled before the clamp, which needs ordered limits. A stored range of 10 to 5 with
  // value 7 becomes 10 to 10 with value 10.
  bar.MaxVal = std::max(maxVal, minVal);
  bar.Value = std::clamp(value, bar.MinVal, bar.MaxVal);
  bar.PgStep = std::max(pgStep, 0);
  bar.ArStep = std::max(arStep, 0);
}

void StoreBackground(TStream& s, const TBackground& background) {
  StoreView(s, background);
  s.Write8(background.Pattern);
}

// On a failed pattern byte the background keeps its old pattern, though its view fields may
// already be loaded.
void LoadBackgroundInto(TStream& s, TBackground& background) {
  LoadViewInto(s, background);
  const uint8_t pattern = s.Read8();
  if (s.Ok())
    background.Pattern = pattern;
}

void StoreDesktop(TStream& s, const TDesktop& desktop) {
  StoreGroup(s, desktop);
  PutSubViewRef(s, desktop, desktop.Background);
  s.Write8(desktop.TileColumnsFirst ? 1 : 0);
}

void LoadDesktopInto(TStream& s, TDesktop& desktop) {
  // Cleared first for the same reason as a window's Frame: the sub-view it names is about to be
  // deleted.
  desktop.Background = nullptr;
  LoadGroupInto(s, desktop);
  TBackground* background = GetSubViewRefAs<TBackground>(s, desktop);
  const uint8_t columnsFirst = s.Read8();
  // Only 0 and 1 are ever written, so another value means the stream is malformed.
  if (columnsFirst > 1)
    s.Error(stFormatError);
  if (!s.Ok())
    return;
  desktop.Background = background;
  desktop.TileColumnsFirst = columnsFirst == 1;
}

void PutSubViewRef(TStream& s, const TGroup& group, const TView* view) {
  if (view == nullptr) {
    s.Write16(0);
    return;
  }
  const int index = group.IndexOf(view);
  if (index < 0) {
    s.Error(stPutError);
    return;
  }
  // A view that stays out of the stream is referred to as none.
  if (!view->Stored()) {
    s.Write16(0);
    return;
  }
  const std::vector<const TView*> stored = StoredSubViews(group);
  const auto at = std::find(stored.begin(), stored.end(), view);
  s.Write16(
      at == stored.end() ? 0 : static_cast<uint16_t>(at - stored.begin() + 1));
}

// Returns null both for a stored 0 and on an error, so callers must check the stream. A stored 3
// names SubViewAt(2).
TView* GetSubViewRef(TStream& s, const TGroup& group) {
  const int index = s.Read16();
  if (!s.Ok() || index == 0)
    return nullptr;
  if (index > group.SubViewCount()) {
    s.Error(stFormatError);
    return nullptr;
  }
  return group.SubViewAt(index - 1);
}
