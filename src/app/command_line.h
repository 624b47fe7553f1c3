// The command line, as Linux programs read it:
//
//   quirvane [--help] [--version] [--] [CATALOG...]
//
// Each CATALOG becomes a full path, with ".QVN" added to a name without
// an extension, as the Open File dialog makes the names typed into it.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action What = Action::Run;
  std::vector<std::string> Catalogs;
  // For Action::Error: the one line to show.
  std::string Error;
};

// currentDir is the absolute directory that relative names start from.
CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             const std::string& currentDir);

std::string UsageText();
