// A set of command numbers. Only commands 0 to 255 can be members: a
// command above 255 counts as always enabled, as in the classic framework.
#pragma once

#include <bitset>
#include <initializer_list>

#include "tui/core/commands.h"

class TCommandSet {
 public:
  static constexpr int kSize = 256;

  TCommandSet() = default;
  TCommandSet(std::initializer_list<Command> commands) {
    for (Command c : commands)
      EnableCmd(c);
  }

  // True for members, and for every command above 255.
  bool Has(Command c) const { return c >= kSize || bits_.test(c); }
  bool IsEmpty() const { return bits_.none(); }

  void EnableCmd(Command c) {
    if (c < kSize)
      bits_.set(c);
  }
  void DisableCmd(Command c) {
    if (c < kSize)
      bits_.reset(c);
  }
  void EnableCmd(const TCommandSet& s) { bits_ |= s.bits_; }
  void DisableCmd(const TCommandSet& s) { bits_ &= ~s.bits_; }

  TCommandSet& operator+=(const TCommandSet& s) {
    bits_ |= s.bits_;
    return *this;
  }
  TCommandSet& operator-=(const TCommandSet& s) {
    bits_ &= ~s.bits_;
    return *this;
  }
  friend TCommandSet operator+(TCommandSet a, const TCommandSet& b) {
    return a += b;
  }
  friend TCommandSet operator&(TCommandSet a, const TCommandSet& b) {
    a.bits_ &= b.bits_;
    return a;
  }
  friend bool operator==(const TCommandSet&, const TCommandSet&) = default;

 private:
  std::bitset<kSize> bits_;
};
