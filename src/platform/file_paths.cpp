#include "platform/file_paths.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <vector>

std::string DirName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty())
    return name;
  return dir.back() == '/' ? dir + name : dir + '/' + name;
}

bool ResolveLinks(FileSystem& files,
                  const std::string& path,
                  std::string& target) {
  constexpr int kMaxHops = 40;
  target = path;
  for (int hop = 0; hop < kMaxHops; ++hop) {
    struct stat info {};
    if (files.Lstat(target, info) != 0 || !S_ISLNK(info.st_mode))
      return true;
    std::string link;
    if (files.Readlink(target, link) < 0)
      return true;
    target = (!link.empty() && link[0] == '/')
                 ? link
                 : JoinPath(DirName(target), link);
  }
  errno = ELOOP;
  return false;
}

namespace {

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  auto lower = [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
  };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(static_cast<unsigned char>(x)) ==
                  lower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string FindIgnoringCase(FileSystem& files, const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : DirName(path);
  const std::string name = BaseName(path);
  std::vector<std::string> names;
  if (!files.ListDirectory(dir, names))
    return {};
  std::sort(names.begin(), names.end());
  for (const std::string& candidate : names) {
    if (EqualIgnoringCase(candidate, name)) {
      return slash == std::string::npos ? candidate : JoinPath(dir, candidate);
    }
  }
  return {};
}

int OpenRegularFile(FileSystem& files, const std::string& path, off_t& size) {
  const int fd = files.Open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0);
  if (fd < 0)
    return -1;
  struct stat info {};
  if (files.Fstat(fd, info) != 0 || !S_ISREG(info.st_mode)) {
    files.Close(fd);
    return -1;
  }
  size = info.st_size;
  return fd;
}
