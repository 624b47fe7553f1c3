// What the framework's views receive: keys, mouse actions, commands and
// broadcasts. One event is one of these kinds; the fields of the others
// are left at their defaults.
#pragma once

#include <cstdint>
#include <string_view>

#include "tui/core/commands.h"
#include "tui/core/geometry.h"
#include "tui/core/key_codes.h"

enum : uint16_t {
  evNothing = 0x0000,
  evMouseDown = 0x0001,
  evMouseUp = 0x0002,
  evMouseMove = 0x0004,
  evMouseAuto = 0x0008,
  evKeyDown = 0x0010,
  evMouseWheel = 0x0020,
  evPaste = 0x0040,
  evCommand = 0x0100,
  evBroadcast = 0x0200,

  evMouse = evMouseDown | evMouseUp | evMouseMove | evMouseAuto | evMouseWheel,
  evKeyboard = evKeyDown | evPaste,
  evMessage = 0xFF00,
};

// Mouse buttons, as a set.
enum : uint8_t {
  mbLeftButton = 0x01,
  mbRightButton = 0x02,
  mbMiddleButton = 0x04,
};

// Wheel directions of an evMouseWheel event.
enum : uint8_t {
  mwUp = 0x01,
  mwDown = 0x02,
};

struct MouseEventType {
  TPoint Where;            // global, in screen cells
  uint8_t Buttons = 0;     // buttons held down during the event
  uint8_t Wheel = 0;       // mwUp or mwDown for evMouseWheel
  bool Double = false;     // a press that completes a double click
  uint8_t ShiftState = 0;  // kbShift, kbCtrlShift, kbAltShift
};

struct KeyDownEvent {
  KeyCode Code = kbNoKey;
  uint8_t ShiftState = 0;

  uint8_t CharCode() const { return Code & 0xFF; }
};

// Text pasted into the terminal, as one event however long it is: code
// page 437 characters without control characters (line ends included).
// The program keeps the text until it reads the next paste.
struct PasteEvent {
  std::string_view Text;
};

struct MessageEvent {
  uint16_t Command = 0;  // one of the cm commands
  void* InfoPtr = nullptr;
};

struct TEvent {
  uint16_t What = evNothing;
  MouseEventType Mouse;
  KeyDownEvent KeyDown;
  PasteEvent Paste;
  MessageEvent Message;
};

// The kinds that travel along the focus chain and those that go to the view
// under the mouse.
inline constexpr uint16_t kFocusedEvents = evKeyboard | evCommand;
inline constexpr uint16_t kPositionalEvents = evMouse;
