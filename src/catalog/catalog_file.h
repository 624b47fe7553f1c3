// The catalog file: one row per line, lines ended by CR LF, written in
// file-name order.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog_collections.h"
#include "catalog/file_failure.h"
#include "platform/safe_save.h"

// What a read of a catalog file left out of the rows, and what it kept
// that is not in a row's form: a file that another tool wrote, or one
// that is no catalog at all.
struct CatalogReadNotes {
  uint64_t RepeatsDropped = 0;   // lines whose file-name field came before
  uint64_t LinesCut = 0;         // lines longer than 255 characters
  bool TextAfterCtrlZ = false;   // bytes after a Ctrl+Z were not read
  uint64_t NulLinesSkipped = 0;  // lines of NUL bytes only
  uint64_t NotRows = 0;          // rows kept that are not in row form

  // Whether writing the rows back would leave out something of the file.
  bool LeftOut() const {
    return RepeatsDropped > 0 || LinesCut > 0 || TextAfterCtrlZ ||
           NulLinesSkipped > 0;
  }
  bool Any() const { return LeftOut() || NotRows > 0; }
};

// The rows of the file, sorted by file-name field; of rows with equal fields
// the first one read stays. A file that does not exist gives an empty
// catalog and no message; one that cannot be opened, or is not a regular
// file, gives an empty catalog reported as "Open error" with the reason. A
// read failure is reported and keeps the rows read before it. A file whose
// rows do not fit in memory gives an empty catalog, reported as "Not enough
// memory to read the file", and so does a read that the context's Progress
// stopped, reported as "Reading cancelled". Empty lines are skipped. notes,
// when given, receives what the read left out.
std::unique_ptr<FileOrderCollection> ReadCatalogFile(
    const std::string& fileName,
    const FileContext& context,
    CatalogReadNotes* notes = nullptr);

// Reads fd, the catalog file fileName open at its start, of size bytes, as
// ReadCatalogFile does once it has opened the file; closes fd.
std::unique_ptr<FileOrderCollection> ReadOpenCatalogFile(
    const std::string& fileName,
    int fd,
    off_t size,
    const FileContext& context,
    CatalogReadNotes* notes = nullptr);

// The lines of an information box that tell what notes say, one sentence
// a line; none when notes say nothing.
std::vector<std::string> DescribeReadNotes(const CatalogReadNotes& notes);

// Writes rows in the collection's order, each followed by CR LF, replacing
// the file only once every row is safely written. True when the file now
// holds every row; failures are reported as "Open error" or "Write error".
// A write that the context's Progress stopped fails without a message and
// leaves the file as it was. With expected, a file not in that state when
// it would be replaced is left as it is, without a message, and outcome
// (when given) says Changed.
bool WriteCatalogFile(const std::string& fileName,
                      const FileOrderCollection& rows,
                      const FileContext& context,
                      const FileState* expected = nullptr,
                      SaveOutcome* outcome = nullptr);

// Writes rows as WriteCatalogFile does to a new file of permission bits
// 0600 named baseName (a NUL-ended path), or baseName with ".1", ".2", ...
// added (the first number free) when that is taken, never over an
// existing file nor through a link; for the rows of a catalog whose
// changes must not be lost when the program is made to end, or crashes:
// only async-signal-safe calls (open, write, fsync, close) and no memory
// asked for, so that a crash's handler can call it too. name, of size
// bytes, receives the name written; false when no file could be made and
// written (what was started is removed).
bool WriteCatalogRecovery(const char* baseName,
                          const FileOrderCollection& rows,
                          char* name,
                          std::size_t size);

// The name a recovery copy of catalog (a full path) has in a directory
// other than its own: the whole path with each "/" as "%" (as vim names
// its swap files), so that catalogs of one name in two directories never
// take each other's copies.
std::string RecoveryNameElsewhere(const std::string& catalog);

// The newest recovery copy of catalog: a regular file named after it with
// ".save" or ".save.N" added, beside it or, named as
// RecoveryNameElsewhere says, in one of dirs; empty when there is none.
std::string FindRecoveryCopy(FileSystem& files,
                             const std::string& catalog,
                             const std::vector<std::string>& dirs);
