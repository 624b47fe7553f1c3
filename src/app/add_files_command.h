// quirvane --add-files: a directory's files catalogued without the
// terminal, as Edit/Add files does, and the catalog saved.
#pragma once

#include <string>

#include "app/command_line.h"
#include "platform/file_system.h"

// What the run printed and its exit status: 0 done, 1 when the catalog or
// the directory could not be read or the catalog could not be saved (the
// file as it was), 2 for a map code the catalog's map list does not hold,
// or that is no map code.
struct AddFilesResult {
  int Status = 0;
  // For standard output: one line a count.
  std::string Out;
  // For standard error: why it failed, one line.
  std::string Error;
};

// spareDir takes a copy of the catalog's old content when none can be made
// beside it.
AddFilesResult RunAddFiles(FileSystem& files,
                           const CommandLine& line,
                           const std::string& spareDir);
