#include "catalog/catalog.h"

#include <sys/stat.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <system_error>

#include "catalog/catalog_entry.h"
#include "catalog/map_list_file.h"
#include "catalog/row_sort.h"
#include "platform/file_paths.h"
#include "text/short_string.h"
#include "tui/objects/counted_str.h"

namespace {

// Find again compares the normal form of the text Find was given, so that
// what Find landed on is found again: a name as the rows hold it, without
// its trailing blanks (FOO still begins FOOBAR.DOC), and a widened map
// code (B7 is B07).
std::string FileFieldStart(std::string_view text) {
  std::string field(text);
  NormalizeFileName(field);
  return TrimRight(field);
}

std::string MapCodeOf(std::string_view text) {
  std::string code(text);
  NormalizeMapCode(code);
  return code;
}

// The first 20 rows of list as bytes, for the report of broken orders.
void ShowRows(const char* order, const TCollection<char>& list) {
  for (int32_t i = 0; i < list.Count() && i < 20; ++i) {
    std::fprintf(stderr, "%s %d: [", order, i);
    for (const char c : StrOf(list.At(i))) {
      if (c >= 32 && c < 127)
        std::fputc(c, stderr);
      else
        std::fprintf(stderr, "\\x%02x", static_cast<unsigned char>(c));
    }
    std::fprintf(stderr, "]\r\n");
  }
}

// Failures go on to the context's sink, but for a read the user stopped,
// who knows of it already; those that leave no rows are noticed.
class NoticeEmptied : public FailureSink {
 public:
  explicit NoticeEmptied(FailureSink& next) : next_(next) {}
  void Report(const FileFailure& failure) override {
    const bool cancelled = failure.Text == kCancelledText;
    Emptied |= cancelled || failure.Text == kNoMemoryText ||
               failure.Text == kOpenErrorText;
    if (!cancelled)
      next_.Report(failure);
  }
  void Inform(const std::string& text) override { next_.Inform(text); }
  bool Emptied = false;

 private:
  FailureSink& next_;
};

// How many rows a change moves one by one, at most: more of them, and more
// than a small part of the catalog, are put in and taken out all at once.
constexpr std::size_t kFewRows = 64;

}  // namespace

Catalog::Catalog()
    : rows_(std::make_unique<FileOrderCollection>()),
      maps_(std::make_unique<MapList>()) {}

Catalog::~Catalog() {
  DropMapOrder();
}

void Catalog::DropMapOrder() {
  if (makingMapOrder_.valid())
    makingMapOrder_.wait();
  makingMapOrder_ = {};
  mapOrder_.DeleteAll();
  mapOrderPending_ = false;
}

void Catalog::Clear() {
  loading_.reset();  // stops the read and waits for it
  knownHead_ = -1;
  DropMapOrder();
  rows_ = std::make_unique<FileOrderCollection>();
  maps_ = std::make_unique<MapList>();
  fileName_.clear();
  onDisk_ = {};
  leftOnRead_ = {};
  history_.clear();
  at_ = 0;
  historyBytes_ = 0;
  changes_ = {};
  saved_ = RowsSum{};
}

void Catalog::SetModified(bool modified) {
  if (!modified)
    saved_ = changes_;
  else if (!Modified())
    saved_.reset();
}

void Catalog::Account(std::string_view row, bool in) {
  // FNV-1a with two offsets, each mixed as SplitMix64 finishes.
  const auto hash = [row](uint64_t h) {
    for (const char c : row)
      h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    return Mix(h);
  };
  const uint64_t a = hash(0xCBF29CE484222325ull);
  const uint64_t b = hash(0x84222325CBF29CE4ull);
  changes_.A += in ? a : -a;
  changes_.B += in ? b : -b;
  changes_.Count += in ? 1 : -1;
}

void Catalog::Rename(const std::string& name) {
  if (name != fileName_)
    leftOnRead_ = {};
  fileName_ = name;
}

const MapOrderCollection& Catalog::MapOrder() const {
  SettleMapOrder();
  return mapOrder_;
}

void Catalog::SettleMapOrder() const {
  if (makingMapOrder_.valid()) {
    mapOrderPending_ = false;
    makingMapOrder_.get();  // a lack of memory on the thread is thrown here
  }
  if (mapOrderPending_) {
    RebuildMapOrder(rows_.get(), mapOrder_);
    mapOrderPending_ = false;
  }
}

void Catalog::SetMaps(std::unique_ptr<MapList> maps) {
  maps_ = maps != nullptr ? std::move(maps) : std::make_unique<MapList>();
}

void Catalog::RowsReplaced() {
  // Nothing may point at the old rows until the map order is built again.
  mapOrder_.DeleteAll();
  mapOrderPending_ = rows_->Count() > 0;
  // Small catalogs get theirs at once; a thread costs more than the sort.
  constexpr int32_t kRowsForAThread = 1 << 14;
  if (rows_->Count() < kRowsForAThread) {
    SettleMapOrder();
    return;
  }
  try {
    // Until it is done, the rows are only read: every change waits for it.
    makingMapOrder_ = std::async(std::launch::async, [this] {
      RebuildMapOrder(rows_.get(), mapOrder_);
    });
  } catch (const std::system_error&) {
    // No thread to be had: made when first asked for.
  }
}

const char* Catalog::At(uint8_t order, int32_t index) const {
  return order == kMapOrder ? MapOrder().At(index) : rows_->At(index);
}

int32_t Catalog::IndexOf(uint8_t order, const char* row) const {
  return order == kMapOrder ? MapOrder().IndexOf(row) : rows_->IndexOf(row);
}

bool Catalog::SearchFileField(std::string_view row, int32_t& index) const {
  char key[256];
  PutCounted(key, row);
  return rows_->Search(key, index);
}

bool Catalog::HoldsFileField(std::string_view row) const {
  int32_t index = 0;
  return SearchFileField(row, index);
}

int32_t Catalog::PlaceOf(uint8_t order, std::string_view row) const {
  char key[256];
  PutCounted(key, row);
  int32_t index = 0;
  if (order == kMapOrder)
    MapOrder().Search(key, index);
  else
    rows_->Search(key, index);
  return std::max(std::min(index, Count() - 1), 0);
}

const char* Catalog::Insert(std::string_view row) {
  int32_t index = 0;
  if (SearchFileField(row, index))
    return nullptr;
  Step step;
  AddRow(step, row);
  step.In = 1;
  ChangeRows({}, {row});
  Record(std::move(step));
  // The row went in where the search would have put it.
  return rows_->At(index);
}

void Catalog::Remove(const char* row) {
  Step step;
  AddRow(step, StrOf(row));
  step.Out = 1;
  ChangeRows({StrOf(row)}, {});
  Record(std::move(step));
}

const char* Catalog::Replace(const char* old, std::string_view row) {
  const std::string_view was = StrOf(old);
  if (CompareFileFields(was, row) != 0 && HoldsFileField(row))
    return nullptr;
  Step step;
  AddRow(step, was);
  AddRow(step, row);
  step.Out = 1;
  step.In = 1;
  ChangeRows({was}, {std::string_view(step.Rows).substr(1 + was.size() + 1)});
  Record(std::move(step));
  int32_t index = 0;
  SearchFileField(row, index);
  return rows_->At(index);
}

InsertCounts Catalog::InsertMany(const std::vector<std::string>& rows) {
  InsertCounts counts;
  // In file-name order, the first of equal fields first: the rest of them
  // are repeats.
  std::vector<std::string_view> sorted(rows.begin(), rows.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](std::string_view x, std::string_view y) {
                     return CompareFileFields(x, y) < 0;
                   });
  std::vector<std::string_view> added;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i > 0 && CompareFileFields(sorted[i - 1], sorted[i]) == 0)
      ++counts.Repeated;
    else if (HoldsFileField(sorted[i]))
      ++counts.Held;
    else
      added.push_back(sorted[i]);
  }
  counts.Added = static_cast<int64_t>(added.size());
  if (added.empty())
    return counts;
  Step step;
  for (std::string_view row : added)
    AddRow(step, row);
  step.In = static_cast<uint32_t>(added.size());
  ChangeRows({}, added);
  Record(std::move(step));
  return counts;
}

void Catalog::AddRow(Step& step, std::string_view row) {
  row = row.substr(0, 255);
  step.Rows += static_cast<char>(row.size());
  step.Rows += row;
}

std::vector<std::string_view> Catalog::RowsOf(const Step& step, bool in) {
  std::vector<std::string_view> rows;
  rows.reserve(in ? step.In : step.Out);
  const std::string_view all = step.Rows;
  std::size_t at = 0;
  for (uint32_t i = 0; i < step.Out + step.In; ++i) {
    const std::size_t length = static_cast<unsigned char>(all[at]);
    if ((i >= step.Out) == in)
      rows.push_back(all.substr(at + 1, length));
    at += 1 + length;
  }
  return rows;
}

void Catalog::Record(Step step) {
  const auto size = [](const Step& s) { return sizeof s + s.Rows.capacity(); };
  while (history_.size() > at_) {
    historyBytes_ -= size(history_.back());
    history_.pop_back();
  }
  step.Rows.shrink_to_fit();
  historyBytes_ += size(step);
  history_.push_back(std::move(step));
  ++at_;
  while (historyBytes_ > kMaxHistoryBytes && !history_.empty()) {
    historyBytes_ -= size(history_.front());
    history_.pop_front();
    --at_;
  }
}

StepFocus Catalog::Undo() {
  if (!CanUndo())
    return {};
  --at_;
  return Apply(history_[at_], true);
}

StepFocus Catalog::Redo() {
  if (!CanRedo())
    return {};
  return Apply(history_[at_++], false);
}

StepFocus Catalog::Apply(const Step& step, bool back) {
  // Taken back, what the step put in goes out and what it took out comes
  // in again.
  const std::vector<std::string_view> out = RowsOf(step, back);
  const std::vector<std::string_view> in = RowsOf(step, !back);
  ChangeRows(out, in);
  StepFocus focus;
  if (!in.empty()) {
    int32_t index = 0;
    SearchFileField(in.front(), index);
    focus.Row = rows_->At(index);
  } else if (!out.empty()) {
    focus.Gone = out.front();
  }
  return focus;
}

void Catalog::ChangeRows(const std::vector<std::string_view>& out,
                         const std::vector<std::string_view>& in) {
  assert(!Loading() && "a catalog being read takes no change");
  SettleMapOrder();
  CheckOrders("before a change");
  const std::size_t moved = out.size() + in.size();
  if (moved <= kFewRows || moved * 32 < static_cast<std::size_t>(Count())) {
    for (std::string_view row : out) {
      int32_t index = 0;
      if (!SearchFileField(row, index))
        continue;
      mapOrder_.Delete(rows_->At(index));
      Account(StrOf(rows_->At(index)), false);
      rows_->AtFree(index);
    }
    for (std::string_view row : in) {
      int32_t index = 0;
      if (SearchFileField(row, index))
        continue;
      char* p = rows_->NewRow(row);
      rows_->AtInsert(index, p);
      Account(row, true);
      mapOrder_.Insert(p);
    }
    CheckOrders("after a change");
    return;
  }
  // All at once: the rows kept and those put in, merged in file-name order
  // in one walk, and the map order made again when it is next asked for.
  std::vector<char*> merged;
  std::vector<char*> gone;
  merged.reserve(static_cast<std::size_t>(Count()) + in.size());
  std::size_t j = 0;
  std::size_t k = 0;
  rows_->ForEach([&](char* row) {
    const std::string_view text = StrOf(row);
    while (k < in.size() && CompareFileFields(in[k], text) < 0)
      merged.push_back(rows_->NewRow(in[k++]));
    while (j < out.size() && CompareFileFields(out[j], text) < 0)
      ++j;
    if (j < out.size() && CompareFileFields(out[j], text) == 0) {
      gone.push_back(row);
      ++j;
    } else {
      merged.push_back(row);
    }
  });
  while (k < in.size())
    merged.push_back(rows_->NewRow(in[k++]));
  rows_->DeleteAll();
  for (char* row : merged)
    rows_->AtInsert(rows_->Count(), row);
  for (char* row : gone) {
    Account(StrOf(row), false);
    rows_->DisposeRow(row);
  }
  for (std::string_view row : in)
    Account(row, true);
  RowsReplaced();
  CheckOrders("after a change of many rows");
}

int32_t Catalog::Find(uint8_t order, std::string_view text) const {
  const CatalogEntry entry = order == kMapOrder
                                 ? CatalogEntry{"", FixedString<3>(text)}
                                 : CatalogEntry{FixedString<12>(text), ""};
  char key[256];
  PutCounted(key, EntryToRow(entry));
  int32_t index = 0;
  if (order == kMapOrder)
    MapOrder().Search(key, index);
  else
    rows_->Search(key, index);
  return index;
}

int32_t Catalog::FindNext(uint8_t order,
                          int32_t after,
                          std::string_view text) const {
  const bool byMap = order == kMapOrder;
  const std::string start = byMap ? MapCodeOf(text) : FileFieldStart(text);
  const TCollection<char>& rows =
      byMap ? static_cast<const TCollection<char>&>(MapOrder()) : *rows_;
  std::string_view (*field)(std::string_view) = byMap ? &MapField : &FileField;
  return rows.FirstFrom(after + 1, [&](const char* row) {
    return field(StrOf(row)).starts_with(start);
  });
}

bool Catalog::Begins(uint8_t order,
                     int32_t index,
                     std::string_view text) const {
  if (index < 0 || index >= Count())
    return false;
  const std::string_view row = StrOf(At(order, index));
  return order == kMapOrder ? MapField(row).starts_with(MapCodeOf(text))
                            : FileField(row).starts_with(FileFieldStart(text));
}

bool Catalog::Read(const std::string& name,
                   const FileContext& context,
                   CatalogReadNotes& notes) {
  Clear();
  fileName_ = name;
  // Taken before the read, so that a write by someone else while it runs
  // counts as a change.
  onDisk_ = StateOf(context.Files, name);
  NoticeEmptied failures(context.Failures);
  FileContext reading{context.Files, failures, context.SpareDir,
                      context.Progress};
  notes = {};
  rows_ = ReadCatalogFile(name, reading, &notes);
  if (rows_ == nullptr)
    rows_ = std::make_unique<FileOrderCollection>();
  RowsReplaced();
  if (failures.Emptied) {
    fileName_.clear();
    onDisk_ = {};
    return false;
  }
  // A file that another tool wrote, or that is no catalog: what the rows
  // leave out is asked about before a save replaces it.
  leftOnRead_ = notes.LeftOut() ? notes : CatalogReadNotes{};
  return true;
}

Catalog::ReadStart Catalog::StartRead(const std::string& name,
                                     const FileContext& context,
                                     CatalogReadNotes& notes) {
  // Smaller files are read before a window shows them: it takes less time
  // than a screen takes to come.
  constexpr off_t kBackgroundBytes = off_t{4} << 20;
  // As many rows of each end as the tallest window shows, and then some.
  constexpr std::size_t kFirstRows = 512;
  const auto readNow = [&] {
    return Read(name, context, notes) ? ReadStart::Read : ReadStart::Failed;
  };
  struct stat info {};
  if (context.Files.Stat(name, info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size < kBackgroundBytes)
    return readNow();
  Clear();
  notes = {};
  // Taken before the read, so that a write by someone else while it runs
  // counts as a change.
  const FileState state = StateOf(context.Files, name);
  off_t size = 0;
  const int fd = OpenRegularFile(context.Files, name, size);
  if (fd < 0)
    return readNow();  // which tells why
  try {
    loading_ = std::make_unique<BackgroundRead>(context.Files, name, fd, size,
                                                kFirstRows);
  } catch (const std::system_error&) {
    context.Files.Close(fd);
    return readNow();
  }
  fileName_ = name;
  onDisk_ = state;
  return ReadStart::Loading;
}

bool Catalog::ReadDone() const {
  return loading_ == nullptr ||
         loading_->Now() == BackgroundRead::Stage::Done;
}

bool Catalog::AwaitRead(bool firstRows, const ProgressFunction& progress) {
  if (loading_ == nullptr)
    return true;
  constexpr std::chrono::milliseconds kStep{20};
  const BackgroundRead::Stage past = firstRows
                                         ? BackgroundRead::Stage::Picking
                                         : BackgroundRead::Stage::FirstRows;
  while (loading_->Now() <= past) {
    if (progress && !progress(loading_->Done(), loading_->Total())) {
      loading_->Stop();
      return false;
    }
    loading_->WaitPast(past, kStep);
  }
  return true;
}

void Catalog::ShowFirstRows() {
  const FirstRows& first = loading_->First();
  auto rows = std::make_unique<FileOrderCollection>();
  for (const std::vector<std::string>* part : {&first.Head, &first.Tail}) {
    for (const std::string& row : *part) {
      char* item = rows->NewRow(row);
      const int32_t before = rows->Count();
      rows->Insert(item);
      if (rows->Count() == before)
        rows->DisposeRow(item);  // the head and the tail met
    }
  }
  const auto head = static_cast<int32_t>(first.Head.size());
  // Head and tail that do not meet leave rows between them unknown.
  knownHead_ = rows->Count() == head + static_cast<int32_t>(first.Tail.size()) &&
                       !first.Tail.empty() &&
                       CompareFileFields(first.Head.back(), first.Tail.front()) < 0
                   ? head
                   : -1;
  DropMapOrder();
  rows_ = std::move(rows);
  RowsReplaced();
}

bool Catalog::FinishRead(const FileContext& context, CatalogReadNotes& notes) {
  if (loading_ == nullptr)
    return true;
  while (loading_->WaitPast(BackgroundRead::Stage::FirstRows,
                            std::chrono::seconds(1)) !=
         BackgroundRead::Stage::Done) {
  }
  BackgroundRead::Result result = loading_->TakeResult();
  loading_.reset();
  knownHead_ = -1;
  NoticeEmptied failures(context.Failures);
  for (const FileFailure& failure : result.Failures)
    failures.Report(failure);
  DropMapOrder();
  rows_ = result.Rows != nullptr ? std::move(result.Rows)
                                 : std::make_unique<FileOrderCollection>();
  notes = result.Notes;
  if (failures.Emptied) {
    rows_ = std::make_unique<FileOrderCollection>();
    fileName_.clear();
    onDisk_ = {};
    notes = {};
    return false;
  }
  RowsReplaced();
  leftOnRead_ = notes.LeftOut() ? notes : CatalogReadNotes{};
  return true;
}

void Catalog::ReadMaps(const FileContext& context) {
  SetMaps(ReadMapListFile(fileName_, context));
}

bool Catalog::Revert(const FileContext& context, CatalogReadNotes& notes) {
  const FileState state = StateOf(context.Files, fileName_);
  if (fileName_.empty() || !state.Exists) {
    context.Failures.Report(
        FileFailure{std::string(kOpenErrorText), fileName_, ErrorText(ENOENT),
                    {}});
    return false;
  }
  NoticeEmptied failures(context.Failures);
  const FileContext reading{context.Files, failures, context.SpareDir,
                            context.Progress};
  notes = {};
  std::unique_ptr<FileOrderCollection> fresh =
      ReadCatalogFile(fileName_, reading, &notes);
  if (fresh == nullptr || failures.Emptied)
    return false;
  // The step holds the rows that differ: those only in the rows held or
  // held otherwise go out, those only in the file or read otherwise come
  // in.
  Step step;
  std::vector<std::string_view> in;
  int32_t j = 0;
  const auto field = [](const FileOrderCollection& rows, int32_t i) {
    return StrOf(rows.At(i));
  };
  for (int32_t i = 0; i < Count(); ++i) {
    const std::string_view old = field(*rows_, i);
    while (j < fresh->Count() && CompareFileFields(field(*fresh, j), old) < 0)
      in.push_back(field(*fresh, j++));
    if (j < fresh->Count() && CompareFileFields(field(*fresh, j), old) == 0) {
      if (field(*fresh, j) != old) {
        AddRow(step, old);
        ++step.Out;
        in.push_back(field(*fresh, j));
      }
      ++j;
    } else {
      AddRow(step, old);
      ++step.Out;
    }
  }
  while (j < fresh->Count())
    in.push_back(field(*fresh, j++));
  for (std::string_view row : in)
    AddRow(step, row);
  step.In = static_cast<uint32_t>(in.size());
  SettleMapOrder();
  CheckOrders("before a revert");
  rows_ = std::move(fresh);
  RowsReplaced();
  onDisk_ = state;
  leftOnRead_ = notes.LeftOut() ? notes : CatalogReadNotes{};
  for (std::string_view row : RowsOf(step, false))
    Account(row, false);
  for (std::string_view row : in)
    Account(row, true);
  if (step.Out + step.In > 0)
    Record(std::move(step));
  saved_ = changes_;
  return true;
}

bool Catalog::Write(const std::string& name,
                    const FileContext& context,
                    const FileState& expected,
                    SaveOutcome& outcome) {
  const bool known =
      name == fileName_ && StateOf(context.Files, name).SameAs(onDisk_);
  if (!WriteCatalogFile(name, *rows_, context, &expected, &outcome)) {
    // A failed rewrite in place puts the old content back, which gives the
    // file a new time; it still holds what the catalog knew, and the next
    // save must not ask about a change on disk that nobody made.
    if (known && outcome.Result != SaveResult::Changed)
      onDisk_ = StateOf(context.Files, name);
    return false;
  }
  onDisk_ = StateOf(context.Files, name);
  return true;
}

bool Catalog::WriteRecoveryCopy(const char* const* dirs,
                                const char* fallbackName,
                                char* name,
                                std::size_t size) const {
  if (!Modified() || rows_->Count() == 0)
    return false;
  constexpr std::size_t kPathRoom = 4096;
  char base[kPathRoom];
  const auto put = [&base](std::size_t& at, const char* text, bool mangle) {
    for (; *text != '\0' && at + 1 < kPathRoom; ++text)
      base[at++] = mangle && *text == '/' ? '%' : *text;
    base[at] = '\0';
    return *text == '\0';
  };
  std::size_t at = 0;
  if (!fileName_.empty() && put(at, fileName_.c_str(), false) &&
      put(at, ".save", false) &&
      WriteCatalogRecovery(base, *rows_, name, size))
    return true;
  for (; *dirs != nullptr; ++dirs) {
    at = 0;
    const bool named = put(at, *dirs, false) && put(at, "/", false) &&
                       (fileName_.empty() ? put(at, fallbackName, false)
                                          : put(at, fileName_.c_str(), true) &&
                                                put(at, ".save", false));
    if (named && WriteCatalogRecovery(base, *rows_, name, size))
      return true;
  }
  return false;
}

std::string Catalog::WriteRecoveryCopy(const std::vector<std::string>& dirs,
                                       const std::string& fallbackName) const {
  std::vector<const char*> paths;
  for (const std::string& dir : dirs)
    paths.push_back(dir.c_str());
  paths.push_back(nullptr);
  char name[4096];
  if (!WriteRecoveryCopy(paths.data(), fallbackName.c_str(), name, sizeof name))
    return {};
  return name;
}

bool Catalog::OrdersAgree() const {
  SettleMapOrder();
  if (mapOrder_.Count() != rows_->Count())
    return false;
#ifdef NDEBUG
  return true;
#else
  // A large catalog gets the counts compared only, so that a Debug build
  // stays quick to edit it.
  constexpr int32_t kWholeCheckRows = 50000;
  if (rows_->Count() > kWholeCheckRows)
    return true;
  std::vector<const char*> byName;
  std::vector<const char*> byMap;
  for (int32_t i = 0; i < rows_->Count(); ++i) {
    byName.push_back(rows_->At(i));
    byMap.push_back(mapOrder_.At(i));
    if (i > 0 && (rows_->Compare(rows_->At(i - 1), rows_->At(i)) >= 0 ||
                  mapOrder_.Compare(mapOrder_.At(i - 1), mapOrder_.At(i)) >= 0))
      return false;
  }
  std::sort(byName.begin(), byName.end(), std::less<const char*>());
  std::sort(byMap.begin(), byMap.end(), std::less<const char*>());
  return byName == byMap;
#endif
}

void Catalog::CheckOrders(const char* when) const {
  if (OrdersAgree())
    return;
  std::fprintf(stderr,
               "quirvane: the orders of %s differ %s: %d rows by file name, "
               "%d by map\r\n",
               fileName_.c_str(), when, rows_->Count(), mapOrder_.Count());
  ShowRows("file", *rows_);
  ShowRows("map", mapOrder_);
  std::abort();
}
