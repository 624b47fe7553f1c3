// The catalog file: one row per line, lines ended by CR LF, written in
// file-name order.
#pragma once

#include <memory>
#include <string>

#include "catalog/catalog_collections.h"
#include "catalog/file_failure.h"

// The rows of the file, sorted by file-name field; of rows with equal fields
// the first one read stays. A file that cannot be opened, or is not a
// regular file, gives an empty catalog and no message; a read failure is
// reported and keeps the rows read before it. A file whose rows do not fit
// in memory gives an empty catalog, reported as "Not enough memory to read
// the file", and so does a read that the context's Progress stopped,
// reported as "Reading cancelled". Empty lines are skipped.
std::unique_ptr<FileOrderCollection> ReadCatalogFile(
    const std::string& fileName,
    const FileContext& context);

// Writes rows in the collection's order, each followed by CR LF, replacing
// the file only once every row is safely written. True when the file now
// holds every row; failures are reported as "Open error" or "Write error".
// A write that the context's Progress stopped fails without a message and
// leaves the file as it was.
bool WriteCatalogFile(const std::string& fileName,
                      const FileOrderCollection& rows,
                      const FileContext& context);

// Writes rows as WriteCatalogFile does to a new file of permission bits
// 0600 named baseName, or baseName with ".1", ".2", ... added when that is
// taken, never over an existing file; for the rows of a catalog whose
// changes must not be lost when the program is made to end. The name
// written, or empty when no file could be made and written (what was
// started is removed).
std::string WriteCatalogRecovery(const std::string& baseName,
                                 const FileOrderCollection& rows,
                                 FileSystem& files);
