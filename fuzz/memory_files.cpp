#include "memory_files.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// "/a/b" gives "/a", "/a" gives "/" and "a" gives ".". The root comes out as its own parent, which
// callers that list children must allow for.
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int Fail(int error) {
  errno = error;
  return -1;
}

}  // namespace

void MemoryFiles::AddFile(const std::string& path,
                          std::string_view content,
                          nlink_t links) {
  auto node = std::make_shared<Node>();
  node->Content = content;
  node->Links = links;
  // A file already at path gets a new node instead of new content, so a handle opened earlier
  // still sees the old bytes.
  files_[path] = std::move(node);
}

const std::string* MemoryFiles::Content(const std::string& path) const {
  const auto it = files_.find(path);
  // The pointer leads into the node itself: later writes show through it, and it dangles once the
  // name and the last handle on that node are gone.
  return it == files_.end() ? nullptr : &it->second->Content;
}

std::vector<std::string> MemoryFiles::Names(const std::string& dir) const {
  std::vector<std::string> names;
  for (const auto& [path, node] : files_) {
    if (ParentOf(path) == dir) {
      names.push_back(path.substr(path.rfind('/') + 1));
    }
  }
  for (const std::string& path : directories_) {
    // "/" is its own parent, so without the first test the root would list itself under an empty
    // name.
    if (path != dir && ParentOf(path) == dir) {
      names.push_back(path.substr(path.rfind('/') + 1));
    }
  }
  // Files and directories were gathered one after the other, so only this sort gives a single
  // order over both.
  std::sort(names.begin(), names.end());
  return names;
}

// Picks how many bytes one call moves, from 1 up to wanted, or 0 when wanted is 0. The counter
// runs on over all handles and wraps round the byte string, so the same input always gives the
// same pieces.
std::size_t MemoryFiles::NextPiece(std::size_t wanted) {
  if (pieceLengths_.empty())
    return wanted;
  const auto b = static_cast<unsigned char>(
      pieceLengths_[nextPiece_++ % pieceLengths_.size()]);
  // Mostly 1 to 16 bytes, which splits CR LF pairs and long lines across
  // calls; a byte with its top bit set lets one call take all it asks for.
  if (b & 0x80)
    return wanted;
  // Byte 0x13 allows 1 + 3 = 4 bytes. The minimum matters to Read and Write, which copy this many
  // bytes without another bounds check.
  return std::min<std::size_t>(wanted, 1 + (b & 0x0f));
}

MemoryFiles::Handle* MemoryFiles::Find(int fd) {
  const auto it = handles_.find(fd);
  return it == handles_.end() ? nullptr : &it->second;
}

bool MemoryFiles::HasParent(const std::string& path) const {
  return directories_.count(ParentOf(path)) != 0;
}

int MemoryFiles::StatPath(const std::string& path, struct stat& info) const {
  // Cleared first, so fields that are not set below read as zero, even when the path is not found.
  info = {};
  if (directories_.count(path) != 0) {
    info.st_mode = S_IFDIR | 0755;
    info.st_nlink = 2;
    return 0;
  }
  const auto it = files_.find(path);
  if (it == files_.end())
    return Fail(ENOENT);
  info.st_mode = S_IFREG | it->second->Mode;
  info.st_nlink = it->second->Links;
  info.st_size = static_cast<off_t>(it->second->Content.size());
  return 0;
}

int MemoryFiles::Open(const std::string& path, int flags, mode_t mode) {
  const bool writable = (flags & O_ACCMODE) != O_RDONLY;
  if (directories_.count(path) != 0) {
    if (writable || (flags & O_CREAT))
      return Fail(EISDIR);
    // A handle without a node stands for a directory; Read, Fstat and Fchmod tell the two kinds
    // apart by that null.
    handles_[nextFd_] = Handle{};
    return nextFd_++;
  }
  if (!HasParent(path))
    return Fail(ENOENT);
  auto it = files_.find(path);
  if (it != files_.end() && (flags & O_CREAT) && (flags & O_EXCL)) {
    return Fail(EEXIST);
  }
  if ((flags & O_DIRECTORY) && it != files_.end())
    return Fail(ENOTDIR);
  if (it == files_.end()) {
    if (!(flags & O_CREAT))
      return Fail(ENOENT);
    auto node = std::make_shared<Node>();
    // The mode counts only when the file is created here; opening an existing file leaves its mode
    // alone. No umask is applied.
    node->Mode = mode & 07777;
    it = files_.emplace(path, std::move(node)).first;
  }
  if (writable && (flags & O_TRUNC))
    it->second->Content.clear();
  handles_[nextFd_] = Handle{it->second, 0, writable};
  // Numbers only go up and are not used again, so a descriptor kept past its Close gets EBADF and
  // not some other file.
  return nextFd_++;
}

off_t MemoryFiles::SeekData(int fd, off_t offset) {
  Handle* h = Find(fd);
  if (h == nullptr || h->File == nullptr)
    return Fail(EBADF);
  return offset;
}

ssize_t MemoryFiles::Read(int fd, void* buffer, std::size_t size) {
  Handle* h = Find(fd);
  if (h == nullptr || h->Writable)
    return Fail(EBADF);
  if (h->File == nullptr)
    return Fail(EISDIR);
  const std::string& content = h->File->Content;
  // Another handle may have truncated the file below this offset; returning here also keeps the
  // subtraction below from wrapping round.
  if (h->Offset >= content.size())
    return 0;
  // With 20 bytes of content, an offset of 18 and a size of 100, at most 2 bytes are asked for.
  const std::size_t n = NextPiece(std::min(size, content.size() - h->Offset));
  std::memcpy(buffer, content.data() + h->Offset, n);
  h->Offset += n;
  return static_cast<ssize_t>(n);
}

ssize_t MemoryFiles::Write(int fd, const void* buffer, std::size_t size) {
  Handle* h = Find(fd);
  if (h == nullptr || !h->Writable)
    return Fail(EBADF);
  const std::size_t n = NextPiece(size);
  std::string& content = h->File->Content;
  // The content grows but does not shrink here. If the file was truncated through another handle,
  // the gap up to the offset fills with zero bytes. File needs no null test, as a directory handle
  // is not writable.
  if (content.size() < h->Offset + n)
    content.resize(h->Offset + n);
  std::memcpy(content.data() + h->Offset, buffer, n);
  h->Offset += n;
  return static_cast<ssize_t>(n);
}

int MemoryFiles::Fstat(int fd, struct stat& info) {
  const Handle* h = Find(fd);
  if (h == nullptr)
    return Fail(EBADF);
  info = {};
  if (h->File == nullptr) {
    info.st_mode = S_IFDIR | 0755;
    info.st_nlink = 2;
    return 0;
  }
  info.st_mode = S_IFREG | h->File->Mode;
  info.st_nlink = h->File->Links;
  info.st_size = static_cast<off_t>(h->File->Content.size());
  return 0;
}

int MemoryFiles::Stat(const std::string& path, struct stat& info) {
  return StatPath(path, info);
}

int MemoryFiles::Access(const std::string& path, int) {
  struct stat info {};
  return StatPath(path, info);
}

int MemoryFiles::Lstat(const std::string& path, struct stat& info) {
  return StatPath(path, info);
}

ssize_t MemoryFiles::Readlink(const std::string& path,
                              std::string& /*target*/) {
  struct stat info {};
  // An existing path is not a link here, and readlink answers EINVAL for that. The errno from
  // StatPath is replaced.
  return Fail(StatPath(path, info) == 0 ? EINVAL : ENOENT);
}

int MemoryFiles::Fsync(int fd) {
  return Find(fd) == nullptr ? Fail(EBADF) : 0;
}

int MemoryFiles::Close(int fd) {
  return handles_.erase(fd) == 0 ? Fail(EBADF) : 0;
}

int MemoryFiles::Rename(const std::string& from, const std::string& to) {
  const auto it = files_.find(from);
  if (it == files_.end())
    return Fail(ENOENT);
  if (directories_.count(to) != 0)
    return Fail(EISDIR);
  if (!HasParent(to))
    return Fail(ENOENT);
  // Erasing the entry drops the map's share of the node, so a share is taken first. Erasing before
  // inserting also lets a file be renamed to its own name without being lost.
  std::shared_ptr<Node> node = it->second;
  files_.erase(it);
  files_[to] = std::move(node);
  return 0;
}

int MemoryFiles::Unlink(const std::string& path) {
  if (directories_.count(path) != 0)
    return Fail(EISDIR);
  // Only the name goes; open handles still own the node.
  return files_.erase(path) == 0 ? Fail(ENOENT) : 0;
}

int MemoryFiles::Fchmod(int fd, mode_t mode) {
  const Handle* h = Find(fd);
  if (h == nullptr)
    return Fail(EBADF);
  if (h->File != nullptr)
    h->File->Mode = mode & 07777;
  return 0;
}

int MemoryFiles::Fchown(int fd, uid_t /*owner*/, gid_t /*group*/) {
  return Find(fd) == nullptr ? Fail(EBADF) : 0;
}

int MemoryFiles::Flock(int fd, int /*operation*/) {
  return Find(fd) == nullptr ? Fail(EBADF) : 0;
}

bool MemoryFiles::ListDirectory(const std::string& path,
                                std::vector<std::string>& names) {
  if (directories_.count(path) == 0)
    return false;
  const std::vector<std::string> here = Names(path);
  // Appends, so names that the caller already holds stay in front.
  names.insert(names.end(), here.begin(), here.end());
  return true;
}

void Require(bool ok, const char* what) {
  if (ok)
    return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

std::vector<std::string> LinesOf(std::string_view content,
                                 std::vector<bool>* cut) {
  content = content.substr(0, content.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < content.size()) {
    const std::size_t found = content.find_first_of("\r\n", at);
    const std::size_t end =
        found == std::string_view::npos ? content.size() : found;
    lines.emplace_back(
        content.substr(at, std::min<std::size_t>(end - at, 255)));
    if (cut != nullptr)
      cut->push_back(end - at > 255);
    at = end + 1;
    if (end < content.size() && content[end] == '\r' && at < content.size() &&
        content[at] == '\n')
      ++at;
  }
  return lines;
}
