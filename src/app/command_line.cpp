#include "app/command_line.h"

#include <sys/stat.h>

#include <cctype>

#include "catalog/catalog_entry.h"
#include "catalog/entry_validity.h"
#include "catalog/row_search.h"
#include "platform/file_paths.h"
#include "views/catalog_window.h"

namespace {

// typed is the full path of the name as typed.
std::string FullCatalogPath(const std::string& typed) {
  if (BaseName(typed).find('.') == std::string::npos && typed != "/")
    return typed + ".QVN";
  return typed;
}

// Why what is at path cannot be read as a catalog; empty for a regular file
// and for a name that stat cannot follow (not there yet, or out of reach:
// the window that opens it says so).
std::string WhyNotACatalog(FileSystem& files, const std::string& path) {
  struct stat info;
  if (files.Stat(path, info) != 0 || S_ISREG(info.st_mode))
    return {};
  // In the lower case of a message that follows the name.
  std::string why = NotRegularReason(info.st_mode);
  why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
  return why;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             const std::string& currentDir) {
  CommandLine line;
  bool options = true;
  bool addFiles = false;
  bool find = false;
  bool csv = false;
  bool mapGiven = false;
  // A catalog name too long for a window matters only when windows open.
  std::string tooLong;
  const auto fail = [&line](std::string error) {
    line.What = CommandLine::Action::Error;
    line.Error = std::move(error);
    return line;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options && arg == "--find") {
      if (i + 1 == args.size())
        return fail(arg + " needs a value");
      find = true;
      line.Pattern = args[++i];
    } else if (options && (arg == "--add-files" || arg == "--map")) {
      if (i + 1 == args.size() || args[i + 1].empty())
        return fail(arg + " needs a value");
      if (arg == "--add-files") {
        addFiles = true;
        line.Directory = ExpandPath(args[++i], currentDir);
      } else {
        mapGiven = true;
        line.MapCode = args[++i];
      }
    } else if (options && arg == "--recursive") {
      line.Recursive = true;
    } else if (options && arg == "--csv") {
      csv = true;
    } else if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--help") {
      line.What = CommandLine::Action::Help;
      return line;
    } else if (options && arg == "--version") {
      line.What = CommandLine::Action::Version;
      return line;
    } else if (options && arg.size() > 1 && arg.front() == '-') {
      line.What = CommandLine::Action::Error;
      line.Error = "unknown option " + arg;
      return line;
    } else if (arg.empty()) {
      line.What = CommandLine::Action::Error;
      line.Error = "an empty catalog name";
      return line;
    } else {
      const std::string typed = ExpandPath(arg, currentDir);
      const std::string path = FullCatalogPath(typed);
      if (path.size() > kMaxFileNameLen && tooLong.empty()) {
        tooLong = "path too long (over " + std::to_string(kMaxFileNameLen) +
                  " characters): " + path;
      }
      line.Catalogs.push_back(path);
      line.AsTyped.push_back(typed);
    }
  }
  if (addFiles + find + csv > 1)
    return fail("--add-files, --find and --csv go one at a time");
  if ((!addFiles && !find && mapGiven) || (!addFiles && line.Recursive))
    return fail(
        "--map and --recursive go with --add-files, and --map with --find");
  if (!find && !csv && !tooLong.empty())
    return fail(tooLong);
  if (addFiles) {
    if (!mapGiven)
      return fail("--add-files needs --map CODE");
    if (line.Catalogs.size() != 1)
      return fail("--add-files takes one catalog");
    line.What = CommandLine::Action::AddFiles;
  }
  if (find) {
    if (!IsValidFilePattern(line.Pattern))
      return fail("invalid file pattern " + line.Pattern +
                  ": the characters of a file name and * and ? only");
    std::string map = line.MapCode;
    NormalizeMapCode(map);
    if (mapGiven && (line.MapCode.size() > 3 || !IsValidMapCode(map, nullptr)))
      return fail("invalid map code " + line.MapCode +
                  ": a capital letter and two digits are needed");
    if (line.Catalogs.empty())
      return fail("--find needs a catalog or a directory");
    line.What = CommandLine::Action::Find;
  }
  if (csv) {
    if (line.Catalogs.size() != 1)
      return fail("--csv takes one catalog");
    line.What = CommandLine::Action::Csv;
  }
  return line;
}

std::string CheckCatalogFiles(FileSystem& files, const CommandLine& line) {
  for (size_t i = 0; i < line.Catalogs.size(); ++i) {
    for (const std::string* path : {&line.AsTyped[i], &line.Catalogs[i]}) {
      const std::string why = WhyNotACatalog(files, *path);
      if (!why.empty())
        return *path + ": " + why;
    }
  }
  return {};
}

std::string UsageText() {
  return "Usage: quirvane [CATALOG...]\n"
         "       quirvane --add-files DIR --map CODE [--recursive] CATALOG\n"
         "       quirvane --find PATTERN [--map CODE] [CATALOG|DIRECTORY]...\n"
         "       quirvane --csv CATALOG\n"
         "A full-screen editor of file catalogs (*.QVN) in the terminal.\n"
         "\n"
         "Each CATALOG opens in a window of its own; a name without an\n"
         "extension gets .QVN, and a file that does not exist yet opens as\n"
         "an empty catalog under that name. A directory, FIFO, device or\n"
         "socket is refused with status 2.\n"
         "\n"
         "The desktop of the last run comes back first, and the windows for\n"
         "the names open over it; a catalog already in a window, or named\n"
         "twice, is brought to the front instead. Without names and without\n"
         "a saved desktop one empty window opens. At exit the whole desktop,\n"
         "the windows for the names too, is saved for the next run.\n"
         "\n"
         "  --help     show this text and exit\n"
         "  --version  show the program's version and exit\n"
         "\n"
         "  --add-files DIR --map CODE [--recursive] CATALOG\n"
         "             without the terminal: add a row on map CODE for each\n"
         "             file in DIR (and the directories below it, with\n"
         "             --recursive), named as the Add dialog would make it,\n"
         "             to CATALOG, save it, and print what was added and\n"
         "             skipped; status 0, 1 when the catalog or DIR cannot\n"
         "             be read or the save fails (the catalog left as it\n"
         "             was), 2 for a usage error or a map code that the\n"
         "             catalog's map list does not hold\n"
         "\n"
         "  --find PATTERN [--map CODE] [CATALOG|DIRECTORY]...\n"
         "             without the terminal: print each row whose name\n"
         "             (NAME.EXT) matches PATTERN (* any characters, ? any\n"
         "             one, case ignored), on map CODE when given, of the\n"
         "             catalogs named and the *.QVN files of each DIRECTORY\n"
         "             (not below it): the catalog, the name, the map code\n"
         "             and the map's description, separated by tabs, sorted\n"
         "             by catalog and name; status 0, 1 when nothing matched\n"
         "             or a catalog could not be read (said on standard error\n"
         "             and skipped), 2 for a usage error\n"
         "\n"
         "  --csv CATALOG\n"
         "             without the terminal: write CATALOG as CSV to standard\n"
         "             output, the line name,extension,map,description first;\n"
         "             status 0, 1 when it cannot be read, 2 for a usage\n"
         "             error\n"
         "\n"
         "The settings file QUIRVANE.SET lives in the directory named by\n"
         "SETTING, or in the current directory when SETTING is unset.\n"
         "See quirvane(1).\n";
}

std::string QuoteControlBytes(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      quoted += c;
      continue;
    }
    quoted += '\\';
    for (const int shift : {6, 3, 0})
      quoted += static_cast<char>('0' + ((byte >> shift) & 7));
  }
  return quoted;
}
