#include "tui/screen/draw_buffer.h"

void TDrawBuffer::MoveChar(int indent, uint8_t c, uint8_t attr, int count) {
  for (int i = indent; i < indent + count && i < kMaxViewWidth; ++i) {
    if (i < 0)
      continue;
    if (c != 0)
      cells_[i].Char = c;
    if (attr != 0)
      cells_[i].Attr = attr;
  }
}

int TDrawBuffer::MoveStr(int indent, std::string_view s, uint8_t attr) {
  int written = 0;
  for (char ch : s) {
    const int i = indent + written;
    if (i >= kMaxViewWidth)
      break;
    if (i >= 0) {
      cells_[i].Char = static_cast<uint8_t>(ch);
      if (attr != 0)
        cells_[i].Attr = attr;
    }
    // Cells left of 0 count too: "abcd" at indent -2 stores c and d in cells 0 and 1 and returns
    // 4.
    ++written;
  }
  return written;
}

int TDrawBuffer::MoveCStr(int indent, std::string_view s, uint16_t attrs) {
  bool high = false;
  int written = 0;
  for (char ch : s) {
    if (ch == '~') {
      high = !high;
      continue;
    }
    const int i = indent + written;
    if (i >= kMaxViewWidth)
      break;
    if (i >= 0) {
      cells_[i].Char = static_cast<uint8_t>(ch);
      // Unlike in MoveStr, an attribute of 0 is stored too. With attrs 0x1F17, text outside the
      // marks gets 0x17 and text inside 0x1F.
      cells_[i].Attr = high ? attrs >> 8 : attrs & 0xFF;
    }
    ++written;
  }
  return written;
}

void TDrawBuffer::PutChar(int indent, uint8_t c) {
  if (indent >= 0 && indent < kMaxViewWidth)
    cells_[indent].Char = c;
}

int CStrLen(std::string_view s) {
  int n = 0;
  for (char ch : s)
    n += ch != '~';
  return n;
}
