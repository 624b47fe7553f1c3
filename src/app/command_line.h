// The command line, as Linux programs read it:
//
//   quirvane [--help] [--version] [--] [CATALOG...]
//   quirvane --add-files DIR --map CODE [--recursive] CATALOG
//   quirvane --find PATTERN [--map CODE] [CATALOG|DIRECTORY]...
//   quirvane --csv CATALOG
//
// Each CATALOG becomes a full path, with ".QVN" added to a name without
// an extension, as the Open File dialog makes the names typed into it.
// Names that are there but are no regular file (a directory, a FIFO, a
// device, a socket) are refused before anything else starts; --find and
// --csv, which open no window, read them as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

struct CommandLine {
  enum class Action { Run, Help, Version, AddFiles, Find, Csv, Error };
  Action What = Action::Run;
  std::vector<std::string> Catalogs;
  // For Action::AddFiles: the directory (a full path), the map code and
  // whether the directories below it count; the catalog is Catalogs[0].
  std::string Directory;
  std::string MapCode;
  bool Recursive = false;
  // For Action::Find: the file-name pattern, a valid one, and MapCode as
  // typed, a map code once normalised, or empty for any map; Catalogs are
  // the catalogs and directories named. For Action::Csv: the catalog is
  // Catalogs[0].
  std::string Pattern;
  // Each of Catalogs as it was typed: the same full path, but without the
  // ".QVN" that a name without an extension gets.
  std::vector<std::string> AsTyped;
  // For Action::Error: the one line to show.
  std::string Error;
};

// currentDir is the absolute directory that relative names start from;
// empty when it is not known, and then only the options are to be used.
CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             const std::string& currentDir);

// Looks at each catalog named, by its name as typed and then by its full
// path, without opening either: the one line that refuses the first that
// is there but is not a regular file (a symbolic link to one is), or empty
// when all may be opened. A name that is not there yet is fine.
std::string CheckCatalogFiles(FileSystem& files, const CommandLine& line);

std::string UsageText();

// text as a line on standard error may show it: each byte below 20h, and
// 7Fh, as a backslash and three octal digits (ESC as \033), so that a name
// repeated from the command line or the environment cannot move the cursor
// or change the terminal. Other bytes, those of UTF-8 names too, stay.
std::string QuoteControlBytes(std::string_view text);
