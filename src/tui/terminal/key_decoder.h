// Turns what libtermkey decodes into the framework's inputs: keys as the
// PC keyboard reports them, mouse reports as cells and buttons.
#pragma once

#include <termkey.h>

#include <optional>
#include <string>
#include <string_view>

#include "tui/core/event.h"
#include "tui/terminal/terminal.h"

// The key code and shift state of a key; nothing for keys the PC keyboard
// has no code for (Alt with punctuation, F21 and up, characters outside
// code page 437) and for what is no key (mouse, position and mode reports).
// F13 to F20 are Shift with F3 to F10, as terminals of ten function keys
// a level send them (F11 and F12 are the PC's own).
//
// A character reported with Ctrl is a control key only for letters (and
// the few punctuation keys that make a control byte); a lower-case letter
// reported with Shift is the capital; Find and Select, which some
// terminals send for the editing keys, are Home and End; the code points
// kitty gives the keypad's keys are those keys.
std::optional<KeyDownEvent> DecodeKey(const TermKeyKey& key);

// A mouse report as libtermkey interprets it: line and column 1-based,
// buttons in xterm's numbering (1 left, 2 middle, 3 right, 4 and 5 the
// wheel), modifiers as libtermkey's TERMKEY_KEYMOD_ bits.
std::optional<TerminalInput> DecodeMouse(TermKeyMouseEvent event,
                                         int button,
                                         int line,
                                         int col,
                                         int modifiers);

// The text of a paste as the framework takes it: the characters code page
// 437 has, as its bytes, and no control characters (line ends among them)
// nor characters it lacks. The bytes are UTF-8, where a byte that begins
// no whole character is left out, or else, as libtermkey takes them
// without UTF-8, Latin-1.
std::string PastedText(std::string_view bytes, bool utf8);
