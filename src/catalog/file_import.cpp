#include "catalog/file_import.h"

#include <utility>

#include "catalog/entry_validity.h"
#include "platform/file_paths.h"
#include "text/short_string.h"

namespace {

constexpr std::size_t kNameWidth = 8;
constexpr std::size_t kExtWidth = 3;

// The characters of part a typed file name may hold, but for full stops,
// in capitals, at most width of them.
std::string Kept(std::string_view part, std::size_t width) {
  std::string kept;
  for (const char c : part) {
    if (kept.size() == width)
      break;
    if (c != '.' && FileNameChars.test(static_cast<unsigned char>(c)))
      kept += UpCase(c);
  }
  return kept;
}

}  // namespace

CatalogRow RowForFileName(std::string_view name, std::string_view map) {
  const std::size_t dot = name.rfind('.');
  const bool split = dot != std::string_view::npos && dot > 0;
  const std::string stem = Kept(split ? name.substr(0, dot) : name, kNameWidth);
  if (stem.empty())
    return {};
  const std::string ext = split ? Kept(name.substr(dot + 1), kExtWidth) : "";
  return EntryToRow(CatalogEntry{ext.empty() ? stem : stem + "." + ext,
                                 FixedString<3>(map)});
}

std::vector<std::string> DescribeImport(const ImportCounts& counts) {
  std::vector<std::string> lines;
  lines.push_back(Counted(counts.Added, "row was added", "rows were added"));
  if (counts.Held > 0)
    lines.push_back(Counted(counts.Held, "name was", "names were") +
                    " already in the catalog");
  if (counts.Repeated > 0)
    lines.push_back(Counted(counts.Repeated, "name was", "names were") +
                    " repeated by the cut");
  if (counts.NothingLeft > 0)
    lines.push_back(Counted(counts.NothingLeft, "name had", "names had") +
                    " nothing left");
  if (counts.Unreadable > 0)
    lines.push_back(Counted(counts.Unreadable, "directory", "directories") +
                    " could not be read");
  return lines;
}

DirectoryRows ReadDirectoryRows(FileSystem& files,
                                const std::string& dir,
                                std::string_view map,
                                bool recursive,
                                const WalkProgress& goOn) {
  DirectoryRows found;
  const WalkOutcome walked = WalkFiles(
      files, dir, recursive, goOn,
      [&found, map](const std::string&, const std::string& name) {
        CatalogRow row = RowForFileName(name, map);
        if (row.empty())
          ++found.NothingLeft;
        else
          found.Rows.push_back(std::move(row));
      });
  found.Failure = walked.Failure;
  found.Unreadable = walked.Unreadable;
  found.Stopped = walked.Stopped;
  if (found.Stopped || !found.Failure.empty())
    found.Rows.clear();
  return found;
}
