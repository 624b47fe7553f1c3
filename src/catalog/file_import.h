// Cataloguing a directory: the row the Add dialog would make of each
// regular file's name, and the walk that finds the files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_entry.h"
#include "platform/file_paths.h"
#include "platform/file_system.h"

// The row of a file named name on map, as the Add dialog would make it
// from the best entry that fits: the part after the last full stop is the
// extension and the rest the name (a leading full stop separates nothing);
// characters a typed file name may not hold, and full stops left in the
// name, are left out (so a UTF-8 name keeps its ASCII letters), letters
// become capitals, and the name is cut to 8 characters, the extension to
// 3. Empty when nothing is left of the name.
CatalogRow RowForFileName(std::string_view name, std::string_view map);

// What a walk of a directory found.
struct DirectoryRows {
  // A row for each regular file, and each link to one, in the order found:
  // a directory's own files in byte order of their names, then its
  // subdirectories in the same order.
  std::vector<CatalogRow> Rows;
  // Files of whose names nothing was left.
  int64_t NothingLeft = 0;
  // Directories below the one named that could not be read.
  int64_t Unreadable = 0;
  // Why the directory named could not be read; empty when it was.
  std::string Failure;
  // The walk was stopped; Rows is then empty.
  bool Stopped = false;
};

// What an import of a directory did: rows added, and names skipped and
// why.
struct ImportCounts {
  int64_t Added = 0;
  int64_t Held = 0;         // a row of that file-name field was there
  int64_t Repeated = 0;     // an earlier file of the import gave the field
  int64_t NothingLeft = 0;  // no character of the name could be kept
  int64_t Unreadable = 0;   // directories that could not be read
};

// One sentence a line: "12 rows were added", then each reason files were
// skipped for, when any were ("3 names were already in the catalog", "1
// name was repeated by the cut", "2 names had nothing left", "1 directory
// could not be read").
std::vector<std::string> DescribeImport(const ImportCounts& counts);

// The rows for the files in dir and, when recursive, in the directories
// below it, as WalkFiles finds them.
DirectoryRows ReadDirectoryRows(FileSystem& files,
                                const std::string& dir,
                                std::string_view map,
                                bool recursive,
                                const WalkProgress& goOn = {});
