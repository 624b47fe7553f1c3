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
    for (const std::string& name : names) {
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
