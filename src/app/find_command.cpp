#include "app/find_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

#include "catalog/catalog_entry.h"
#include "catalog/catalog_file.h"
#include "catalog/map_list_file.h"
#include "catalog/row_search.h"
#include "platform/file_paths.h"

namespace {

constexpr std::size_t kOutPiece = 1 << 16;

// Tells each failure on a line of standard error.
class ErrorLines : public FailureSink {
 public:
  explicit ErrorLines(const CommandOutput& output) : output_(output) {}
  void Report(const FileFailure& failure) override {
    Failed = true;
    output_.Error(failure.FileName + ": " + failure.Text +
                  (failure.Reason.empty() ? "" : ": " + failure.Reason));
  }
  void Inform(const std::string&) override {}
  bool Failed = false;

 private:
  const CommandOutput& output_;
};

}  // namespace

int RunFind(FileSystem& files,
            const CommandLine& line,
            const CommandOutput& output) {
  ErrorLines failures(output);
  // A name that is a directory as typed stands for its catalogs; any
  // other is a catalog, ".QVN" added as for a catalog to open.
  std::vector<std::string> catalogs;
  for (std::size_t i = 0; i < line.Catalogs.size(); ++i) {
    const std::string& typed = line.AsTyped[i];
    struct stat info {};
    if (files.Stat(typed, info) != 0 || !S_ISDIR(info.st_mode)) {
      catalogs.push_back(line.Catalogs[i]);
      continue;
    }
    int64_t unreadable = 0;
    std::string whyNot;
    const std::vector<std::string> inside =
        CatalogFilesIn(files, typed, false, unreadable, &whyNot);
    if (unreadable > 0) {
      failures.Failed = true;
      output.Error(typed + ": cannot read the directory: " + whyNot);
    }
    catalogs.insert(catalogs.end(), inside.begin(), inside.end());
  }
  std::sort(catalogs.begin(), catalogs.end());
  catalogs.erase(std::unique(catalogs.begin(), catalogs.end()), catalogs.end());

  std::string map = line.MapCode;
  NormalizeMapCode(map);
  const RowPattern pattern{line.Pattern, map};
  const FileContext context{files, failures, {}};
  std::vector<FoundRow> found;
  FindInCatalogFiles(pattern, catalogs, context, found);
  std::string out;
  for (const FoundRow& row : found) {
    out += row.Catalog;
    out += '\t';
    out += ShownFileName(row.Row);
    out += '\t';
    out += MapField(row.Row);
    out += '\t';
    out += row.Description;
    out += '\n';
    if (out.size() >= kOutPiece) {
      if (!output.Out(out))
        return 1;
      out.clear();
    }
  }
  if (!out.empty() && !output.Out(out))
    return 1;
  return !found.empty() && !failures.Failed ? 0 : 1;
}

int RunCsv(FileSystem& files,
           const CommandLine& line,
           const CommandOutput& output) {
  const std::string& path = line.Catalogs.front();
  ErrorLines failures(output);
  // Opening a catalog that is not there makes a new one; there is nothing
  // to write of it.
  struct stat info {};
  if (files.Stat(path, info) != 0) {
    failures.Report({std::string(kOpenErrorText), path, ErrorText(errno), {}});
    return 1;
  }
  const FileContext context{files, failures, {}};
  const std::unique_ptr<FileOrderCollection> rows =
      ReadCatalogFile(path, context);
  if (failures.Failed)
    return 1;
  const std::unique_ptr<MapList> maps = ReadMapListFile(path, context);
  if (failures.Failed)
    return 1;
  return WriteCatalogCsv(*rows, *maps, output.Out) ? 0 : 1;
}
