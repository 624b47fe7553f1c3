// The stored form of the framework's views, and their registration with
// the object streams. Every field is written little-endian on its own:
//
//   view:       Origin x, y, Size x, y, Cursor x, y (16-bit signed each),
//               GrowMode, DragMode (8), HelpCtx, State, Options,
//               EventMask (16)
//   group:      view, sub-view count (16), each sub-view with Put from the
//               back to the front, the current sub-view as a reference
//   window:     group, Flags (8), ZoomRect (4 x 16), Number (16),
//               Palette (8), Title (counted string), Frame as a reference
//   frame:      view
//   scroll bar: view, Value, MinVal, MaxVal, PgStep, ArStep (32-bit signed
//               each)
//   background: view, Pattern (8)
//   desktop:    group, Background as a reference, TileColumnsFirst (8)
//
// A sub-view reference is the 1-based index of the view among its group's
// stored sub-views, 0 for none (16). The state flags that describe a running
// program (active, selected, focused, modal, dragging, exposed) are neither
// stored nor taken from a stream: the group that loads a view makes it
// current, and the view becomes active when it is shown in an active owner.
// Loaded bounds (a view's and a window's ZoomRect) are brought within what
// a screen can have: sides of at most kMaxViewWidth cells, origins at most
// that far from the owner's; a negative size is a stFormatError.
//
// A group stores at most kMaxStoredSubViews sub-views, a desktop at most
// TDesktop::kMaxViews; one that holds more stores the front-most that fit,
// with its current view (and a desktop its background) among them, and a
// reference to a view left out is none. A stored count beyond that, or
// beyond what the bytes left could hold, is damage: stFormatError or
// stReadError.
//
// A program's own view classes store their base class with the Store...
// function and then their own fields, and load in the same order into an
// object they have just built with the Load...Into function, which replaces
// the sub-views the constructor made by those read.
#pragma once

#include <cstdint>

#include "tui/objects/stream.h"
#include "tui/widgets/group.h"

class TBackground;
class TDesktop;
class TScrollBar;
class TWindow;

// Type numbers of the framework's classes.
inline constexpr uint16_t kViewStreamType = 1;
inline constexpr uint16_t kFrameStreamType = 2;
inline constexpr uint16_t kScrollBarStreamType = 3;
inline constexpr uint16_t kGroupStreamType = 6;
inline constexpr uint16_t kWindowStreamType = 7;
inline constexpr uint16_t kBackgroundStreamType = 30;
inline constexpr uint16_t kDesktopStreamType = 31;

// TView, TFrame, TScrollBar, TGroup and TWindow.
void RegisterViews();
// TBackground and TDesktop.
void RegisterApp();
// Every class of the framework's views; the program calls it once before it
// reads or writes a stream.
void RegisterWidgetTypes();

void StoreView(TStream& s, const TView& view);
void LoadViewInto(TStream& s, TView& view);
void StoreGroup(TStream& s, const TGroup& group);
void LoadGroupInto(TStream& s, TGroup& group);
void StoreWindow(TStream& s, const TWindow& window);
void LoadWindowInto(TStream& s, TWindow& window);
void StoreScrollBar(TStream& s, const TScrollBar& bar);
void LoadScrollBarInto(TStream& s, TScrollBar& bar);
void StoreBackground(TStream& s, const TBackground& background);
void LoadBackgroundInto(TStream& s, TBackground& background);
void StoreDesktop(TStream& s, const TDesktop& desktop);
void LoadDesktopInto(TStream& s, TDesktop& desktop);

// The most sub-views a group's stored form holds: the count and the
// references are 16 bits.
inline constexpr int kMaxStoredSubViews = UINT16_MAX;

// How many of group's sub-views its stored form leaves out, 0 when it is
// stored whole; whoever stores a desktop can tell the user.
int SubViewsLeftOut(const TGroup& group);

// A reference to view, a sub-view of group or null; another view raises
// stPutError.
void PutSubViewRef(TStream& s, const TGroup& group, const TView* view);
// The sub-view a reference names, or null; an index beyond the sub-views
// raises stFormatError.
TView* GetSubViewRef(TStream& s, const TGroup& group);
// As GetSubViewRef, and a stFormatError with null when the view is no T.
template <class T>
T* GetSubViewRefAs(TStream& s, const TGroup& group) {
  TView* view = GetSubViewRef(s, group);
  if (view == nullptr)
    return nullptr;
  T* typed = dynamic_cast<T*>(view);
  if (typed == nullptr)
    s.Error(stFormatError);
  return typed;
}
