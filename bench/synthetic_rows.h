// Made-up catalog rows for the benchmark programs. A row's file-name field
// is packed into a 64-bit key whose numeric order is the byte order of the
// field, so that millions of distinct fields can be drawn, checked for
// repeats and sorted as plain integers before any text is made.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// SplitMix64: small, fast, and the same stream for a seed on every
// platform, which the standard engines' distributions do not promise.
class RowRandom {
 public:
  explicit RowRandom(uint64_t seed) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Uniform in 0..bound-1 by multiply-shift, with no division.
  uint32_t Below(uint32_t bound) {
    return static_cast<uint32_t>(((Next() >> 32) * bound) >> 32);
  }

 private:
  uint64_t state_;
};

inline constexpr std::size_t kRowWidth = 16;
inline constexpr uint32_t kMapCodeCount = 26 * 100;  // A00 to Z99

// A random file-name field: name part of 1-8 of A-Z, 0-9 and _, extension
// of 0-3 letters, lengths drawn from a mix that favours the long forms as
// real file names do. Never 0.
uint64_t RandomFileKey(RowRandom& random);

// The 16 characters of the row of key with map code number mapCode
// (0..kMapCodeCount-1), written to out; no line end.
void FormatRow(uint64_t key, uint32_t mapCode, char* out);

// Draws file-name keys none of which it has given before, in the order
// drawn.
class DistinctKeys {
 public:
  // Room for capacity keys; drawing more is the caller's fault.
  explicit DistinctKeys(std::size_t capacity);

  uint64_t Next(RowRandom& random);

 private:
  // Candidates are drawn this many ahead of their turn and their slots
  // prefetched: a table of millions of keys misses the cache on nearly
  // every look-up, and waiting for each miss in turn is most of the cost.
  static constexpr std::size_t kLookahead = 16;

  std::size_t Home(uint64_t key) const;

  // Open addressing with linear probing; 0, never a key, marks a free slot.
  std::vector<uint64_t> slots_;
  int shift_;
  std::array<uint64_t, kLookahead> ahead_{};  // a ring, oldest at aheadFirst_
  std::size_t aheadFirst_ = 0;
  std::size_t aheadCount_ = 0;
};
