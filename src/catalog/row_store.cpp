#include "catalog/row_store.h"

#include <algorithm>
#include <cstring>

#include "text/short_string.h"

char* RowStore::NewRow(std::string_view row) {
  const std::size_t length = std::min(row.size(), kMaxStrLength);
  char* counted = nullptr;
  if (std::vector<char*>& spare = released_[length]; !spare.empty()) {
    counted = spare.back();
    spare.pop_back();
  } else {
    // Both values start at 0, so this test also makes the first chunk.
    if (used_ + length + 1 > chunkSize_) {
      chunkSize_ = chunkSize_ == 0
                       ? kFirstChunkSize
                       : std::min(chunkSize_ * 2, kLargestChunkSize);
      // Left unwritten, the new chunk's pages stay out of memory until rows
      // fill them.
      chunks_.push_back(std::make_unique_for_overwrite<char[]>(chunkSize_));
      used_ = 0;
    }
    counted = chunks_.back().get() + used_;
    used_ += length + 1;
  }
  counted[0] = static_cast<char>(length);
  std::memcpy(counted + 1, row.data(), length);
  return counted;
}

void RowStore::Release(char* row) {
  released_[static_cast<unsigned char>(row[0])].push_back(row);
}

void RowStore::Adopt(std::unique_ptr<char[]> block) {
  if (block == nullptr)
    return;
  // Before the newest chunk, which NewRow goes on filling.
  const auto at = chunks_.empty() ? chunks_.end() : chunks_.end() - 1;
  chunks_.insert(at, std::move(block));
}
