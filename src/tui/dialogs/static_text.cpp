/*
 * Breaks a text into rows and paints them in a view. WrapText does the layout without touching any
 * view, so others can measure a text with it, and Draw calls it afresh each time, which picks up a
 * changed size or an overridden GetText.
 */
#include "tui/dialogs/static_text.h"

#include <algorithm>

namespace {

bool IsLineBreak(char c) {
  return c == '\r' || c == '\n';
}

}  // namespace

TStaticText::TStaticText(const TRect& bounds, std::string_view text)
    : TView(bounds), Text(text) {}

std::vector<TTextRow> WrapText(std::string_view text, int width) {
  std::vector<TTextRow> rows;
  // A width of 0 must not reach the loop below: it would take no characters and never finish a
  // line.
  if (width <= 0)
    return rows;
  const auto w = static_cast<size_t>(width);
  size_t p = 0;
  // The test includes p equal to the size, so an empty text gives one empty row and a line break
  // at the end adds one.
  while (p <= text.size()) {
    size_t end = p;
    while (end < text.size() && !IsLineBreak(text[end]))
      ++end;
    std::string_view line = text.substr(p, end - p);
    // Only the start of a source line is checked, but every row wrapped from it inherits the flag.
    // The mark is removed before measuring, so it takes no cell.
    const bool centered = !line.empty() && line.front() == kCenterMark;
    if (centered)
      line.remove_prefix(1);
    // A line that does not fit breaks at the last blank that lets the
    // part before it fit, or inside a word too long for any row; the
    // blanks at a break are dropped.
    do {
      size_t take = line.size();
      if (take > w) {
        take = w;
        // A blank right at w lets a full row stand. "hello big world" at width 10 has none there,
        // so the search finds the blank at 9, giving "hello big" and "world".
        const size_t blank = line[w] == ' ' ? w : line.rfind(' ', w - 1);
        if (blank != std::string_view::npos && blank > 0)
          take = blank;
      }
      std::string_view row = line.substr(0, take);
      line.remove_prefix(take);
      // Blanks are trimmed only at a wrap, so a line's own indent and the trailing blanks of its
      // last row survive.
      if (!line.empty()) {
        while (!row.empty() && row.back() == ' ')
          row.remove_suffix(1);
        while (!line.empty() && line.front() == ' ')
          line.remove_prefix(1);
      }
      rows.push_back(TTextRow{std::string(row), centered});
    } while (!line.empty());
    if (end >= text.size())
      break;
    // CR LF counts as one break.
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
      ++end;
    p = end + 1;
  }
  return rows;
}

void TStaticText::Draw() {
  const auto color = static_cast<uint8_t>(GetColor(1));
  const std::vector<TTextRow> rows = WrapText(GetText(), Size.x);
  TDrawBuffer b;
  for (int y = 0; y < Size.y; ++y) {
    // The buffer is reused for every row, so it is blanked first to remove the previous text.
    b.MoveChar(0, ' ', color, Size.x);
    if (y < static_cast<int>(rows.size())) {
      const TTextRow& row = rows[static_cast<size_t>(y)];
      const int len = static_cast<int>(row.Text.size());
      b.MoveStr(row.Centered ? std::max(0, (Size.x - len) / 2) : 0, row.Text,
                color);
    }
    WriteLine(0, y, Size.x, 1, b);
  }
}

TPalette TStaticText::GetPalette() const {
  return TPalette("\x06");
}

std::string TStaticText::GetText() const {
  return Text;
}
