#include "catalog/catalog_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalog/catalog_entry.h"
#include "catalog/row_sort.h"
#include "catalog/row_load.h"
#include "platform/file_paths.h"
#include "platform/safe_save.h"
#include "text/short_string.h"
#include "tui/objects/counted_str.h"

namespace {

constexpr std::size_t kWriteChunk = 1 << 18;

}  // namespace

std::unique_ptr<FileOrderCollection> ReadCatalogFile(
    const std::string& fileName,
    const FileContext& context,
    CatalogReadNotes* notes) {
  off_t size = 0;
  std::string whyNot;
  const int fd = OpenRegularFile(context.Files, fileName, size, &whyNot);
  if (fd < 0) {
    // A name that does not exist yet is a new catalog.
    if (!whyNot.empty()) {
      context.Failures.Report(
          {std::string(kOpenErrorText), fileName, whyNot, {}});
    }
    return std::make_unique<FileOrderCollection>();
  }
  return ReadOpenCatalogFile(fileName, fd, size, context, notes);
}

std::unique_ptr<FileOrderCollection> ReadOpenCatalogFile(
    const std::string& fileName,
    int fd,
    off_t size,
    const FileContext& context,
    CatalogReadNotes* notes) {
  auto rows = std::make_unique<FileOrderCollection>();
  CatalogReadNotes found;
  ReadProgress reading(context.Files, context.Progress,
                       static_cast<uint64_t>(size));
  bool readWhole = true;
  bool outOfMemory = false;
  int error = 0;
  try {
    readWhole = LoadRows(reading, fd, size, *rows, found, error);
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  }
  context.Files.Close(fd);
  if (outOfMemory || reading.Cancelled()) {
    // Whatever was read goes before the report asks for memory of its own.
    // The catalog given back is empty, and an empty catalog is never saved,
    // so the file cannot be overwritten with a part of itself.
    rows.reset();
    context.Failures.Report(
        {std::string(outOfMemory ? kNoMemoryText : kCancelledText),
         fileName,
         {},
         {}});
    return std::make_unique<FileOrderCollection>();
  }
  if (!readWhole) {
    context.Failures.Report(
        {std::string(kReadErrorText), fileName, ErrorText(error), {}});
  }
  if (notes != nullptr)
    *notes = found;
  return rows;
}

std::vector<std::string> DescribeReadNotes(const CatalogReadNotes& notes) {
  std::vector<std::string> lines;
  if (notes.RepeatsDropped > 0) {
    lines.push_back(Counted(notes.RepeatsDropped, "repeated file name was",
                          "repeated file names were") +
                    " dropped");
  }
  if (notes.LinesCut > 0) {
    lines.push_back(Counted(notes.LinesCut, "line was", "lines were") +
                    " cut to 255 characters");
  }
  if (notes.TextAfterCtrlZ)
    lines.emplace_back("the text after a Ctrl+Z was ignored");
  if (notes.NulLinesSkipped > 0) {
    lines.push_back(Counted(notes.NulLinesSkipped, "line", "lines") +
                    " of NUL bytes only left out");
  }
  if (notes.NotRows > 0) {
    lines.push_back(Counted(notes.NotRows, "line is", "lines are") +
                    " not in row form");
  }
  return lines;
}

namespace {

// The rows, each followed by CR LF, in pieces of about kWriteChunk bytes;
// before each piece, progress (when there is one) is told how many rows
// are done, and stops the content when it says so.
ContentWriter RowsContent(const FileOrderCollection& rows,
                          ProgressFunction progress = {}) {
  return [&rows, progress = std::move(progress)](
             const std::function<bool(std::string_view)>& emit) {
    std::string buffer;
    buffer.reserve(kWriteChunk + 260);
    bool ok = true;
    uint64_t done = 0;
    const auto total = static_cast<uint64_t>(rows.Count());
    const auto append = [&](const char* row) {
      if (!ok)
        return;
      buffer += StrOf(row);
      buffer += "\r\n";
      ++done;
      if (buffer.size() >= kWriteChunk) {
        ok = (!progress || progress(done, total)) && emit(buffer);
        buffer.clear();
      }
    };
    ForEachFetchedAhead(rows, append);
    // Told once all is done: what follows (the flush to disk and the
    // rename) cannot be stopped any more.
    ok = ok && (!progress || progress(total, total));
    return ok && (buffer.empty() || emit(buffer));
  };
}

}  // namespace

bool WriteCatalogFile(const std::string& fileName,
                      const FileOrderCollection& rows,
                      const FileContext& context,
                      const FileState* expected,
                      SaveOutcome* outcome) {
  bool cancelled = false;
  ProgressFunction progress;
  if (context.Progress) {
    progress = [&](uint64_t done, uint64_t total) {
      cancelled = !context.Progress(done, total);
      return !cancelled;
    };
  }
  const ContentWriter content = RowsContent(rows, std::move(progress));
  SaveOutcome local;
  SaveOutcome& saved = outcome != nullptr ? *outcome : local;
  saved = SaveFileSafely(context.Files, fileName, content, context.SpareDir,
                         expected);
  // A write the user stopped needs no message, unless the old content
  // could not be put back.
  if (cancelled && saved.KeptCopy.empty())
    return false;
  switch (saved.Result) {
    case SaveResult::Saved:
      return true;
    case SaveResult::Changed:
      return false;
    case SaveResult::OpenFailed:
      context.Failures.Report(
          {std::string(kOpenErrorText), fileName, saved.Reason, {}});
      return false;
    case SaveResult::WriteFailed:
      context.Failures.Report({std::string(kWriteErrorText), fileName,
                               saved.Reason, saved.KeptCopy});
      return false;
  }
  return false;
}

namespace {

// Appends text to the NUL-ended string in buffer of size bytes; false
// when it does not fit.
bool AppendInHandler(char* buffer, std::size_t size, const char* text) {
  std::size_t at = 0;
  while (at < size && buffer[at] != '\0')
    ++at;
  for (; *text != '\0'; ++text, ++at) {
    if (at + 1 >= size)
      return false;
    buffer[at] = *text;
  }
  buffer[at] = '\0';
  return true;
}

bool WriteAllInHandler(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteCatalogRecovery(const char* baseName,
                          const FileOrderCollection& rows,
                          char* name,
                          std::size_t size) {
  for (int n = 0; n < std::numeric_limits<int>::max(); ++n) {
    if (size == 0)
      return false;
    name[0] = '\0';
    char number[16] = ".";
    std::size_t digits = 1;
    for (int left = n; left > 0; left /= 10)
      ++digits;
    for (int left = n, at = static_cast<int>(digits) - 1; left > 0;
         left /= 10, --at)
      number[at] = static_cast<char>('0' + left % 10);
    number[digits] = '\0';
    if (!AppendInHandler(name, size, baseName) ||
        (n > 0 && !AppendInHandler(name, size, number)))
      return false;
    const int fd = ::open(
        name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST)
        continue;
      return false;
    }
    bool written = true;
    for (int32_t i = 0; written && i < rows.Count(); ++i) {
      const std::string_view row = StrOf(rows.At(i));
      written = WriteAllInHandler(fd, row.data(), row.size()) &&
                WriteAllInHandler(fd, "\r\n", 2);
    }
    written = written && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed)
      return true;
    ::unlink(name);
    return false;
  }
  return false;
}

std::string RecoveryNameElsewhere(const std::string& catalog) {
  std::string name = catalog;
  std::replace(name.begin(), name.end(), '/', '%');
  return name;
}

std::string FindRecoveryCopy(FileSystem& files,
                             const std::string& catalog,
                             const std::vector<std::string>& dirs) {
  std::vector<std::pair<std::string, std::string>> places = {
      {DirName(catalog), BaseName(catalog) + ".save"}};
  for (const std::string& dir : dirs)
    places.emplace_back(dir, RecoveryNameElsewhere(catalog) + ".save");
  std::string found;
  struct timespec newest {};
  for (const auto& [dir, prefix] : places) {
    std::vector<std::string> names;
    if (!files.ListDirectory(dir, names))
      continue;
    for (const std::string& name : names) {
      // NAME.save, or NAME.save.N with N a number.
      if (name.compare(0, prefix.size(), prefix) != 0)
        continue;
      const std::string rest = name.substr(prefix.size());
      if (!rest.empty() &&
          (rest.size() < 2 || rest[0] != '.' ||
           rest.find_first_not_of("0123456789", 1) != std::string::npos))
        continue;
      const std::string path = JoinPath(dir, name);
      struct stat info {};
      if (files.Lstat(path, info) != 0 || !S_ISREG(info.st_mode))
        continue;
      if (found.empty() || Later(info.st_mtim, newest)) {
        found = path;
        newest = info.st_mtim;
      }
    }
  }
  return found;
}
