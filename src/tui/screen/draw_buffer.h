// One line of cells that a view composes before writing it: the
// framework's TDrawBuffer. Positions past the end are ignored, so callers
// need not clip.
#pragma once

#include <cstdint>
#include <string_view>

#include "tui/screen/screen_buffer.h"

// The widest line a view can write; wider terminals show the rest blank.
inline constexpr int kMaxViewWidth = 1024;

class TDrawBuffer {
 public:
  // Sets count cells from indent on to c; a c of 0 keeps the characters,
  // an attr of 0 keeps the attributes.
  void MoveChar(int indent, uint8_t c, uint8_t attr, int count);
  // Writes the bytes of s from indent on; returns how many were written.
  int MoveStr(int indent, std::string_view s, uint8_t attr);
  // Writes s with "~" switching between the low byte of attrs (normal) and
  // the high byte (highlight); the "~" bytes are not shown. Returns the
  // number of cells written.
  int MoveCStr(int indent, std::string_view s, uint16_t attrs);
  // Copies count cells' characters from src with attr (0 keeps the
  // attributes in place).
  void MoveBuf(int indent, const uint8_t* src, uint8_t attr, int count);
  void PutAttribute(int indent, uint8_t attr);
  void PutChar(int indent, uint8_t c);

  const TScreenCell* Data() const { return cells_; }
  const TScreenCell& operator[](int i) const { return cells_[i]; }

 private:
  TScreenCell cells_[kMaxViewWidth];
};

// The number of cells a "~"-marked text takes.
int CStrLen(std::string_view s);
