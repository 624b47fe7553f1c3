/*
 * Draws a control's caption and sends clicks and hot keys on to that control as a focus request,
 * while the control's focus broadcasts set Light, which picks the colours.
 */
#include "tui/dialogs/label.h"

#include "tui/dialogs/dialog.h"
#include "tui/widgets/group.h"

TLabel::TLabel(const TRect& bounds, std::string_view text, TView* link)
    : TStaticText(bounds, text), Link(link) {
  Options |= ofPreProcess | ofPostProcess;
  EventMask |= evBroadcast;
}

void TLabel::Draw() {
  // The low byte colours the text and the high byte the hot letter: entries 2 and 4 when lit, else
  // 1 and 3.
  const uint16_t colors = GetColor(Light ? 0x0402 : 0x0301);
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<uint8_t>(colors), Size.x);
  b.MoveCStr(1, Text, colors);
  WriteLine(0, 0, Size.x, 1, b);
  b.MoveChar(0, ' ', static_cast<uint8_t>(colors), Size.x);
  WriteLine(0, 1, Size.x, Size.y - 1, b);
}

TPalette TLabel::GetPalette() const {
  return TPalette("\x07\x08\x09\x09");
}

void TLabel::FocusLink(TEvent& event) {
  if (Link != nullptr && (Link->Options & ofSelectable) &&
      !(Link->State & sfDisabled))
    Link->Focus();
  // The event is used up even when the link cannot take the focus.
  ClearEvent(event);
}

void TLabel::HandleEvent(TEvent& event) {
  TStaticText::HandleEvent(event);
  if (event.What == evMouseDown) {
    FocusLink(event);
  } else if (event.What == evKeyDown) {
    if (IsHotKeyEvent(event, HotKey(Text), *this))
      FocusLink(event);
  } else if (event.What == evBroadcast && Link != nullptr &&
             event.Message.InfoPtr == Link &&
             (event.Message.Command == cmReceivedFocus ||
              event.Message.Command == cmReleasedFocus)) {
    Light = event.Message.Command == cmReceivedFocus;
    DrawView();
  }
}
