// The framework's collections: an indexed sequence of item pointers
// (TCollection) and its sorted form (TSortedCollection).
//
// Items live in blocks of at most kBlockSize pointers rather than in one
// array, so that inserting or deleting in the middle of a collection of
// millions of items moves at most one block and the index of block starts,
// never the whole array, and growing never copies every item.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

template <class T>
class TCollection {
 public:
  static constexpr int32_t kBlockSize = 1024;

  TCollection() = default;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;
  // Disposes nothing: a collection that owns its items frees them in its own
  // destructor, where its FreeItem is still the one that runs.
  virtual ~TCollection() = default;

  int32_t Count() const { return count_; }

  // The item at index, 0-based; an index outside 0..Count()-1 is the
  // caller's fault.
  T* At(int32_t index) const {
    const auto [block, offset] = Locate(index);
    return blocks_[block][offset];
  }

  void AtInsert(int32_t index, T* item) {
    assert(index >= 0 && index <= count_);
    // Appending is what bulk loading does, item after item: keep it small.
    if (index == count_ && !blocks_.empty() &&
        blocks_.back().size() < kBlockSize) {
      blocks_.back().push_back(item);
      ++count_;
      return;
    }
    InsertSlow(index, item);
  }
  // Appends the items from first to last, in their order: as AtInsert at
  // the end of each, without looking a place up for each.
  void Append(T* const* first, T* const* last) {
    while (first != last) {
      if (blocks_.empty() || blocks_.back().size() >= kBlockSize) {
        blocks_.emplace_back();
        blocks_.back().reserve(kBlockSize);
        starts_.push_back(count_);
      }
      Block& block = blocks_.back();
      const auto room = static_cast<std::ptrdiff_t>(kBlockSize - block.size());
      T* const* end = last - first > room ? first + room : last;
      block.insert(block.end(), first, end);
      count_ += static_cast<int32_t>(end - first);
      first = end;
    }
  }
  // Replaces the item at index, disposing nothing.
  void AtPut(int32_t index, T* item) {
    const auto [block, offset] = Locate(index);
    blocks_[block][offset] = item;
  }
  // Removes the item at index without disposing it.
  void AtDelete(int32_t index);
  // Removes the item at index and disposes it through FreeItem.
  void AtFree(int32_t index) {
    T* item = At(index);
    AtDelete(index);
    FreeItem(item);
  }

  // The index of item, -1 when the collection does not hold it.
  virtual int32_t IndexOf(const T* item) const;
  virtual void Insert(T* item) { AtInsert(count_, item); }

  // Removes the collection's item that IndexOf finds for item, without
  // disposing it.
  void Delete(const T* item) {
    const int32_t index = IndexOf(item);
    if (index >= 0)
      AtDelete(index);
  }
  // Removes the collection's item that IndexOf finds for item and disposes
  // that item (not the argument, which may be a mere key).
  void Free(const T* item) {
    const int32_t index = IndexOf(item);
    if (index >= 0)
      AtFree(index);
  }

  // Empties the collection without disposing any item.
  void DeleteAll() {
    blocks_.clear();
    starts_.clear();
    count_ = 0;
    uniform_ = true;
  }
  // Empties the collection, disposing every item.
  void FreeAll() {
    ForEach([this](T* item) { FreeItem(item); });
    DeleteAll();
  }

  // The index of the first item from index on for which test is true; -1
  // when there is none. The walk goes through the blocks in order, never
  // looking an index up again.
  template <class Test>
  int32_t FirstFrom(int32_t index, Test&& test) const {
    if (index < 0)
      index = 0;
    if (index >= count_)
      return -1;
    auto [block, offset] = Locate(index);
    for (; block < blocks_.size(); ++block, offset = 0) {
      for (; offset < blocks_[block].size(); ++offset, ++index) {
        if (test(blocks_[block][offset]))
          return index;
      }
    }
    return -1;
  }

  // Calls action for every item in index order.
  template <class F>
  void ForEach(F&& action) const {
    for (const auto& block : blocks_) {
      for (T* item : block)
        action(item);
    }
  }

 protected:
  // Disposes of one item; a collection that does not own its items leaves
  // this as it is.
  virtual void FreeItem(T* /*item*/) {}

 private:
  using Block = std::vector<T*>;

  std::pair<std::size_t, std::size_t> Locate(int32_t index) const {
    assert(index >= 0 && index < count_);
    if (uniform_) {
      return {static_cast<std::size_t>(index / kBlockSize),
              static_cast<std::size_t>(index % kBlockSize)};
    }
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), index);
    const auto block = static_cast<std::size_t>(it - starts_.begin() - 1);
    return {block, static_cast<std::size_t>(index - starts_[block])};
  }

  void InsertSlow(int32_t index, T* item);

  void ShiftStarts(std::size_t fromBlock, int32_t by) {
    for (std::size_t b = fromBlock; b < starts_.size(); ++b)
      starts_[b] += by;
  }

  std::vector<Block> blocks_;
  // starts_[b] is the index of the first item of blocks_[b].
  std::vector<int32_t> starts_;
  int32_t count_ = 0;
  // True while every block but the last holds kBlockSize items, so that an
  // index maps to its block by division. Appending keeps it.
  bool uniform_ = true;
};

template <class T>
void TCollection<T>::InsertSlow(int32_t index, T* item) {
  if (index == count_) {
    blocks_.emplace_back();
    blocks_.back().reserve(kBlockSize);
    starts_.push_back(count_);
    blocks_.back().push_back(item);
    ++count_;
    return;
  }
  auto [block, offset] = Locate(index);
  uniform_ = false;
  if (blocks_[block].size() >= kBlockSize) {
    // Split the full block in two halves and insert into the right one.
    Block& full = blocks_[block];
    const std::size_t half = full.size() / 2;
    Block upper(full.begin() + static_cast<std::ptrdiff_t>(half), full.end());
    full.resize(half);
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1,
                   std::move(upper));
    starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(block) + 1,
                   starts_[block] + static_cast<int32_t>(half));
    if (offset >= half) {
      ++block;
      offset -= half;
    }
  }
  Block& target = blocks_[block];
  target.insert(target.begin() + static_cast<std::ptrdiff_t>(offset), item);
  ShiftStarts(block + 1, 1);
  ++count_;
}

template <class T>
void TCollection<T>::AtDelete(int32_t index) {
  const auto [block, offset] = Locate(index);
  Block& target = blocks_[block];
  target.erase(target.begin() + static_cast<std::ptrdiff_t>(offset));
  --count_;
  if (index != count_)
    uniform_ = false;
  ShiftStarts(block + 1, -1);
  if (target.empty()) {
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(block));
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(block));
    return;
  }
  // Keep blocks from thinning out: merge a small block into its successor
  // when both fit in half a block.
  const std::size_t next = block + 1;
  if (next < blocks_.size() &&
      target.size() + blocks_[next].size() <= kBlockSize / 2) {
    target.insert(target.end(), blocks_[next].begin(), blocks_[next].end());
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(next));
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(next));
  }
}

template <class T>
int32_t TCollection<T>::IndexOf(const T* item) const {
  int32_t index = 0;
  for (const auto& block : blocks_) {
    for (const T* candidate : block) {
      if (candidate == item)
        return index;
      ++index;
    }
  }
  return -1;
}

// A collection kept in ascending order of its items' keys. Compare gives -1,
// 0 or 1; with Duplicates false (the default) no two items have equal keys.
template <class T>
class TSortedCollection : public TCollection<T> {
 public:
  bool Duplicates = false;

  // The key of an item; the key is the item itself unless a descendant
  // says otherwise.
  virtual const T* KeyOf(const T* item) const { return item; }
  virtual int Compare(const T* key1, const T* key2) const = 0;

  // True when an item with a key equal to key exists; index receives its
  // position or, when there is none, the number of items whose keys sort
  // before key. With Duplicates on, the first of equal items.
  bool Search(const T* key, int32_t& index) const {
    int32_t low = 0;
    int32_t high = this->Count() - 1;
    bool found = false;
    while (low <= high) {
      const int32_t mid = low + (high - low) / 2;
      const int c = Compare(KeyOf(this->At(mid)), key);
      if (c < 0) {
        low = mid + 1;
      } else {
        high = mid - 1;
        if (c == 0) {
          found = true;
          if (!Duplicates)
            low = mid;
        }
      }
    }
    index = low;
    return found;
  }

  // Inserts item at its sorted place, unless an item with an equal key
  // exists and Duplicates is off: then nothing changes and the item stays
  // the caller's.
  void Insert(T* item) override {
    int32_t index = 0;
    if (!Search(KeyOf(item), index) || Duplicates)
      this->AtInsert(index, item);
  }

  // The index of the item with item's key (with Duplicates on, of item
  // itself among its equals); -1 when there is none.
  int32_t IndexOf(const T* item) const override {
    int32_t index = 0;
    if (!Search(KeyOf(item), index))
      return -1;
    if (!Duplicates)
      return index;
    for (; index < this->Count(); ++index) {
      const T* candidate = this->At(index);
      if (candidate == item)
        return index;
      if (Compare(KeyOf(candidate), KeyOf(item)) != 0)
        break;
    }
    return -1;
  }
};
