#include "views/catalog_services.h"

#include "platform/file_paths.h"
#include "tui/dialogs/message_box.h"
#include "tui/screen/name_encoding.h"

void MessageBoxFailures::Report(const FileFailure& failure) {
  // File names are the system's bytes; the box shows them as the locale
  // spells them.
  FileFailure shown = failure;
  shown.FileName = DisplayName(failure.FileName);
  shown.KeptCopy = DisplayName(failure.KeptCopy);
  host_.MessageBox(FailureMessage(shown), mfError | mfOKButton);
}

std::string TypedDirectory(FileSystem& files, std::string_view typed) {
  std::string dir;
  if (!SystemName(typed, dir))
    dir = std::string(typed);
  return ExpandPath(dir.empty() ? "." : dir, CurrentDirectory(files));
}

std::vector<std::string> CatalogServices::RecoveryDirs() const {
  std::vector<std::string> dirs;
  if (!SpareDir.empty())
    dirs.push_back(SpareDir);
  dirs.push_back(TemporaryDirectory());
  return dirs;
}

void MessageBoxFailures::Inform(const std::string& text) {
  host_.MessageBox(text, mfInformation | mfOKButton);
}
