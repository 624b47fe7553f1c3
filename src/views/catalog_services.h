// What a catalog window needs from the program around it: the files it
// reads and writes, where their failures are shown, the host that runs its
// dialogs and boxes, a directory for copies of old content, and the count
// of catalog windows that the application keeps. The application owns it;
// a window loaded from the desktop stream finds it as the stream's
// context.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/file_failure.h"
#include "tui/dialogs/dialog_host.h"
#include "tui/objects/stream.h"

struct CatalogServices : TStreamContext {
  CatalogServices(FileSystem& files,
                  FailureSink& failures,
                  TDialogHost& host,
                  int16_t& windowCount)
      : Files(files), Failures(failures), Host(host), WindowCount(windowCount) {}

  FileContext Context() const { return FileContext{Files, Failures, SpareDir}; }
  // Where the rows of a modified catalog go when the program is made to
  // end and they cannot go beside it: the settings directory, then the
  // directory for temporary files.
  std::vector<std::string> RecoveryDirs() const;

  FileSystem& Files;
  FailureSink& Failures;
  TDialogHost& Host;
  // Where a copy of a file's old content goes when none can be made beside
  // the file: the settings directory.
  std::string SpareDir;
  // The application's count of catalog windows in existence; it outlives
  // every window.
  int16_t& WindowCount;
  // How many windows have a read going on, on a thread of its own, for
  // the idle moments to look at.
  int ReadsGoingOn = 0;
};

// The full path of a directory typed into a line (as the locale spells
// the system's bytes), relative to the current directory; the current
// directory for an empty line.
std::string TypedDirectory(FileSystem& files, std::string_view typed);

// Shows each file failure in an error box, and what the program tells in
// an information box, through host.
class MessageBoxFailures : public FailureSink {
 public:
  explicit MessageBoxFailures(TDialogHost& host) : host_(host) {}

  void Report(const FileFailure& failure) override;
  void Inform(const std::string& text) override;

 private:
  TDialogHost& host_;
};
