#include "catalog/catalog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "catalog/catalog_entry.h"
#include "catalog/map_list_file.h"
#include "catalog/row_sort.h"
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

}  // namespace

Catalog::Catalog()
    : rows_(std::make_unique<FileOrderCollection>()),
      maps_(std::make_unique<MapList>()) {}

void Catalog::Clear() {
  mapOrder_.DeleteAll();
  mapOrderPending_ = false;
  rows_ = std::make_unique<FileOrderCollection>();
  maps_ = std::make_unique<MapList>();
  fileName_.clear();
  modified_ = false;
  onDisk_ = {};
  leftOnRead_ = {};
}

void Catalog::Rename(const std::string& name) {
  if (name != fileName_)
    leftOnRead_ = {};
  fileName_ = name;
}

const MapOrderCollection& Catalog::MapOrder() const {
  if (mapOrderPending_) {
    RebuildMapOrder(rows_.get(), mapOrder_);
    mapOrderPending_ = false;
  }
  return mapOrder_;
}

void Catalog::SetMaps(std::unique_ptr<MapList> maps) {
  maps_ = maps != nullptr ? std::move(maps) : std::make_unique<MapList>();
}

void Catalog::RowsReplaced() {
  // Nothing may point at the old rows until the map order is built again.
  mapOrder_.DeleteAll();
  mapOrderPending_ = rows_->Count() > 0;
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

const char* Catalog::Insert(std::string_view row) {
  CheckOrders("before an insert");
  int32_t index = 0;
  if (SearchFileField(row, index))
    return nullptr;
  char* p = rows_->NewRow(row);
  rows_->AtInsert(index, p);
  // A map order still to be built gets the row then.
  if (!mapOrderPending_)
    mapOrder_.Insert(p);
  CheckOrders("after an insert");
  return p;
}

void Catalog::Remove(const char* row) {
  CheckOrders("before a removal");
  if (!mapOrderPending_)
    mapOrder_.Delete(row);
  rows_->Free(row);
  CheckOrders("after a removal");
}

const char* Catalog::Replace(const char* old, std::string_view row) {
  if (CompareFileFields(StrOf(old), row) != 0 && HoldsFileField(row))
    return nullptr;
  Remove(old);
  return Insert(row);
}

InsertCounts Catalog::InsertMany(const std::vector<std::string>& rows) {
  CheckOrders("before an insert of many rows");
  InsertCounts counts;
  // In file-name order, the first of equal fields first: the rest of them
  // are repeats.
  std::vector<const std::string*> sorted;
  sorted.reserve(rows.size());
  for (const std::string& row : rows)
    sorted.push_back(&row);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const std::string* x, const std::string* y) {
                     return CompareFileFields(*x, *y) < 0;
                   });
  // Many rows are cheaper to put in map order all at once, afterwards.
  const bool rebuild =
      !mapOrderPending_ && sorted.size() > static_cast<std::size_t>(Count()) / 8;
  const std::string* last = nullptr;
  for (const std::string* row : sorted) {
    if (last != nullptr && CompareFileFields(*last, *row) == 0) {
      ++counts.Repeated;
      continue;
    }
    last = row;
    int32_t index = 0;
    if (SearchFileField(*row, index)) {
      ++counts.Held;
      continue;
    }
    char* p = rows_->NewRow(*row);
    rows_->AtInsert(index, p);
    if (!mapOrderPending_ && !rebuild)
      mapOrder_.Insert(p);
    ++counts.Added;
  }
  if (rebuild && counts.Added > 0)
    RowsReplaced();
  CheckOrders("after an insert of many rows");
  return counts;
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
  for (int32_t i = std::max(after + 1, 0); i < rows.Count(); ++i) {
    if (field(StrOf(rows.At(i))).starts_with(start))
      return i;
  }
  return -1;
}

bool Catalog::Read(const std::string& name,
                   const FileContext& context,
                   CatalogReadNotes& notes) {
  // Failures go on to the context's sink, but for a read the user stopped;
  // those that leave the rows empty are noticed.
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

void Catalog::ReadMaps(const FileContext& context) {
  SetMaps(ReadMapListFile(fileName_, context));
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
  if (!modified_ || rows_->Count() == 0)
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
  if (mapOrderPending_)
    return mapOrder_.Count() == 0;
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
