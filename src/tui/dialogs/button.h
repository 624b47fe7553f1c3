// TButton: a push button with a shadow that sends its command when
// pressed.
#pragma once

#include <string>
#include <string_view>

#include "tui/widgets/view.h"

// Button flags.
enum : uint8_t {
  bfNormal = 0x00,
  // Pressed by Enter anywhere in the dialog (the cmDefault broadcast).
  bfDefault = 0x01,
  // The title starts at the left instead of being centred.
  bfLeftJust = 0x02,
  // Press() broadcasts the command instead of putting it in the queue.
  bfBroadcast = 0x04,
  // A click focuses the button before pressing it; without this flag a
  // click leaves the focus where it is.
  bfGrabFocus = 0x08,
};

class TButton : public TView {
 public:
  // title marks its hot letter with "~" ("O~K~"). The bounds take the
  // shadow too: a 10 x 2 button has a 9 x 1 face.
  TButton(const TRect& bounds,
          std::string_view title,
          ::Command command,
          uint8_t flags);

  void Draw() override;
  // 1 normal text, 2 default text, 3 selected text, 4 disabled text,
  // 5 normal shortcut, 6 default shortcut, 7 selected shortcut, 8 shadow.
  TPalette GetPalette() const override;
  // Pressed by Space while focused, by a click released on its face, by
  // its hot letter (Alt+letter; the plain letter when the focused control
  // takes no text) and, while it holds the default role, by cmDefault
  // (the dialog's Enter; a focused button holds the role). Inert and grey
  // while its command is disabled.
  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t state, bool enable) override;

  // Draws the face up, or pressed in (shifted right, without shadow).
  void DrawState(bool down);
  // For a button without bfDefault: takes the default role while it has
  // the focus (so Enter presses it), telling the default button to give
  // it up, or hands it back.
  void MakeDefault(bool enable);
  // Broadcasts cmRecordHistory to the owner, then sends the command: an
  // evCommand event put in the queue, or with bfBroadcast a broadcast to
  // the owner; either way with this button as InfoPtr.
  virtual void Press();

  std::string Title;
  ::Command Command;
  uint8_t Flags;
  // Whether the button shows as the default one now.
  bool AmDefault;
};
