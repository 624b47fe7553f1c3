// The framework's picture of the terminal: a grid of cells, each a code
// page 437 byte and a colour attribute (background in the high nibble,
// foreground in the low one, the PC text-mode layout). Views draw into it;
// the terminal backend shows it.
#pragma once

#include <cstdint>
#include <vector>

#include "tui/core/geometry.h"

struct TScreenCell {
  uint8_t Char = ' ';
  uint8_t Attr = 0x07;

  friend bool operator==(const TScreenCell&, const TScreenCell&) = default;
};

// Where the hardware cursor stands and how it looks.
enum class CursorShape : uint8_t { Hidden, Underline, Block };

struct TCursorState {
  TPoint Where;
  CursorShape Shape = CursorShape::Hidden;

  friend bool operator==(const TCursorState&, const TCursorState&) = default;
};

class TScreenBuffer {
 public:
  TScreenBuffer() = default;
  TScreenBuffer(int width, int height) { Resize(width, height); }

  // Clears every cell to a blank in attribute 0x07.
  void Resize(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    cells_.assign(static_cast<size_t>(width_) * height_, TScreenCell{});
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  TPoint Size() const { return {width_, height_}; }

  // The cell at column x of line y; both must lie inside the screen.
  TScreenCell& At(int x, int y) {
    return cells_[static_cast<size_t>(y) * width_ + x];
  }
  const TScreenCell& At(int x, int y) const {
    return cells_[static_cast<size_t>(y) * width_ + x];
  }

  TCursorState Cursor;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TScreenCell> cells_;
};
