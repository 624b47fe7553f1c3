// The validators of the file name and map code lines, called as an input
// line calls them: through the framework's validator interface, the edit
// rule on the line's own text, the final test on the finished text. Their
// Error boxes need a running program and are seen end to end.
#include "views/validators.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog_collections.h"
#include "tui/objects/counted_str.h"

namespace {

struct InputCase {
  std::string typed;  // The line's text after a keystroke.
  std::string shown;  // What the validator leaves in it.
  bool accepted;
};

struct TextCase {
  std::string text;
  bool valid;
};

TEST(FileNameValidator, UpperCasesTheLineAndRefusesCharactersOutsideTheSet) {
  const std::vector<InputCase> cases = {
      {"readme.txt", "README.TXT", true},
      {"", "", true},
      {"a~{}!#$%&'()-@^_`", "A~{}!#$%&'()-@^_`", true},
      {"a b", "A B", false},
      {"a*", "A*", false},
      {"a?", "A?", false},
      {"a,b", "A,B", false},
      {"a\\b", "A\\B", false},
      {"a\x82", "A\x82", false},  // é in code page 437
      {"a\xff", "A\xff", false},
  };
  FileNameValidator validator;
  TValidator& asLineSees = validator;
  for (const InputCase& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    std::string text = c.typed;
    EXPECT_EQ(asLineSees.IsValidInput(text, false), c.accepted);
    EXPECT_EQ(text, c.shown);
    text = c.typed;
    EXPECT_EQ(asLineSees.IsValidInput(text, true), c.accepted)
        << "noAutoFill changes nothing";
  }
}

TEST(FileNameValidator, AcceptsANameOfOneToEightAndAnExtensionUpToThree) {
  const std::vector<TextCase> cases = {
      {"README.TXT", true},   {"README.", true},   {"README", true},
      {"ABCDEFGH.TXT", true}, {"A", true},         {"", false},
      {".TXT", false},        {"A.B.C", false},    {"ABCDEFGHI", false},
      {"ABC.DEFG", false},    {"FOO.TEXT", false}, {"READ ME", false},
      {"A*.TXT", false},
  };
  FileNameValidator validator;
  TValidator& asLineSees = validator;
  for (const TextCase& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(asLineSees.IsValid(c.text), c.valid);
  }
}

TEST(MapCodeValidator, UpperCasesTheLineAndRefusesNoKeystroke) {
  const std::vector<InputCase> cases = {
      {"b7", "B7", true}, {"", "", true},         {" b", " B", true},
      {"*?", "*?", true}, {"\x82", "\x82", true},
  };
  const MapList list;
  for (const ::MapList* mapList :
       {static_cast<const ::MapList*>(nullptr), &list}) {
    MapCodeValidator validator(mapList);
    TValidator& asLineSees = validator;
    for (const InputCase& c : cases) {
      SCOPED_TRACE("typed \"" + c.typed + "\"");
      std::string text = c.typed;
      EXPECT_EQ(asLineSees.IsValidInput(text, false), c.accepted);
      EXPECT_EQ(text, c.shown);
    }
  }
}

// Without a map list, or with one that has no line, a code is valid when
// its normal form fits "A99".
TEST(MapCodeValidator, WithoutListLinesTheNormalFormMustFitThePicture) {
  const std::vector<TextCase> cases = {
      {"B7", true},   {"B07", true}, {" B7", true},
      {"Q12", true},  {"B", false},  {"7B", false},
      {"BB7", false}, {"", false},   {"B-7", false},
  };
  const MapList empty;
  for (const ::MapList* mapList :
       {static_cast<const ::MapList*>(nullptr), &empty}) {
    SCOPED_TRACE(mapList == nullptr ? "no list" : "empty list");
    MapCodeValidator validator(mapList);
    TValidator& asLineSees = validator;
    for (const TextCase& c : cases) {
      SCOPED_TRACE("\"" + c.text + "\"");
      EXPECT_EQ(validator.Lookup(c.text), c.valid);
      EXPECT_EQ(asLineSees.IsValid(c.text), c.valid) << "IsValid is Lookup";
    }
  }
}

class MapCodeValidatorWithList : public ::testing::Test {
 protected:
  MapCodeValidatorWithList() {
    for (const char* line : {"B07 Second map", "A01 First map", "ZZZ Odd"})
      list_.Insert(NewStr(line));
  }

  MapList list_;
};

TEST_F(MapCodeValidatorWithList, OnlyListedCodesAreValid) {
  const std::vector<TextCase> cases = {
      {"B07", true},  {"B7", true},   {" B7", true}, {"A01", true},
      {"ZZZ", true},  // listed, so the picture does not apply
      {"B08", false}, {"Q12", false}, {"B", false},  {"", false},
  };
  MapCodeValidator validator(&list_);
  TValidator& asLineSees = validator;
  for (const TextCase& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(validator.Lookup(c.text), c.valid);
    EXPECT_EQ(asLineSees.IsValid(c.text), c.valid);
  }
}

TEST(MapCodeValidator, LooksAtTheListAsItIsAndLeavesItAlone) {
  MapList grown;
  MapCodeValidator validator(&grown);
  EXPECT_TRUE(validator.Lookup("Q12")) << "no lines yet: the picture";
  grown.Insert(NewStr("B07 Second map"));
  EXPECT_FALSE(validator.Lookup("Q12")) << "a line now: the list";
  EXPECT_TRUE(validator.Lookup("b7"));
  EXPECT_EQ(grown.Count(), 1);
  EXPECT_EQ(StrOf(grown.At(0)), "B07 Second map");
}

}  // namespace
