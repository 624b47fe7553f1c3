#include "catalog/row_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <limits>
#include <new>

#include "catalog/catalog_entry.h"
#include "tui/objects/counted_str.h"

uint64_t KeyPrefix(std::string_view key) {
  uint64_t prefix = 0;
  const std::size_t n = std::min<std::size_t>(key.size(), 8);
  for (std::size_t i = 0; i < 8; ++i) {
    prefix <<= 8;
    if (i < n)
      prefix |= static_cast<unsigned char>(key[i]);
  }
  return prefix;
}

int CompareFileFields(std::string_view row1, std::string_view row2) {
  // The byte comparison of the two fields, done directly: it runs for
  // every row of a catalog read in order.
  const std::size_t n1 = std::min(row1.size(), kFileFieldWidth);
  const std::size_t n2 = std::min(row2.size(), kFileFieldWidth);
  const int c = std::memcmp(row1.data(), row2.data(), std::min(n1, n2));
  if (c != 0)
    return c < 0 ? -1 : 1;
  return (n1 > n2) - (n1 < n2);
}

int CompareMapKeys(std::string_view row1, std::string_view row2) {
  // The key is the map field followed by the file-name field; walk both
  // parts as one text without building it.
  const std::string_view a[2] = {MapField(row1), FileField(row1)};
  const std::string_view b[2] = {MapField(row2), FileField(row2)};
  std::size_t ia = 0, ib = 0, pa = 0, pb = 0;
  for (;;) {
    while (pa < 2 && ia == a[pa].size())
      ++pa, ia = 0;
    while (pb < 2 && ib == b[pb].size())
      ++pb, ib = 0;
    if (pa == 2 || pb == 2)
      return (pa != 2) - (pb != 2);
    const auto ca = static_cast<unsigned char>(a[pa][ia++]);
    const auto cb = static_cast<unsigned char>(b[pb][ib++]);
    if (ca != cb)
      return ca < cb ? -1 : 1;
  }
}

FileSortKey FileSortKeyOf(std::string_view row, uint32_t index) {
  const std::string_view field = FileField(row);
  uint32_t tail = 0;
  for (std::size_t i = 8; i < kFileFieldWidth; ++i) {
    tail = (tail << 8) |
           (i < field.size() ? static_cast<unsigned char>(field[i]) : 0u);
  }
  return {KeyPrefix(field), tail, index};
}

namespace {

std::size_t FieldLength(const std::vector<char*>& rows, uint32_t index) {
  return FileField(StrOf(rows[index])).size();
}

}  // namespace

bool SortByFileField(std::vector<FileSortKey>& keys,
                     const std::vector<char*>& rows,
                     const std::function<bool()>& goOn) {
  const auto stopped = [&goOn] { return goOn && !goOn(); };
  constexpr std::size_t kStepsBetweenAsks = 1 << 14;
  std::size_t steps = 0;
  // First, in place, into buckets by the first byte, so that each bucket's
  // own sort works on a stretch of memory that stays in cache.
  std::array<std::size_t, 257> start{};
  for (const FileSortKey& k : keys)
    ++start[(k.Prefix >> 56) + 1];
  for (std::size_t b = 1; b <= 256; ++b)
    start[b] += start[b - 1];
  std::array<std::size_t, 256> next;
  std::copy(start.begin(), start.end() - 1, next.begin());
  for (std::size_t b = 0; b < 256; ++b) {
    while (next[b] < start[b + 1]) {
      const std::size_t home = keys[next[b]].Prefix >> 56;
      if (home == b) {
        ++next[b];
      } else {
        std::swap(keys[next[b]], keys[next[home]++]);
      }
      if (++steps % kStepsBetweenAsks == 0 && stopped())
        return false;
    }
  }
  // Zero-padded bytes, then the length, order fields as the byte
  // comparison does; only whole ties look at the rows themselves, and the
  // arrival index keeps the first of equal fields first.
  const auto before = [&rows](const FileSortKey& x, const FileSortKey& y) {
    if (x.Prefix != y.Prefix)
      return x.Prefix < y.Prefix;
    if (x.Tail != y.Tail)
      return x.Tail < y.Tail;
    const std::size_t lx = FieldLength(rows, x.Index);
    const std::size_t ly = FieldLength(rows, y.Index);
    if (lx != ly)
      return lx < ly;
    return x.Index < y.Index;
  };
  for (std::size_t b = 0; b < 256; ++b) {
    const auto first = keys.begin() + static_cast<std::ptrdiff_t>(start[b]);
    const auto last = keys.begin() + static_cast<std::ptrdiff_t>(start[b + 1]);
    std::sort(first, last, before);
    if (first != last && stopped())
      return false;
  }
  return true;
}

namespace {

// The table's size when it starts: small catalogs read out of order need no
// more.
constexpr unsigned kFirstTableBits = 10;
// A slot keeps a row's place plus one below bit bits_, so 2^31 slots take
// any place a collection can index; above that the table stops growing.
constexpr unsigned kLargestTableBits = 31;
// The most rows a collection can index.
constexpr std::size_t kMaxRows = std::numeric_limits<int32_t>::max();

// The rows a table of 2^bits slots takes: probes stay short while half the
// slots are empty.
std::size_t RoomOf(unsigned bits) {
  return std::size_t{1} << (bits - 1);
}


}  // namespace

DistinctFileFields::DistinctFileFields(std::vector<char*> rows, MakeRow make)
    : make_(std::move(make)),
      rows_(std::move(rows)),
      seed_(
          Mix(static_cast<uint64_t>(
                  std::chrono::steady_clock::now().time_since_epoch().count()) ^
              reinterpret_cast<uintptr_t>(this))) {
  unsigned bits = kFirstTableBits;
  while (bits < kLargestTableBits && RoomOf(bits) < rows_.size())
    ++bits;
  Rebuild(bits);
}

void DistinctFileFields::Offer(std::string_view line) {
  Pending& next = pending_[offered_ % kAhead];
  if (offered_ >= kAhead)
    Settle(next);
  if (offered_ >= kPeekAt)
    Peek(pending_[(offered_ - kPeekAt) % kAhead]);
  if (offered_ >= kFetchAt)
    Fetch(pending_[(offered_ - kFetchAt) % kAhead]);
  next.Length = std::min(line.size(), sizeof next.Text);
  std::memcpy(next.Text, line.data(), next.Length);
  next.Hash = HashOf(TextOf(next));
  next.Candidate = 0;
  __builtin_prefetch(&slots_[HomeOf(next.Hash)]);
  ++offered_;
}

void DistinctFileFields::Peek(Pending& line) const {
  const uint32_t entry = slots_[HomeOf(line.Hash)];
  if (entry != 0 && entry >> bits_ == TagOf(line.Hash)) {
    line.Candidate = entry & ((uint32_t{1} << bits_) - 1);
    __builtin_prefetch(&rows_[line.Candidate - 1]);
  }
}

void DistinctFileFields::Fetch(const Pending& line) const {
  if (line.Candidate != 0)
    __builtin_prefetch(rows_[line.Candidate - 1]);
}

std::vector<char*> DistinctFileFields::TakeRows() {
  for (std::size_t i = offered_ > kAhead ? offered_ - kAhead : 0; i < offered_;
       ++i) {
    Settle(pending_[i % kAhead]);
  }
  offered_ = 0;
  slots_ = std::vector<uint32_t>();  // gives the memory back, unlike clear()
  return std::move(rows_);
}

uint64_t DistinctFileFields::HashOf(std::string_view row) const {
  // Whole fields, as the program writes them, are loaded in two pieces of
  // fixed size, which the compiler turns into plain loads.
  const std::size_t length = std::min(row.size(), kFileFieldWidth);
  uint64_t head = 0;
  uint64_t tail = 0;
  if (length == kFileFieldWidth) {
    uint32_t last = 0;
    std::memcpy(&head, row.data(), sizeof head);
    std::memcpy(&last, row.data() + sizeof head, sizeof last);
    tail = last;
  } else {
    for (std::size_t i = 0; i < length; ++i) {
      const uint64_t byte = static_cast<unsigned char>(row[i]);
      if (i < sizeof head)
        head |= byte << (8 * i);
      else
        tail |= byte << (8 * (i - sizeof head));
    }
  }
  // The length tells apart fields that differ only in trailing NUL bytes.
  return Mix(Mix(head ^ seed_) ^ (tail << 4 | length));
}

uint32_t DistinctFileFields::TagOf(uint64_t hash) const {
  // The low bits: the slot comes from the high ones.
  return static_cast<uint32_t>(hash) & ((uint32_t{1} << (32 - bits_)) - 1);
}

bool DistinctFileFields::Find(const Pending& line, std::size_t& slot) const {
  const uint32_t tag = TagOf(line.Hash);
  const uint32_t placeMask = (uint32_t{1} << bits_) - 1;
  const std::size_t slotMask = slots_.size() - 1;
  for (slot = HomeOf(line.Hash);; slot = (slot + 1) & slotMask) {
    const uint32_t entry = slots_[slot];
    if (entry == 0)
      return false;
    if (entry >> bits_ == tag &&
        CompareFileFields(StrOf(rows_[(entry & placeMask) - 1]),
                          TextOf(line)) == 0) {
      return true;
    }
  }
}

void DistinctFileFields::Settle(const Pending& line) {
  std::size_t slot = 0;
  if (Find(line, slot))
    return;
  if (rows_.size() == kMaxRows)  // no collection could index one more
    throw std::bad_alloc();
  if (rows_.size() == RoomOf(bits_) && bits_ < kLargestTableBits) {
    Rebuild(bits_ + 1);
    Find(line, slot);
  }
  rows_.push_back(make_(TextOf(line)));
  slots_[slot] =
      TagOf(line.Hash) << bits_ | static_cast<uint32_t>(rows_.size());
}

void DistinctFileFields::Rebuild(unsigned bits) {
  // The old table goes before the new one comes, and the rows get the room
  // the new table has slots for while neither is there: every hash is taken
  // again from the rows, which lie one after another in the order they came.
  slots_ = std::vector<uint32_t>();
  bits_ = bits;
  rows_.reserve(RoomOf(bits_));
  slots_.resize(std::size_t{1} << bits_);
  const std::size_t slotMask = slots_.size() - 1;
  std::array<uint64_t, kAhead> hashes;
  const std::size_t count = rows_.size();
  for (std::size_t i = 0; i < count + kAhead; ++i) {
    if (i >= kAhead) {
      const uint64_t hash = hashes[i % kAhead];
      std::size_t slot = HomeOf(hash);
      while (slots_[slot] != 0)
        slot = (slot + 1) & slotMask;
      slots_[slot] =
          TagOf(hash) << bits_ | static_cast<uint32_t>(i - kAhead + 1);
    }
    if (i < count) {
      hashes[i % kAhead] = HashOf(StrOf(rows_[i]));
      __builtin_prefetch(&slots_[HomeOf(hashes[i % kAhead])], 1);
    }
  }
}

uint32_t MapCodeKey(std::string_view row) {
  const std::string_view map = MapField(row);
  uint32_t key = 0;
  for (std::size_t i = 0; i < kMapFieldWidth; ++i) {
    key =
        (key << 8) | (i < map.size() ? static_cast<unsigned char>(map[i]) : 0u);
  }
  return key;
}

void KeysToPlaces(std::vector<uint32_t>& keys) {
  // Up to a quarter of a million keys, a radix sort of their indices a byte
  // at a time takes less time and memory than the bitmap below, which costs
  // the same 3 MiB and scan whatever the count of keys.
  constexpr std::size_t kRadixKeys = std::size_t{1} << 18;
  if (keys.size() <= kRadixKeys) {
    const auto n = static_cast<uint32_t>(keys.size());
    std::vector<uint32_t> order(n);
    std::vector<uint32_t> sorted(n);
    for (uint32_t i = 0; i < n; ++i)
      order[i] = i;
    for (const int shift : {0, 8, 16}) {
      std::array<uint32_t, 257> starts{};
      for (const uint32_t i : order)
        ++starts[((keys[i] >> shift) & 0xFF) + 1];
      for (std::size_t b = 1; b < starts.size(); ++b)
        starts[b] += starts[b - 1];
      for (const uint32_t i : order)
        sorted[starts[(keys[i] >> shift) & 0xFF]++] = i;
      order.swap(sorted);
    }
    for (uint32_t place = 0; place < n; ++place)
      keys[order[place]] = place;
    return;
  }
  // The keys that occur, as a bitmap over all 2^24 of them; a key's rank
  // among them comes from the bits counted before its word and in it. One
  // pass turns keys into ranks and counts them, a second hands out places.
  constexpr std::size_t kWords = (std::size_t{1} << 24) / 64;
  std::vector<uint64_t> seen(kWords);
  for (const uint32_t key : keys)
    seen[key >> 6] |= uint64_t{1} << (key & 63);
  std::vector<uint32_t> ranksBefore(kWords);
  uint32_t distinct = 0;
  for (std::size_t w = 0; w < kWords; ++w) {
    ranksBefore[w] = distinct;
    distinct += static_cast<uint32_t>(std::popcount(seen[w]));
  }
  const auto rankOf = [&](uint32_t key) {
    const uint64_t below = (uint64_t{1} << (key & 63)) - 1;
    return ranksBefore[key >> 6] +
           static_cast<uint32_t>(std::popcount(seen[key >> 6] & below));
  };
  std::vector<uint32_t> next(distinct + 1);
  for (uint32_t& key : keys) {
    key = rankOf(key);
    ++next[key + 1];
  }
  for (uint32_t r = 1; r <= distinct; ++r)
    next[r] += next[r - 1];
  for (uint32_t& key : keys)
    key = next[key]++;
}
