#include "text/short_string.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Builds a string from raw bytes, NUL and bytes 128-255 included.
std::string Bytes(std::initializer_list<int> codes) {
  // Where char is signed, a code such as 200 is stored as -56, but the byte is the same and reads
  // back as 200 through unsigned char.
  std::string s;
  for (const int c : codes)
    s.push_back(static_cast<char>(c));
  return s;
}

// One repeated letter, so a clipped result is simply 255 of them.
const std::string kLong300(300, 'a');

TEST(ShortStringSign, GivesMinusOneZeroOrOneOverTheWholeRange) {
  // INT16_MIN has no positive counterpart in 16 bits, so a Sign that negated its argument in that
  // width would fail here.
  EXPECT_EQ(Sign(INT16_MIN), -1);
  EXPECT_EQ(Sign(-1), -1);
  EXPECT_EQ(Sign(0), 0);
  EXPECT_EQ(Sign(1), 1);
  EXPECT_EQ(Sign(INT16_MAX), 1);
}

TEST(ShortStringLength, CountsBytesAndClipsAt255) {
  EXPECT_EQ(StrLength(""), 0);
  // NUL counts like any other byte, giving 3 where strlen would stop at 0.
  EXPECT_EQ(StrLength(Bytes({0, 200, 'a'})), 3);
  EXPECT_EQ(StrLength(std::string(255, 'x')), 255);
  EXPECT_EQ(StrLength(kLong300), 255);
}

TEST(ShortStringLength, OnlyTheEmptyStringIsEmpty) {
  EXPECT_TRUE(StrIsEmpty(""));
  EXPECT_FALSE(StrIsEmpty(" "));
  EXPECT_FALSE(StrIsEmpty(" \t\n"));
  // Built by count, because the literal "\0" would convert to an empty string.
  EXPECT_FALSE(StrIsEmpty(std::string(1, '\0')));
}

TEST(ShortStringBlanks, TrimAndWordEndSetsOverAllBytes) {
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE("byte " + std::to_string(c));
    const bool trim = c == 9 || c == 10 || c == 11 || c == 12 || c == 32;
    // The two sets differ only in CR (13), which ends a word but is not trimmed. CutWord depends
    // on that difference.
    EXPECT_EQ(IsTrimBlank(static_cast<char>(c)), trim);
    EXPECT_EQ(IsWordEndBlank(static_cast<char>(c)), trim || c == 13);
  }
}

TEST(ShortStringCharAt, PositionsAreOneBasedAndNulPastTheEnd) {
  const std::string s = "abc";
  EXPECT_EQ(CharAt(s, 0), 'a');  // 0 counts as 1
  EXPECT_EQ(CharAt(s, 1), 'a');
  EXPECT_EQ(CharAt(s, 3), 'c');
  EXPECT_EQ(CharAt(s, 4), '\0');
  EXPECT_EQ(CharAt(s, 255), '\0');
  // Even position 0 gives NUL here: it counts as 1, and in an empty string 1 is already past the
  // end.
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(CharAt("", static_cast<uint8_t>(i)), '\0') << "position " << i;
  }
  EXPECT_EQ(static_cast<unsigned char>(CharAt(Bytes({'x', 200}), 2)), 200);
}

TEST(ShortStringCharAt, LongArgumentCountsAsItsFirst255) {
  std::string s(300, 'a');
  s[254] = 'L';  // position 255
  EXPECT_EQ(CharAt(s, 255), 'L');
}

TEST(ShortStringCharPos, FindsTheFirstExactByte) {
  struct Case {
    const char* name;
    std::string s;
    char c;
    int expected;
  };
  // Zero can mean "absent" because positions start at 1. Searching "" for NUL must also give 0,
  // although CharAt reports NUL past the end: that NUL is not part of the string.
  const std::vector<Case> cases = {
      {"first of several", "a.b.c", '.', 2},
      {"at position 1", "abc", 'a', 1},
      {"last", "abc", 'c', 3},
      {"absent", "abc", 'x', 0},
      {"case is exact", "abc", 'A', 0},
      {"empty string", "", 'a', 0},
      {"empty string, NUL", "", '\0', 0},
      {"high byte", Bytes({'a', 200, 201}), static_cast<char>(200), 2},
      {"NUL inside", Bytes({'a', 0, 'b'}), '\0', 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CharPos(c.s, c.c), c.expected);
  }
}

TEST(ShortStringCharPos, IgnoresBytesPast255) {
  std::string s(300, 'a');
  // Index 280 is position 281, which would not even fit in a byte.
  s[280] = 'z';
  EXPECT_EQ(CharPos(s, 'z'), 0);
}

TEST(ShortStringAppendChar, AppendsUntil255) {
  std::string s = "ab";
  AppendChar(s, 'c');
  EXPECT_EQ(s, "abc");

  // With 254 bytes there is room for one more: 'y' fills the string, and 'z' is then dropped
  // without an error or any change.
  std::string full(254, 'x');
  AppendChar(full, 'y');
  EXPECT_EQ(full.size(), 255u);
  EXPECT_EQ(full.back(), 'y');
  AppendChar(full, 'z');
  EXPECT_EQ(full.size(), 255u);
  EXPECT_EQ(full.back(), 'y');
}

TEST(ShortStringDeleteChars, RemovesACountedRun) {
  struct Case {
    const char* name;
    std::string s;
    int i;
    int n;
    std::string expected;
  };
  // The count may reach far past the end. In the row with count 255, position plus count is 2 +
  // 255 = 257, which would wrap to 1 if the end were computed in a byte; the right result keeps
  // just "a".
  const std::vector<Case> cases = {
      {"middle", "abcdef", 2, 3, "aef"},
      {"position 0 counts as 1", "abcdef", 0, 1, "bcdef"},
      {"position 1", "abcdef", 1, 2, "cdef"},
      {"count past the end", "abcdef", 4, 200, "abc"},
      {"count 255", "abcdef", 2, 255, "a"},
      {"last char", "abcdef", 6, 1, "abcde"},
      {"count 0", "abcdef", 2, 0, "abcdef"},
      {"position past the end", "abcdef", 7, 1, "abcdef"},
      {"position 255", "abcdef", 255, 3, "abcdef"},
      {"empty string", "", 0, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string s = c.s;
    DeleteChars(s, static_cast<uint8_t>(c.i), static_cast<uint8_t>(c.n));
    EXPECT_EQ(s, c.expected);
  }
}

TEST(ShortStringSubStr, TakesAtMostNFromPosition) {
  struct Case {
    const char* name;
    std::string s;
    int i;
    int n;
    std::string expected;
  };
  // A count larger than what is left gives a shorter result, not padding: 10 from position 5 of
  // "abcdef" gives "ef".
  const std::vector<Case> cases = {
      {"middle", "abcdef", 2, 3, "bcd"},
      {"position 0 counts as 1", "abcdef", 0, 2, "ab"},
      {"runs to the end", "abcdef", 5, 10, "ef"},
      {"last char", "abcdef", 6, 1, "f"},
      {"position past the end", "abcdef", 7, 1, ""},
      {"count 0", "abcdef", 1, 0, ""},
      {"empty string", "", 1, 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SubStr(c.s, static_cast<uint8_t>(c.i), static_cast<uint8_t>(c.n)),
              c.expected);
  }
}

TEST(ShortStringSubStr, LongArgumentCountsAsItsFirst255) {
  std::string s(300, 'a');
  s[254] = 'L';
  s[255] = 'M';
  // 'L' is at position 255 and 'M' at 256, so asking for 10 bytes gives 'L' alone: the argument is
  // clipped before the piece is taken.
  EXPECT_EQ(SubStr(s, 255, 10), "L");
  EXPECT_EQ(SubStr(s, 1, 255).size(), 255u);
  EXPECT_EQ(LeftStr(s, 255).size(), 255u);
}

TEST(ShortStringLeftStr, TakesTheFirstN) {
  EXPECT_EQ(LeftStr("abcdef", 3), "abc");
  EXPECT_EQ(LeftStr("abcdef", 0), "");
  EXPECT_EQ(LeftStr("ab", 3), "ab");
  EXPECT_EQ(LeftStr("", 3), "");
}

TEST(ShortStringSplit, AfterAndBeforeTheFirstOccurrence) {
  struct Case {
    const char* name;
    std::string s;
    std::string sub;
    std::string after;
    std::string before;
  };
  // When sub is absent, StrAfter gives "" and StrBefore gives all of s, so "NAME" and "NAME." give
  // the same pair. An empty sub counts as absent, unlike std::string::find, which would find it at
  // the start.
  const std::vector<Case> cases = {
      {"one dot", "NAME.EXT", ".", "EXT", "NAME"},
      {"several dots split at the first", "a.b.c", ".", "b.c", "a"},
      {"absent", "NAME", ".", "", "NAME"},
      {"empty sub", "NAME", "", "", "NAME"},
      {"occurrence ends s", "NAME.", ".", "", "NAME"},
      {"occurrence starts s", ".TXT", ".", "TXT", ""},
      {"longer sub", "abXYcdXYef", "XY", "cdXYef", "ab"},
      {"sub longer than s", "ab", "abc", "", "ab"},
      {"empty s", "", ".", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StrAfter(c.s, c.sub), c.after);
    EXPECT_EQ(StrBefore(c.s, c.sub), c.before);
  }
}

TEST(ShortStringSplit, LongArgumentsCountAsTheirFirst255) {
  // The occurrence must lie within the first 255 bytes of s.
  std::string s(300, 'a');
  // The dot is at position 271, so it counts as absent, and StrBefore returns the clipped 255
  // bytes, not all 300.
  s[270] = '.';
  EXPECT_EQ(StrAfter(s, "."), "");
  EXPECT_EQ(StrBefore(s, "."), std::string(255, 'a'));

  std::string dotted(300, 'b');
  dotted[9] = '.';
  // The dot is at position 10, leaving 255 - 10 = 245 bytes, though 290 follow it in the unclipped
  // string.
  EXPECT_EQ(StrAfter(dotted, "."), std::string(245, 'b'));
}

TEST(ShortStringSplit, LongSubCountsAsItsFirst255) {
  // A 300-byte sub counts as its first 255 bytes, which make the whole of
  // the (clipped) s: the occurrence is at position 1, so nothing precedes it.
  EXPECT_EQ(StrBefore(kLong300, kLong300), "");
  // Clipping the 256-byte sub makes it equal to s. Unclipped, it would be longer than s, count as
  // absent and give all of s back.
  EXPECT_EQ(StrBefore(std::string(255, 'a'), std::string(255, 'a') + "b"), "");
  EXPECT_EQ(StrAfter(kLong300, kLong300), "");
}

TEST(ShortStringPadRight, FillsToWidthAndNeverTruncates) {
  struct Case {
    const char* name;
    std::string s;
    char c;
    int w;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"empty", "", ' ', 3, "   "},
      {"short", "AB", '.', 5, "AB..."},
      {"exact width", "ABC", ' ', 3, "ABC"},
      {"wider than w", "ABCDE", ' ', 3, "ABCDE"},
      {"width 0", "AB", ' ', 0, "AB"},
      {"width 255", "", '-', 255, std::string(255, '-')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PadRight(c.s, c.c, static_cast<uint8_t>(c.w)), c.expected);
  }
  // Text wider than w is kept, but the limit of 255 still holds: 300 bytes padded to 10 give 255.
  EXPECT_EQ(PadRight(kLong300, ' ', 10).size(), 255u);
}

TEST(ShortStringTrim, RemovesOnlyTrimBlanks) {
  struct Case {
    const char* name;
    std::string s;
    std::string right;  // TrimRight
    std::string left;   // TrimLeft
  };
  // Trimming stops at the first byte outside the set, so a CR shields the blank behind it. NUL,
  // 160 and 255 catch a test like c <= ' ' on signed char, which would trim them too.
  const std::vector<Case> cases = {
      {"no blanks", "abc", "abc", "abc"},
      {"spaces", "  abc  ", "  abc", "abc  "},
      {"every trim blank", "\t\n\v\f abc \f\v\n\t", "\t\n\v\f abc",
       "abc \f\v\n\t"},
      {"inner blanks stay", " a b ", " a b", "a b "},
      {"all blank", " \t\n\v\f ", "", ""},
      {"empty", "", "", ""},
      {"CR stays", "\rabc\r", "\rabc\r", "\rabc\r"},
      {"CR behind a blank stays", " \r ", " \r", "\r "},
      {"NUL stays", Bytes({0, 'a', 0}), Bytes({0, 'a', 0}), Bytes({0, 'a', 0})},
      {"high bytes stay", Bytes({160, 'a', 255}), Bytes({160, 'a', 255}),
       Bytes({160, 'a', 255})},
      {"high byte between blanks", Bytes({' ', 255, ' '}), Bytes({' ', 255}),
       Bytes({255, ' '})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TrimRight(c.s), c.right);
    std::string s = c.s;
    TrimLeft(s);
    EXPECT_EQ(s, c.left);
  }
}

// A typed path loses its spaces at both ends only, and nothing of its
// length or other blanks.
TEST(ShortStringTrim, TrimSpacesKeepsTabsAndLongTexts) {
  EXPECT_EQ(TrimSpaces("  /a b/c  "), "/a b/c");
  EXPECT_EQ(TrimSpaces("\t/a\t"), "\t/a\t");
  EXPECT_EQ(TrimSpaces("   "), "");
  const std::string path = "/" + std::string(400, 'p');
  EXPECT_EQ(TrimSpaces(" " + path + " "), path);
}

TEST(ShortStringTrim, TrimRightLeavesItsArgumentAlone) {
  const std::string s = "abc  ";
  EXPECT_EQ(TrimRight(s), "abc");
  EXPECT_EQ(s, "abc  ");
}

TEST(ShortStringUpperCase, UpCaseMapsOnlySmallAsciiLetters) {
  for (int c = 0; c < 256; ++c) {
    const int expected = (c >= 'a' && c <= 'z') ? c - 32 : c;
    EXPECT_EQ(static_cast<unsigned char>(UpCase(static_cast<char>(c))),
              expected)
        << "byte " << c;
  }
}

TEST(ShortStringUpperCase, MapsOnlySmallAsciiLetters) {
  // Bytes 1 to 255 fill the limit exactly, with byte c at index c - 1; adding NUL would make 256.
  std::string all;
  for (int c = 1; c < 256; ++c)
    all.push_back(static_cast<char>(c));
  UpperCase(all);
  ASSERT_EQ(all.size(), 255u);
  for (int c = 1; c < 256; ++c) {
    // Small and capital ASCII letters are 32 apart: 'a' is 97 and 'A' is 65. Bytes from 128 up
    // stay as they are, whatever letters a code page puts there.
    const int expected = (c >= 'a' && c <= 'z') ? c - 32 : c;
    EXPECT_EQ(static_cast<unsigned char>(all[static_cast<std::size_t>(c - 1)]),
              expected)
        << "byte " << c;
  }
  std::string s = "readme.txt";
  UpperCase(s);
  EXPECT_EQ(s, "README.TXT");
}

TEST(ShortStringCutWord, CutsWordsLeavingTheEndingBlank) {
  struct Case {
    const char* name;
    std::string s;
    std::string word;
    std::string rest;
  };
  // Leading trim blanks are skipped, then the word runs up to the next word-end blank, which stays
  // in the rest. CR is not skipped, so at the start it has to go into the word: "AB\rCD" leaves
  // "\rCD", and if CR ended that word at once, repeated cuts would get no further.
  const std::vector<Case> cases = {
      {"leading blanks skipped", "  NAME   EXT", "NAME", "   EXT"},
      {"word to the end", "EXT", "EXT", ""},
      {"every trim blank skipped", "\t\n\v\f X", "X", ""},
      {"empty", "", "", ""},
      {"only blanks", " \t \f", "", ""},
      {"CR first is taken into the word", "\rAB CD", "\rAB", " CD"},
      {"CR after blanks begins the word", "  \rAB", "\rAB", ""},
      {"CR ends the word", "AB\rCD", "AB", "\rCD"},
      {"tab ends the word", "AB\tCD", "AB", "\tCD"},
      {"LF ends the word", "AB\nCD", "AB", "\nCD"},
      {"punctuation and high bytes are word chars",
       Bytes({' ', '.', 200, '*', ' ', 'x'}), Bytes({'.', 200, '*'}), " x"},
      {"NUL is a word char", Bytes({'A', 0, 'B'}), Bytes({'A', 0, 'B'}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A leftover value shows that word is overwritten even when there is nothing to cut.
    std::string word = "old";
    std::string s = c.s;
    CutWord(word, s);
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(s, c.rest);
  }
}

TEST(ShortStringCutWord, TwiceGivesNameThenExtension) {
  std::string s = "  NAME   EXT";
  std::string word;
  CutWord(word, s);
  EXPECT_EQ(word, "NAME");
  CutWord(word, s);
  EXPECT_EQ(word, "EXT");
  EXPECT_EQ(s, "");
  // Nothing is left, so word becomes empty instead of keeping "EXT"; a caller cutting in a loop
  // can stop on that.
  CutWord(word, s);
  EXPECT_EQ(word, "");
  EXPECT_EQ(s, "");
}

TEST(ShortStringCutWord, LongArgumentCountsAsItsFirst255) {
  std::string s(300, 'w');
  std::string word;
  CutWord(word, s);
  EXPECT_EQ(word, std::string(255, 'w'));
  // The 45 bytes past the limit are dropped, not left in s as a second word.
  EXPECT_EQ(s, "");
}

TEST(ShortStringCompare, OrdersByUnsignedBytesThenLength) {
  struct Case {
    const char* name;
    std::string s1;
    std::string s2;
    int expected;
  };
  // A differing byte gives exactly 1 or -1, not the distance: "Z" (90) against "a" (97) is -1.
  // Bytes compare as unsigned, so 200 comes after 'z' (122).
  const std::vector<Case> cases = {
      {"equal", "ABC", "ABC", 0},
      {"both empty", "", "", 0},
      {"first differing byte", "ABD", "ABC", 1},
      {"first differing byte wins over length", "AB", "ACAAAA", -1},
      {"capitals before small letters", "Z", "a", -1},
      {"case is significant", "abc", "ABC", 1},
      {"byte 200 after z", Bytes({200}), "z", 1},
      {"byte 255 after 128", Bytes({128}), Bytes({255}), -1},
      {"NUL before everything", Bytes({'a', 0}), "a\x01", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StrCompare(c.s1, c.s2), c.expected);
    // Swapping the arguments must flip the sign, so each row checks both directions.
    EXPECT_EQ(StrCompare(c.s2, c.s1), -c.expected);
  }
}

TEST(ShortStringCompare, AProperBeginningGivesTheLengthDifference) {
  // With no differing byte the result is the first length minus the second, here 2 - 5 = -3. It
  // can run from -255 to 255, so callers should test its sign, not compare it with 1 or -1, and a
  // signed byte cannot hold it.
  EXPECT_EQ(StrCompare("AB", "ABCDE"), -3);
  EXPECT_EQ(StrCompare("ABCDE", "AB"), 3);
  EXPECT_EQ(StrCompare("", "A"), -1);
  EXPECT_EQ(StrCompare(std::string(255, 'a'), ""), 255);
  EXPECT_EQ(StrCompare("", std::string(255, 'a')), -255);
  // Bytes past 255 do not count.
  EXPECT_EQ(StrCompare(kLong300, std::string(255, 'a')), 0);
  // The 'b' is byte 256, so both sides clip to the same 255 letters.
  EXPECT_EQ(StrCompare(kLong300, std::string(255, 'a') + "b"), 0);
}

}  // namespace
