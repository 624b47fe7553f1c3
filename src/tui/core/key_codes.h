// The 16-bit key codes of the keyboard: scan code in the high byte,
// character in the low byte, as the PC BIOS reports them. Keys that have no
// character carry 0 in the low byte; Alt+letter carries the letter's scan
// code and 0.
#pragma once

#include <cstdint>
#include <string_view>

using KeyCode = uint16_t;

enum : KeyCode {
  kbNoKey = 0x0000,
  kbEsc = 0x011B,
  kbBack = 0x0E08,
  kbTab = 0x0F09,
  kbShiftTab = 0x0F00,
  kbEnter = 0x1C0D,
  kbKeypadEnter = 0xE00D,
  kbSpace = 0x3920,
  kbCtrlBack = 0x0E7F,
  kbCtrlEnter = 0x1C0A,

  kbUp = 0x4800,
  kbDown = 0x5000,
  kbLeft = 0x4B00,
  kbRight = 0x4D00,
  kbHome = 0x4700,
  kbEnd = 0x4F00,
  kbPgUp = 0x4900,
  kbPgDn = 0x5100,
  kbIns = 0x5200,
  kbDel = 0x5300,
  kbCtrlLeft = 0x7300,
  kbCtrlRight = 0x7400,
  kbCtrlEnd = 0x7500,
  kbCtrlPgDn = 0x7600,
  kbCtrlHome = 0x7700,
  kbCtrlPgUp = 0x8400,
  kbCtrlUp = 0x8D00,
  kbCtrlDown = 0x9100,
  kbCtrlIns = 0x9200,
  kbCtrlDel = 0x9300,
  kbShiftIns = 0x0500,
  kbShiftDel = 0x0700,
  kbAltBack = 0x0800,

  kbF1 = 0x3B00,
  kbF2 = 0x3C00,
  kbF3 = 0x3D00,
  kbF4 = 0x3E00,
  kbF5 = 0x3F00,
  kbF6 = 0x4000,
  kbF7 = 0x4100,
  kbF8 = 0x4200,
  kbF9 = 0x4300,
  kbF10 = 0x4400,
  kbShiftF1 = 0x5400,
  kbShiftF6 = 0x5900,
  kbShiftF10 = 0x5D00,
  kbCtrlF1 = 0x5E00,
  kbCtrlF5 = 0x6200,
  kbCtrlF10 = 0x6700,
  kbAltF1 = 0x6800,
  kbAltF3 = 0x6A00,
  kbAltF10 = 0x7100,

  kbAltA = 0x1E00,
  kbAltB = 0x3000,
  kbAltC = 0x2E00,
  kbAltD = 0x2000,
  kbAltE = 0x1200,
  kbAltF = 0x2100,
  kbAltG = 0x2200,
  kbAltH = 0x2300,
  kbAltI = 0x1700,
  kbAltJ = 0x2400,
  kbAltK = 0x2500,
  kbAltL = 0x2600,
  kbAltM = 0x3200,
  kbAltN = 0x3100,
  kbAltO = 0x1800,
  kbAltP = 0x1900,
  kbAltQ = 0x1000,
  kbAltR = 0x1300,
  kbAltS = 0x1F00,
  kbAltT = 0x1400,
  kbAltU = 0x1600,
  kbAltV = 0x2F00,
  kbAltW = 0x1100,
  kbAltX = 0x2D00,
  kbAltY = 0x1500,
  kbAltZ = 0x2C00,

  kbCtrlA = 0x1E01,
  kbCtrlE = 0x1205,
  kbCtrlF = 0x2106,
  kbCtrlG = 0x2207,
  kbCtrlM = 0x320D,
  kbCtrlN = 0x310E,
  kbCtrlT = 0x1414,
  kbCtrlY = 0x1519,
};

// Shift states reported beside a key; the framework uses them for
// Shift-selection and Shift-resizing.
enum : uint8_t {
  kbShift = 0x03,
  kbCtrlShift = 0x04,
  kbAltShift = 0x08,
};

// The scan code of a letter or digit key ('A'..'Z', 'a'..'z', '0'..'9');
// 0 for any other character.
uint8_t ScanCodeOf(char c);

// The key code Alt plus c gives (kbAltA for 'a' or 'A'); 0 when c has none.
KeyCode AltCodeOf(char c);

// The letter or digit of an Alt key code, upper case; 0 for other codes.
char AltCharOf(KeyCode code);

// The code a plain, Shift or Ctrl press of a printable character gives:
// scan code of the key and the character.
KeyCode CharKeyCode(char c);

// The code Ctrl plus a letter gives: the letter's scan code and 1..26.
KeyCode CtrlCodeOf(char letter);

// The hot letter of a control's or a menu item's text: the character that
// follows the first "~" ("O~K~", "~F~ile"), upper case; 0 when the text
// marks none.
char HotKey(std::string_view text);
