// What a catalog window needs from the program around it: the files it
// reads and writes, where their failures are shown, a directory for copies
// of old content, and the count of catalog windows that the application
// keeps. The application owns it and outlives every window; a window
// loaded from the desktop stream finds it as the stream's context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/file_failure.h"
#include "tui/objects/stream.h"

struct CatalogServices : TStreamContext {
  CatalogServices(FileSystem& files,
                  FailureSink& failures,
                  int16_t& windowCount)
      : Files(files), Failures(failures), WindowCount(windowCount) {}

  FileContext Context() const { return FileContext{Files, Failures, SpareDir}; }
  // Where the rows of a modified catalog go when the program is made to
  // end and they cannot go beside it: the settings directory, then the
  // directory for temporary files.
  std::vector<std::string> RecoveryDirs() const;

  FileSystem& Files;
  FailureSink& Failures;
  // Where a copy of a file's old content goes when none can be made beside
  // the file: the settings directory.
  std::string SpareDir;
  // The application's count of catalog windows in existence.
  int16_t& WindowCount;
};

// Shows each file failure in an error box, and what the program tells in
// an information box.
class MessageBoxFailures : public FailureSink {
 public:
  void Report(const FileFailure& failure) override;
  void Inform(const std::string& text) override;
};
