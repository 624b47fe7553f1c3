#include "synthetic_rows.h"

#include <bit>

namespace {

// Character codes in byte order with the padding space as 0, so that keys
// compare as the padded fields do: space < 0-9 < A-Z < _.
constexpr char kNameChars[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_";
constexpr char kExtChars[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr uint32_t kNameSymbols = sizeof kNameChars - 2;  // without the space
constexpr uint32_t kExtSymbols = sizeof kExtChars - 2;

// Name character i sits at bit 15 + 6 * (7 - i), extension character j at
// bit 5 * (2 - j): the first column is the most significant.
constexpr int kNameBits = 6;
constexpr int kExtBits = 5;
constexpr int kNameShift = 3 * kExtBits;

// Cumulative percentages: name lengths 1 to 8, extension lengths 0 to 3.
constexpr uint32_t kNameLengthMix[8] = {2, 5, 10, 18, 28, 42, 60, 100};
constexpr uint32_t kExtLengthMix[4] = {8, 12, 20, 100};

template <std::size_t N>
uint32_t DrawLength(RowRandom& random, const uint32_t (&mix)[N]) {
  const uint32_t roll = random.Below(100);
  uint32_t length = 0;
  while (length + 1 < N && roll >= mix[length]) ++length;
  return length;
}

}  // namespace

uint64_t RandomFileKey(RowRandom& random) {
  const uint32_t nameLength = DrawLength(random, kNameLengthMix) + 1;
  const uint32_t extLength = DrawLength(random, kExtLengthMix);
  uint64_t key = 0;
  for (uint32_t i = 0; i < nameLength; ++i) {
    key |= uint64_t{random.Below(kNameSymbols) + 1}
           << (kNameShift + kNameBits * (7 - static_cast<int>(i)));
  }
  for (uint32_t j = 0; j < extLength; ++j) {
    key |= uint64_t{random.Below(kExtSymbols) + 1}
           << (kExtBits * (2 - static_cast<int>(j)));
  }
  return key;
}

void FormatRow(uint64_t key, uint32_t mapCode, char* out) {
  for (int i = 0; i < 8; ++i) {
    out[i] = kNameChars[(key >> (kNameShift + kNameBits * (7 - i))) & 63];
  }
  out[8] = ' ';
  for (int j = 0; j < 3; ++j) {
    out[9 + j] = kExtChars[(key >> (kExtBits * (2 - j))) & 31];
  }
  out[12] = ' ';
  out[13] = static_cast<char>('A' + mapCode / 100);
  out[14] = static_cast<char>('0' + mapCode / 10 % 10);
  out[15] = static_cast<char>('0' + mapCode % 10);
}

DistinctKeys::DistinctKeys(std::size_t capacity) {
  // At most half full, so that probes stay short.
  const std::size_t size = std::bit_ceil(2 * capacity + 2);
  slots_.assign(size, 0);
  shift_ = 64 - std::countr_zero(size);
}

std::size_t DistinctKeys::Home(uint64_t key) const {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
}

uint64_t DistinctKeys::Next(RowRandom& random) {
  const std::size_t mask = slots_.size() - 1;
  for (;;) {
    for (; aheadCount_ < kLookahead; ++aheadCount_) {
      const uint64_t candidate = RandomFileKey(random);
      __builtin_prefetch(&slots_[Home(candidate)]);
      ahead_[(aheadFirst_ + aheadCount_) % kLookahead] = candidate;
    }
    const uint64_t key = ahead_[aheadFirst_];
    aheadFirst_ = (aheadFirst_ + 1) % kLookahead;
    --aheadCount_;
    std::size_t slot = Home(key);
    while (slots_[slot] != 0 && slots_[slot] != key) slot = (slot + 1) & mask;
    if (slots_[slot] == key) continue;
    slots_[slot] = key;
    return key;
  }
}
