#include "app/add_files_command.h"

#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_entry.h"
#include "catalog/entry_validity.h"
#include "catalog/file_import.h"

namespace {

// Keeps the first failure as a line of standard error.
class FirstFailure : public FailureSink {
 public:
  void Report(const FileFailure& failure) override {
    if (!Line.empty())
      return;
    Line = failure.FileName + ": " + failure.Text;
    if (!failure.Reason.empty())
      Line += ": " + failure.Reason;
    if (!failure.KeptCopy.empty())
      Line += " (the old content is kept in " + failure.KeptCopy + ")";
  }
  void Inform(const std::string&) override {}
  std::string Line;
};

}  // namespace

AddFilesResult RunAddFiles(FileSystem& files,
                           const CommandLine& line,
                           const std::string& spareDir) {
  AddFilesResult result;
  const auto fail = [&result](int status, std::string error) {
    result.Status = status;
    result.Error = std::move(error);
    return result;
  };
  const std::string& name = line.Catalogs.front();
  FirstFailure failures;
  const FileContext context{files, failures, spareDir};
  Catalog catalog;
  CatalogReadNotes notes;
  if (!catalog.Read(name, context, notes) || !failures.Line.empty())
    return fail(1, failures.Line);
  // Saving would drop what the read left out, which the program asks
  // about first: here nobody can be asked.
  if (notes.LeftOut()) {
    std::string why;
    for (const std::string& sentence : DescribeReadNotes(notes))
      why += (why.empty() ? "" : ", ") + sentence;
    return fail(1, name + ": not changed, as a save would leave out what " +
                       "was not read as rows (" + why +
                       "); open it in the program to save it");
  }
  catalog.ReadMaps(context);
  std::string map = line.MapCode.substr(0, 3);
  NormalizeMapCode(map);
  if (line.MapCode.size() > 3 || !IsValidMapCode(map, &catalog.Maps())) {
    return fail(2, "invalid map code " + line.MapCode +
                       (catalog.Maps().Count() > 0
                            ? ": the catalog's map list does not hold it"
                            : ": a capital letter and two digits are needed"));
  }
  const DirectoryRows found =
      ReadDirectoryRows(files, line.Directory, map, line.Recursive);
  if (!found.Failure.empty())
    return fail(1, line.Directory + ": cannot read the directory: " +
                       found.Failure);
  const FileState expected = catalog.OnDisk();
  const InsertCounts added = catalog.InsertMany(found.Rows);
  if (added.Added > 0) {
    SaveOutcome outcome;
    if (!catalog.Write(name, context, expected, outcome)) {
      if (outcome.Result == SaveResult::Changed)
        return fail(1, name + ": not saved, as it changed on disk meanwhile");
      return fail(1, failures.Line.empty() ? name + ": not saved"
                                           : failures.Line);
    }
  }
  const ImportCounts counts{added.Added, added.Held, added.Repeated,
                            found.NothingLeft, found.Unreadable};
  for (const std::string& sentence : DescribeImport(counts))
    result.Out += sentence + "\n";
  return result;
}
