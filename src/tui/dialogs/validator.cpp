/*
 * Decides whether typed or finished text is acceptable. Valid is the entry point for finished
 * text: it asks the virtual IsValid and calls Error on refusal. The base class accepts everything,
 * and the filter and lookup classes narrow that.
 */
#include "tui/dialogs/validator.h"

#include "tui/dialogs/message_box.h"

void TValidator::Error() {}

bool TValidator::IsValidInput(std::string&, bool) {
  return true;
}

bool TValidator::IsValid(const std::string&) {
  return true;
}

size_t TValidator::Transfer(std::string&, void*, TVTransfer) {
  return 0;
}

bool TValidator::Valid(const std::string& text) {
  if (IsValid(text))
    return true;
  Error();
  return false;
}

TFilterValidator::TFilterValidator(std::string_view validChars) {
  // The cast matters where char is signed: a byte above 127 would become a huge index, and the
  // bitset would throw.
  for (char c : validChars)
    ValidChars.set(static_cast<uint8_t>(c));
}

void TFilterValidator::Error() {
  MessageBox("Invalid character in input", mfError | mfOKButton);
}

// Empty text passes, as no character fails.
bool TFilterValidator::Allowed(std::string_view text) const {
  for (char c : text) {
    if (!ValidChars.test(static_cast<uint8_t>(c)))
      return false;
  }
  return true;
}

bool TFilterValidator::IsValidInput(std::string& text, bool) {
  return Allowed(text);
}

bool TFilterValidator::IsValid(const std::string& text) {
  return Allowed(text);
}

void TLookupValidator::Error() {
  MessageBox("Input not in valid-list", mfError | mfOKButton);
}

// IsValidInput is not overridden, so typing is unrestricted and the list is consulted only here.
bool TLookupValidator::IsValid(const std::string& text) {
  return Lookup(text);
}

bool TLookupValidator::Lookup(const std::string&) {
  return false;
}
