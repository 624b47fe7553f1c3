/*
 * Turns the arguments into an action and a list of full catalog paths, and holds the usage text.
 * Arguments are taken from left to right, and the first help, version or error ends the parsing.
 */
#include "app/command_line.h"

#include "platform/file_paths.h"
#include "views/catalog_window.h"

namespace {

std::string FullCatalogPath(const std::string& name,
                            const std::string& currentDir) {
  std::string path = ExpandPath(name, currentDir);
  // Only the last part of the path is searched, so "/a.b/TOOLS" becomes "/a.b/TOOLS.QVN" while
  // "/a/TOOLS.MAP" stays. The root is left as it is.
  if (BaseName(path).find('.') == std::string::npos && path != "/")
    path += ".QVN";
  return path;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             const std::string& currentDir) {
  CommandLine line;
  // Cleared by the first "--"; after that "-x", "--help" and even a second "--" are catalog names.
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--help") {
      line.What = CommandLine::Action::Help;
      return line;
    } else if (options && arg == "--version") {
      line.What = CommandLine::Action::Version;
      // An error in an earlier argument has already returned by now, so it wins over this option.
      return line;
    } else if (options && arg.size() > 1 && arg.front() == '-') {
      // A lone "-" does not get here, as it is too short, and counts as a name.
      line.What = CommandLine::Action::Error;
      line.Error = "unknown option " + arg;
      return line;
    } else if (arg.empty()) {
      line.What = CommandLine::Action::Error;
      line.Error = "an empty catalog name";
      return line;
    } else {
      const std::string path = FullCatalogPath(arg, currentDir);
      // Measured after expansion, since the directory and the added extension count towards the
      // limit too.
      if (path.size() > kMaxFileNameLen) {
        line.What = CommandLine::Action::Error;
        line.Error = "path too long (over " + std::to_string(kMaxFileNameLen) +
                     " characters): " + path;
        return line;
      }
      line.Catalogs.push_back(path);
    }
  }
  return line;
}

std::string UsageText() {
  return "Usage: quirvane [CATALOG...]\n"
         "A full-screen editor of file catalogs (*.QVN) in the terminal.\n"
         "\n"
         "Each CATALOG opens in a window of its own; a name without an\n"
         "extension gets .QVN, and a file that does not exist yet opens as\n"
         "an empty catalog under that name. Without names the desktop of\n"
         "the last run comes back.\n"
         "\n"
         "  --help     show this text and exit\n"
         "  --version  show the program's version and exit\n"
         "\n"
         "The settings file QUIRVANE.SET lives in the directory named by\n"
         "SETTING, or in the current directory when SETTING is unset.\n"
         "See quirvane(1).\n";
}
