// The validators of the input lines where a file name or a map code is
// typed. Both upper-case the line's text as it is typed; the file name
// refuses any keystroke outside the characters a name may hold.
#pragma once

#include <string>

#include "catalog/catalog_collections.h"
#include "tui/dialogs/validator.h"

class FileNameValidator : public TFilterValidator {
 public:
  FileNameValidator();

  // "Invalid filename" / "Need "filename[.ext]"".
  void Error() override;
  bool IsValidInput(std::string& text, bool noAutoFill) override;
  // NAME or NAME.EXT, a name of 1 to 8 and an extension of at most 3
  // characters, tested as the line holds it.
  bool IsValid(const std::string& text) override;
};

// A file-name pattern: the characters of a file name and the wildcards *
// and ?, upper-cased as typed.
class FilePatternValidator : public TFilterValidator {
 public:
  FilePatternValidator();

  bool IsValidInput(std::string& text, bool noAutoFill) override;
};

class MapCodeValidator : public TLookupValidator {
 public:
  // mapList, which may be null, belongs to the catalog and outlives the
  // validator.
  explicit MapCodeValidator(const ::MapList* mapList);

  // The picture message without a map list, else a pointer to the list's
  // button.
  void Error() override;
  bool IsValidInput(std::string& text, bool noAutoFill) override;
  // A normalised copy of the code is a listed code, or fits "A99" when the
  // list has no lines.
  bool Lookup(const std::string& text) override;

  const ::MapList* MapList;
};

// A map code as MapCodeValidator takes it, or none at all.
class OptionalMapCodeValidator : public MapCodeValidator {
 public:
  using MapCodeValidator::MapCodeValidator;

  bool Lookup(const std::string& text) override;
};
