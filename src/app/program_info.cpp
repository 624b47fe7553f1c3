#include "app/program_info.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "platform/file_paths.h"
#include "text/short_string.h"

namespace {

constexpr size_t kMaxProgramName = 8;

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/')
    dir += '/';
  return dir;
}

}  // namespace

std::string ProgramInfo::SettingsFileName() const {
  return SettingsDir + ProgramName + ".SET";
}

std::string ProgramInfo::SettingsSignature() const {
  return ProgramName + " " + std::string(kProgramVersion) + " settings\x1a";
}

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink cuts a long path silently and adds no terminator, so a completely filled buffer
  // counts as failure.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer)
    return {};
  return std::string(buffer, static_cast<size_t>(n));
}

ProgramInfo InitSettingsDir(const std::string& executablePath,
                            const char* setting,
                            const std::string& currentDir,
                            FileSystem& files) {
  ProgramInfo info;
  const std::string exe = ExpandPath(
      executablePath.empty() ? "quirvane" : executablePath, currentDir);
  info.ProgramDir = WithSlash(DirName(exe));
  std::string name = BaseName(exe);
  if (const size_t dot = name.find('.'); dot != std::string::npos && dot > 0)
    name.resize(dot);
  name.resize(std::min(name.size(), kMaxProgramName));
  UpperCase(name);
  info.ProgramName = name;

  std::string dir = setting == nullptr || setting[0] == '\0'
                        ? currentDir
                        : ExpandPath(setting, currentDir);
  // The root stays "/"; any other directory loses its trailing "/" so that
  // the look-up names the directory itself.
  while (dir.size() > 1 && dir.back() == '/')
    dir.pop_back();
  struct stat st {};
  info.SettingsDir =
      files.Stat(dir, st) == 0 ? WithSlash(dir) : info.ProgramDir;
  return info;
}
