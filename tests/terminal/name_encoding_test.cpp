// Names between the system's spelling and code page 437: in a UTF-8
// locale, in the C locale, and in a single-byte locale that is not ASCII
// (Latin-1, made for the test where the machine can build it).
#include "tui/screen/name_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scoped_locale.h"
#include "tui/screen/code_page.h"

namespace {

// Code page 437 text as a UTF-8 terminal shows it.
std::string Shows(const std::string& cp437) {
  std::string utf8;
  for (const char byte : cp437) {
    const char32_t c = Cp437ToUnicode(static_cast<uint8_t>(byte));
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

struct Spelling {
  std::string System;
  std::string Shown;  // On a UTF-8 terminal.
};

// Each name as the system spells it, and as it shows in a UTF-8 locale.
const std::vector<Spelling> kUtf8Names = {
    {"plain.qvn", "plain.qvn"},
    {"Données", "Données"},
    {"Grüße Ça ½", "Grüße Ça ½"},
    {"─┐ ■ ☺", "─┐ ■ ☺"},
    // Characters code page 437 lacks: one glyph each, however wide.
    {"日本.QVN", "■■.QVN"},
    {"€5", "■5"},
    {"tab\there\x7F", "tab■here■"},
    {std::string("nul\0x", 5), "nul■x"},
    // Bytes that are no UTF-8: one glyph each, and what follows shows.
    {"a\xFF"
     "b",
     "a■b"},
    {"Donn\xE9"
     "es",
     "Donn■es"},
    {"cut\xE6\x97", "cut■■"},
    {"\xE6\x97"
     "x",
     "■■x"},
};

TEST(NameEncoding, Utf8NamesShowInTheCodePage) {
  const test::ScopedLocale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.Set());
  for (const Spelling& name : kUtf8Names)
    EXPECT_EQ(Shows(DisplayName(name.System)), name.Shown) << name.System;
  EXPECT_EQ(DisplayName("Données"),
            "Donn\x82"
            "es");
  EXPECT_EQ(DisplayName("日本"), std::string(2, kNamePlaceholder));
}

TEST(NameEncoding, TypedTextBecomesUtf8) {
  const test::ScopedLocale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.Set());
  const std::vector<Spelling> typed = {
      {"Données",
       "Donn\x82"
       "es"},
      {"╔═╗ ☺", "\xC9\xCD\xBB \x01"},
      {"■", "\xFE"},
      {"", ""},
  };
  for (const Spelling& name : typed) {
    std::string system = "left over";
    EXPECT_TRUE(SystemName(name.Shown, system)) << name.System;
    EXPECT_EQ(system, name.System);
  }
  // Whatever is typed shows again as it was typed.
  for (int b = 1; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    std::string system;
    ASSERT_TRUE(SystemName(one, system)) << b;
    EXPECT_EQ(DisplayName(system), one) << b;
  }
}

TEST(NameEncoding, InTheCLocaleBytesStandForThemselves) {
  for (const char* locale : {"C", "POSIX"}) {
    const test::ScopedLocale c(locale);
    ASSERT_TRUE(c.Set());
    for (const Spelling& name : kUtf8Names) {
      EXPECT_EQ(DisplayName(name.System), name.System) << locale;
      std::string system;
      EXPECT_TRUE(SystemName(name.System, system)) << locale;
      EXPECT_EQ(system, name.System) << locale;
    }
  }
}

// Latin-1 knows é and Ç, which code page 437 has at other bytes, and ¤,
// which it lacks; it cannot spell box drawing or ■.
TEST(NameEncoding, ASingleByteLocaleIsDecodedToo) {
  const test::Latin1Locale latin1;
  if (!latin1.Set())
    GTEST_SKIP() << "localedef cannot build a Latin-1 locale here";
  EXPECT_EQ(Shows(DisplayName("Donn\xE9"
                              "es \xC7"
                              "a \xA4")),
            "Données Ça ■");
  std::string system;
  EXPECT_TRUE(
      SystemName("Donn\x82"
                 "es",
                 system));
  EXPECT_EQ(system,
            "Donn\xE9"
            "es");
  for (const char* unspelled : {"\xC9\xCD\xBB", "x\xFE"}) {
    EXPECT_FALSE(SystemName(unspelled, system)) << Shows(unspelled);
    EXPECT_EQ(system, "");
  }
}

}  // namespace
