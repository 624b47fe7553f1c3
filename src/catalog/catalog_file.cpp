#include "catalog/catalog_file.h"

#include <algorithm>
#include <vector>

#include "catalog/catalog_entry.h"
#include "catalog/row_sort.h"
#include "catalog/text_lines.h"
#include "platform/file_paths.h"
#include "platform/safe_save.h"
#include "tui/objects/counted_str.h"

namespace {

constexpr std::size_t kWriteChunk = 1 << 18;

// Moves rows into the collection in order, dropping a row whose file-name
// field equals that of the row before it (the later of equal rows).
void AppendDistinct(std::vector<KeyedRow>& keyed, FileOrderCollection& rows) {
  const KeyedRow* previous = nullptr;
  for (const KeyedRow& k : keyed) {
    if (previous != nullptr && previous->Prefix == k.Prefix &&
        CompareFileFields(StrOf(previous->Row), StrOf(k.Row)) == 0) {
      rows.DisposeRow(k.Row);
      continue;
    }
    rows.AtInsert(rows.Count(), k.Row);
    previous = &k;
  }
  keyed = {};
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
  std::vector<KeyedRow> keyed;
  bool inOrder = true;
  uint64_t lastPrefix = 0;
  const char* last = nullptr;
  std::string_view line;
  LineReader::Result result;
  while ((result = reader.Next(line)) == LineReader::Result::Line) {
    if (line.empty())
      continue;
    char* row = rows->NewRow(line);
    const uint64_t prefix = KeyPrefix(FileField(line));
    if (inOrder) {
      if (last == nullptr || prefix > lastPrefix ||
          (prefix == lastPrefix && CompareFileFields(StrOf(last), line) < 0)) {
        rows->AtInsert(rows->Count(), row);
        last = row;
        lastPrefix = prefix;
        continue;
      }
      inOrder = false;
      // Room for rows of 16 bytes and their line ends; untouched capacity
      // costs address space, not memory.
      constexpr off_t kMaxReserve = off_t{1} << 26;
      keyed.reserve(static_cast<std::size_t>(std::min(size / 16, kMaxReserve)) +
                    1);
      rows->ForEach([&](char* r) {
        keyed.push_back({KeyPrefix(FileField(StrOf(r))), r});
      });
      rows->DeleteAll();
    }
    keyed.push_back({prefix, row});
  }
  if (result == LineReader::Result::Error) {
    context.Failures.Report({std::string(kReadErrorText), fileName, {}});
  }
  context.Files.Close(fd);

  if (!inOrder) {
    SortByFileField(keyed);
    AppendDistinct(keyed, *rows);
  }
  return rows;
}

bool WriteCatalogFile(const std::string& fileName,
                      const FileOrderCollection& rows,
                      const FileContext& context) {
  const ContentWriter content =
      [&rows](const std::function<bool(std::string_view)>& emit) {
        std::string buffer;
        buffer.reserve(kWriteChunk + 260);
        bool ok = true;
        rows.ForEach([&](char* row) {
          if (!ok)
            return;
          buffer += StrOf(row);
          buffer += "\r\n";
          if (buffer.size() >= kWriteChunk) {
            ok = emit(buffer);
            buffer.clear();
          }
        });
        return ok && (buffer.empty() || emit(buffer));
      };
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
