// Reading a catalog file's rows into file-name order on every core the
// program may use. The file is read in chunks; each chunk's lines are
// split, sorted by file-name field and rid of repeats on a thread of its
// own while the next chunk is read, and the sorted chunks are merged at
// the end, again on several threads, each taking one range of file names.
// The rows of a chunk read in order (as the program writes them) stay where
// they were read; those of a chunk read out of order are packed in
// file-name order, and those of a large catalog read out of order packed
// anew as they are merged, so that walks and saves go through memory in
// order.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_collections.h"
#include "catalog/catalog_file.h"
#include "catalog/file_failure.h"

struct RowLoadOptions {
  // The threads that sort and merge; 0 for as many as there are processors
  // to run on, fewer for a small file.
  int Threads = 0;
  // The bytes a chunk reads; 0 to choose from the file's size and the
  // threads.
  std::size_t ChunkBytes = 0;
  // The memory the sorted chunks may take before they are looked at for
  // names repeated from one to another; 0 for 32 MiB.
  std::size_t CompactBytes = 0;
  // The rows of a file read out of order from which they are packed anew
  // in file-name order once merged; 0 for 2M.
  std::size_t PackFrom = 0;
};

// Reads the lines of fd, a regular file of size bytes, into rows, an empty
// collection: the rows sorted by file-name field, the first of equal fields
// kept, as inserting the lines one by one would give. notes receives what
// the read left out. False when a read failed: rows then hold the lines
// read before it, and error its errno. A read that files' progress stopped
// leaves files.Cancelled() true and rows to be thrown away. Memory follows
// the rows kept, plus a chunk for each thread at work. Throws
// std::bad_alloc when memory runs out, or the rows are more than a
// collection indexes.
bool LoadRows(ReadProgress& files,
              int fd,
              off_t size,
              FileOrderCollection& rows,
              CatalogReadNotes& notes,
              int& error,
              const RowLoadOptions& options = {});

// Calls line for each line of fd, a regular file of size bytes read from
// where it stands, that holds text, cut to its first 255 bytes, as a read
// of the catalog takes its lines, in the memory of one chunk; stops when
// stop is set. The lines handed out stay good until chunkDone (when given)
// is called, after the lines of each chunk. False when a read failed:
// error receives its errno.
bool ForEachLineOfFile(FileSystem& files,
                       int fd,
                       off_t size,
                       const std::atomic<bool>& stop,
                       const std::function<void(std::string_view)>& line,
                       const std::function<void()>& chunkDone,
                       int& error);

// The rows a window shows first, as the whole read gives them: those of the
// smallest file-name fields and those of the largest, at most a given
// count of each, in file-name order. When the catalog holds no more rows
// than the two, they overlap.
struct FirstRows {
  std::vector<std::string> Head;
  std::vector<std::string> Tail;
};

// Picks the first rows of fd, a regular file of size bytes read from where
// it stands, in one pass over its lines, in the memory of one chunk; false
// when a read failed or stop was set.
bool SelectFirstRows(FileSystem& files,
                     int fd,
                     off_t size,
                     std::size_t count,
                     const std::atomic<bool>& stop,
                     FirstRows& rows);
