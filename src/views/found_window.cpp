#include "views/found_window.h"

#include <algorithm>
#include <utility>

#include "tui/screen/name_encoding.h"

namespace {

constexpr std::size_t kMaxDescriptionWidth = 40;

}  // namespace

FoundWindow::FoundWindow(const TRect& bounds,
                         std::string_view title,
                         std::vector<FoundRow> found,
                         std::function<void(const FoundRow&)> show)
    : ListWindow(bounds, title, wnNoNumber),
      found_(std::move(found)),
      show_(std::move(show)) {
  Options |= ofTileable;
  for (const FoundRow& f : found_)
    descriptionWidth_ = std::max(descriptionWidth_, f.Description.size());
  descriptionWidth_ = std::min(descriptionWidth_, kMaxDescriptionWidth);
  SetLastRow(static_cast<int32_t>(found_.size()) - 1);
}

std::string FoundWindow::GetText(int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= found_.size())
    return {};
  const FoundRow& f = found_[static_cast<std::size_t>(index)];
  std::string text = f.Row;
  text += ' ';
  text += f.Description;
  if (f.Description.size() < descriptionWidth_)
    text.append(descriptionWidth_ - f.Description.size(), ' ');
  text += "  ";
  text += f.Catalog.empty() ? std::string("(no name)")
                            : DisplayName(f.Catalog);
  return text;
}

void FoundWindow::SelectItem(int32_t index) {
  if (show_ && index >= 0 && static_cast<std::size_t>(index) < found_.size())
    show_(found_[static_cast<std::size_t>(index)]);
}

bool FoundWindow::Stored() const {
  return false;
}
