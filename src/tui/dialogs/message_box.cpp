/*
 * Builds a dialog from a text and option bits, runs it and returns the command that ends it.
 * MessageBox measures the text and centres a box on the desktop, MessageBoxRect runs a box of
 * given bounds, and MakeMessageBox fills in the text and buttons. Measuring and drawing both rely
 * on WrapText and the same margins, so a change to the margins reaches both. FormatStr stands
 * apart and prepares texts for callers.
 */
#include "tui/dialogs/message_box.h"

#include <algorithm>
#include <array>

#include "tui/dialogs/button.h"
#include "tui/dialogs/dialog.h"
#include "tui/dialogs/static_text.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/program.h"

namespace {

// Indexed by the low two bits of the options, so the order must match the values of mfWarning to
// mfConfirmation.
constexpr std::array<std::string_view, 4> kTitles{"Warning", "Error",
                                                  "Information", "Confirm"};

struct ButtonKind {
  uint16_t Flag;
  std::string_view Title;
  Command Result;
};

// In the order they stand in the row.
constexpr std::array<ButtonKind, 4> kButtons{{
    {mfYesButton, "~Y~es", cmYes},
    {mfNoButton, "~N~o", cmNo},
    {mfOKButton, "O~K~", cmOK},
    {mfCancelButton, "Cancel", cmCancel},
}};

constexpr int kButtonWidth = 10;
constexpr int kButtonGap = 2;
constexpr TPoint kMinSize{40, 9};
// Columns and lines of the box around its text: the text starts at column
// 3 and line 2 and ends two columns and three lines (the buttons) before
// the box's edge.
constexpr int kTextLeft = 3;
constexpr int kTextTop = 2;
constexpr int kTextRightMargin = 2;
constexpr int kTextBottomMargin = 3;

// Counts only flags listed in kButtons, so the row's width agrees with the buttons MakeMessageBox
// inserts.
int ButtonCount(uint16_t options) {
  return static_cast<int>(std::count_if(
      kButtons.begin(), kButtons.end(),
      [&](const ButtonKind& k) { return (options & k.Flag) != 0; }));
}

}  // namespace

std::unique_ptr<TDialog> MakeMessageBox(const TRect& bounds,
                                        std::string_view text,
                                        uint16_t options) {
  // The mask keeps the index within the four titles whatever other bits are set.
  auto dialog = std::make_unique<TDialog>(bounds, kTitles[options & 0x3]);
  const TPoint size = dialog->Size;
  dialog->Insert(std::make_unique<TStaticText>(
      TRect(kTextLeft, kTextTop, size.x - kTextRightMargin,
            size.y - kTextBottomMargin),
      text));
  const int n = ButtonCount(options);
  const int rowWidth = n * kButtonWidth + (n - 1) * kButtonGap;
  // Centres the row: two buttons take 2 * 10 + 2 = 22 cells, so in a box 40 wide they start at
  // columns 9 and 21.
  int x = (size.x - rowWidth) / 2;
  bool first = true;
  for (const ButtonKind& kind : kButtons) {
    if (!(options & kind.Flag))
      continue;
    dialog->Insert(std::make_unique<TButton>(
        TRect(x, size.y - 3, x + kButtonWidth, size.y - 1), kind.Title,
        kind.Result, first ? bfDefault : bfNormal));
    first = false;
    x += kButtonWidth + kButtonGap;
  }
  // The focus goes round from the last button to the first.
  dialog->SelectNext(true);
  return dialog;
}

Command MessageBoxRect(const TRect& bounds,
                       std::string_view text,
                       uint16_t options) {
  // Both pointers are tested here as well because callers can come straight to this function
  // without passing through MessageBox.
  if (TProgram::Application == nullptr || TProgram::Desktop == nullptr)
    return cmCancel;
  return TProgram::Application->ExecuteDialog(
      MakeMessageBox(bounds, text, options), nullptr);
}

// For example, one line of 50 characters with an OK button on an 80 x 23 desktop gives width 55,
// height 9, left 12 and top 7.
Command MessageBox(std::string_view text, uint16_t options) {
  if (TProgram::Desktop == nullptr)
    return cmCancel;
  const TPoint room = TProgram::Desktop->Size;
  const int n = ButtonCount(options);
  const int margins = kTextLeft + kTextRightMargin;
  // As wide as the longest line and the button row need, as tall as the
  // text wrapped to that width needs, within the desktop.
  int longest = 0;
  for (const TTextRow& row : WrapText(text, room.x - margins))
    longest = std::max(longest, static_cast<int>(row.Text.size()));
  const int buttonRow = n * kButtonWidth + (n - 1) * kButtonGap;
  // Three buttons need 34 + 6 = 40 cells, just the minimum width; four need 52 and widen the box.
  int width = std::max({kMinSize.x, longest + margins, buttonRow + 6});
  width = std::min(width, room.x);
  // Wrapped again because the final width, not the desktop's, decides the number of rows. If the
  // desktop limits the height, the rows that don't fit are not shown.
  const int rows = static_cast<int>(WrapText(text, width - margins).size());
  const int height = std::min(
      std::max(kMinSize.y, rows + kTextTop + kTextBottomMargin), room.y);
  const int left = (room.x - width) / 2;
  const int top = (room.y - height) / 2;
  return MessageBoxRect(TRect(left, top, left + width, top + height), text,
                        options);
}

// Arguments are copied without being scanned, so a "%s" inside a file name stays as it is. A "%"
// at the end or before another character is kept too: "50%% of %s" with "disk" gives "50% of
// disk", and "100%" is unchanged.
std::string FormatStr(std::string_view format,
                      const std::vector<std::string_view>& args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == 's') {
        if (next < args.size())
          out += args[next++];
        ++i;
        continue;
      }
      if (format[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}
