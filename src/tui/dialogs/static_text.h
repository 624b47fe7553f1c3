// TStaticText: text that a dialog shows and the user cannot change.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tui/widgets/view.h"

// The byte that, at the start of a line, centres that line.
inline constexpr char kCenterMark = '\x03';

class TStaticText : public TView {
 public:
  // Code page 437 text. A CR (13) starts a new line; a line that begins
  // with kCenterMark is centred; longer lines wrap at word boundaries to
  // the view's width. Lines past the view's height are not shown.
  TStaticText(const TRect& bounds, std::string_view text);

  // The wrapped text, with blanks after it to the view's edges.
  void Draw() override;
  // 1 text: the dialog's static text colour.
  TPalette GetPalette() const override;

  // The text to show; a view that shows changing text overrides it.
  virtual std::string GetText() const;

  std::string Text;
};

// How TStaticText breaks text into the rows of a view width cells wide:
// each row's bytes, and whether it is centred. Exposed for views that lay
// out text the same way (message boxes size themselves with it).
struct TTextRow {
  std::string Text;
  bool Centered = false;
};
std::vector<TTextRow> WrapText(std::string_view text, int width);
