/*
 * Tests the byte classes, picture matching and the checks on typed file names and map codes.
 * Tables and predicates are compared with ranges written out by hand for all 256 byte values, so a
 * wrong entry shows up with its number. The Accept functions change the typed text in place and
 * let an empty one pass, while the IsValid functions leave the text alone and judge it as a
 * finished entry. Map codes are tried with no list, an empty list and a filled one.
 */
#include "catalog/entry_validity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/catalog_collections.h"
#include "catalog/char_classes.h"
#include "tui/objects/counted_str.h"

namespace {

bool In(int c, int low, int high) {
  return c >= low && c <= high;
}

// The character classes written out from their byte ranges.
int ExpectedCharClass(int c) {
  // The ranges do not overlap and together cover 0 to 127, so the order of the tests is free and
  // -1 is left for the bytes from 128 up.
  if (In(c, 0, 31) || c == 127)
    return 0;
  if (In(c, 32, 47) || In(c, 58, 64) || In(c, 91, 96) || In(c, 123, 126)) {
    return 1;
  }
  if (In(c, 48, 57))
    return 2;
  if (In(c, 97, 122))
    return 3;
  if (In(c, 65, 90))
    return 4;
  return -1;
}

int ExpectedNumClass(int c) {
  // Octal digits are class 2 and the other hex digits class 3, so a hex digit is either of the
  // two. Letters from G on fall in with the punctuation. Unlike in ExpectedCharClass, 127 and the
  // control bytes outside 9 to 13 get -1.
  if (In(c, 9, 13) || c == 32)
    return 0;
  if (In(c, 33, 47) || In(c, 58, 64) || In(c, 71, 96) || In(c, 103, 126)) {
    return 1;
  }
  if (In(c, 48, 55))
    return 2;
  if (In(c, 56, 57) || In(c, 65, 70) || In(c, 97, 102))
    return 3;
  return -1;
}

TEST(CharClasses, TablesMatchTheByteRanges) {
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE("byte " + std::to_string(c));
    EXPECT_EQ(CharClass[static_cast<std::size_t>(c)], ExpectedCharClass(c));
    EXPECT_EQ(NumClass[static_cast<std::size_t>(c)], ExpectedNumClass(c));
  }
}

TEST(CharClasses, PredicatesMatchTheByteRanges) {
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE("byte " + std::to_string(c));
    const auto u = static_cast<unsigned char>(c);
    const bool digit = In(c, '0', '9');
    const bool lower = In(c, 'a', 'z');
    const bool upper = In(c, 'A', 'Z');
    EXPECT_EQ(IsDigit(u), digit);
    EXPECT_EQ(IsLower(u), lower);
    EXPECT_EQ(IsUpper(u), upper);
    EXPECT_EQ(IsAlphaNum(u), digit || lower || upper);
    EXPECT_EQ(IsPrintable(u), In(c, 32, 126));
    EXPECT_EQ(IsBinDigit(u), c == '0' || c == '1');
    EXPECT_EQ(IsOctDigit(u), In(c, '0', '7'));
    EXPECT_EQ(IsHexDigit(u), digit || In(c, 'A', 'F') || In(c, 'a', 'f'));
  }
}

TEST(PictureMatch, EachPictureCharacterTakesItsClass) {
  struct Case {
    const char* picture;
    std::string s;
    bool expected;
  };
  // In a picture 9, A, a, X, @, B, Q and H stand for a class and other characters for themselves:
  // B takes a binary digit, not a B, while z takes only z. The lengths must be equal, so B070 is
  // too long for A99. The text is a std::string so that a trailing NUL is part of it.
  const std::vector<Case> cases = {
      {"A99", "B07", true},
      {"A99", "b07", false},
      {"A99", "B7", false},
      {"A99", "B070", false},
      {"A99", std::string("B07\0", 4), false},  // a trailing NUL still counts
      {"9", std::string("5\0", 2), false},
      {"", "", true},
      {"", "A", false},
      {"9", "", false},
      {"9", "5", true},
      {"9", "x", false},
      {"A", "Q", true},
      {"A", "q", false},
      {"a", "q", true},
      {"a", "Q", false},
      {"X", "Q", true},
      {"X", "q", true},
      {"X", "7", true},
      {"X", "_", false},
      {"@", " ", true},
      {"@", "~", true},
      {"@", "\x7f", false},
      {"@", "\t", false},
      {"B", "1", true},
      {"B", "2", false},
      {"Q", "7", true},
      {"Q", "8", false},
      {"H", "f", true},
      {"H", "F", true},
      {"H", "9", true},
      {"H", "g", false},
      {"A-9", "B-7", true},
      {"A-9", "B_7", false},
      {"A-9", "B77", false},
      {"z", "z", true},
      {"z", "Z", false},
      {"\xc8", "\xc8", true},  // an unclassed picture byte stands for itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("picture \"" + std::string(c.picture) + "\" on \"" + c.s +
                 "\"");
    EXPECT_EQ(PictureMatch(c.picture, c.s), c.expected);
  }
}

TEST(PictureMatch, HighBytesFailEveryClassCharacter) {
  // Where char is signed, byte 200 is -56, and a class table indexed with it unconverted would be
  // read before its start; these bytes must simply fail to match.
  for (const char p : std::string("9AaX@BQH")) {
    for (int c = 128; c < 256; ++c) {
      EXPECT_FALSE(
          PictureMatch(std::string(1, p), std::string(1, static_cast<char>(c))))
          << "picture " << p << " byte " << c;
    }
  }
}

bool ExpectedFileNameChar(int c) {
  return In(c, 'A', 'Z') || In(c, 'a', 'z') || In(c, '0', '9') ||
         std::string("!#$%&'()-.@^_`{}~").find(static_cast<char>(c)) !=
             std::string::npos;
}

TEST(FileNameChars, HoldsExactlyTheAllowedCharacters) {
  // 26 capitals, 26 small letters, 10 digits and the 17 signs listed in ExpectedFileNameChar make
  // 79.
  EXPECT_EQ(FileNameChars.count(), 79u);
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(FileNameChars.test(static_cast<std::size_t>(c)),
              c != 0 && ExpectedFileNameChar(c))
        << "byte " << c;
  }
}

TEST(AcceptFileNameInput, UpperCasesAndAcceptsAllowedCharacters) {
  struct Case {
    std::string typed;
    std::string after;
    bool accepted;
  };
  // The text is upper-cased even when it is refused, so "a b" comes back as "A B"; bytes above 127
  // keep their value. An empty text passes here, though IsValidFileName refuses it.
  const std::vector<Case> cases = {
      {"readme.txt", "README.TXT", true},
      {"", "", true},
      {"a_b-c~{}.!#$", "A_B-C~{}.!#$", true},
      {"a b", "A B", false},
      {"*.txt", "*.TXT", false},
      {"what?", "WHAT?", false},
      {"a,b", "A,B", false},
      {"dir\\x", "DIR\\X", false},
      {"a/b", "A/B", false},
      {"x\"y", "X\"Y", false},
      {"a\tb", "A\tB", false},
      {"\xe4x", "\xe4X", false},
      {"a:b", "A:B", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    std::string text = c.typed;
    EXPECT_EQ(AcceptFileNameInput(text), c.accepted);
    EXPECT_EQ(text, c.after);
  }
}

TEST(AcceptFileNameInput, RefusesEveryByteOutsideTheSet) {
  for (int c = 0; c < 256; ++c) {
    std::string text = "A";
    text.push_back(static_cast<char>(c));
    EXPECT_EQ(AcceptFileNameInput(text), c != 0 && ExpectedFileNameChar(c))
        << "byte " << c;
  }
}

TEST(IsValidFileName, NameOfOneToEightAndExtensionOfAtMostThree) {
  struct Case {
    std::string text;
    bool valid;
  };
  // The full stop is in FileNameChars, so a test of the characters alone would let A.B.C through;
  // at most one may divide name from extension. The extension after it may be empty, as in
  // "README.", but the name before it may not.
  const std::vector<Case> cases = {
      {"README", true},     {"README.", true},
      {"README.TXT", true}, {"ABCDEFGH.TXT", true},
      {"A", true},          {"A.B", true},
      {"readme.txt", true},  // tested as given, small letters allowed
      {"R~$!.{}#", true},   {"", false},
      {".TXT", false},      {".", false},
      {"A.B.C", false},     {"A..", false},
      {"ABCDEFGHI", false}, {"ABCDEFGHI.TXT", false},
      {"ABC.DEFG", false},  {" README", false},  // not trimmed
      {"README ", false},   {"READ ME", false},
      {"A*.TXT", false},    {"A.T?T", false},
      {"\xc4.TXT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(IsValidFileName(c.text), c.valid);
  }
}

TEST(AcceptMapCodeInput, UpperCasesAndAcceptsEverything) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"b7", "B7"},
      {"", ""},
      {"*?", "*?"},
      {"zz9 x", "ZZ9 X"},
      {"\xe4", "\xe4"}};
  for (const auto& [typed, after] : cases) {
    SCOPED_TRACE("typed \"" + typed + "\"");
    std::string text = typed;
    EXPECT_TRUE(AcceptMapCodeInput(text));
    EXPECT_EQ(text, after);
  }
}

// Codes that the validity rule judges the same way with no list and with
// an empty one.
struct CodeCase {
  std::string text;
  bool valid;
};

const std::vector<CodeCase>& WithoutListCases() {
  // Leading blanks within the first 3 characters do not count, so " B7" is judged as B7 and
  // passes, while "  B07" comes down to B and fails. One digit is enough, as B7 stands for B07.
  // The literal with \xc4 is split because 0 and 7 are hex digits and would become part of the
  // escape.
  static const std::vector<CodeCase> cases = {
      {"b7", true},
      {"B07", true},
      {"B7", true},
      {"b07", true},
      {" B7", true},
      {"B07X", true},  // only the first 3 characters count
      {"Z99", true},
      {"A00", true},
      {"B", false},
      {"7B", false},
      {"BB7", false},
      {"", false},
      {"   ", false},
      {"B0", true},
      {"BA7", false},
      {"B-7", false},
      {"  B07", false},  // its first 3 characters are "  B"
      {"\xc4"
       "07",
       false},
  };
  return cases;
}

TEST(IsValidMapCode, WithoutListACapitalAndTwoDigits) {
  for (const CodeCase& c : WithoutListCases()) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(IsValidMapCode(c.text, nullptr), c.valid);
  }
}

TEST(IsValidMapCode, AnEmptyListActsAsNoList) {
  const MapList empty;
  for (const CodeCase& c : WithoutListCases()) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(IsValidMapCode(c.text, &empty), c.valid);
  }
}

class IsValidMapCodeWithList : public ::testing::Test {
 protected:
  IsValidMapCodeWithList() {
    // C12 has no description, and ZZZ does not fit the capital and two digits asked for when there
    // is no list.
    for (const char* line :
         {"B07 Harbour", "A05 Old town", "ZZZ Unmapped", "C12"}) {
      list_.Insert(NewStr(line));
    }
  }

  MapList list_;
};

TEST_F(IsValidMapCodeWithList, AcceptsExactlyTheListedCodes) {
  ASSERT_EQ(list_.Count(), 4);
  // b7 is looked up as B07 and found. B0 passes without a list, but B00 is not in this one. Har is
  // the start of a description, and only codes are looked up.
  const std::vector<CodeCase> cases = {
      {"B07", true},  {"b7", true},          {"b07", true},
      {" B7", true},  {"A05", true},         {"C12", true},
      {"ZZZ", true},                   // listed: the picture is not applied
      {"zzz", true},  {"B08", false},  // well formed but not listed
      {"A99", false}, {"B", false},          {"", false},
      {"B0", false},                          // normalises to B00
      {"Har", false}, {"B07 Harbour", true},  // only the first 3 characters
                                              // count
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(IsValidMapCode(c.text, &list_), c.valid);
  }
}

}  // namespace
