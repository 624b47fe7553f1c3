#include "catalog/row_load.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "catalog/catalog_entry.h"
#include "catalog/row_sort.h"
#include "catalog/text_lines.h"
#include "catalog/work_threads.h"
#include "platform/processors.h"
#include "tui/objects/counted_str.h"

namespace {

constexpr std::size_t kMaxLine = 255;
constexpr char kCtrlZ = 26;
// Reads go in pieces of this size, so that progress hears about once a MiB.
constexpr std::size_t kReadPiece = std::size_t{1} << 20;
// A file smaller than this is read on the calling thread alone.
constexpr off_t kBytesPerThread = off_t{1} << 19;
// Chunks are small enough to be sorted in the caches and for several to be
// at work at once, large enough to keep the runs to merge few.
constexpr std::size_t kSmallestChunk = std::size_t{256} << 10;
constexpr std::size_t kLargestChunk = std::size_t{2} << 20;
// Lines are sorted in pieces of at least this many: a chunk of lines as
// long as rows is one piece, one of very short lines several, so that the
// sort's memory stays within about twice the chunk's.
constexpr std::size_t kLeastLinesPerPiece = std::size_t{1} << 15;
// Workers and waits look at the stop flag and ask progress this often.
constexpr std::size_t kRowsBetweenLooks = std::size_t{1} << 14;
// Catalogs of this many rows or more read out of order get their rows
// packed in file-name order after the merge.
constexpr std::size_t kPackFrom = std::size_t{1} << 21;
// The most rows a collection indexes.
constexpr std::size_t kMaxRows = std::numeric_limits<int32_t>::max();

using FieldKey = FileFieldKey;

FieldKey KeyOfRow(const char* row) {
  return FileFieldKeyOf(StrOf(row));
}

// A line of a chunk in the sort: its field's key, its row's length and
// where the row starts in the chunk.
struct SortEntry {
  uint64_t Prefix;
  uint32_t Tail;
  uint32_t LengthAndPlace;  // the length in the top 8 bits
};
constexpr unsigned kPlaceBits = 24;
constexpr uint32_t kPlaceMask = (uint32_t{1} << kPlaceBits) - 1;

std::size_t RowLengthOf(const SortEntry& e) {
  return e.LengthAndPlace >> kPlaceBits;
}
std::size_t PlaceOf(const SortEntry& e) {
  return e.LengthAndPlace & kPlaceMask;
}
uint32_t FieldLengthOf(const SortEntry& e) {
  return static_cast<uint32_t>(std::min(RowLengthOf(e), kFileFieldWidth));
}

FieldKey KeyOfEntry(const SortEntry& e) {
  return {e.Prefix, e.Tail, FieldLengthOf(e)};
}

bool SameField(const SortEntry& a, const SortEntry& b) {
  return a.Prefix == b.Prefix && a.Tail == b.Tail &&
         FieldLengthOf(a) == FieldLengthOf(b);
}

// Digit d of an entry's key, from the least significant: the length, then
// the 4 bytes of the tail, then the 8 of the prefix.
constexpr int kDigits = 13;
inline unsigned DigitOf(const SortEntry& e, int d) {
  if (d == 0)
    return FieldLengthOf(e);
  if (d <= 4)
    return (e.Tail >> (8 * (d - 1))) & 0xFF;
  return static_cast<unsigned>(e.Prefix >> (8 * (d - 5))) & 0xFF;
}

// Moves the n entries at from to their places by digit d in to; at holds
// where the first entry of each digit value goes. The digit is a constant
// in each loop.
template <int D>
void ScatterBy(const SortEntry* from,
               SortEntry* to,
               std::size_t n,
               std::array<uint32_t, 256>& at) {
  for (std::size_t i = 0; i < n; ++i)
    to[at[DigitOf(from[i], D)]++] = from[i];
}

void Scatter(const SortEntry* from,
             SortEntry* to,
             std::size_t n,
             std::array<uint32_t, 256>& at,
             int d) {
  using Pass = void (*)(const SortEntry*, SortEntry*, std::size_t,
                        std::array<uint32_t, 256>&);
  static constexpr Pass kPasses[kDigits] = {
      ScatterBy<0>, ScatterBy<1>, ScatterBy<2>,  ScatterBy<3>, ScatterBy<4>,
      ScatterBy<5>, ScatterBy<6>, ScatterBy<7>,  ScatterBy<8>, ScatterBy<9>,
      ScatterBy<10>, ScatterBy<11>, ScatterBy<12>};
  kPasses[d](from, to, n, at);
}

// Entries that the caches hold: fewer are sorted a digit at a time from
// the least significant, more are first split by their most significant
// digit.
constexpr std::size_t kEntriesInCache = std::size_t{1} << 15;
// Fewer entries are sorted by comparison.
constexpr std::size_t kFewEntries = 48;

bool EntryBefore(const SortEntry& a, const SortEntry& b) {
  return KeyOfEntry(a) < KeyOfEntry(b);
}

// Sorts the n entries at data stably by their digits below digits, with
// scratch (room for n) to move them through.
void SortDigits(SortEntry* data, SortEntry* scratch, std::size_t n, int digits) {
  if (n < 2 || digits == 0)
    return;
  if (n <= kFewEntries) {
    std::stable_sort(data, data + n, EntryBefore);
    return;
  }
  std::array<std::array<uint32_t, 256>, kDigits> counts;
  for (int d = 0; d < digits; ++d)
    counts[static_cast<std::size_t>(d)].fill(0);
  if (n > kEntriesInCache) {
    // Split by the most significant digit on which entries differ, each
    // part then sorted on its own.
    int d = digits - 1;
    std::array<uint32_t, 256>& count = counts[static_cast<std::size_t>(d)];
    for (std::size_t i = 0; i < n; ++i)
      ++count[DigitOf(data[i], d)];
    if (std::find(count.begin(), count.end(), n) != count.end()) {
      SortDigits(data, scratch, n, d);
      return;
    }
    std::array<uint32_t, 256> start;
    uint32_t next = 0;
    for (std::size_t b = 0; b < 256; ++b) {
      start[b] = next;
      next += count[b];
    }
    std::array<uint32_t, 256> at = start;
    Scatter(data, scratch, n, at, d);
    std::copy(scratch, scratch + n, data);
    for (std::size_t b = 0; b < 256; ++b)
      SortDigits(data + start[b], scratch + start[b], count[b], d);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (int d = 0; d < digits; ++d)
      ++counts[static_cast<std::size_t>(d)][DigitOf(data[i], d)];
  }
  SortEntry* from = data;
  SortEntry* to = scratch;
  for (int d = 0; d < digits; ++d) {
    std::array<uint32_t, 256>& count = counts[static_cast<std::size_t>(d)];
    if (std::find(count.begin(), count.end(), n) != count.end())
      continue;  // all agree on it: the space before the extension, say
    uint32_t next = 0;
    for (uint32_t& c : count)
      next += std::exchange(c, next);
    Scatter(from, to, n, count, d);
    std::swap(from, to);
  }
  if (from != data)
    std::copy(from, from + n, data);
}

// Sorts entries stably by key: a radix sort, a digit at a time.
void SortEntries(std::vector<SortEntry>& entries,
                 std::vector<SortEntry>& scratch) {
  scratch.resize(entries.size());
  SortDigits(entries.data(), scratch.data(), entries.size(), kDigits);
}

// Things made once and handed from one piece of work to the next, so that
// their memory is not given back and faulted in again for each chunk.
template <class T>
class Spares {
 public:
  std::unique_ptr<T> Take() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!spare_.empty()) {
        std::unique_ptr<T> t = std::move(spare_.back());
        spare_.pop_back();
        return t;
      }
    }
    return std::make_unique<T>();
  }
  void Give(std::unique_ptr<T> t) {
    const std::lock_guard<std::mutex> lock(mutex_);
    spare_.push_back(std::move(t));
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<T>> spare_;
};

// What sorting a chunk works in.
struct SortSpace {
  std::vector<SortEntry> Entries;
  std::vector<SortEntry> Scratch;
};

// A chunk's buffer, of the one size all chunks of a read have.
struct ChunkBuffer {
  std::unique_ptr<char[]> Bytes;
};

// What the chunks of one read share.
struct LoadShared {
  Spares<SortSpace> Spaces;
  Spares<ChunkBuffer> Buffers;
  std::atomic<bool> Stop = false;
};

// The text of one chunk: Buffer[1, End). Buffer[0] is free, so that each
// line's row is made where it lies, its length written over the line end
// before it (or that free byte).
struct Chunk {
  std::unique_ptr<char[]> Buffer;
  std::size_t End = 1;
  // The first line is the start of a line longer than a row, its rest
  // already left out.
  bool FirstLineCut = false;
};

// A chunk's rows, sorted and distinct, and what its lines held.
struct Run {
  std::unique_ptr<char[]> Storage;  // where the rows lie
  std::size_t StorageBytes = 0;
  std::vector<char*> Rows;
  uint64_t Offered = 0;   // lines that hold text
  uint64_t NulLines = 0;  // lines of NUL bytes only
  uint64_t Cut = 0;       // lines longer than a row
  uint64_t NotRows = 0;   // rows kept that are not in row form
};

// The rows of the runs ranges[r] (sorted, distinct within each), merged
// into one sorted sequence of distinct fields; of equal fields the one of
// the earliest run stays.
std::vector<char*> MergeRanges(
    const std::vector<std::pair<char* const*, char* const*>>& ranges,
    const std::atomic<bool>& stop) {
  // A tournament: each leaf is a range's first row not yet taken, each
  // node the one of its two that comes first; the root is the next row.
  struct Head {
    FieldKey Key;
    char* const* At = nullptr;
    char* const* End = nullptr;
  };
  std::size_t leaves = 1;
  while (leaves < ranges.size())
    leaves *= 2;
  std::vector<Head> heads(leaves);
  std::size_t total = 0;
  for (std::size_t r = 0; r < ranges.size(); ++r) {
    const auto [from, to] = ranges[r];
    total += static_cast<std::size_t>(to - from);
    heads[r] = {from != to ? KeyOfRow(*from) : FieldKey{}, from, to};
  }
  // Of equal fields, the one of the earlier range comes first.
  const auto first = [&heads](std::size_t a, std::size_t b) {
    const Head& x = heads[a];
    const Head& y = heads[b];
    if (x.At == x.End || y.At == y.End)
      return y.At == y.End && x.At != x.End ? a : (x.At == x.End ? b : a);
    if (x.Key != y.Key)
      return x.Key < y.Key ? a : b;
    return std::min(a, b);
  };
  std::vector<std::size_t> tree(2 * leaves);
  for (std::size_t i = 0; i < leaves; ++i)
    tree[leaves + i] = i;
  for (std::size_t node = leaves - 1; node >= 1; --node)
    tree[node] = first(tree[2 * node], tree[2 * node + 1]);
  std::vector<char*> merged;
  merged.reserve(total);
  AdviseHugePages(merged.data(), total * sizeof(char*));
  FieldKey last;
  for (std::size_t taken = 1;; ++taken) {
    const std::size_t next = tree[1];
    Head& head = heads[next];
    if (head.At == head.End)
      break;
    if (merged.empty() || head.Key != last) {
      merged.push_back(*head.At);
      last = head.Key;
    }
    if (++head.At != head.End)
      head.Key = KeyOfRow(*head.At);
    for (std::size_t node = (leaves + next) / 2; node >= 1; node /= 2)
      tree[node] = first(tree[2 * node], tree[2 * node + 1]);
    if (taken % kRowsBetweenLooks == 0 && stop)
      break;
  }
  return merged;
}

Run SortChunk(Chunk chunk, LoadShared& shared) {
  const std::atomic<bool>& stop = shared.Stop;
  Run run;
  char* const base = chunk.Buffer.get();
  // While the lines come in order, they are rows at once, a repeat of the
  // row before left out. From the first line out of order on, they are
  // sorted in pieces that the caches hold, one after another in sorted,
  // and the pieces merged.
  std::vector<char*> sorted;
  // Room for a row a line of the length of a catalog's rows.
  sorted.reserve(chunk.End / 18 + 1);
  AdviseHugePages(sorted.data(), sorted.capacity() * sizeof(char*));
  std::vector<std::size_t> pieceEnds;
  bool chunkOrdered = true;
  bool pieceOrdered = true;
  FieldKey last;
  std::size_t keptBytes = 0;
  std::unique_ptr<SortSpace> space;
  const std::size_t linesPerPiece =
      std::max(kLeastLinesPerPiece, chunk.End / sizeof(SortEntry));
  const auto entryOf = [base](const char* row, const FieldKey& key) {
    return SortEntry{key.Prefix, key.Tail,
                     static_cast<uint32_t>(static_cast<unsigned char>(row[0]))
                             << kPlaceBits |
                         static_cast<uint32_t>(row - base)};
  };
  const auto sortPiece = [&] {
    std::vector<SortEntry>& entries = space->Entries;
    if (entries.empty())
      return;
    if (!pieceOrdered)
      SortEntries(entries, space->Scratch);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // The first of equal fields came first and stays.
      if (i > 0 ? SameField(entries[i], entries[i - 1])
                : !sorted.empty() &&
                      KeyOfRow(sorted.back()) == KeyOfEntry(entries[i]))
        continue;
      sorted.push_back(base + PlaceOf(entries[i]));
      keptBytes += 1 + RowLengthOf(entries[i]);
    }
    pieceEnds.push_back(sorted.size());
    entries.clear();
    pieceOrdered = true;
  };
  // The first line out of order: the rows so far become the start of the
  // first piece or, when they are many, a piece of their own.
  const auto leaveOrder = [&] {
    chunkOrdered = false;
    space = shared.Spaces.Take();
    space->Entries.clear();
    space->Entries.reserve(std::min(linesPerPiece, chunk.End / 16 + 1));
    if (sorted.size() > linesPerPiece / 2) {
      pieceEnds.push_back(sorted.size());
      return;
    }
    for (const char* row : sorted)
      space->Entries.push_back(entryOf(row, KeyOfRow(row)));
    sorted.clear();
    keptBytes = 0;
    pieceOrdered = false;  // the line that comes next goes before them
  };
  bool first = true;
  ForEachLineIn(base + 1, chunk.End - 1, [&](const char* text,
                                             std::size_t length) {
    const std::size_t taken = std::min(length, kMaxLine);
    const bool cut = length > kMaxLine || (first && chunk.FirstLineCut);
    first = false;
    if (!HoldsText({text, taken})) {
      ++run.NulLines;
      return;
    }
    ++run.Offered;
    run.Cut += cut ? 1 : 0;
    char* row = const_cast<char*>(text) - 1;
    row[0] = static_cast<char>(taken);
    const FieldKey key = FileFieldKeyOf({text, taken});
    if (chunkOrdered) {
      if (sorted.empty() || last < key) {
        sorted.push_back(row);
        keptBytes += 1 + taken;
        last = key;
        return;
      }
      if (key == last)
        return;  // a repeat of the row before: the first stays
      leaveOrder();
    } else if (key < last) {
      pieceOrdered = false;
    }
    last = key;
    space->Entries.push_back(entryOf(row, key));
    if (space->Entries.size() == linesPerPiece)
      sortPiece();
  });
  if (!chunkOrdered) {
    sortPiece();
    shared.Spaces.Give(std::move(space));
  }
  if (stop)
    return run;
  if (pieceEnds.size() <= 1) {
    run.Rows = std::move(sorted);
  } else {
    std::vector<std::pair<char* const*, char* const*>> pieces;
    std::size_t from = 0;
    for (const std::size_t end : pieceEnds) {
      pieces.emplace_back(sorted.data() + from, sorted.data() + end);
      from = end;
    }
    run.Rows = MergeRanges(pieces, stop);
    sorted = std::vector<char*>();
    keptBytes = 0;
    for (const char* row : run.Rows)
      keptBytes += 1 + static_cast<unsigned char>(row[0]);
  }
  if (chunkOrdered && keptBytes * 2 >= chunk.End) {
    run.Storage = std::move(chunk.Buffer);
    run.StorageBytes = chunk.End;
  } else {
    // Packed in file-name order; a chunk of mostly repeats also gives its
    // buffer back. The rows lie scattered in the chunk: each is fetched a
    // few rows ahead of its copy.
    constexpr std::size_t kAhead = 16;
    // Rows shorter than kQuick bytes are copied kQuick bytes at once: the
    // chunk has room after its last line, the store after its last row.
    constexpr std::size_t kQuick = 32;
    run.Storage = std::make_unique_for_overwrite<char[]>(keptBytes + kQuick);
    run.StorageBytes = keptBytes + kQuick;
    const auto giveBack = [&] {
      shared.Buffers.Give(
          std::make_unique<ChunkBuffer>(ChunkBuffer{std::move(chunk.Buffer)}));
    };
    char* to = run.Storage.get();
    for (std::size_t i = 0; i < run.Rows.size(); ++i) {
      if (i + kAhead < run.Rows.size())
        __builtin_prefetch(run.Rows[i + kAhead]);
      char*& row = run.Rows[i];
      const std::size_t bytes = 1 + static_cast<unsigned char>(row[0]);
      if (bytes <= kQuick)
        std::memcpy(to, row, kQuick);
      else
        std::memcpy(to, row, bytes);
      row = to;
      to += bytes;
    }
    giveBack();
  }
  for (const char* row : run.Rows)
    run.NotRows += IsRowForm(StrOf(row)) ? 0 : 1;
  return run;
}

// The runs of a read, in the order of the file. A file whose names repeat
// from chunk to chunk gives runs that hold the same names again and again:
// once the runs take more memory than a limit, a sample of the newest
// run's fields is looked for in the others, and when many are there, the
// runs are merged into one without their repeats, so that memory follows
// the rows kept. Otherwise the limit doubles: a catalog of distinct names
// is merged once, at the end.
class HeldRuns {
 public:
  explicit HeldRuns(std::size_t from)
      : from_(from > 0 ? from : kCompactFrom), limit_(from_) {}

  void Add(Run run) {
    bytes_ += BytesOf(run);
    runs_.push_back(std::move(run));
    if (bytes_ <= limit_)
      return;
    if (runs_.size() > 1 && RepeatsMany()) {
      Compact();
      limit_ = std::max(from_, 2 * bytes_);
    } else {
      limit_ *= 2;
    }
  }
  std::vector<Run>& Runs() { return runs_; }

 private:
  static constexpr std::size_t kCompactFrom = std::size_t{32} << 20;
  static constexpr std::size_t kSamples = 64;

  static std::size_t BytesOf(const Run& run) {
    return run.StorageBytes + run.Rows.size() * sizeof(char*);
  }

  // Whether more than a quarter of a sample of the newest run's fields are
  // in the runs before it.
  bool RepeatsMany() const {
    const std::vector<char*>& newest = runs_.back().Rows;
    const std::size_t step = std::max<std::size_t>(1, newest.size() / kSamples);
    std::size_t looked = 0;
    std::size_t found = 0;
    for (std::size_t i = 0; i < newest.size(); i += step) {
      const FieldKey key = KeyOfRow(newest[i]);
      ++looked;
      for (std::size_t r = 0; r + 1 < runs_.size(); ++r) {
        const std::vector<char*>& rows = runs_[r].Rows;
        const auto at = std::partition_point(
            rows.begin(), rows.end(),
            [&key](const char* row) { return KeyOfRow(row) < key; });
        if (at != rows.end() && KeyOfRow(*at) == key) {
          ++found;
          break;
        }
      }
    }
    return found * 4 > looked;
  }

  void Compact() {
    std::vector<std::pair<char* const*, char* const*>> ranges;
    for (const Run& run : runs_)
      ranges.emplace_back(run.Rows.data(), run.Rows.data() + run.Rows.size());
    const std::atomic<bool> goOn = false;
    Run merged;
    merged.Rows = MergeRanges(ranges, goOn);
    std::size_t bytes = 0;
    for (const char* row : merged.Rows)
      bytes += 1 + static_cast<unsigned char>(row[0]);
    // With room after the last row, as every run has, for the copies
    // that take more bytes than a row holds.
    constexpr std::size_t kRoom = 32;
    merged.Storage = std::make_unique_for_overwrite<char[]>(bytes + kRoom);
    merged.StorageBytes = bytes;
    char* to = merged.Storage.get();
    for (char*& row : merged.Rows) {
      const std::size_t n = 1 + static_cast<unsigned char>(row[0]);
      std::memcpy(to, row, n);
      row = to;
      to += n;
    }
    runs_.clear();
    bytes_ = BytesOf(merged);
    runs_.push_back(std::move(merged));
  }

  std::vector<Run> runs_;
  std::size_t bytes_ = 0;
  std::size_t from_;
  std::size_t limit_;
};

// The rows of runs in file-name order, into rows, merged on up to threads
// threads; false when goOn said stop.
// The rows of a part of the merge, packed in file-name order.
struct PackedPart {
  std::unique_ptr<char[]> Storage;
  std::vector<char*> Rows;
};

// Copies the rows merged into one block in their order; the rows point
// there after.
PackedPart Pack(std::vector<char*> merged) {
  // Rows shorter than kQuick bytes are copied kQuick bytes at once: a run
  // has room after its last row, the block after its own.
  constexpr std::size_t kQuick = 32;
  PackedPart part;
  std::size_t bytes = 0;
  for (const char* row : merged)
    bytes += 1 + static_cast<unsigned char>(row[0]);
  part.Storage = std::make_unique_for_overwrite<char[]>(bytes + kQuick);
  AdviseHugePages(part.Storage.get(), bytes + kQuick);
  char* to = part.Storage.get();
  for (char*& row : merged) {
    const std::size_t n = 1 + static_cast<unsigned char>(row[0]);
    std::memcpy(to, row, n <= kQuick ? kQuick : n);
    row = to;
    to += n;
  }
  part.Rows = std::move(merged);
  return part;
}

// The rows of runs in file-name order, into rows, which takes their
// memory, merged on up to threads threads, the rows packed anew when they
// are packFrom or more; false when goOn said stop.
template <class GoOn>
bool MergeRuns(std::vector<Run>& runs,
               int threads,
               std::size_t packFrom,
               FileOrderCollection& rows,
               GoOn&& goOn) {
  std::size_t total = 0;
  for (const Run& run : runs)
    total += run.Rows.size();
  if (total > kMaxRows)
    throw std::bad_alloc();  // more rows than a collection indexes
  const auto append = [&rows](const std::vector<char*>& sorted) {
    rows.Append(sorted.data(), sorted.data() + sorted.size());
  };
  // Runs that follow one another, as those of a file read in order, need
  // no merge: their rows stay where they are.
  bool inOrder = true;
  for (std::size_t r = 1; inOrder && r < runs.size(); ++r) {
    inOrder = runs[r - 1].Rows.empty() || runs[r].Rows.empty() ||
              KeyOfRow(runs[r - 1].Rows.back()) < KeyOfRow(runs[r].Rows.front());
  }
  if (inOrder) {
    // Each run's list goes as soon as its rows are in.
    for (Run& run : runs) {
      append(run.Rows);
      run.Rows = std::vector<char*>();
      rows.Adopt(std::move(run.Storage));
    }
    return true;
  }
  // Each part takes the fields from one splitter up to the next, from every
  // run; the splitters are fields picked evenly from all the runs, so that
  // the parts are of about one size. Sixteen parts a thread: each part's
  // rows go into the collection, and its list goes, as soon as the parts
  // before it are in, so that the lists of parts held at once are short.
  // In a large catalog a part's rows are also packed in file-name order
  // into a block of their own, so that walks and saves go through memory
  // in order, and the memory of the runs (their rows and their lists)
  // below where the parts done end in each is given back meanwhile.
  const std::size_t parts = std::clamp<std::size_t>(
      total / (4 * kRowsBetweenLooks), 1, 16 * static_cast<std::size_t>(threads));
  std::vector<FieldKey> samples;
  const std::size_t every = std::max<std::size_t>(1, total / (parts * 64));
  for (const Run& run : runs) {
    for (std::size_t i = every / 2; i < run.Rows.size(); i += every)
      samples.push_back(KeyOfRow(run.Rows[i]));
  }
  std::sort(samples.begin(), samples.end());
  std::vector<FieldKey> splitters;
  for (std::size_t p = 1; p < parts; ++p)
    splitters.push_back(samples[p * samples.size() / parts]);
  const auto lowerBound = [](const std::vector<char*>& sorted,
                             const FieldKey& key) {
    return std::partition_point(sorted.data(), sorted.data() + sorted.size(),
                                [&key](const char* row) {
                                  return KeyOfRow(row) < key;
                                });
  };
  // Every part's ranges, found before any memory is given back.
  using Range = std::pair<char* const*, char* const*>;
  std::vector<std::vector<Range>> ranges(parts);
  for (std::size_t p = 0; p < parts; ++p) {
    for (const Run& run : runs) {
      char* const* from = p == 0 ? run.Rows.data()
                                 : lowerBound(run.Rows, splitters[p - 1]);
      char* const* to = p + 1 == parts ? run.Rows.data() + run.Rows.size()
                                       : lowerBound(run.Rows, splitters[p]);
      ranges[p].emplace_back(from, to);
    }
  }
  const bool pack = total >= packFrom;
  // Where the runs' memory is given back up to: their rows, their lists.
  std::vector<const char*> rowsGone(runs.size());
  std::vector<const char*> listsGone(runs.size());
  for (std::size_t r = 0; r < runs.size(); ++r) {
    rowsGone[r] = runs[r].Storage.get();
    listsGone[r] = reinterpret_cast<const char*>(runs[r].Rows.data());
  }
  const auto giveBack = [](const char*& gone, const char* upTo) {
    if (upTo > gone) {
      ReleasePages(const_cast<char*>(gone), static_cast<std::size_t>(upTo - gone));
      gone = upTo;
    }
  };
  std::size_t partsDone = 0;
  std::atomic<bool> stop = false;
  Workers<PackedPart> workers(threads, stop);
  const auto done = [&](PackedPart part) {
    append(part.Rows);
    if (!pack)
      return;
    rows.Adopt(std::move(part.Storage));
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const Run& run = runs[r];
      char* const* to = ranges[partsDone][r].second;
      const bool last = to == run.Rows.data() + run.Rows.size();
      giveBack(rowsGone[r], last ? run.Storage.get() + run.StorageBytes : *to);
      giveBack(listsGone[r], reinterpret_cast<const char*>(to));
    }
    ++partsDone;
  };
  for (std::size_t p = 0; p < parts; ++p) {
    workers.Add(
        [&ranges, p, pack, &stop] {
          std::vector<char*> merged = MergeRanges(ranges[p], stop);
          return pack ? Pack(std::move(merged))
                      : PackedPart{nullptr, std::move(merged)};
        },
        done);
  }
  if (!workers.Finish(done, goOn) || !goOn())
    return false;
  if (!pack) {
    for (Run& run : runs)
      rows.Adopt(std::move(run.Storage));
  }
  return true;
}

// The threads and the chunk size for a file of size bytes.
int ThreadsFor(off_t size, const RowLoadOptions& options) {
  if (options.Threads > 0)
    return options.Threads;
  const auto helpful = static_cast<int>(
      std::min<off_t>(size / kBytesPerThread + 1, 1024));
  return std::clamp(UsableProcessors(), 1, helpful);
}

std::size_t ChunkBytesFor(off_t size, int threads, const RowLoadOptions& options) {
  if (options.ChunkBytes > 0)
    return options.ChunkBytes;
  const auto share =
      static_cast<std::size_t>(size) / (2 * static_cast<std::size_t>(threads));
  return std::clamp(share, kSmallestChunk, kLargestChunk);
}

// Reads the file into chunks that end at a line end, the start of a line
// that goes on carried to the next chunk: only its first 255 bytes, as no
// more of a line is kept. A Ctrl+Z ends the file; a hole of a sparse file
// (NUL bytes that end no line) is not read but taken as the NUL bytes the
// line it is in can still take.
class ChunkReader {
 public:
  ChunkReader(FileSystem& files, int fd, off_t size, std::size_t chunkBytes)
      : files_(files),
        fd_(fd),
        left_(size),
        chunkBytes_(chunkBytes),
        piece_(Sparse(files, fd, size) ? kSparsePiece : kReadPiece) {}

  // The next chunk, in a buffer of buffers' when there is one; false once
  // the file is read. A chunk may hold no line (End is 1).
  bool Next(Chunk& chunk, Spares<ChunkBuffer>& buffers);
  bool Failed() const { return failed_; }
  int Error() const { return error_; }
  bool TextAfterCtrlZ() const { return textAfterCtrlZ_; }

 private:
  // Room kept at the end of a chunk for the NUL bytes of a hole.
  static constexpr std::size_t kHoleRoom = kMaxLine + 1;
  // A file with holes is read in smaller pieces, each of which may run on
  // into a hole (before the next look for one) and read its NUL bytes.
  static constexpr std::size_t kSparsePiece = std::size_t{64} << 10;

  // Whether the file has fewer blocks than its size takes: holes.
  static bool Sparse(FileSystem& files, int fd, off_t size) {
    struct stat info {};
    return files.Fstat(fd, info) == 0 &&
           static_cast<off_t>(info.st_blocks) * 512 < size;
  }

  // The NUL bytes a hole just ahead stands for, appended at used; false
  // when there is none ahead, or the system cannot tell.
  bool SkipHole(char* buffer, std::size_t& used);

  FileSystem& files_;
  int fd_;
  off_t offset_ = 0;
  off_t left_;
  std::size_t chunkBytes_;
  std::size_t piece_;
  char carry_[kMaxLine];
  std::size_t carried_ = 0;
  bool carryCut_ = false;
  bool finished_ = false;
  bool failed_ = false;
  int error_ = 0;
  bool holesKnown_ = true;
  bool textAfterCtrlZ_ = false;
};

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

bool ChunkReader::SkipHole(char* buffer, std::size_t& used) {
  if (!holesKnown_ || left_ <= 0)
    return false;
  const off_t hole = HoleAt(files_, fd_, offset_, left_);
  if (hole < 0)
    holesKnown_ = false;
  if (hole <= 0)
    return false;
  const auto zeros = static_cast<std::size_t>(
      std::min<off_t>(hole, static_cast<off_t>(kHoleRoom)));
  std::memset(buffer + used, 0, zeros);
  used += zeros;
  offset_ += hole;
  left_ -= hole;
  return true;
}

bool ChunkReader::Next(Chunk& chunk, Spares<ChunkBuffer>& buffers) {
  if (finished_ || failed_)
    return false;
  const std::size_t capacity = 1 + kMaxLine + chunkBytes_ + kHoleRoom;
  chunk.Buffer = std::move(buffers.Take()->Bytes);
  if (chunk.Buffer == nullptr) {
    chunk.Buffer = std::make_unique_for_overwrite<char[]>(capacity);
    AdviseHugePages(chunk.Buffer.get(), capacity);
  }
  char* const buffer = chunk.Buffer.get();
  std::memcpy(buffer + 1, carry_, carried_);
  std::size_t used = 1 + carried_;
  chunk.FirstLineCut = carryCut_;
  bool cutRest = carryCut_;  // what is read up to a line end is left out
  const std::size_t limit = capacity - kHoleRoom;
  while (used < limit && !finished_) {
    if (left_ <= 0) {
      finished_ = true;
      break;
    }
    if (SkipHole(buffer, used))
      continue;
    const auto want = static_cast<std::size_t>(std::min<off_t>(
        left_, static_cast<off_t>(std::min(piece_, limit - used))));
    const ssize_t n = files_.Read(fd_, buffer + used, want);
    if (n < 0) {
      failed_ = true;
      error_ = errno;
      break;
    }
    if (n == 0) {  // the file shrank since its size was taken
      finished_ = true;
      break;
    }
    offset_ += n;
    left_ -= n;
    auto got = static_cast<std::size_t>(n);
    if (const void* z = std::memchr(buffer + used, kCtrlZ, got)) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(z) -
                                               (buffer + used));
      textAfterCtrlZ_ = at + 1 < got || left_ > 0;
      finished_ = true;
      got = at;
    }
    if (cutRest) {
      // The bytes up to the first line end belong to the line cut.
      std::size_t end = 0;
      while (end < got && !IsLineEnd(buffer[used + end]))
        ++end;
      std::memmove(buffer + used, buffer + used + end, got - end);
      got -= end;
      cutRest = got == 0;
    }
    used += got;
  }
  if (finished_) {
    chunk.End = used;
    return true;
  }
  // The chunk ends after its last line end; what follows is carried.
  std::size_t lineEnd = used;
  while (lineEnd > 1 && !IsLineEnd(buffer[lineEnd - 1]))
    --lineEnd;
  chunk.End = lineEnd;
  if (failed_)
    return lineEnd > 1;  // a line the failure broke off is not a row
  const std::size_t rest = used - lineEnd;
  carried_ = std::min(rest, kMaxLine);
  std::memcpy(carry_, buffer + lineEnd, carried_);
  // A line without a line end in the whole chunk stays cut if it was.
  carryCut_ = rest > kMaxLine || (lineEnd == 1 && carryCut_);
  return true;
}

}  // namespace

bool LoadRows(ReadProgress& files,
              int fd,
              off_t size,
              FileOrderCollection& rows,
              CatalogReadNotes& notes,
              int& error,
              const RowLoadOptions& options) {
  const int threads = ThreadsFor(size, options);
  ChunkReader reader(files, fd, size, ChunkBytesFor(size, threads, options));
  HeldRuns held(options.CompactBytes);
  uint64_t offered = 0;
  const auto done = [&](Run run) {
    offered += run.Offered;
    notes.NulLinesSkipped += run.NulLines;
    notes.LinesCut += run.Cut;
    notes.NotRows += run.NotRows;
    if (!run.Rows.empty())
      held.Add(std::move(run));
  };
  {
    LoadShared shared;
    Workers<Run> workers(threads, shared.Stop);
    Chunk chunk;
    while (reader.Next(chunk, shared.Buffers)) {
      if (chunk.End <= 1) {
        shared.Buffers.Give(std::make_unique<ChunkBuffer>(
            ChunkBuffer{std::move(chunk.Buffer)}));
        continue;
      }
      workers.Add(
          [chunk = std::move(chunk), &shared]() mutable {
            return SortChunk(std::move(chunk), shared);
          },
          done);
      chunk = Chunk();
    }
    if (files.Cancelled() ||
        !workers.Finish(done, [&files] { return files.GoOn(); }) ||
        !files.GoOn())
      return true;
  }
  std::vector<Run>& runs = held.Runs();
  const bool merged =
      MergeRuns(runs, threads, options.PackFrom > 0 ? options.PackFrom : kPackFrom,
                rows, [&files] { return files.GoOn(); });
  if (!merged)
    return true;
  notes.RepeatsDropped = offered - static_cast<uint64_t>(rows.Count());
  notes.TextAfterCtrlZ = reader.TextAfterCtrlZ();
  error = reader.Error();
  return !reader.Failed();
}

namespace {

// The count rows of the smallest (or the largest) fields met so far, each
// the first of its field, in file-name order. A row offered stays where it
// was read, in the chunk, until Keep copies the rows held.
class Extremes {
 public:
  Extremes(std::size_t count, bool largest)
      : count_(count), largest_(largest), slots_(count) {}

  void Offer(const FieldKey& key, std::string_view row) {
    // Whether a goes before b in the order kept: the way out is at the back.
    const auto before = [this](const FieldKey& a, const FieldKey& b) {
      return largest_ ? b < a : a < b;
    };
    if (count_ == 0 ||
        (order_.size() == count_ && !before(key, slots_[order_.back()].Key)))
      return;
    // Rows read in order (or in reverse) come in at the front.
    std::size_t at = 0;
    if (!order_.empty() && !before(key, slots_[order_.front()].Key)) {
      at = static_cast<std::size_t>(
          std::partition_point(order_.begin(), order_.end(),
                               [&](uint32_t slot) {
                                 return before(slots_[slot].Key, key);
                               }) -
          order_.begin());
      if (at < order_.size() && slots_[order_[at]].Key == key)
        return;  // the first of the field was met before and stays
    }
    uint32_t slot = static_cast<uint32_t>(order_.size());
    if (order_.size() == count_) {
      slot = order_.back();
      order_.pop_back();
    }
    slots_[slot].Key = key;
    slots_[slot].Row = row;
    slots_[slot].Copied = false;
    if (at == 0)
      order_.push_front(slot);
    else
      order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(at), slot);
  }

  // Copies the rows held, before the chunk they lie in is read over.
  void Keep() {
    for (const uint32_t slot : order_) {
      Slot& s = slots_[slot];
      if (!s.Copied) {
        s.Copy.assign(s.Row);
        s.Row = s.Copy;
        s.Copied = true;
      }
    }
  }

  // The rows, in file-name order.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const uint32_t slot : order_)
      rows.emplace_back(slots_[slot].Row);
    if (largest_)
      std::reverse(rows.begin(), rows.end());
    return rows;
  }

 private:
  struct Slot {
    FieldKey Key;
    std::string_view Row;  // in the chunk, or in Copy once copied
    std::string Copy;
    bool Copied = false;
  };
  std::size_t count_;
  bool largest_;
  std::vector<Slot> slots_;
  // The slots in the order kept; a deque, so that rows that come in order
  // (or in reverse) go in and out at its ends.
  std::deque<uint32_t> order_;
};

}  // namespace

bool ForEachLineOfFile(FileSystem& files,
                       int fd,
                       off_t size,
                       const std::atomic<bool>& stop,
                       const std::function<void(std::string_view)>& line,
                       const std::function<void()>& chunkDone,
                       int& error) {
  // A chunk that stays in the caches: each line is only looked at.
  ChunkReader reader(files, fd, size, kReadPiece);
  Spares<ChunkBuffer> buffers;
  Chunk chunk;
  while (!stop && reader.Next(chunk, buffers)) {
    ForEachLineIn(chunk.Buffer.get() + 1, chunk.End - 1,
                  [&](const char* text, std::size_t length) {
                    const std::string_view row(text,
                                               std::min(length, kMaxLine));
                    if (HoldsText(row))
                      line(row);
                  });
    if (chunkDone)
      chunkDone();
    buffers.Give(
        std::make_unique<ChunkBuffer>(ChunkBuffer{std::move(chunk.Buffer)}));
  }
  error = reader.Error();
  return !reader.Failed();
}

bool SelectFirstRows(FileSystem& files,
                     int fd,
                     off_t size,
                     std::size_t count,
                     const std::atomic<bool>& stop,
                     FirstRows& rows) {
  Extremes head(count, false);
  Extremes tail(count, true);
  int error = 0;
  const bool read = ForEachLineOfFile(
      files, fd, size, stop,
      [&](std::string_view row) {
        const FieldKey key = FileFieldKeyOf(row);
        head.Offer(key, row);
        tail.Offer(key, row);
      },
      [&] {
        head.Keep();
        tail.Keep();
      },
      error);
  rows.Head = head.Rows();
  rows.Tail = tail.Rows();
  return read && !stop;
}
