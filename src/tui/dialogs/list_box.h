// TListBox: a list viewer over a collection of counted strings that it
// shows but does not own. Its data record is TListBoxRec.
#pragma once

#include <cstdint>
#include <string>

#include "tui/dialogs/list_viewer.h"
#include "tui/objects/collection.h"

struct TListBoxRec {
  TCollection<char>* List;
  int16_t Selection;
};

class TListBox : public TListViewer {
 public:
  // The bar, owned by the same group, may be null.
  TListBox(const TRect& bounds, int16_t numCols, TScrollBar* vScrollBar);

  // The item's counted string, cut to maxLen.
  std::string GetText(int item, int maxLen) override;
  // Shows list (null: nothing) from its first item on, focused on it.
  virtual void NewList(TCollection<char>* list);
  TCollection<char>* List() const { return items_; }

  size_t DataSize() override;
  // The list and the focused item.
  void GetData(void* rec) override;
  // Shows the record's list, focused on its Selection (clamped to the
  // list).
  void SetData(const void* rec) override;

 private:
  TCollection<char>* items_ = nullptr;
};
