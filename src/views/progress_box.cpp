#include "views/progress_box.h"

#include <algorithm>
#include <memory>

#include "tui/dialogs/static_text.h"
#include "tui/screen/name_encoding.h"
#include "tui/widgets/group.h"

namespace {

// Leaves 48 columns for the text inside the margins; the bar, a space and "100%" take 45.
constexpr int kMinWidth = 52;
constexpr int kBoxHeight = 9;
constexpr int kBarWidth = 40;
// Code page 437's full block and light shade.
constexpr char kDoneCell = '\xdb';
constexpr char kLeftCell = '\xb0';

std::string BoxText(std::string_view action,
                    std::string_view fileName,
                    std::string_view whenDone,
                    uint64_t done,
                    uint64_t total) {
  const uint64_t percent =
      total == 0 ? 100 : std::min<uint64_t>(100, done * 100 / total);
  const auto filled = static_cast<std::size_t>(percent * kBarWidth / 100);
  std::string bar(filled, kDoneCell);
  bar.append(kBarWidth - filled, kLeftCell);
  std::string text = "\x03";
  text.append(action).append("\r\x03").append(fileName);
  text.append("\r\r\x03").append(bar).append(" ");
  text.append(std::to_string(percent)).append("%\r\r\x03");
  text.append(total > 0 && done >= total ? whenDone : kEscCancels);
  return text;
}

}  // namespace

ProgressBox::ProgressBox(std::string_view action,
                         std::string_view fileName,
                         std::string_view whenDone,
                         int maxWidth)
    : TDialog(TRect(0,
                    0,
                    std::min(std::max(kMinWidth,
                                      static_cast<int>(fileName.size()) + 6),
                             maxWidth),
                    kBoxHeight),
              ""),
      action_(action),
      fileName_(fileName),
      whenDone_(whenDone) {
  // Shown over the window at work, which keeps the focus.
  Options &= ~ofSelectable;
  Options |= ofCentered;
  text_ = Insert(
      std::make_unique<TStaticText>(TRect(2, 1, Size.x - 2, kBoxHeight - 1),
                                    BoxText(action_, fileName_, whenDone_,
                                            0, 1)));
}

void ProgressBox::SetDone(uint64_t done, uint64_t total) {
  text_->Text = BoxText(action_, fileName_, whenDone_, done, total);
  text_->DrawView();
}

FileProgress::FileProgress(TDialogHost& host,
                           std::string action,
                           std::string fileName,
                           std::chrono::milliseconds delay,
                           std::string_view whenDone)
    : host_(host),
      action_(std::move(action)),
      fileName_(DisplayName(fileName)),
      whenDone_(whenDone),
      showAt_(std::chrono::steady_clock::now() + delay) {}

FileProgress::~FileProgress() {
  if (box_ != nullptr && host_.Desk() != nullptr)
    host_.Desk()->Delete(box_);
}

bool FileProgress::Update(const std::string& fileName,
                          uint64_t done,
                          uint64_t total) {
  fileName_ = DisplayName(fileName);
  if (box_ != nullptr)
    box_->SetFileName(fileName_);
  return Update(done, total);
}

bool FileProgress::Update(uint64_t done, uint64_t total) {
  TGroup* desk = host_.Desk();
  if (desk == nullptr || std::chrono::steady_clock::now() < showAt_)
    return true;
  if (box_ == nullptr) {
    box_ = desk->Insert(std::make_unique<ProgressBox>(
        action_, fileName_, whenDone_, desk->Size.x));
  }
  box_->SetDone(done, total);
  host_.FlushScreen();
  return !host_.EscTyped();
}
