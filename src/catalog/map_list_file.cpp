#include "catalog/map_list_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "catalog/row_load.h"
#include "catalog/row_sort.h"
#include "catalog/text_lines.h"
#include "platform/file_paths.h"
#include "text/short_string.h"
#include "tui/objects/counted_str.h"
#include "tui/objects/string_collection.h"

namespace {

constexpr std::size_t kCodeWidth = 3;
// How many codes of up to 0, 1 and 2 bytes there are: a code of up to n + 1
// bytes is empty or a byte followed by a code of up to n.
constexpr uint32_t kCodesUpTo[kCodeWidth] = {1, 1 + 256 * 1, 1 + 256 * 257};
// How many codes of up to 3 bytes there are.
constexpr std::size_t kCodes = 1 + 256 * std::size_t{kCodesUpTo[2]};

// The place of a line's map code (its first 3 bytes) among all codes in
// MapList's order: byte order, a code before the longer codes it begins.
uint32_t CodeRank(std::string_view line) {
  const std::size_t length = std::min(line.size(), kCodeWidth);
  uint32_t rank = 0;
  for (std::size_t i = 0; i < length; ++i) {
    rank += 1 + static_cast<unsigned char>(line[i]) *
                    kCodesUpTo[kCodeWidth - 1 - i];
  }
  return rank;
}

// The map codes met, one bit for each code there can be, in MapList's
// order; once every code is marked, the place of a code in the list is the
// count of bits before its own. The bits come in pages made when a code of
// theirs is first met, so that a short list costs little.
class SeenCodes {
 public:
  SeenCodes() : pages_((kCodes + kPageBits - 1) / kPageBits) {}

  // Marks the code of rank; true when it was not marked yet.
  bool Mark(uint32_t rank) {
    std::unique_ptr<Page>& page = pages_[rank / kPageBits];
    if (!page)
      page = std::make_unique<Page>();
    uint64_t& word = page->Words[rank % kPageBits / 64];
    const uint64_t bit = uint64_t{1} << (rank % 64);
    if (word & bit)
      return false;
    word |= bit;
    return true;
  }

  // Counts the bits before each word, for PlaceOf.
  void CountPlaces() {
    uint32_t count = 0;
    for (const std::unique_ptr<Page>& page : pages_) {
      if (!page)
        continue;
      for (std::size_t w = 0; w < kWordsPerPage; ++w) {
        page->Before[w] = count;
        count += static_cast<uint32_t>(std::popcount(page->Words[w]));
      }
    }
  }

  // The place among the marked codes of a marked code.
  int32_t PlaceOf(uint32_t rank) const {
    const Page& page = *pages_[rank / kPageBits];
    const std::size_t w = rank % kPageBits / 64;
    const uint64_t below = (uint64_t{1} << (rank % 64)) - 1;
    return static_cast<int32_t>(
        page.Before[w] +
        static_cast<uint32_t>(std::popcount(page.Words[w] & below)));
  }

 private:
  static constexpr std::size_t kWordsPerPage = 64;
  static constexpr std::size_t kPageBits = 64 * kWordsPerPage;

  struct Page {
    std::array<uint64_t, kWordsPerPage> Words{};
    std::array<uint32_t, kWordsPerPage> Before{};
  };

  std::vector<std::unique_ptr<Page>> pages_;
};

struct StrDisposer {
  void operator()(char* counted) const { DisposeStr(counted); }
};

// Reads the lines of fd into list, sorted by map code, the first line of a
// code kept. A line is copied only when its code is new, so memory follows
// the codes, not the lines; each kept line then goes straight to its place.
// False when a read failed: error receives its errno.
bool ReadLines(FileSystem& files,
               int fd,
               off_t size,
               MapList& list,
               int& error) {
  SeenCodes seen;
  TCountedStrings kept;
  const std::atomic<bool> stop = false;
  const bool readWhole = ForEachLineOfFile(
      files, fd, size, stop,
      [&](std::string_view line) {
        if (!seen.Mark(CodeRank(line)))
          return;
        std::unique_ptr<char, StrDisposer> copy(NewStr(line));
        kept.AtInsert(kept.Count(), copy.get());
        copy.release();
      },
      {}, error);
  seen.CountPlaces();
  // Only empty places are asked for memory: once the lines move, nothing
  // can fail, so each line always has one owner.
  for (int32_t i = 0; i < kept.Count(); ++i)
    list.AtInsert(i, nullptr);
  ForEachFetchedAhead(kept, [&](char* text) {
    list.AtPut(seen.PlaceOf(CodeRank(StrOf(text))), text);
  });
  kept.DeleteAll();
  return readWhole;
}

}  // namespace

std::string MapListFileName(const std::string& catalogFileName) {
  // Only the file's own name is cut: a dotted directory on the way
  // (~/.local, v1.0) is no part of it.
  const std::size_t slash = catalogFileName.rfind('/');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  return catalogFileName.substr(0, catalogFileName.find('.', name)) + ".MAP";
}

std::unique_ptr<MapList> ReadMapListFile(const std::string& catalogFileName,
                                         const FileContext& context) {
  auto list = std::make_unique<MapList>();
  std::string mapName = MapListFileName(catalogFileName);
  off_t size = 0;
  int fd = OpenRegularFile(context.Files, mapName, size);
  if (fd < 0) {
    const std::string other = FindIgnoringCase(context.Files, mapName);
    if (other.empty())
      return list;
    mapName = other;
    fd = OpenRegularFile(context.Files, mapName, size);
    if (fd < 0)
      return list;
  }

  ReadProgress reading(context.Files, context.Progress,
                       static_cast<uint64_t>(size));
  bool readWhole = true;
  bool outOfMemory = false;
  int error = 0;
  try {
    readWhole = ReadLines(reading, fd, size, *list, error);
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  }
  context.Files.Close(fd);
  if (outOfMemory || reading.Cancelled()) {
    list->FreeAll();
    context.Failures.Report(
        {std::string(outOfMemory ? kNoMemoryText : kCancelledText),
         mapName,
         {},
         {}});
  } else if (!readWhole) {
    context.Failures.Report(
        {std::string(kReadErrorText), mapName, ErrorText(error), {}});
  }
  return list;
}

std::string MapDescription(const MapList& list, std::string_view code) {
  int32_t index = 0;
  if (!list.SearchCode(code, index))
    return {};
  return SubStr(StrOf(list.At(index)), 5, 255);
}
