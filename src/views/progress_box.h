// The box that shows how far a long read or write of a catalog's file has
// come, and what lets the user stop it with Esc. The work runs outside the
// event loop, so the box is drawn and shown from the work's own progress
// calls, and Esc is looked for there too.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalog/file_failure.h"
#include "tui/dialogs/dialog.h"
#include "tui/dialogs/dialog_host.h"

class TStaticText;

// How long a read or write runs before its progress shows.
inline constexpr std::chrono::milliseconds kProgressDelay{500};

// A dialog on top of the desktop that is never selected: what is done
// (such as "Reading"), the file's name and a bar with the percentage.
class ProgressBox : public TDialog {
 public:
  // Wide enough for the name, up to maxWidth. whenDone is what the box
  // says once all is done, in place of "Esc cancels".
  ProgressBox(std::string_view action,
              std::string_view fileName,
              std::string_view whenDone,
              int maxWidth);
  // Shows done of total.
  void SetDone(uint64_t done, uint64_t total);
  // Names another file, shown with the next SetDone.
  void SetFileName(std::string_view fileName) { fileName_ = fileName; }

 private:
  std::string action_;
  std::string fileName_;
  std::string whenDone_;
  TStaticText* text_;  // a sub-view of the box
};

// What a progress box says of Esc: that it stops the work, and, for a
// write once all is written, that the flush and the rename that follow
// cannot be stopped.
inline constexpr std::string_view kEscCancels = "Esc cancels";
inline constexpr std::string_view kCannotStopNow =
    "Saving: it cannot be stopped now";

// The Progress of one read or write of fileName: once the work has run
// for delay, a ProgressBox on the host's desktop follows it, and Esc stops
// it. The box goes when this does. Without a desktop the work just runs.
class FileProgress {
 public:
  // The host outlives this.
  FileProgress(TDialogHost& host,
               std::string action,
               std::string fileName,
               std::chrono::milliseconds delay = kProgressDelay,
               std::string_view whenDone = kEscCancels);
  ~FileProgress();
  FileProgress(const FileProgress&) = delete;
  FileProgress& operator=(const FileProgress&) = delete;

  // False once Esc was pressed.
  bool Update(uint64_t done, uint64_t total);
  // The same of another file (a directory in a walk).
  bool Update(const std::string& fileName, uint64_t done, uint64_t total);
  // Update, as a FileContext's Progress; this must outlive the work.
  ProgressFunction Function() {
    return
        [this](uint64_t done, uint64_t total) { return Update(done, total); };
  }

 private:
  TDialogHost& host_;
  std::string action_;
  std::string fileName_;
  std::string whenDone_;
  std::chrono::steady_clock::time_point showAt_;
  ProgressBox* box_ = nullptr;  // owned by the desktop while shown
};
