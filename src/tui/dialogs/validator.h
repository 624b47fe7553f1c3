// Validators: objects an input line asks whether a keystroke may change
// its text and whether the finished text is acceptable.
//
//   d->Insert(std::make_unique<TInputLine>(
//       r, 5, std::make_unique<TFilterValidator>("0123456789")));
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Status.
enum : uint16_t {
  vsOk = 0,
  vsSyntax = 1,
};

// Options, as bits.
enum : uint16_t {
  // Fill in literal characters as the user types (picture masks).
  voFill = 0x0001,
  // The validator converts between the text and the data record
  // (Transfer), instead of the line's counted string.
  voTransfer = 0x0002,
  // Check the text only when typing at its end.
  voOnAppend = 0x0004,
};

// What Transfer is asked to do.
enum class TVTransfer : uint8_t { DataSize, GetData, SetData };

class TValidator {
 public:
  TValidator() = default;
  TValidator(const TValidator&) = delete;
  TValidator& operator=(const TValidator&) = delete;
  virtual ~TValidator() = default;

  // Tells the user why the text was refused; nothing by default.
  virtual void Error();
  // Whether text, as it stands after an edit, may stay; the validator may
  // change it (upper-case it, fill in characters) unless noAutoFill.
  virtual bool IsValidInput(std::string& text, bool noAutoFill);
  // Whether the finished text is acceptable.
  virtual bool IsValid(const std::string& text);
  // With voTransfer: the data record's size (DataSize), or the text
  // written to rec (GetData) or read from it (SetData); returns the size
  // of the record. 0 means the validator converts nothing.
  virtual size_t Transfer(std::string& text, void* rec, TVTransfer direction);

  // IsValid, and Error when that fails.
  bool Valid(const std::string& text);

  uint16_t Status = vsOk;
  uint16_t Options = 0;
};

// Accepts only characters of a set.
class TFilterValidator : public TValidator {
 public:
  // validChars: the code page 437 bytes allowed.
  explicit TFilterValidator(std::string_view validChars);

  // "Invalid character in input" in an error box.
  void Error() override;
  bool IsValidInput(std::string& text, bool noAutoFill) override;
  bool IsValid(const std::string& text) override;

 protected:
  bool Allowed(std::string_view text) const;

  std::bitset<256> ValidChars;
};

// Accepts a text found by Lookup in some list.
class TLookupValidator : public TValidator {
 public:
  // "Input not in valid-list" in an error box.
  void Error() override;
  // Lookup(text).
  bool IsValid(const std::string& text) override;
  // Whether text is in the list; no text is by default.
  virtual bool Lookup(const std::string& text);
};
