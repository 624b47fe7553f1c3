#include "tui/screen/name_encoding.h"

#include <langinfo.h>

#include <climits>
#include <cwchar>
#include <optional>

#include "tui/screen/code_page.h"

// A decoded character is looked up in the code page table as it stands,
// which takes wide characters that are Unicode, as Linux's C library has.
#ifndef __STDC_ISO_10646__
#error "wchar_t must hold Unicode code points"
#endif

namespace {

constexpr size_t kNoCharacter = static_cast<size_t>(-1);
constexpr size_t kCutCharacter = static_cast<size_t>(-2);

// The character set of the C and POSIX locales, by the names C libraries
// give it.
bool LocaleKnowsOnlyAscii() {
  const std::string_view codeset = nl_langinfo(CODESET);
  return codeset == "ANSI_X3.4-1968" || codeset == "ASCII" ||
         codeset == "US-ASCII";
}

}  // namespace

std::string DisplayName(std::string_view systemName) {
  if (LocaleKnowsOnlyAscii())
    return std::string(systemName);
  std::string shown;
  shown.reserve(systemName.size());
  std::mbstate_t state{};
  size_t at = 0;
  while (at < systemName.size()) {
    wchar_t c = 0;
    const size_t length = std::mbrtowc(&c, systemName.data() + at,
                                       systemName.size() - at, &state);
    if (length == kNoCharacter || length == kCutCharacter) {
      // The decoding starts afresh at the next byte, so that a stray byte
      // costs one glyph and the characters after it still show.
      shown += kNamePlaceholder;
      state = std::mbstate_t{};
      ++at;
      continue;
    }
    const std::optional<uint8_t> byte =
        UnicodeToCp437(static_cast<char32_t>(c));
    shown += byte ? static_cast<char>(*byte) : kNamePlaceholder;
    // A NUL byte decodes with a length of 0.
    at += length == 0 ? 1 : length;
  }
  return shown;
}

bool SystemName(std::string_view cp437, std::string& systemName) {
  systemName.clear();
  if (LocaleKnowsOnlyAscii()) {
    systemName.assign(cp437);
    return true;
  }
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  for (const char c : cp437) {
    const auto unicode =
        static_cast<wchar_t>(Cp437ToUnicode(static_cast<uint8_t>(c)));
    const size_t length = std::wcrtomb(bytes, unicode, &state);
    if (length == kNoCharacter) {
      systemName.clear();
      return false;
    }
    systemName.append(bytes, length);
  }
  return true;
}
