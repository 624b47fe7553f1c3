// How the catalog's files report failures to whoever shows them: the core
// knows no screen, so it hands over the failure text and the file name.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

inline constexpr std::string_view kReadErrorText = "Error reading file";
inline constexpr std::string_view kOpenErrorText = "Open error";
inline constexpr std::string_view kWriteErrorText = "Write error";
inline constexpr std::string_view kNoMemoryText =
    "Not enough memory to read the file";

struct FileFailure {
  std::string Text;      // one of the texts above
  std::string FileName;  // the file as the program used it
  // Where the old content of a file that could not be put back is kept;
  // empty otherwise.
  std::string KeptCopy;
};

class FailureSink {
 public:
  virtual ~FailureSink() = default;
  virtual void Report(const FileFailure& failure) = 0;
};

// The message box text: the centred failure text, an empty line and the
// centred file name, then where the old content is kept when it is.
std::string FailureMessage(const FileFailure& failure);

// What the catalog's file operations work with: the files and where their
// failures go, and a directory for a copy of old content when none can be
// made beside the file.
struct FileContext {
  FileSystem& Files;
  FailureSink& Failures;
  std::string SpareDir;
};
