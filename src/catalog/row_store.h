// Storage for the row strings of one catalog. Rows are counted strings (see
// counted_str.h) carved out of large chunks, because a heap block per row
// costs several times the row itself on catalogs of millions of rows. A
// released row's space is kept for the next row of the same length; all of
// it goes back when the store is destroyed.
#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

class RowStore {
 public:
  RowStore() = default;
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  // A counted copy of row (its first 255 bytes), owned by the store.
  char* NewRow(std::string_view row);
  // Gives a row made by NewRow, or one in a block adopted, back for reuse.
  void Release(char* row);
  // Takes block, which holds rows made elsewhere, to free with the store.
  void Adopt(std::unique_ptr<char[]> block);

 private:
  // Chunks start small, for the many small catalogs, and double up to the
  // largest size.
  static constexpr std::size_t kFirstChunkSize = 1 << 12;
  static constexpr std::size_t kLargestChunkSize = 1 << 20;

  std::vector<std::unique_ptr<char[]>> chunks_;
  std::size_t chunkSize_ = 0;  // size of the newest chunk
  std::size_t used_ = 0;       // bytes taken from the newest chunk
  std::array<std::vector<char*>, 256> released_;
};
