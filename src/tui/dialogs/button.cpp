/*
 * Draws a push button and turns mouse, key and broadcast events into its command. HandleEvent
 * decides when to call Press, which sends the command out. The default role moves by broadcast: a
 * focus change goes through SetState to MakeDefault, and the bfDefault button clears or sets its
 * AmDefault on hearing the message. The sfDisabled state mirrors the command set, first in the
 * constructor and then at each cmCommandSetChanged.
 */
#include "tui/dialogs/button.h"

#include <algorithm>

#include "tui/dialogs/dialog.h"
#include "tui/widgets/group.h"

namespace {

// The shadow's pieces: the half cell at the top right, the right side and
// the half cells along the bottom.
constexpr uint8_t kShadowTop = 220;
constexpr uint8_t kShadowSide = 219;
constexpr uint8_t kShadowBottom = 223;

}  // namespace

TButton::TButton(const TRect& bounds,
                 std::string_view title,
                 ::Command command,
                 uint8_t flags)
    : TView(bounds),
      Title(title),
      Command(command),
      Flags(flags),
      AmDefault(flags & bfDefault) {
  // The pre-process and post-process options bring in keys while another view has the focus, which
  // the hot letter needs.
  Options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  EventMask |= evBroadcast;
  if (!CommandEnabled(command))
    State |= sfDisabled;
}

void TButton::Draw() {
  DrawState(false);
}

void TButton::DrawState(bool down) {
  // The low byte colours the face and plain title, the high byte the hot letter. A disabled button
  // uses entry 4 for both, so its hot letter does not stand out.
  uint16_t face;
  if (State & sfDisabled)
    face = GetColor(0x0404);
  else if (State & sfFocused)
    face = GetColor(0x0703);
  else if (AmDefault)
    face = GetColor(0x0602);
  else
    face = GetColor(0x0501);
  const auto faceAttr = static_cast<uint8_t>(face);
  const auto shadow = static_cast<uint8_t>(GetColor(8));
  // The face is one column narrower and one line shorter than the view;
  // pressed in, it moves one column right over its shadow.
  const int w = Size.x - 1;
  const int shift = down ? 1 : 0;
  const int titleRow = (Size.y - 2) / 2;
  TDrawBuffer b;
  for (int y = 0; y < Size.y - 1; ++y) {
    b.MoveChar(0, ' ', shadow, Size.x);
    b.MoveChar(shift, ' ', faceAttr, w);
    if (y == titleRow) {
      const int len = CStrLen(Title);
      // In a view 10 wide, "O~K~" has length 2 and w is 9, so the title starts at column 3. A
      // title wider than the face starts at 0.
      const int at = (Flags & bfLeftJust) ? 1 : std::max(0, (w - len) / 2);
      b.MoveCStr(shift + at, Title, face);
    }
    if (!down)
      b.MoveChar(w, y == 0 ? kShadowTop : kShadowSide, shadow, 1);
    WriteLine(0, y, Size.x, 1, b);
  }
  b.MoveChar(0, ' ', shadow, Size.x);
  if (!down)
    b.MoveChar(1, kShadowBottom, shadow, w);
  WriteLine(0, Size.y - 1, Size.x, 1, b);
}

TPalette TButton::GetPalette() const {
  return TPalette("\x0A\x0B\x0C\x0D\x0E\x0E\x0E\x0F");
}

void TButton::HandleEvent(TEvent& event) {
  const TRect faceRect(0, 0, Size.x - 1, Size.y - 1);
  if (event.What == evMouseDown) {
    // A press on the shadow is no press on the button.
    if (!faceRect.Contains(MakeLocal(event.Mouse.Where))) {
      ClearEvent(event);
      return;
    }
    // The switch below reads event.What again, so if the base handler clears the press, nothing
    // more happens here.
    if (Flags & bfGrabFocus)
      TView::HandleEvent(event);
  }
  switch (event.What) {
    case evMouseDown:
      if (!(State & sfDisabled)) {
        // The button shows pressed while the mouse is held on its face,
        // and presses when let go there.
        bool down = false;
        // The first pass tests the press itself, later ones each move or auto event. down holds
        // the last state drawn, so dragging off the face and releasing there leaves it false and
        // sends nothing.
        do {
          const bool on = faceRect.Contains(MakeLocal(event.Mouse.Where));
          if (on != down) {
            down = on;
            DrawState(down);
          }
        } while (MouseEvent(event, evMouseMove | evMouseAuto));
        if (down) {
          DrawState(false);
          Press();
        }
      }
      ClearEvent(event);
      break;
    case evKeyDown:
      if (IsHotKeyEvent(event, HotKey(Title), *this) ||
          ((State & sfFocused) && event.KeyDown.Code == kbSpace)) {
        Press();
        ClearEvent(event);
      }
      break;
    case evBroadcast:
      switch (event.Message.Command) {
        case cmDefault:
          if (AmDefault && !(State & sfDisabled)) {
            Press();
            ClearEvent(event);
          }
          break;
        case cmGrabDefault:
        case cmReleaseDefault:
          // Only a bfDefault button answers, so one that has just taken the role is not affected
          // by its own broadcast.
          if (Flags & bfDefault) {
            AmDefault = event.Message.Command == cmReleaseDefault;
            DrawView();
          }
          break;
        case cmCommandSetChanged: {
          const bool enabled = CommandEnabled(Command);
          // Equality means the flag contradicts the command set, so the state changes and redraws
          // only when needed.
          if (enabled == static_cast<bool>(State & sfDisabled))
            SetState(sfDisabled, !enabled);
          break;
        }
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void TButton::SetState(uint16_t state, bool enable) {
  TView::SetState(state, enable);
  if (state & (sfSelected | sfActive | sfFocused | sfDisabled))
    DrawView();
  if (state & sfFocused)
    MakeDefault(enable);
}

// A bfDefault button must return early: on losing the focus it would otherwise set its own
// AmDefault to false, and Enter would no longer press it.
void TButton::MakeDefault(bool enable) {
  if (Flags & bfDefault)
    return;
  Message(Owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
  AmDefault = enable;
  DrawView();
}

// The history broadcast goes first, so its receivers hear it before the command is acted on.
void TButton::Press() {
  Message(Owner, evBroadcast, cmRecordHistory, nullptr);
  if (Flags & bfBroadcast) {
    Message(Owner, evBroadcast, Command, this);
  } else {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = Command;
    e.Message.InfoPtr = this;
    PutEvent(e);
  }
}
