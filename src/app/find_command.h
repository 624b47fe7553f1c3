// quirvane --find and --csv: catalogs read without the terminal, as
// opening them would read them, and what they hold on standard output.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "platform/file_system.h"

// Where a run's output goes: pieces of standard output, false when they
// could not be written (the run then stops, status 1), and lines for
// standard error, without the program's name or a line end.
struct CommandOutput {
  std::function<bool(std::string_view)> Out;
  std::function<void(const std::string&)> Error;
};

// --find: each matching row of the catalogs named and of the catalog files
// in each directory named (not below it), a line a row: the catalog's
// path, the shown name, the map code and the map's description, separated
// by tabs, sorted by catalog and then by file name. A catalog or directory
// that cannot be read is told on a line of standard error and skipped.
// Status 0 when something matched and everything could be read, 1 when
// nothing matched or anything could not be read.
int RunFind(FileSystem& files,
            const CommandLine& line,
            const CommandOutput& output);

// --csv: the catalog, read as opening it would, as CSV (WriteCatalogCsv).
// Status 0; 1, and nothing written, when the catalog or its map list
// cannot be read, which standard error tells.
int RunCsv(FileSystem& files,
           const CommandLine& line,
           const CommandOutput& output);
