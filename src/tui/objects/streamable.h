// The base of every object an object stream can write and read back: the
// stream finds an object's registration by its dynamic type.
#pragma once

class TStreamable {
 public:
  virtual ~TStreamable() = default;
};
