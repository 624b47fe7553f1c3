#include "tui/widgets/desktop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tui/widgets/background.h"
#include "tui/widgets/window.h"

namespace {

bool Tileable(const TView* v) {
  return (v->Options & ofTileable) && (v->State & sfVisible);
}

// The tileable windows, front to back; no more than most of them.
std::vector<TView*> TileableViews(const TGroup& g, size_t most = SIZE_MAX) {
  std::vector<TView*> views;
  for (int i = g.SubViewCount() - 1; i >= 0 && views.size() < most; --i) {
    if (Tileable(g.SubViewAt(i)))
      views.push_back(g.SubViewAt(i));
  }
  return views;
}

int ISqrt(int n) {
  // The floating-point root is only a first guess; the loops correct it until r * r <= n < (r + 1)
  // * (r + 1).
  int r = static_cast<int>(std::sqrt(static_cast<double>(n)));
  while (r * r > n)
    --r;
  while ((r + 1) * (r + 1) <= n)
    ++r;
  return r;
}

// Splits n into cols x rows as close to square as n allows; the larger
// number goes to the lines when favorY.
void MostEqualDivisors(int n, int& cols, int& rows, bool favorY) {
  // n must be at least 1, or the divisions by i fail. With favorY, 6 gives 2 columns of 3 lines; 5
  // gives 2 by 2 with one window left over, which Tile places.
  int i = ISqrt(n);
  if (n % i != 0 && n % (i + 1) == 0)
    ++i;
  if (i < n / i)
    i = n / i;
  if (favorY) {
    cols = n / i;
    rows = i;
  } else {
    rows = n / i;
    cols = i;
  }
}

int DividerLoc(int lo, int hi, int num, int pos) {
  // Neighbours compute their shared edge from the same pos, so rounding leaves no gaps: 0 to 80 in
  // 3 parts gives 0, 26, 53, 80.
  return static_cast<int>(static_cast<long>(hi - lo) * pos / num + lo);
}

}  // namespace

TDesktop::TDesktop(const TRect& bounds) : TGroup(bounds) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  Background =
      Insert(std::make_unique<TBackground>(GetExtent(), kDesktopPattern));
}

void TDesktop::HandleEvent(TEvent& event) {
  TGroup::HandleEvent(event);
  if (event.What != evCommand)
    return;
  switch (event.Message.Command) {
    case cmNext:
      // The window at the back comes to the front, so repeated presses
      // visit every window.
      if (Valid(cmReleasedFocus))
        SelectNext(true);
      break;
    case cmPrev:
      if (Current != nullptr && Valid(cmReleasedFocus))
        Current->PutInFrontOf(Background);
      break;
    default:
      // Other commands stay uncleared, so the caller can still act on them.
      return;
  }
  ClearEvent(event);
}

TRect TDesktop::SubViewBounds(TView& view) {
  const auto* window = dynamic_cast<const TWindow*>(&view);
  if (window == nullptr)
    return view.CalcBounds();
  const TRect extent = GetExtent();
  return view.KeepInside(window->IsZoomed() ? extent : view.Placement().Bounds,
                         extent);
}

void TDesktop::Tile(const TRect& r) {
  const std::vector<TView*> views = TileableViews(*this);
  const int n = static_cast<int>(views.size());
  if (n == 0)
    return;
  int cols, rows;
  MostEqualDivisors(n, cols, rows, !TileColumnsFirst);
  if (r.Width() / cols == 0 || r.Height() / rows == 0) {
    TileError();
    return;
  }
  // The last columns take one window more when n does not divide evenly.
  const int leftOver = n % cols;
  // Positions below shortCols lie in columns of the normal height. With 5 windows in 2 columns,
  // positions 0 and 1 fill the first and 2 to 4 the second.
  const int shortCols = (cols - leftOver) * rows;
  int pos = n - 1;
  for (TView* v : views) {
    int x, y, lines;
    if (pos < shortCols) {
      x = pos / rows;
      y = pos % rows;
      lines = rows;
    } else {
      x = (pos - shortCols) / (rows + 1) + (cols - leftOver);
      y = (pos - shortCols) % (rows + 1);
      lines = rows + 1;
    }
    v->Locate(TRect(DividerLoc(r.a.x, r.b.x, cols, x),
                    DividerLoc(r.a.y, r.b.y, lines, y),
                    DividerLoc(r.a.x, r.b.x, cols, x + 1),
                    DividerLoc(r.a.y, r.b.y, lines, y + 1)));
    --pos;
  }
}

void TDesktop::Cascade(const TRect& r) {
  // The smallest size of the window in front tells how many steps fit; the
  // windows are counted no further than one past that, so a desktop of
  // more windows than fit costs what fits.
  const std::vector<TView*> front = TileableViews(*this, 1);
  if (front.empty())
    return;
  TPoint min, max;
  front.front()->SizeLimits(min, max);
  const int fit = std::min(r.Width() - min.x, r.Height() - min.y);
  if (fit < 1) {
    TileError();
    return;
  }
  const std::vector<TView*> views =
      TileableViews(*this, static_cast<size_t>(fit) + 1);
  const int n = static_cast<int>(views.size());
  if (n > fit) {
    TileError();
    return;
  }
  int offset = n - 1;
  for (TView* v : views) {
    TRect nr = r;
    nr.a.x += offset;
    nr.a.y += offset;
    v->Locate(nr);
    --offset;
  }
}

void TDesktop::TileError() {}
