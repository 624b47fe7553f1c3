/*
 * Checks file names and map codes at two levels. The Accept functions upper-case the caller's text
 * in place and look at no more than its characters; the IsValid functions leave it unchanged and
 * judge its whole form.
 */
#include "catalog/entry_validity.h"

#include "catalog/catalog_entry.h"
#include "catalog/char_classes.h"
#include "text/short_string.h"

namespace {

std::bitset<256> MakeFileNameChars() {
  std::bitset<256> set;
  for (int c = 'A'; c <= 'Z'; ++c)
    set.set(static_cast<std::size_t>(c));
  for (int c = 'a'; c <= 'z'; ++c)
    set.set(static_cast<std::size_t>(c));
  for (int c = '0'; c <= '9'; ++c)
    set.set(static_cast<std::size_t>(c));
  for (const char c : std::string_view("!#$%&'()-.@^_`{}~")) {
    set.set(static_cast<unsigned char>(c));
  }
  return set;
}

bool AllFileNameChars(std::string_view text) {
  for (const char c : text) {
    if (!FileNameChars.test(static_cast<unsigned char>(c)))
      return false;
  }
  return true;
}

}  // namespace

const std::bitset<256> FileNameChars = MakeFileNameChars();

bool AcceptFileNameInput(std::string& text) {
  UpperCase(text);
  return AllFileNameChars(text);
}

bool AcceptMapCodeInput(std::string& text) {
  UpperCase(text);
  return true;
}

bool IsValidFileName(std::string_view text) {
  const std::string name = StrBefore(text, ".");
  const std::string ext = StrAfter(text, ".");
  // The dot is itself an allowed character, so a second one has to be looked for in the extension.
  // An empty extension passes, an empty name does not.
  return AllFileNameChars(text) && CharPos(ext, '.') == 0 && !name.empty() &&
         name.size() <= 8 && ext.size() <= 3;
}

bool IsValidMapCode(std::string_view text, const MapList* mapList) {
  // Only a copy is normalised: "b7" becomes "B07", which fits "A99". Once the list has lines, it
  // alone decides.
  std::string code = LeftStr(text, 3);
  NormalizeMapCode(code);
  if (mapList == nullptr || mapList->Count() == 0) {
    return code.size() == 3 && PictureMatch("A99", code);
  }
  int32_t index = 0;
  return mapList->SearchCode(code, index);
}
