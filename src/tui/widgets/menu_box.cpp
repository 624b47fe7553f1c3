/*
 * Paints a sub-menu as a framed column and works out the size and place of its box. Item i stands
 * on row i + 1, between the border rows, and drawing, hit testing and measuring all count on that.
 * RightText serves both Draw and BoundsFor, so the width reserved is the width painted.
 */
#include "tui/widgets/menu_box.h"

#include <algorithm>
#include <string_view>

namespace {

// Box-drawing characters of code page 437.
constexpr uint8_t kTopLeft = 218;
constexpr uint8_t kTopRight = 191;
constexpr uint8_t kBottomLeft = 192;
constexpr uint8_t kBottomRight = 217;
constexpr uint8_t kHorizontal = 196;
constexpr uint8_t kVertical = 179;
constexpr uint8_t kTeeLeft = 195;
constexpr uint8_t kTeeRight = 180;

// What stands at the right of an item: its key's name, or an arrow that
// tells a sub-menu opens from it.
std::string_view RightText(const TMenuItem& item) {
  // A sub-menu that has a Param shows it in place of the arrow.
  if (item.Param.empty() && item.SubMenu != nullptr)
    return "\x10";
  return item.Param;
}

}  // namespace

TMenuBox::TMenuBox(const TRect& bounds, TMenu* menu, TMenuView* parent)
    : TMenuView(bounds, menu, parent) {
  State |= sfShadow;
}

void TMenuBox::Draw() {
  const auto frame = static_cast<uint8_t>(GetColor(1));
  TDrawBuffer b;
  auto frameLine = [&](int y, uint8_t left, uint8_t fill, uint8_t right) {
    b.MoveChar(0, left, frame, 1);
    b.MoveChar(1, fill, frame, Size.x - 2);
    b.MoveChar(Size.x - 1, right, frame, 1);
    WriteLine(0, y, Size.x, 1, b);
  };
  frameLine(0, kTopLeft, kHorizontal, kTopRight);
  const int rows = Size.y - 2;
  for (int i = 0; i < rows; ++i) {
    const int y = i + 1;
    // A box taller than its menu gets empty framed rows below the last item.
    if (i >= static_cast<int>(Menu->Items.size())) {
      frameLine(y, kVertical, ' ', kVertical);
      continue;
    }
    const TMenuItem& item = Menu->Items[i];
    if (item.IsSeparator()) {
      frameLine(y, kTeeLeft, kHorizontal, kTeeRight);
      continue;
    }
    const uint16_t colors = ItemColors(item, &item == Current);
    const auto text = static_cast<uint8_t>(colors & 0xFF);
    b.MoveChar(0, kVertical, frame, 1);
    b.MoveChar(1, ' ', text, Size.x - 2);
    b.MoveCStr(2, item.Name, colors);
    const std::string_view right = RightText(item);
    // Ends one blank short of the border: in a box 20 wide, "F3" takes columns 16 and 17.
    b.MoveStr(Size.x - 2 - static_cast<int>(right.size()), right, text);
    b.MoveChar(Size.x - 1, kVertical, frame, 1);
    WriteLine(0, y, Size.x, 1, b);
  }
  frameLine(Size.y - 1, kBottomLeft, kHorizontal, kBottomRight);
}

TRect TMenuBox::GetItemRect(const TMenuItem& item) const {
  // The row comes from the item's position in the vector, so item must be an element of this
  // menu's Items and not a copy.
  const int y = static_cast<int>(&item - Menu->Items.data()) + 1;
  return TRect(1, y, Size.x - 1, y + 1);
}

TRect TMenuBox::BoundsFor(const TMenu& menu, TPoint at, const TRect& limits) {
  int inner = 0;
  for (const TMenuItem& item : menu.Items) {
    if (item.IsSeparator())
      continue;
    int width = CStrLen(item.Name);
    const std::string_view right = RightText(item);
    if (!right.empty())
      width += 2 + static_cast<int>(right.size());
    // A name of length 7 with "F3" needs 7 + 2 + 2 = 11 columns, which makes the box 15 wide.
    inner = std::max(inner, width);
  }
  // A blank on each side of the text, and the two borders.
  TPoint size{inner + 4, static_cast<int>(menu.Items.size()) + 2};
  // Cut the size before placing the box: the corner limits below then cannot cross. With limits
  // from 0 to 80 and a width of 15, a corner asked for at 70 moves to 65.
  size.x = std::min(size.x, limits.Width());
  size.y = std::min(size.y, limits.Height());
  at.x = std::max(limits.a.x, std::min(at.x, limits.b.x - size.x));
  at.y = std::max(limits.a.y, std::min(at.y, limits.b.y - size.y));
  return TRect(at, at + size);
}
