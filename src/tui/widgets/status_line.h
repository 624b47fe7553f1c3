// TStatusLine: the line at the bottom of the program that shows the keys
// that matter now and turns them, and clicks on them, into commands. It
// holds several definitions, one for each range of help contexts, and
// shows the one that holds the context of the view in use.
//
//   auto line = std::make_unique<TStatusLine>(r, std::vector{
//       StatusDef(0, 0xFFFF, {StatusKey("~F2~ Save", kbF2, cmSave),
//                             StatusKey("~Alt+X~ Exit", kbAltX, cmQuit)})
//           .Add(StdStatusKeys())});
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tui/widgets/view.h"

struct TStatusItem {
  // Code page 437 text with "~" around the key's name; an empty text
  // makes an item that only listens for its key.
  std::string Text;
  ::KeyCode KeyCode = kbNoKey;
  ::Command Command = 0;
};

struct TStatusDef {
  // The help contexts, Min to Max inclusive, this definition is for.
  uint16_t Min = 0;
  uint16_t Max = 0xFFFF;
  std::vector<TStatusItem> Items;

  // Appends more items, such as StdStatusKeys().
  TStatusDef& Add(const std::vector<TStatusItem>& more);
};

TStatusItem StatusKey(std::string_view text, KeyCode key, Command command);
TStatusDef StatusDef(uint16_t min,
                     uint16_t max,
                     std::vector<TStatusItem> items);
// The keys every program understands, without text: Alt+X quits, F10
// opens the menu, Alt+F3 closes, F5 zooms, Ctrl+F5 resizes, F6 and
// Shift+F6 go to the next and previous window.
std::vector<TStatusItem> StdStatusKeys();

class TStatusLine : public TView {
 public:
  TStatusLine(const TRect& bounds, std::vector<TStatusDef> defs);

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  // Normal, disabled, shortcut, selected, selected disabled, selected
  // shortcut: entries 2 to 7 of the application palette.
  TPalette GetPalette() const override;

  // Shows the definition for the help context of the modal view in use
  // (or of the owner's current view when none runs).
  void Update();
  // A note at the right end of the line, after the items (code page 437
  // text), until ClearNote; the program clears it at the next key or
  // mouse press.
  void SetNote(std::string_view note);
  void ClearNote();
  const std::string& Note() const { return note_; }

 private:
  const TStatusDef* FindDef(uint16_t helpCtx) const;
  // Where a visible item lies on the line; empty when it does not fit.
  TRect ItemRect(const TStatusItem& item) const;
  const TStatusItem* ItemAt(TPoint local) const;

  std::vector<TStatusDef> defs_;
  const TStatusDef* def_ = nullptr;
  // The item under the held mouse button.
  const TStatusItem* pressed_ = nullptr;
  std::string note_;
};
