#include "views/validators.h"

#include "catalog/entry_validity.h"
#include "text/short_string.h"
#include "tui/dialogs/message_box.h"

namespace {

std::string FileNameCharsText() {
  std::string chars;
  // An int, since an unsigned char would wrap from 255 to 0 and loop forever.
  for (int c = 0; c < 256; ++c) {
    if (FileNameChars.test(static_cast<size_t>(c)))
      chars += static_cast<char>(c);
  }
  return chars;
}

}  // namespace

FileNameValidator::FileNameValidator()
    : TFilterValidator(FileNameCharsText()) {}

FilePatternValidator::FilePatternValidator()
    : TFilterValidator(FileNameCharsText() + "*?") {}

bool FilePatternValidator::IsValidInput(std::string& text, bool noAutoFill) {
  UpperCase(text);
  return TFilterValidator::IsValidInput(text, noAutoFill);
}

void FileNameValidator::Error() {
  MessageBox("\x03Invalid filename\r\x03Need \"filename[.ext]\"",
             mfError | mfOKButton);
}

bool FileNameValidator::IsValidInput(std::string& text, bool) {
  return AcceptFileNameInput(text);
}

bool FileNameValidator::IsValid(const std::string& text) {
  return IsValidFileName(text);
}

// Stores the pointer, not a copy, so Lookup and Error see later changes to the list.
MapCodeValidator::MapCodeValidator(const ::MapList* mapList)
    : MapList(mapList) {}

void MapCodeValidator::Error() {
  // Null is tested first, since Count() goes through the pointer.
  if (MapList == nullptr || MapList->Count() == 0) {
    MessageBox(
        "\x03Invalid Map\r\x03Need picture \"an[n]\"\r\x03where a = letter, "
        "n = digit",
        mfError | mfOKButton);
  } else {
    MessageBox(
        "\x03Invalid Map\r\x03"
        "Click \"\x19\" button for list",
        mfError | mfOKButton);
  }
}

bool MapCodeValidator::IsValidInput(std::string& text, bool) {
  return AcceptMapCodeInput(text);
}

// The pointer is passed on even when null, so IsValidMapCode must accept that.
bool MapCodeValidator::Lookup(const std::string& text) {
  return IsValidMapCode(text, MapList);
}

bool OptionalMapCodeValidator::Lookup(const std::string& text) {
  return TrimSpaces(text).empty() || MapCodeValidator::Lookup(text);
}
