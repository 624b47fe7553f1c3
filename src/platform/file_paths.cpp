#include "platform/file_paths.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

std::string CurrentDirectory(FileSystem& files) {
  std::string path;
  if (files.GetCurrentDirectory(path) != 0) {
    // The path is asked for into PATH_MAX bytes: ERANGE means a longer one.
    if (errno == ERANGE)
      errno = ENAMETOOLONG;
    return {};
  }
  // Linux may answer with a path that does not start at the root, for a
  // directory outside the process's root.
  if (path.empty() || path[0] != '/') {
    errno = ENOENT;
    return {};
  }
  return path;
}

std::string NormalizePath(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t p = 0;
  // A trailing "/" leaves p equal to the size for one last, empty part; after that p is one past
  // the size and the loop ends. "/a/./b/../c/" keeps a and c and gives "/a/c".
  while (p <= path.size()) {
    std::size_t slash = path.find('/', p);
    if (slash == std::string_view::npos)
      slash = path.size();
    const std::string_view part = path.substr(p, slash - p);
    if (part == "..") {
      // A ".." with nothing left to drop stays at the root: "/../a" becomes "/a".
      if (!parts.empty())
        parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    p = slash + 1;
  }
  std::string result;
  for (std::string_view part : parts) {
    result += '/';
    result += part;
  }
  return result.empty() ? "/" : result;
}

std::string ExpandPath(std::string_view path, std::string_view currentDir) {
  if (!path.empty() && path.front() == '/')
    return NormalizePath(path);
  std::string full(currentDir);
  full += '/';
  full += path;
  return NormalizePath(full);
}

bool IsWild(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

bool MatchesWildcard(std::string_view wildcard, std::string_view name) {
  // fnmatch needs strings that end in NUL, which a view does not promise.
  const std::string pattern(wildcard);
  const std::string subject(name);
  return ::fnmatch(pattern.c_str(), subject.c_str(),
                   FNM_CASEFOLD | FNM_PERIOD) == 0;
}

bool StartsWithIgnoringCase(std::string_view name, std::string_view prefix) {
  auto lower = [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
  };
  // The size test must come first, since std::equal reads as many characters of name as prefix
  // has.
  return name.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), name.begin(),
                    [&](char x, char y) {
                      return lower(static_cast<unsigned char>(x)) ==
                             lower(static_cast<unsigned char>(y));
                    });
}

std::string DirName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  // For "/etc" the text before the slash is empty, so the root is named outright.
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
                  std::string& target,
                  std::string* refused) {
  // As many links as the kernel follows when it opens a path.
  constexpr int kMaxHops = 40;
  target = path;
  for (int hop = 0; hop <= kMaxHops; ++hop) {
    struct stat info {};
    if (files.Lstat(target, info) != 0 || !S_ISLNK(info.st_mode))
      return true;
    struct stat dir {};
    if (info.st_uid != geteuid() && files.Stat(DirName(target), dir) == 0 &&
        (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH) &&
        info.st_uid != dir.st_uid) {
      if (refused != nullptr) {
        *refused = ErrorText(EACCES) +
                   ": another user's link in a directory shared by all";
      }
      errno = EACCES;
      return false;
    }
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

std::string FindIgnoringCase(FileSystem& files, const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : DirName(path);
  const std::string name = BaseName(path);
  std::vector<std::string> names;
  if (!files.ListDirectory(dir, names))
    return {};
  // Directories list names in no set order; sorting makes the choice among several matches
  // repeatable.
  std::sort(names.begin(), names.end());
  for (const std::string& candidate : names) {
    // With equal sizes, the prefix test compares the whole names.
    if (candidate.size() == name.size() &&
        StartsWithIgnoringCase(candidate, name)) {
      return slash == std::string::npos ? candidate : JoinPath(dir, candidate);
    }
  }
  return {};
}

int OpenRegularFile(FileSystem& files,
                    const std::string& path,
                    off_t& size,
                    std::string* whyNot) {
  const auto fail = [&](std::string reason) {
    if (whyNot != nullptr)
      *whyNot = std::move(reason);
    return -1;
  };
  // Opening a device or a FIFO can have effects of its own, so the kind of
  // file is told from its name before anything is opened. The file opened
  // must then be the one looked at: a name swapped in between is refused.
  struct stat named {};
  if (files.Stat(path, named) != 0)
    return fail(errno == ENOENT ? std::string() : ErrorText(errno));
  if (!S_ISREG(named.st_mode))
    return fail(NotRegularReason(named.st_mode));
  const int fd =
      files.Open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0)
    return fail(errno == ENOENT ? std::string() : ErrorText(errno));
  struct stat opened {};
  if (files.Fstat(fd, opened) != 0 || !S_ISREG(opened.st_mode) ||
      opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
    files.Close(fd);
    return fail("The file was replaced while it was opened");
  }
  size = opened.st_size;
  return fd;
}

WalkOutcome WalkFiles(
    FileSystem& files,
    const std::string& dir,
    bool recursive,
    const WalkProgress& goOn,
    const std::function<void(const std::string& path, const std::string& name)>&
        file) {
  // How many names of one directory are looked at between two questions
  // whether to go on.
  constexpr std::size_t kEntriesBetweenAsks = 1024;
  WalkOutcome outcome;
  std::set<std::pair<dev_t, ino_t>> seen;
  // Depth first, the next directory at the back.
  std::vector<std::string> pending{dir};
  uint64_t done = 0;
  const auto stop = [&outcome] {
    outcome.Stopped = true;
    return outcome;
  };
  while (!pending.empty()) {
    const std::string at = std::move(pending.back());
    pending.pop_back();
    if (goOn && !goOn(at, done, done + pending.size() + 1))
      return stop();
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
        outcome.Failure = std::move(failure);
        return outcome;
      }
      ++outcome.Unreadable;
      continue;
    }
    if (!seen.insert({info.st_dev, info.st_ino}).second)
      continue;
    std::sort(names.begin(), names.end());
    std::vector<std::string> below;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // A directory of many files is looked at on the way, too.
      if (goOn && i % kEntriesBetweenAsks == kEntriesBetweenAsks - 1 &&
          !goOn(at, done - 1, done + pending.size()))
        return stop();
      const std::string path = JoinPath(at, names[i]);
      struct stat entry {};
      if (files.Lstat(path, entry) != 0)
        continue;
      if (S_ISLNK(entry.st_mode) &&
          (files.Stat(path, entry) != 0 || !S_ISREG(entry.st_mode)))
        continue;
      if (S_ISDIR(entry.st_mode)) {
        if (recursive)
          below.push_back(path);
      } else if (S_ISREG(entry.st_mode)) {
        file(path, names[i]);
      }
    }
    pending.insert(pending.end(), below.rbegin(), below.rend());
  }
  return outcome;
}

bool ReadRegularFile(FileSystem& files,
                     const std::string& path,
                     std::size_t maxSize,
                     std::string& bytes,
                     std::string* whyNot) {
  bytes.clear();
  off_t size = 0;
  const int fd = OpenRegularFile(files, path, size, whyNot);
  if (fd < 0)
    return false;
  const auto fail = [&](std::string reason) {
    files.Close(fd);
    bytes.clear();
    if (whyNot != nullptr)
      *whyNot = std::move(reason);
    return false;
  };
  if (static_cast<std::size_t>(size) > maxSize)
    return fail("The file is larger than " + std::to_string(maxSize) +
                " bytes");
  // No further than the size it had when opened: a file that grows while
  // it is read cannot keep the read going.
  bytes.resize(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = files.Read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return fail(ErrorText(errno));
    if (n == 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  files.Close(fd);
  return true;
}

std::string NotRegularReason(mode_t mode) {
  if (S_ISDIR(mode))
    return "Is a directory";
  if (S_ISFIFO(mode))
    return "Is a named pipe (FIFO)";
  if (S_ISCHR(mode) || S_ISBLK(mode))
    return "Is a device";
  if (S_ISSOCK(mode))
    return "Is a socket";
  return "Is not a regular file";
}

std::string ErrorText(int error) {
  return std::strerror(error);
}
