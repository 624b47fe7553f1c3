#include "catalog/file_import.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

#include "catalog/entry_validity.h"
#include "platform/file_paths.h"
#include "text/short_string.h"

namespace {

constexpr std::size_t kNameWidth = 8;
constexpr std::size_t kExtWidth = 3;
// How many names of one directory are looked at between two questions
// whether to go on.
constexpr std::size_t kEntriesBetweenAsks = 1024;

// "1 row" or "3 rows".
std::string Count(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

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
  lines.push_back(Count(counts.Added, "row was added", "rows were added"));
  if (counts.Held > 0)
    lines.push_back(Count(counts.Held, "name was", "names were") +
                    " already in the catalog");
  if (counts.Repeated > 0)
    lines.push_back(Count(counts.Repeated, "name was", "names were") +
                    " repeated by the cut");
  if (counts.NothingLeft > 0)
    lines.push_back(Count(counts.NothingLeft, "name had", "names had") +
                    " nothing left");
  if (counts.Unreadable > 0)
    lines.push_back(Count(counts.Unreadable, "directory", "directories") +
                    " could not be read");
  return lines;
}

DirectoryRows ReadDirectoryRows(FileSystem& files,
                                const std::string& dir,
                                std::string_view map,
                                bool recursive,
                                const WalkProgress& goOn) {
  DirectoryRows found;
  std::set<std::pair<dev_t, ino_t>> seen;
  // Depth first, the next directory at the back.
  std::vector<std::string> pending{dir};
  uint64_t done = 0;
  while (!pending.empty()) {
    const std::string at = std::move(pending.back());
    pending.pop_back();
    if (goOn && !goOn(at, done, done + pending.size() + 1)) {
      found.Rows.clear();
      found.Stopped = true;
      return found;
    }
    ++done;
    struct stat info {};
    std::vector<std::string> names;
    std::string failure;
    if (files.Stat(at, info) != 0)
      failure = ErrorText(errno);
    else if (!S_ISDIR(info.st_mode))
      failure = "Is not a directory";
    else if (!files.ListDirectory(at, names))
      failure = ErrorText(errno);
    if (!failure.empty()) {
      if (done == 1) {
        found.Failure = std::move(failure);
        return found;
      }
      ++found.Unreadable;
      continue;
    }
    if (!seen.insert({info.st_dev, info.st_ino}).second)
      continue;
    std::sort(names.begin(), names.end());
    std::vector<std::string> below;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string& name = names[i];
      // A directory of many files is looked at on the way, too.
      if (goOn && i % kEntriesBetweenAsks == kEntriesBetweenAsks - 1 &&
          !goOn(at, done - 1, done + pending.size())) {
        found.Rows.clear();
        found.Stopped = true;
        return found;
      }
      const std::string path = JoinPath(at, name);
      struct stat entry {};
      if (files.Lstat(path, entry) != 0)
        continue;
      if (S_ISLNK(entry.st_mode) &&
          (files.Stat(path, entry) != 0 || !S_ISREG(entry.st_mode)))
        continue;
      if (S_ISDIR(entry.st_mode)) {
        if (recursive)
          below.push_back(path);
        continue;
      }
      if (!S_ISREG(entry.st_mode))
        continue;
      CatalogRow row = RowForFileName(name, map);
      if (row.empty())
        ++found.NothingLeft;
      else
        found.Rows.push_back(std::move(row));
    }
    pending.insert(pending.end(), below.rbegin(), below.rend());
  }
  return found;
}
