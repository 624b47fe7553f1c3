// Path text and look-ups that the program's files need.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

// The process's current directory, a full path; empty when it cannot be
// told, with errno saying why: ENOENT when it was removed (or lies outside
// the process's root), ENAMETOOLONG when its path is longer than PATH_MAX.
// Never a stand-in: a name made full against another directory than the
// user's would put files where nobody meant them.
std::string CurrentDirectory(FileSystem& files = SystemFiles());
// An absolute path with "." and ".." resolved by its text, repeated "/"
// collapsed and no "/" at the end (but for the root). The letters' case is
// kept.
std::string NormalizePath(std::string_view path);
// path made absolute against currentDir (unless it starts with "/"), then
// normalised as NormalizePath does: the full path of a name the user
// typed.
std::string ExpandPath(std::string_view path, std::string_view currentDir);
// Whether text holds a wildcard character ("*" or "?").
bool IsWild(std::string_view text);
// Whether name matches wildcard, ignoring the case of ASCII letters. A
// name that starts with "." matches only a wildcard that does too.
bool MatchesWildcard(std::string_view wildcard, std::string_view name);

// Whether name starts with prefix, ignoring the case of ASCII letters as
// the wildcards do.
bool StartsWithIgnoringCase(std::string_view name, std::string_view prefix);

// The directory part of path ("." when it has none, "/" for the root).
std::string DirName(const std::string& path);
// The last component of path.
std::string BaseName(const std::string& path);
// dir and name joined by one "/".
std::string JoinPath(const std::string& dir, const std::string& name);

// Follows symbolic links from path, at most 40 as the kernel does, to the
// file that a write should replace; a path that does not exist yet is its
// own target. False (errno ELOOP) when the links do not end, and (errno
// EACCES, refused telling why) for a link the kernel would not follow
// either: in a sticky directory that anyone may write, a link that is
// neither the process's own nor the directory owner's.
bool ResolveLinks(FileSystem& files,
                  const std::string& path,
                  std::string& target,
                  std::string* refused = nullptr);

// A file in path's directory whose name differs from path's only in the
// case of ASCII letters (the first such name in byte order); empty when
// there is none.
std::string FindIgnoringCase(FileSystem& files, const std::string& path);

// Opens path for reading without blocking when it names a regular file
// (a symbolic link to one does); size receives its size. Nothing is opened
// unless the name is seen to be a regular file first, and the file opened
// must be that same file. -1 for a missing file, a directory, a FIFO, a
// socket, a device, a file put in the name's place meanwhile or any other
// failure; whyNot, when given, then receives the reason (the system's
// text, or what kind of file the name is), and is left empty for a file
// that does not exist.
int OpenRegularFile(FileSystem& files,
                    const std::string& path,
                    off_t& size,
                    std::string* whyNot = nullptr);

// Why a file of mode is no regular file: "Is a directory", "Is a named
// pipe (FIFO)", "Is a device", "Is a socket", or "Is not a regular file".
std::string NotRegularReason(mode_t mode);
// What a walk of a directory met besides its files.
struct WalkOutcome {
  // Why the directory named could not be read; empty when it was.
  std::string Failure;
  // Directories below it that could not be read.
  int64_t Unreadable = 0;
  // The walk was stopped.
  bool Stopped = false;
};

// Told the directory being read, and how many directories were read and
// are known of so far, before each directory and now and then within a
// large one; false stops the walk.
using WalkProgress =
    std::function<bool(const std::string& dir, uint64_t done, uint64_t known)>;

// Calls file with the path and the name of each regular file in dir, and
// of each link to one, and, when recursive, of those in the directories
// below it: a directory's files in byte order of their names, then its
// subdirectories in the same order. Links to directories are not
// followed, a directory is read once however it is reached, and one that
// cannot be read is counted and left out; directories, special files and
// links to them are no files.
WalkOutcome WalkFiles(
    FileSystem& files,
    const std::string& dir,
    bool recursive,
    const WalkProgress& goOn,
    const std::function<void(const std::string& path, const std::string& name)>&
        file);

// The bytes of the regular file path, read whole through files, as
// OpenRegularFile opens it; false when it cannot be opened or read, or
// holds more than maxSize bytes. whyNot as OpenRegularFile gives it, and
// for a file too large or a failed read.
bool ReadRegularFile(FileSystem& files,
                     const std::string& path,
                     std::size_t maxSize,
                     std::string& bytes,
                     std::string* whyNot = nullptr);
// The system's text for errno value error ("Permission denied").
std::string ErrorText(int error);
