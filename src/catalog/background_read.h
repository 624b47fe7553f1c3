// A catalog file read on a thread of its own, so that a window can show
// its first rows while the rest is read and sorted: one pass over the
// lines picks the rows a window shows first, then the whole read runs.
// The thread only reads and sorts; what it has to tell (failures, how far
// it has come) waits for the thread that asks.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalog/catalog_collections.h"
#include "catalog/catalog_file.h"
#include "catalog/file_failure.h"
#include "catalog/row_load.h"
#include "platform/file_system.h"

class BackgroundRead {
 public:
  enum class Stage { Picking, FirstRows, Done };

  // What the read gave, once done.
  struct Result {
    // None when memory ran out.
    std::unique_ptr<FileOrderCollection> Rows;
    CatalogReadNotes Notes;
    // What went wrong, as ReadCatalogFile reports it, to be told.
    std::vector<FileFailure> Failures;
  };

  // Starts reading fd, the open catalog file name of size bytes, through
  // files, which the thread uses alone until Done; firstRows rows of each
  // end are picked first. The thread closes fd. Throws std::system_error,
  // fd then left open, when no thread can be started.
  BackgroundRead(FileSystem& files,
                 std::string name,
                 int fd,
                 off_t size,
                 std::size_t firstRows);
  BackgroundRead(const BackgroundRead&) = delete;
  BackgroundRead& operator=(const BackgroundRead&) = delete;
  // Stops the read and waits for the thread.
  ~BackgroundRead();

  Stage Now() const;
  // Waits at most timeout for the stage to pass stage; the stage now.
  Stage WaitPast(Stage stage, std::chrono::milliseconds timeout) const;
  // The bytes read of the two passes, and their total.
  uint64_t Done() const { return done_; }
  uint64_t Total() const { return 2 * static_cast<uint64_t>(size_); }
  // Stops the read: it ends as soon as it can, its rows none.
  void Stop() { stop_ = true; }

  // Once the stage is FirstRows or Done.
  const FirstRows& First() const { return first_; }
  // Once the stage is Done; once only.
  Result TakeResult();

 private:
  void Run();

  FileSystem& files_;
  std::string name_;
  int fd_;
  off_t size_;
  std::size_t firstRows_;
  std::atomic<uint64_t> done_ = 0;
  std::atomic<bool> stop_ = false;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  Stage stage_ = Stage::Picking;
  FirstRows first_;
  Result result_;
  std::thread thread_;
};
