#include "text/fixed_string.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(FixedString, StartsEmpty) {
  const FixedString<3> s;
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.size(), 0u);
  EXPECT_EQ(s.str(), "");
}

// Every way of storing a text keeps at most its first N characters.
TEST(FixedString, KeepsTheFirstNCharactersHoweverStored) {
  struct Case {
    const char* name;
    std::string text;
    std::string kept;  // in a FixedString<3>
  };
  // The NUL row gives explicit lengths, since a std::string built from a bare literal would end at
  // the NUL.
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"shorter", "AB", "AB"},
      {"exact", "ABC", "ABC"},
      {"longer", "ABCDEF", "ABC"},
      {"NUL inside is a character", std::string("A\0BCD", 5),
       std::string("A\0B", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string_view view = c.text;

    const FixedString<3> fromString(c.text);
    const FixedString<3> fromView(view);
    EXPECT_EQ(fromString.str(), c.kept);
    EXPECT_EQ(fromView.str(), c.kept);

    // Starting full shows that assignment replaces the old text: after "AB" no third Z may remain.
    FixedString<3> assigned = "ZZZ";
    assigned = c.text;
    EXPECT_EQ(assigned.str(), c.kept);
    assigned = "ZZZ";
    assigned = view;
    EXPECT_EQ(assigned.str(), c.kept);
    EXPECT_EQ(assigned.size(), c.kept.size());
  }
}

TEST(FixedString, CStringsAreCutToo) {
  const FixedString<3> constructed("ABCDEF");
  EXPECT_EQ(constructed.str(), "ABC");
  FixedString<3> assigned;
  assigned = "WXYZ";
  EXPECT_EQ(assigned.str(), "WXY");
  assigned = "Q";
  EXPECT_EQ(assigned.str(), "Q");
  const FixedString<3> copyInit = "ABCDEF";
  EXPECT_EQ(copyInit.str(), "ABC");
}

TEST(FixedString, TemporaryStringsAreCut) {
  FixedString<12> s;
  s = std::string("ABCDEFGH") + "." + "TXT";  // 12
  EXPECT_EQ(s.str(), "ABCDEFGH.TXT");
  s = std::string("ABCDEFGHIJKL") + "." + "EXT";  // 16
  EXPECT_EQ(s.str(), "ABCDEFGHIJKL");
  EXPECT_EQ(s.size(), FixedString<12>::kCapacity);
}

TEST(FixedString, ViewsItsText) {
  const FixedString<3> a = "B07";
  const std::string_view view = a;
  EXPECT_EQ(view, "B07");
}

TEST(FixedString, AssigningFromItsOwnTextIsSafe) {
  FixedString<5> s = "HELLO";
  s = s.str();
  EXPECT_EQ(s.str(), "HELLO");
  // The source is the string's own text from its second character, so clearing the target before
  // reading would lose it.
  s = std::string_view(s).substr(1);
  EXPECT_EQ(s.str(), "ELLO");
}

}  // namespace
