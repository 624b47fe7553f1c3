#include "tui/dialogs/list_box.h"

#include <cstring>

#include "tui/objects/counted_str.h"

TListBox::TListBox(const TRect& bounds, int16_t numCols, TScrollBar* vScrollBar)
    : TListViewer(bounds, numCols, nullptr, vScrollBar) {
  SetRange(0);
}

std::string TListBox::GetText(int item, int maxLen) {
  if (items_ == nullptr || item < 0 || item >= items_->Count() || maxLen <= 0)
    return {};
  const std::string_view text = StrOf(items_->At(item));
  return std::string(text.substr(0, static_cast<size_t>(maxLen)));
}

void TListBox::NewList(TCollection<char>* list) {
  items_ = list;
  SetRange(list != nullptr ? list->Count() : 0);
  TopItem = 0;
  FocusItem(0);
}

size_t TListBox::DataSize() {
  return sizeof(TListBoxRec);
}

// A dialog's record packs the controls' records one after the other, so
// this one need not be aligned: copy it byte by byte.
void TListBox::GetData(void* rec) {
  const TListBoxRec r{items_, static_cast<int16_t>(Focused)};
  std::memcpy(rec, &r, sizeof r);
}

void TListBox::SetData(const void* rec) {
  TListBoxRec r;
  std::memcpy(&r, rec, sizeof r);
  NewList(r.List);
  FocusItemNum(r.Selection);
}
