// What the program learns about itself and its settings at start-up, once,
// before anything else runs: where its executable lives, its name, where
// its settings file goes, and the signature that file carries.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

inline constexpr std::string_view kProgramVersion = "v1.6";

struct ProgramInfo {
  // The executable's directory, with a trailing "/".
  std::string ProgramDir;
  // The executable's name without its extension, in upper case, at most 8
  // characters: QUIRVANE.
  std::string ProgramName;
  // The settings file's directory, with a trailing "/".
  std::string SettingsDir;

  // SettingsDir + ProgramName + ".SET".
  std::string SettingsFileName() const;
  // ProgramName, " ", the version, " settings" and the byte 1Ah.
  std::string SettingsSignature() const;
};

// ProgramDir and ProgramName from the path of the running executable;
// SettingsDir from setting (the value of SETTING, null when unset): that
// place made a full path when something exists there, currentDir when the
// variable is unset or empty, and ProgramDir when the place named does not
// exist. currentDir is the full path of the current directory, against
// which relative paths are made full.
ProgramInfo InitSettingsDir(const std::string& executablePath,
                            const char* setting,
                            const std::string& currentDir,
                            FileSystem& files);

// The path of the running executable (/proc/self/exe); empty when it
// cannot be told.
std::string ExecutablePath();
