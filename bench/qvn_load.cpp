// qvn-load: times what opening and saving a catalog costs the program.
//
//   qvn-load CATALOG [OUT]
//
// Reads CATALOG and the map list beside it as the program does, builds the
// map order and, with OUT, saves the rows to OUT. Prints one figure a line:
// the row and map list line counts, the wall time of each phase, the part
// of the save spent in fsync and the rest of it, and the peak resident
// memory of the whole run.
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "catalog/catalog_collections.h"
#include "catalog/catalog_file.h"
#include "catalog/file_failure.h"
#include "catalog/map_list_file.h"
#include "platform/file_system.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

class StderrSink : public FailureSink {
 public:
  void Report(const FileFailure& failure) override {
    std::fprintf(stderr, "qvn-load: %s: %s\n", failure.Text.c_str(),
                 failure.FileName.c_str());
    if (!failure.KeptCopy.empty()) {
      std::fprintf(stderr, "qvn-load: old content kept in %s\n",
                   failure.KeptCopy.c_str());
    }
    ++count_;
  }
  void Inform(const std::string&) override {}
  int Count() const { return count_; }

 private:
  int count_ = 0;
};

// The system's files, with the time spent flushing them to disk counted
// apart: fsync depends on the disk, not on the program.
class FsyncTimingFiles : public FileSystem {
 public:
  int Fsync(int fd) override {
    const Clock::time_point start = Clock::now();
    const int result = FileSystem::Fsync(fd);
    spent_ += Clock::now() - start;
    return result;
  }
  Clock::duration Spent() const { return spent_; }

 private:
  Clock::duration spent_{};
};

void PrintTime(const char* label, Clock::duration d) {
  std::printf("%-18s %10.3f ms\n", label, Milliseconds(d));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: qvn-load CATALOG [OUT]\n", stderr);
    return 2;
  }
  const std::string catalogName = argv[1];
  // ReadCatalogFile takes a file it cannot open for an empty catalog, which
  // would time nothing.
  struct stat info {};
  if (::stat(catalogName.c_str(), &info) != 0) {
    std::fprintf(stderr, "qvn-load: %s: %s\n", catalogName.c_str(),
                 std::strerror(errno));
    return 1;
  }
  if (!S_ISREG(info.st_mode)) {
    std::fprintf(stderr, "qvn-load: %s: not a regular file\n",
                 catalogName.c_str());
    return 1;
  }

  StderrSink sink;
  const FileContext readContext{SystemFiles(), sink, {}};
  const Clock::time_point readStart = Clock::now();
  const std::unique_ptr<FileOrderCollection> rows =
      ReadCatalogFile(catalogName, readContext);
  const Clock::time_point mapStart = Clock::now();
  MapOrderCollection mapOrder;
  RebuildMapOrder(rows.get(), mapOrder);
  const Clock::time_point loaded = Clock::now();
  const std::unique_ptr<MapList> mapList =
      ReadMapListFile(catalogName, readContext);
  const Clock::time_point listed = Clock::now();

  std::printf("%-18s %10lld bytes\n", "file size",
              static_cast<long long>(info.st_size));
  std::printf("%-18s %10d\n", "rows", rows->Count());
  PrintTime("read", mapStart - readStart);
  PrintTime("map order", loaded - mapStart);
  PrintTime("read + map order", loaded - readStart);
  std::printf("%-18s %10d\n", "map list lines", mapList->Count());
  PrintTime("map list", listed - loaded);

  bool saved = true;
  if (argc == 3) {
    FsyncTimingFiles files;
    const FileContext writeContext{files, sink, {}};
    const Clock::time_point writeStart = Clock::now();
    saved = WriteCatalogFile(argv[2], *rows, writeContext);
    const Clock::duration write = Clock::now() - writeStart;
    PrintTime("write", write);
    PrintTime("write fsync", files.Spent());
    PrintTime("write w/o fsync", write - files.Spent());
  }

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double peakBytes =
      static_cast<double>(usage.ru_maxrss) * 1024.0;  // KiB on Linux
  std::printf("%-18s %10.1f MiB\n", "peak RSS", peakBytes / (1024.0 * 1024.0));
  if (info.st_size > 0) {
    std::printf("%-18s %10.2f\n", "peak RSS / file",
                peakBytes / static_cast<double>(info.st_size));
  }
  return saved && sink.Count() == 0 ? 0 : 1;
}
