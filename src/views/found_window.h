// FoundWindow: what a Find in catalogs found, one line a row: the row, its
// map's description and the catalog's file name, in the order given (by
// catalog, then by file name). Enter or a double click on a line hands
// its row to the function that shows it. It stays out of the stored
// desktop: it shows what one search found.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/row_search.h"
#include "views/list_window.h"

class FoundWindow : public ListWindow {
 public:
  FoundWindow(const TRect& bounds,
              std::string_view title,
              std::vector<FoundRow> found,
              std::function<void(const FoundRow&)> show);

  std::string GetText(int32_t index) override;
  void SelectItem(int32_t index) override;
  bool Stored() const override;

  const std::vector<FoundRow>& Found() const { return found_; }

 private:
  std::vector<FoundRow> found_;
  std::function<void(const FoundRow&)> show_;
  // The descriptions are padded to the longest, up to a limit, so that
  // the catalogs' names stand in a column.
  std::size_t descriptionWidth_ = 0;
};
