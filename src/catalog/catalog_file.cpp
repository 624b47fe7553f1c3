#include "catalog/catalog_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "catalog/catalog_entry.h"
#include "catalog/row_sort.h"
#include "catalog/text_lines.h"
#include "platform/file_paths.h"
#include "platform/safe_save.h"
#include "tui/objects/counted_str.h"

namespace {

constexpr std::size_t kWriteChunk = 1 << 18;

// Moves the gathered rows into the collection in file-name order, dropping
// each row whose file-name field equals that of the row before it (the
// later of equal rows). The kept rows are packed, in order, into the front
// of the keys' own storage (a row pointer takes half a key's room, so the
// packing never reaches a key not yet read), which lets the index of rows go
// before the collection grows.
void AppendDistinct(std::vector<FileSortKey>& keys,
                    std::vector<char*>& byIndex,
                    FileOrderCollection& rows) {
  static_assert(sizeof(FileSortKey) >= 2 * sizeof(char*));
  SortByFileField(keys, byIndex);
  auto* packed = reinterpret_cast<std::byte*>(keys.data());
  std::size_t kept = 0;
  FileSortKey previous{};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const FileSortKey key = keys[i];
    char* row = byIndex[key.Index];
    if (kept > 0 && SameFileField(previous, key, byIndex)) {
      rows.DisposeRow(row);
      continue;
    }
    previous = key;
    std::memcpy(packed + kept++ * sizeof row, &row, sizeof row);
  }
  byIndex = std::vector<char*>();  // gives the memory back, unlike clear()
  for (std::size_t i = 0; i < kept; ++i) {
    char* row = nullptr;
    std::memcpy(&row, packed + i * sizeof row, sizeof row);
    rows.AtInsert(rows.Count(), row);
  }
  keys = std::vector<FileSortKey>();
}

}  // namespace

std::unique_ptr<FileOrderCollection> ReadCatalogFile(
    const std::string& fileName,
    const FileContext& context) {
  auto rows = std::make_unique<FileOrderCollection>();
  off_t size = 0;
  const int fd = OpenRegularFile(context.Files, fileName, size);
  if (fd < 0)
    return rows;

  // Rows go straight into the collection while they come in ascending order,
  // as the program writes them; from the first row out of order on they are
  // gathered and sorted once at the end.
  LineReader reader(context.Files, fd, size);
  std::vector<char*> byIndex;  // the gathered rows as they came
  std::vector<FileSortKey> keys;
  bool inOrder = true;
  const char* last = nullptr;
  std::string_view line;
  LineReader::Result result;
  while ((result = reader.Next(line)) == LineReader::Result::Line) {
    if (line.empty())
      continue;
    if (inOrder) {
      const int order =
          last == nullptr ? 1 : CompareFileFields(line, StrOf(last));
      if (order == 0)  // a repeat of the row before: the first one stays
        continue;
      if (order > 0) {
        char* row = rows->NewRow(line);
        rows->AtInsert(rows->Count(), row);
        last = row;
        continue;
      }
      inOrder = false;
      // Room for rows of 16 bytes and their line ends; untouched capacity
      // costs address space, not memory.
      constexpr off_t kMaxReserve = off_t{1} << 26;
      const auto room =
          static_cast<std::size_t>(std::min(size / 16, kMaxReserve)) + 1;
      byIndex.reserve(room);
      keys.reserve(room);
      rows->ForEach([&](char* r) { byIndex.push_back(r); });
      rows->DeleteAll();
      for (uint32_t i = 0; i < byIndex.size(); ++i) {
        keys.push_back(FileSortKeyOf(StrOf(byIndex[i]), i));
      }
    }
    char* row = rows->NewRow(line);
    keys.push_back(FileSortKeyOf(line, static_cast<uint32_t>(byIndex.size())));
    byIndex.push_back(row);
  }
  if (result == LineReader::Result::Error) {
    context.Failures.Report({std::string(kReadErrorText), fileName, {}});
  }
  context.Files.Close(fd);

  if (!inOrder) {
    AppendDistinct(keys, byIndex, *rows);
  }
  return rows;
}

namespace {

// The rows, each followed by CR LF, in pieces of about kWriteChunk bytes.
ContentWriter RowsContent(const FileOrderCollection& rows) {
  return [&rows](const std::function<bool(std::string_view)>& emit) {
    std::string buffer;
    buffer.reserve(kWriteChunk + 260);
    bool ok = true;
    const auto append = [&](const char* row) {
      if (!ok)
        return;
      buffer += StrOf(row);
      buffer += "\r\n";
      if (buffer.size() >= kWriteChunk) {
        ok = emit(buffer);
        buffer.clear();
      }
    };
    ForEachFetchedAhead(rows, append);
    return ok && (buffer.empty() || emit(buffer));
  };
}

// How many numbered names a recovery copy tries after its base name.
constexpr int kRecoveryNames = 1000;

}  // namespace

bool WriteCatalogFile(const std::string& fileName,
                      const FileOrderCollection& rows,
                      const FileContext& context) {
  const ContentWriter content = RowsContent(rows);
  const SaveOutcome outcome =
      SaveFileSafely(context.Files, fileName, content, context.SpareDir);
  switch (outcome.Result) {
    case SaveResult::Saved:
      return true;
    case SaveResult::OpenFailed:
      context.Failures.Report({std::string(kOpenErrorText), fileName, {}});
      return false;
    case SaveResult::WriteFailed:
      context.Failures.Report(
          {std::string(kWriteErrorText), fileName, outcome.KeptCopy});
      return false;
  }
  return false;
}

std::string WriteCatalogRecovery(const std::string& baseName,
                                 const FileOrderCollection& rows,
                                 FileSystem& files) {
  for (int n = 0; n <= kRecoveryNames; ++n) {
    const std::string name =
        n == 0 ? baseName : baseName + "." + std::to_string(n);
    const int fd = files.Open(
        name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST)
        continue;
      return {};
    }
    const bool written =
        RowsContent(rows)([&](std::string_view piece) {
          return WriteAll(files, fd, piece.data(), piece.size());
        }) &&
        files.Fsync(fd) == 0;
    const bool closed = files.Close(fd) == 0;
    if (written && closed)
      return name;
    files.Unlink(name);
    return {};
  }
  return {};
}
