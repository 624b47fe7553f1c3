// TCheckBoxes: a cluster of check boxes, one item per line, each checked
// on its own. Its data record is a uint16_t whose bit i is item i.
//
//   auto* boxes = d->Insert(std::make_unique<TCheckBoxes>(
//       TRect(3, 3, 32, 4), std::vector<std::string>{
//                               "~I~nclude subdirectories"}));
//   d->Insert(std::make_unique<TLabel>(TRect(2, 2, 12, 3), "~O~ptions",
//                                      boxes));
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tui/widgets/view.h"

class TCheckBoxes : public TView {
 public:
  // One bit of the value for each item.
  static constexpr int kMaxItems = 16;

  // Each text marks its hot letter with "~" ("~I~nclude subdirectories");
  // items past kMaxItems are left out.
  TCheckBoxes(const TRect& bounds, std::vector<std::string> items);

  // The record is the value: 2 bytes.
  size_t DataSize() override;
  void GetData(void* rec) override;
  void SetData(const void* rec) override;
  // Line i shows item i as " [X] text" or " [ ] text", its letter in the
  // shortcut colour; the current item's line is in the selected colour
  // while the cluster has the focus. Lines past the items are blank.
  void Draw() override;
  // 1 normal, 2 selected, 3 normal shortcut, 4 selected shortcut.
  TPalette GetPalette() const override;
  // While focused: Up and Down move to the item before or after (round
  // from either end), Space toggles the current item. A click on an item
  // focuses the cluster and makes the item current, and toggles it when
  // let go on it. An item's hot letter (Alt+letter; the plain letter when
  // the focused control takes no text) focuses the cluster and toggles
  // the item.
  void HandleEvent(TEvent& event) override;
  // Redraws when the focus comes or goes.
  void SetState(uint16_t state, bool enable) override;

  // For an item from 0 to the number of items - 1: whether it is checked;
  // toggling it; making it the current one, with the cursor in its box.
  bool Mark(int item) const;
  void Press(int item);
  void MoveSel(int item);

  std::vector<std::string> Items;
  uint16_t Value = 0;
  // The current item.
  int Sel = 0;

 private:
  int Count() const { return static_cast<int>(Items.size()); }
  // The item on the line of a local point, or -1 below the last item.
  int ItemAt(TPoint local) const;
  // Whether the cluster took the key.
  bool HandleKey(const TEvent& event);
};
