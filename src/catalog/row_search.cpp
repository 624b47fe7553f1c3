#include "catalog/row_search.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <compare>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <unordered_set>
#include <utility>

#include "catalog/catalog_entry.h"
#include "catalog/entry_validity.h"
#include "catalog/map_list_file.h"
#include "catalog/row_load.h"
#include "catalog/row_sort.h"
#include "catalog/text_lines.h"
#include "catalog/work_threads.h"
#include "platform/processors.h"
#include "platform/file_paths.h"
#include "text/short_string.h"
#include "tui/objects/counted_str.h"

namespace {

constexpr std::size_t kNameWidth = 8;
constexpr std::size_t kExtStart = 9;
constexpr std::size_t kExtWidth = 3;
constexpr std::size_t kCsvPiece = 1 << 16;

// The words below hold a row's bytes in the order of memory from their
// lowest byte on.
static_assert(std::endian::native == std::endian::little);
constexpr uint64_t kOnes = ~uint64_t{0} / 255;
constexpr uint64_t kHigh = kOnes * 0x80;

uint64_t Load8(const char* at) {
  uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// 0x80 in each byte of word that is below n (at most 0x80), 0 elsewhere:
// no borrow crosses a byte whose top bit is set first.
uint64_t BytesBelow(uint64_t word, unsigned n) {
  return ~((word | kHigh) - kOnes * n) & ~word & kHigh;
}

// 0x80 in each byte of word that is c, 0 elsewhere.
uint64_t BytesEqual(uint64_t word, char c) {
  const uint64_t zeroed = word ^ (kOnes * static_cast<unsigned char>(c));
  return ~(((zeroed & ~kHigh) + ~kHigh) | zeroed | ~kHigh);
}

// A part of a row's columns as a word, blanks filling the word past the
// part: its text without the blanks that follow it.
struct Unpadded {
  uint64_t Text;
  std::size_t Length;
  // The text is characters above the blank, followed only by blanks, as
  // the program writes a row's name and extension.
  bool Plain;
};

// Without a branch: a length that differs from row to row would be
// guessed wrong about every other row.
Unpadded Unpad(uint64_t word) {
  const uint64_t blanks = BytesEqual(word, ' ');
  const uint64_t first = blanks & (0 - blanks);
  const uint64_t fromFirst = kHigh & ~(first - 1);  // 0 without blanks
  const uint64_t count = (blanks >> 7) * kOnes >> 56;
  return {word & ~((blanks >> 7) * 0xff), static_cast<std::size_t>(8 - count),
          ((blanks ^ fromFirst) | (BytesBelow(word, '!') ^ blanks)) == 0};
}

// A shown name (ShownFileName) as two words, the bytes past it 0.
struct Shown {
  uint64_t Words[2];
  std::size_t Size;
};

// The shown name of a field that is not as the program writes it: the
// name is the first word and the extension the second, as CutWord cuts
// them.
[[gnu::noinline]] Shown ShownNameByWords(std::string_view field) {
  const std::size_t n = field.size();
  std::size_t i = 0;
  const auto word = [&]() -> std::string_view {
    while (i < n && IsTrimBlank(field[i]))
      ++i;
    if (i == n)
      return {};
    const std::size_t start = i++;
    while (i < n && !IsWordEndBlank(field[i]))
      ++i;
    return field.substr(start, i - start);
  };
  const std::string_view name = word();
  const std::string_view ext = word();
  char text[2 * sizeof(uint64_t)] = {};
  std::size_t length = name.size();
  std::copy(name.begin(), name.end(), text);
  if (!ext.empty()) {
    text[length++] = '.';
    const std::size_t take = std::min(ext.size(), kFileFieldWidth - length);
    std::copy_n(ext.begin(), take, text + length);
    length += take;
  }
  return {{Load8(text), Load8(text + sizeof(uint64_t))}, length};
}

// The shown name of row. A field as the program writes it gives the same
// words, taken apart without a look at each byte, a branch on its lengths
// or a trip through memory.
Shown ShownNameOf(std::string_view row) {
  if (row.size() >= kFileFieldWidth && row[kNameWidth] == ' ') {
    uint32_t rest = 0;  // the blank of column 9, then the extension
    std::memcpy(&rest, row.data() + kNameWidth, sizeof rest);
    const Unpadded name = Unpad(Load8(row.data()));
    const Unpadded ext = Unpad(rest >> 8 | kOnes * ' ' << (8 * kExtWidth));
    if (name.Plain && name.Length > 0 && ext.Plain) {
      const uint64_t dotted = ext.Length == 0 ? 0 : '.' | ext.Text << 8;
      const std::size_t shift = 8 * name.Length;  // 8 to 64
      return {{name.Text | dotted << (shift - 1) << 1, dotted >> (64 - shift)},
              name.Length + ext.Length + (ext.Length == 0 ? 0 : 1)};
    }
  }
  return ShownNameByWords(row.substr(0, kFileFieldWidth));
}


using Field = FileFieldKey;

Field FieldOf(std::string_view row) {
  return FileFieldKeyOf(row);
}

// The file-name fields met so far, to tell a repeat. While they come in
// ascending order, as the program writes its rows, only the last can be
// met again, and they are just kept in order; from the first that comes
// out of order on they are in a hash set, seeded afresh for each search so
// that no file can make its fields collide.
class SeenFields {
 public:
  // Whether field was met before; it is met from now on.
  bool Repeat(const Field& field) {
    if (!ordered_)
      return !set_.insert(field).second;
    if (inOrder_.empty() || inOrder_.back() < field) {
      inOrder_.push_back(field);
      return false;
    }
    if (inOrder_.back() == field)
      return true;
    ordered_ = false;
    set_.insert(inOrder_.begin(), inOrder_.end());
    inOrder_ = std::vector<Field>();
    return !set_.insert(field).second;
  }

 private:
  struct Hash {
    uint64_t Seed;
    std::size_t operator()(const Field& f) const {
      return Mix(Mix(f.Prefix ^ Seed) ^ (uint64_t{f.Tail} << 4 | f.Length));
    }
  };

  bool ordered_ = true;
  std::vector<Field> inOrder_;
  std::unordered_set<Field, Hash> set_{
      0, Hash{Mix(
             static_cast<uint64_t>(
                 std::chrono::steady_clock::now().time_since_epoch().count()) ^
             reinterpret_cast<uintptr_t>(this))}};
};

// Passes failures on but for a stopped read, which it only notes.
class UnlessCancelled : public FailureSink {
 public:
  explicit UnlessCancelled(FailureSink& sink) : sink_(sink) {}
  void Report(const FileFailure& failure) override {
    if (failure.Text == kCancelledText) {
      Cancelled = true;
      return;
    }
    Failed = true;
    sink_.Report(failure);
  }
  void Inform(const std::string& text) override { sink_.Inform(text); }
  bool Cancelled = false;
  bool Failed = false;

 private:
  FailureSink& sink_;
};

// The lines of fd that match, as opening the file would keep them, added
// to found with no description yet; error receives the reason of a failed
// read. Only rows whose names match can repeat one that matches, so only
// their fields are kept.
bool ScanLines(const RowMatcher& matcher,
               const std::string& path,
               FileSystem& files,
               int fd,
               off_t size,
               std::vector<FoundRow>& found,
               int& error) {
  SeenFields seen;
  const std::atomic<bool> stop = false;
  return ForEachLineOfFile(
      files, fd, size, stop,
      [&](std::string_view line) {
        if (!matcher.NameMatches(line) || seen.Repeat(FieldOf(line)) ||
            !matcher.MapMatches(line))
          return;
        found.push_back({path, std::string(line), {}});
      },
      {}, error);
}

bool FileFieldBefore(const FoundRow& a, const FoundRow& b) {
  return CompareFileFields(a.Row, b.Row) < 0;
}

// The place of the first row whose file-name field is not before text.
int32_t LowerBound(const FileOrderCollection& rows, std::string_view text) {
  char probe[kFileFieldWidth + 1];
  PutCounted(probe, text);
  int32_t index = 0;
  rows.Search(probe, index);
  return index;
}

// Calls take for each row of rows that begins with prefix and then with
// the rest of start (prefix as long as its beginning, which it matches)
// in any case of its letters, in file-name order.
template <class Take>
void TakeBeginning(const FileOrderCollection& rows,
                   std::string_view start,
                   std::string& prefix,
                   Take& take) {
  // start is in capitals, which come before the small letters.
  const char next = start[prefix.size()];
  const bool letter = next >= 'A' && next <= 'Z';
  const char cases[] = {next, static_cast<char>(next - 'A' + 'a')};
  for (const char c : std::string_view(cases, letter ? 2 : 1)) {
    prefix.push_back(c);
    const int32_t from = LowerBound(rows, prefix);
    prefix.back() = static_cast<char>(c + 1);
    const int32_t to = LowerBound(rows, prefix);
    prefix.back() = c;
    if (from < to) {
      if (prefix.size() == start.size()) {
        for (int32_t i = from; i < to; ++i)
          take(rows.At(i));
      } else {
        TakeBeginning(rows, start, prefix, take);
      }
    }
    prefix.pop_back();
  }
}

bool EndsWithQvn(const std::string& name) {
  constexpr std::string_view kExtension = ".QVN";
  return name.size() >= kExtension.size() &&
         StartsWithIgnoringCase(
             std::string_view(name).substr(name.size() - kExtension.size()),
             kExtension);
}

// A CSV field: quoted, its quotation marks doubled, when it has to be.
void AppendCsvField(std::string& out, std::string_view field) {
  const bool quoted =
      field.find_first_of(",\"\r\n") != std::string_view::npos ||
      (!field.empty() &&
       (IsTrimBlank(field.front()) || IsTrimBlank(field.back())));
  if (!quoted) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"')
      out += '"';
    out += c;
  }
  out += '"';
}

// Columns from..from+width of row, without the blanks that pad them.
std::string_view Column(std::string_view row,
                        std::size_t from,
                        std::size_t width) {
  if (row.size() <= from)
    return {};
  const std::string_view column = row.substr(from, width);
  const std::size_t end = column.find_last_not_of(' ');
  return column.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

}  // namespace

bool IsValidFilePattern(std::string_view pattern) {
  return std::all_of(pattern.begin(), pattern.end(), [](char c) {
    return c == '*' || c == '?' ||
           FileNameChars.test(static_cast<unsigned char>(c));
  });
}

std::string ShownFileName(std::string_view row) {
  const Shown shown = ShownNameOf(row);
  char text[sizeof shown.Words];
  std::memcpy(text, shown.Words, sizeof text);
  return std::string(text, shown.Size);
}

RowMatcher::RowMatcher(const RowPattern& pattern) : map_(pattern.Map) {
  std::string file = pattern.File.empty() ? "*" : pattern.File;
  UpperCase(file);
  starred_ = file.find('*') != std::string::npos;
  Piece piece;
  for (std::size_t i = 0; i <= file.size(); ++i) {
    if (i < file.size() && file[i] != '*') {
      // A piece longer than a shown name never matches: least_ tells.
      if (piece.Size < 2 * sizeof(uint64_t) && file[i] != '?')
        piece.Hold(piece.Size, file[i]);
      ++piece.Size;
      continue;
    }
    // A run of "*" is one: it ends a piece only once.
    if (i > 0 && i < file.size() && file[i - 1] == '*')
      continue;
    least_ += piece.Size;
    pieces_.push_back(piece);
    piece = Piece();
  }
  const std::size_t literal = file.find_first_of("*?.");
  literalStart_ = file.substr(0, std::min(literal, kFileFieldWidth));
  for (std::size_t k = 0; k < std::min(literalStart_.size(), sizeof(uint64_t));
       ++k)
    start_.Hold(k, literalStart_[k]);
}

void RowMatcher::Piece::Hold(std::size_t at, char c) {
  const std::size_t shift = 8 * (at % sizeof(uint64_t));
  const bool letter = c >= 'A' && c <= 'Z';
  // A letter's small and capital forms differ in bit 5 alone: set, it
  // makes both the small one.
  Value[at / 8] |= uint64_t{static_cast<unsigned char>(letter ? c | 0x20 : c)}
                   << shift;
  Mask[at / 8] |= uint64_t{0xff} << shift;
  Fold[at / 8] |= uint64_t{letter ? 0x20u : 0u} << shift;
}

bool RowMatcher::PieceAt(const Piece& piece,
                         const uint64_t (&name)[2],
                         std::size_t at) {
  // The 16 bytes from at on (at most 12), without a branch on at.
  const uint64_t near = (at >= 8) - uint64_t{1};  // all ones below 8
  const std::size_t shift = 8 * (at % 8);
  const uint64_t high = name[1] & near;
  const uint64_t low = ((name[0] & near) | (name[1] & ~near)) >> shift |
                       high << 1 << (63 - shift);
  return (((low | piece.Fold[0]) & piece.Mask[0]) == piece.Value[0]) &
         (((high >> shift | piece.Fold[1]) & piece.Mask[1]) == piece.Value[1]);
}

bool RowMatcher::NameMatches(std::string_view row) const {
  // A row whose name begins at its first byte begins with the literal
  // start itself: its first bytes tell most rows apart at once.
  if (start_.Mask[0] != 0 && row.size() >= sizeof(uint64_t) &&
      static_cast<unsigned char>(row[0]) > ' ' &&
      ((Load8(row.data()) | start_.Fold[0]) & start_.Mask[0]) !=
          start_.Value[0])
    return false;
  const Shown shown = ShownNameOf(row);
  const std::size_t n = shown.Size;
  if (n < least_)
    return false;
  const uint64_t(&name)[2] = shown.Words;
  if (!starred_)
    return n == least_ && PieceAt(pieces_.front(), name, 0);
  // The first piece is held at the start and the last at the end; those
  // between, each at the first place left where it fits, looked for only
  // where the name holds its first character.
  const Piece& last = pieces_.back();
  if (!PieceAt(pieces_.front(), name, 0) || !PieceAt(last, name, n - last.Size))
    return false;
  std::size_t at = pieces_.front().Size;
  const std::size_t end = n - last.Size;
  for (std::size_t p = 1; p + 1 < pieces_.size(); ++p) {
    const Piece& piece = pieces_[p];
    if (at + piece.Size > end)
      return false;
    // The places from at to the last where the piece still fits.
    uint32_t places = Beginnings(piece, name) >> at << at &
                      ((uint32_t{2} << (end - piece.Size)) - 1);
    for (;; places &= places - 1) {
      if (places == 0)
        return false;
      const auto place = static_cast<std::size_t>(std::countr_zero(places));
      if (PieceAt(piece, name, place)) {
        at = place + piece.Size;
        break;
      }
    }
  }
  return true;
}

uint32_t RowMatcher::Beginnings(const Piece& piece, const uint64_t (&name)[2]) {
  if ((piece.Mask[0] & 0xff) == 0)
    return 0xffff;
  const uint64_t fold = kOnes * (piece.Fold[0] & 0xff);
  const auto first = static_cast<char>(piece.Value[0] & 0xff);
  // The top bit of each byte that holds it, gathered into a byte.
  const auto places = [&](uint64_t word) {
    return static_cast<uint32_t>(
        ((BytesEqual(word | fold, first) >> 7) * 0x0102040810204080u) >> 56);
  };
  return places(name[0]) | places(name[1]) << 8;
}

bool RowMatcher::MapMatches(std::string_view row) const {
  return map_.empty() || MapField(row) == map_;
}

bool RowMatches(const RowPattern& pattern, std::string_view row) {
  return RowMatcher(pattern).Matches(row);
}

void FindInRows(const RowPattern& pattern,
                const std::string& catalog,
                const FileOrderCollection& rows,
                const MapList& maps,
                std::vector<FoundRow>& found) {
  const RowMatcher matcher(pattern);
  auto take = [&](const char* counted) {
    const std::string_view row = StrOf(counted);
    if (matcher.Matches(row))
      found.push_back(
          {catalog, std::string(row), MapDescription(maps, MapField(row))});
  };
  const std::string_view start = matcher.LiteralStart();
  if (start.empty()) {
    // Every row is looked at: parts of the rows on threads of their own,
    // their finds put together in order.
    constexpr int32_t kRowsPerPart = 1 << 16;
    const int32_t count = rows.Count();
    const int parts = std::clamp(count / kRowsPerPart, 1, UsableProcessors());
    if (parts == 1) {
      rows.ForEach(take);
      return;
    }
    std::atomic<bool> stop = false;
    Workers<std::vector<FoundRow>> workers(parts, stop);
    const auto collect = [&found](std::vector<FoundRow> part) {
      found.insert(found.end(), std::make_move_iterator(part.begin()),
                   std::make_move_iterator(part.end()));
    };
    for (int p = 0; p < parts; ++p) {
      const auto from = static_cast<int32_t>(int64_t{count} * p / parts);
      const auto to = static_cast<int32_t>(int64_t{count} * (p + 1) / parts);
      workers.Add(
          [&, from, to] {
            std::vector<FoundRow> part;
            int32_t at = from;
            rows.FirstFrom(from, [&](const char* counted) {
              if (at++ == to)
                return true;
              const std::string_view row = StrOf(counted);
              if (matcher.Matches(row))
                part.push_back({catalog, std::string(row),
                                MapDescription(maps, MapField(row))});
              return false;
            });
            return part;
          },
          collect);
    }
    workers.Finish(collect, {});
    return;
  }
  // A matching name begins with start. Its row begins so too, but when its
  // file-name field begins with blanks: those rows, and those of the
  // control characters below them, come first.
  const int32_t unblanked = LowerBound(rows, "!");
  for (int32_t i = 0; i < unblanked; ++i)
    take(rows.At(i));
  std::string prefix;
  TakeBeginning(rows, start, prefix, take);
}

bool FindInCatalogFile(const RowPattern& pattern,
                       const std::string& path,
                       const FileContext& context,
                       std::vector<FoundRow>& found) {
  const auto report = [&](std::string_view text, std::string reason) {
    context.Failures.Report({std::string(text), path, std::move(reason), {}});
    return false;
  };
  off_t size = 0;
  std::string whyNot;
  const int fd = OpenRegularFile(context.Files, path, size, &whyNot);
  if (fd < 0)
    return report(kOpenErrorText, whyNot.empty() ? ErrorText(ENOENT) : whyNot);
  const RowMatcher matcher(pattern);
  const auto first = static_cast<std::ptrdiff_t>(found.size());
  ReadProgress reading(context.Files, context.Progress,
                       static_cast<uint64_t>(size));
  bool readWhole = true;
  bool outOfMemory = false;
  int error = 0;
  try {
    readWhole = ScanLines(matcher, path, reading, fd, size, found, error);
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  }
  context.Files.Close(fd);
  if (outOfMemory || reading.Cancelled()) {
    found.erase(found.begin() + first, found.end());
    if (outOfMemory)
      report(kNoMemoryText, {});
    return false;
  }
  bool read = true;
  if (!readWhole)
    read = report(kReadErrorText, ErrorText(error));
  if (found.size() == static_cast<std::size_t>(first))
    return read;
  const auto mine = found.begin() + first;
  if (!std::is_sorted(mine, found.end(), FileFieldBefore))
    std::stable_sort(mine, found.end(), FileFieldBefore);
  UnlessCancelled sink(context.Failures);
  const std::unique_ptr<MapList> maps = ReadMapListFile(
      path, {context.Files, sink, context.SpareDir, context.Progress});
  if (sink.Cancelled) {
    found.erase(found.begin() + first, found.end());
    return false;
  }
  for (auto row = found.begin() + first; row != found.end(); ++row)
    row->Description = MapDescription(*maps, MapField(row->Row));
  return read && !sink.Failed;
}

bool FindInCatalogFiles(const RowPattern& pattern,
                        const std::vector<std::string>& paths,
                        const FileContext& context,
                        std::vector<FoundRow>& found) {
  struct Searched {
    std::vector<FoundRow> Found;
    std::vector<FileFailure> Failures;
  };
  uint64_t total = 0;
  for (const std::string& path : paths) {
    struct stat info {};
    if (context.Files.Stat(path, info) == 0 && S_ISREG(info.st_mode))
      total += static_cast<uint64_t>(info.st_size);
  }
  std::vector<std::atomic<uint64_t>> done(paths.size());
  std::atomic<bool> stop = false;
  const std::thread::id caller = std::this_thread::get_id();
  const std::function<bool()> goOn = [&] {
    if (stop)
      return false;
    if (!context.Progress)
      return true;
    uint64_t sum = 0;
    for (const std::atomic<uint64_t>& d : done)
      sum += d;
    stop = !context.Progress(std::min(sum, total), total);
    return !stop;
  };
  const auto take = [&](Searched searched) {
    for (const FileFailure& failure : searched.Failures)
      context.Failures.Report(failure);
    found.insert(found.end(), std::make_move_iterator(searched.Found.begin()),
                 std::make_move_iterator(searched.Found.end()));
  };
  const int threads = std::clamp(static_cast<int>(paths.size()), 1,
                                 UsableProcessors());
  Workers<Searched> workers(threads, stop);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const auto search = [&, i] {
      Searched searched;
      FailureList failures;
      const FileContext mine{
          context.Files, failures, context.SpareDir,
          [&, i](uint64_t bytes, uint64_t) {
            done[i] = bytes;
            // Searched here, when no other thread could be had.
            return std::this_thread::get_id() == caller ? goOn() : !stop;
          }};
      FindInCatalogFile(pattern, paths[i], mine, searched.Found);
      searched.Failures = std::move(failures.Kept);
      return searched;
    };
    if (!workers.Add(search, take, goOn))
      return false;
  }
  return workers.Finish(take, goOn) && !stop;
}

std::vector<std::string> CatalogFilesIn(FileSystem& files,
                                        const std::string& dir,
                                        bool recursive,
                                        int64_t& unreadable,
                                        std::string* whyNot) {
  std::vector<std::string> catalogs;
  const WalkOutcome walked = WalkFiles(
      files, dir, recursive, {},
      [&catalogs](const std::string& path, const std::string& name) {
        if (EndsWithQvn(name))
          catalogs.push_back(path);
      });
  unreadable = walked.Unreadable + (walked.Failure.empty() ? 0 : 1);
  if (whyNot != nullptr)
    *whyNot = walked.Failure;
  std::sort(catalogs.begin(), catalogs.end());
  return catalogs;
}

void SortFound(std::vector<FoundRow>& found) {
  std::stable_sort(found.begin(), found.end(),
                   [](const FoundRow& a, const FoundRow& b) {
                     if (a.Catalog != b.Catalog)
                       return a.Catalog < b.Catalog;
                     return FileFieldBefore(a, b);
                   });
}

bool WriteCatalogCsv(const FileOrderCollection& rows,
                     const MapList& maps,
                     const std::function<bool(std::string_view)>& emit) {
  std::string out = "name,extension,map,description\r\n";
  out.reserve(kCsvPiece + 1024);
  bool ok = true;
  rows.ForEach([&](const char* counted) {
    if (!ok)
      return;
    const std::string_view row = StrOf(counted);
    const std::string_view map = MapField(row);
    AppendCsvField(out, Column(row, 0, kNameWidth));
    out += ',';
    AppendCsvField(out, Column(row, kExtStart, kExtWidth));
    out += ',';
    AppendCsvField(out, map);
    out += ',';
    AppendCsvField(out, MapDescription(maps, map));
    out += "\r\n";
    if (out.size() >= kCsvPiece) {
      ok = emit(out);
      out.clear();
    }
  });
  return ok && (out.empty() || emit(out));
}
