// Reads arbitrary bytes as a catalog file, then checks what the editor
// relies on: the rows are those of the file's lines in file-name order with
// the first of equal names kept, the map order holds the same rows in map
// order, and a save followed by a read gives the rows back unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_collections.h"
#include "catalog/catalog_file.h"
#include "memory_files.h"
#include "tui/objects/counted_str.h"

namespace {

const std::string kDir = "/m";
const std::string kCatalog = "/m/CAT.QVN";

std::vector<std::string> RowsOf(const FileOrderCollection& rows) {
  std::vector<std::string> out;
  rows.ForEach([&](char* row) { out.emplace_back(StrOf(row)); });
  return out;
}

// Whether a row has the layout the program writes rows in.
bool InRowForm(std::string_view row) {
  return row.size() == 16 && row[8] == ' ' && row[12] == ' ' &&
         std::none_of(row.begin(), row.end(), [](char c) {
           return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
         });
}

// The file-name field (columns 1-12) first kept for each field, in byte
// order of the fields, and what reading them leaves out.
std::vector<std::string> ExpectedRows(std::string_view content,
                                      CatalogReadNotes& notes) {
  std::vector<bool> cut;
  const std::vector<std::string> lines = LinesOf(content, &cut);
  std::map<std::string, std::string> byField;
  notes = {};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.find_first_not_of('\0') == std::string::npos) {
      notes.NulLinesSkipped += line.empty() ? 0 : 1;
      continue;
    }
    notes.LinesCut += cut[i] ? 1 : 0;
    if (!byField.try_emplace(line.substr(0, 12), line).second)
      ++notes.RepeatsDropped;
  }
  const std::size_t ctrlZ = content.find('\x1a');
  notes.TextAfterCtrlZ =
      ctrlZ != std::string_view::npos && ctrlZ + 1 < content.size();
  std::vector<std::string> rows;
  for (auto& [field, row] : byField) {
    notes.NotRows += InRowForm(row) ? 0 : 1;
    rows.push_back(std::move(row));
  }
  return rows;
}

void CheckNotes(const CatalogReadNotes& got, const CatalogReadNotes& want) {
  Require(got.RepeatsDropped == want.RepeatsDropped,
          "repeats dropped miscounted");
  Require(got.LinesCut == want.LinesCut, "lines cut miscounted");
  Require(got.TextAfterCtrlZ == want.TextAfterCtrlZ,
          "text after Ctrl+Z not told");
  Require(got.NulLinesSkipped == want.NulLinesSkipped,
          "lines of NUL bytes miscounted");
  Require(got.NotRows == want.NotRows, "rows not in row form miscounted");
}

// Map field (columns 14-16) followed by file-name field, compared as one text.
std::string MapKey(std::string_view row) {
  std::string key(row.size() > 13 ? row.substr(13, 3) : std::string_view());
  key += row.substr(0, 12);
  return key;
}

void CheckFileOrder(const FileOrderCollection& rows,
                    const std::vector<std::string>& expected) {
  Require(rows.Count() == static_cast<int32_t>(expected.size()),
          "row count differs from the distinct file names of the lines");
  std::string_view previous;
  for (int32_t i = 0; i < rows.Count(); ++i) {
    const std::string_view row = StrOf(rows.At(i));
    Require(!row.empty(), "empty row");
    Require(row.size() <= 255, "row over 255 bytes");
    Require(i == 0 || previous.substr(0, 12) < row.substr(0, 12),
            "rows not strictly ascending by file-name field");
    Require(row == expected[static_cast<std::size_t>(i)],
            "row is not the first line of its file name");
    int32_t index = -1;
    Require(rows.Search(rows.At(i), index) && index == i,
            "Search does not find a row at its place");
    previous = row;
  }
}

void CheckMapOrder(const FileOrderCollection& rows) {
  MapOrderCollection mapOrder;
  RebuildMapOrder(&rows, mapOrder);
  Require(mapOrder.Count() == rows.Count(), "map order count differs");
  std::vector<const char*> inRows;
  std::vector<const char*> inMapOrder;
  rows.ForEach([&](char* row) { inRows.push_back(row); });
  for (int32_t i = 0; i < mapOrder.Count(); ++i) {
    const char* row = mapOrder.At(i);
    inMapOrder.push_back(row);
    if (i == 0)
      continue;
    const char* before = mapOrder.At(i - 1);
    Require(mapOrder.Compare(before, row) < 0,
            "map order not ascending by its Compare");
    Require(MapKey(StrOf(before)) < MapKey(StrOf(row)),
            "map order not ascending by map field and file-name field");
  }
  std::sort(inRows.begin(), inRows.end());
  std::sort(inMapOrder.begin(), inMapOrder.end());
  Require(inRows == inMapOrder, "map order does not hold the catalog's rows");
}

void CheckSave(MemoryFiles& files,
               const FileOrderCollection& rows,
               const CatalogReadNotes& notes) {
  RecordingFailures failures;
  const FileContext context{files, failures, {}};
  const bool written = WriteCatalogFile(kCatalog, rows, context);
  Require(written && failures.Failures.empty(),
          "saving to a file system that never fails failed");
  std::string expected;
  rows.ForEach([&](char* row) {
    expected += StrOf(row);
    expected += "\r\n";
  });
  const std::string* saved = files.Content(kCatalog);
  Require(saved != nullptr && *saved == expected,
          "saved file is not the rows each ended by CR LF");
  Require(files.Names(kDir) == std::vector<std::string>{"CAT.QVN"},
          "saving left another file behind");
  Require(files.OpenCount() == 0, "saving left a file open");

  CatalogReadNotes notesAgain;
  const auto again = ReadCatalogFile(kCatalog, context, &notesAgain);
  Require(failures.Failures.empty(),
          "reading the saved file reported a failure");
  Require(RowsOf(*again) == RowsOf(rows), "saved rows read back differently");
  // What the save wrote reads whole; only the rows' form stays as it was.
  CatalogReadNotes whole;
  whole.NotRows = notes.NotRows;
  CheckNotes(notesAgain, whole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  MemoryFiles files(content);
  files.AddDirectory(kDir);
  // A file of one link is saved by renaming a new file over it, one of
  // several links is rewritten in place: half the inputs take each way.
  files.AddFile(kCatalog, content, 1 + size % 2);
  RecordingFailures failures;
  const FileContext context{files, failures, {}};

  CatalogReadNotes notes;
  const auto rows = ReadCatalogFile(kCatalog, context, &notes);
  Require(failures.Failures.empty(), "reading reported a failure");
  Require(files.OpenCount() == 0, "reading left the file open");
  CatalogReadNotes expected;
  CheckFileOrder(*rows, ExpectedRows(content, expected));
  CheckNotes(notes, expected);
  CheckMapOrder(*rows);
  CheckSave(files, *rows, notes);
  return 0;
}
