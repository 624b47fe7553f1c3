// Saving a file so that a failure never leaves a half-written file in place
// of a good one, and never changes what the file is to the system (its
// links, owner and permissions).
//
// Symbolic links are followed only where the kernel would follow them (not
// another user's link in a sticky directory that anyone may write), and the
// file at the end is opened without following one, so that a link swapped
// in on the way is never written through.
//
// Normally the content goes to a new file in the same directory, which gets
// the old file's owner and permissions, is flushed and renamed over it. When
// that cannot be done (the directory takes no new file, the file has several
// hard links, its owner cannot be kept, the rename is refused), the file is
// rewritten in place after a flushed copy of its old content has been made
// beside it or in a spare directory; a failed rewrite puts the old content
// back, and when even that fails the copy is kept and named.
//
// The files a save makes carry its process id in their names. A save
// removes the new files that saves of the same file left when they were
// killed; a copy left by a killed in-place rewrite stays, and
// FindInterruptedSaveCopy finds it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

enum class SaveResult {
  Saved,
  OpenFailed,   // no file could be created or opened for the content
  WriteFailed,  // writing or flushing the content failed
  // The file is not the one the caller expected (another program wrote
  // it, or put another file or a link in its place): nothing was written.
  Changed,
};

// A file as its reader last knew it, to tell whether someone else has
// written it since.
struct FileState {
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  struct timespec Modified {};

  static FileState Of(const struct stat& info);
  // Both tell of the same existing file, unchanged between them.
  bool SameAs(const FileState& other) const;
};

// The state of the file that path names now, links followed; one that
// does not exist when it cannot be looked at.
FileState StateOf(FileSystem& files, const std::string& path);

struct SaveOutcome {
  SaveResult Result = SaveResult::Saved;
  // Where the old content is kept when it could not be put back; empty
  // otherwise.
  std::string KeptCopy;
  // Why the save failed, as the system gave it ("No space left on
  // device"); empty when it gave no reason.
  std::string Reason;
  // For Changed: the file that a link of path led to, or path itself.
  std::string Target;
};

// Calls emit with each piece of the content in turn; returns false as soon
// as emit does.
using ContentWriter =
    std::function<bool(const std::function<bool(std::string_view)>& emit)>;

// With expected, the file must still be in that state (or, for a state
// that does not exist, still not be there) when it is replaced, checked
// under an advisory lock that other saves of the file wait for, just
// before the replacement; otherwise the result is Changed.
SaveOutcome SaveFileSafely(FileSystem& files,
                           const std::string& path,
                           const ContentWriter& content,
                           const std::string& spareDir,
                           const FileState* expected = nullptr);

// The copy of path's earlier content that an in-place save of path left
// beside it when it was killed before it could put the copy away (the
// file itself may then hold only part of the new content); the newest
// such copy, or empty when there is none. A save that is still running
// has no copy to find.
std::string FindInterruptedSaveCopy(FileSystem& files, const std::string& path);
