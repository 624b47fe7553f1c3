// The dialog controls as a user meets them: the controls demo in a pseudo
// terminal, driven by keys and the mouse. The demo shows each answer in its
// Results window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace {

using e2e::Button;

// Where the demo's views stand on an 80 x 25 screen. The test dialog
// (50 x 13) is centred on the desktop: columns 15..64, lines 6..18.
constexpr int kNumberRow = 8;
constexpr int kNameRow = 10;
constexpr int kLineTextCol = 29;  // first text column of both input lines
constexpr int kNumberLabelCol = 17;
constexpr int kNameLabelCol = 17;
constexpr int kGreetingRow = 12;
constexpr int kButtonRow = 15;
constexpr int kOkCol = 20;
constexpr int kCancelCol = 32;
constexpr int kHelloCol = 44;
constexpr int kDialogTop = 6;
constexpr int kCloseIconCol = 18;
constexpr int kResultRow = 20;
// A 40 x 9 message box: columns 20..59, lines 8..16, buttons on line 14.
constexpr int kBoxTop = 8;
constexpr int kBoxButtonRow = 14;

class ControlsDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = std::make_unique<e2e::Session>(
        e2e::SessionOptions{.Argv = {DEMO_PATH}, .Rows = 25, .Cols = 80});
    ASSERT_TRUE(session_->WaitForText("Nothing answered yet"));
  }

  void OpenDialog() {
    ASSERT_TRUE(s().Key("F2"));
    ASSERT_TRUE(s().WaitForText("Test dialog"));
    ASSERT_TRUE(s().WaitForTextOnRow(kNumberRow, "12a"));
  }

  // Waits until the screen has settled and the cursor stands there.
  ::testing::AssertionResult CursorAt(int row, int col) {
    if (auto quiet = s().WaitQuiet(e2e::Millis(100)); !quiet)
      return quiet;
    const e2e::CursorInfo c = s().Cursor();
    if (c.Row == row && c.Col == col)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "cursor at " << c.Row << "," << c.Col << ", not " << row << ","
           << col << "\n"
           << s().Dump();
  }

  ::testing::AssertionResult Result(const std::string& text) {
    return s().WaitForTextOnRow(kResultRow, text);
  }

  e2e::Session& s() { return *session_; }

  std::unique_ptr<e2e::Session> session_;
};

TEST_F(ControlsDemo, DialogShowsItsControlsAndEscCancels) {
  OpenDialog();
  EXPECT_TRUE(s().WaitForTextOnRow(kNumberRow, "Number"));
  EXPECT_TRUE(s().WaitForTextOnRow(kNameRow, "Name"));
  EXPECT_TRUE(s().WaitForTextOnRow(kButtonRow, "OK"));
  EXPECT_TRUE(s().WaitForTextOnRow(kButtonRow, "Cancel"));
  EXPECT_TRUE(s().WaitForTextOnRow(kButtonRow, "Hello"));
  EXPECT_TRUE(s().WaitForTextOnRow(kButtonRow + 1, "▀▀▀▀▀▀▀▀▀"));
  // The number line has the focus, its text all selected, the cursor after
  // it.
  EXPECT_TRUE(CursorAt(kNumberRow, kLineTextCol + 3));
  ASSERT_TRUE(s().Key("Esc"));
  EXPECT_TRUE(Result("Dialog: Cancel"));
  EXPECT_TRUE(s().WaitForTextGone("Test dialog"));
  ASSERT_TRUE(s().Key("Alt+x"));
  EXPECT_EQ(s().WaitForExit(), e2e::ExitStatus::Exited(0));
  EXPECT_TRUE(s().TermiosRestored());
}

TEST_F(ControlsDemo, OkValidatesTheLastInsertedLineFirst) {
  OpenDialog();
  // Both lines are wrong: the empty name is refused first ...
  ASSERT_TRUE(s().Key("Enter"));
  ASSERT_TRUE(s().WaitForText("Please enter a name."));
  EXPECT_TRUE(s().WaitForTextOnRow(kBoxTop, "Error"));
  ASSERT_TRUE(s().Key("Enter"));
  ASSERT_TRUE(s().WaitForTextGone("Please enter a name."));
  // ... and the name line takes the focus.
  EXPECT_TRUE(CursorAt(kNameRow, kLineTextCol));
  ASSERT_TRUE(s().Type("Bob"));
  ASSERT_TRUE(s().WaitForTextOnRow(kNameRow, "Bob"));
  // Then the number: its letter fails the digit filter.
  ASSERT_TRUE(s().Key("Enter"));
  ASSERT_TRUE(s().WaitForText("Invalid character in input"));
  ASSERT_TRUE(s().Key("Enter"));
  ASSERT_TRUE(s().WaitForTextGone("Invalid character in input"));
  EXPECT_TRUE(s().WaitForText("Test dialog")) << "the dialog stays open";
  // The refused text is selected, so typing replaces it.
  EXPECT_TRUE(CursorAt(kNumberRow, kLineTextCol + 3));
  ASSERT_TRUE(s().Type("42"));
  ASSERT_TRUE(s().Key("Enter"));
  EXPECT_TRUE(Result("Dialog: OK, number 42, name Bob"));
  EXPECT_TRUE(s().WaitForTextGone("Test dialog"));
}

TEST_F(ControlsDemo, CancellingRunsNoValidator) {
  struct Way {
    const char* Name;
    std::function<bool()> Cancel;
  };
  const Way ways[] = {
      {"Esc", [&] { return s().Key("Esc"); }},
      {"Cancel button",
       [&] { return s().Click(Button::kLeft, kButtonRow, kCancelCol); }},
      {"close icon",
       [&] { return s().Click(Button::kLeft, kDialogTop, kCloseIconCol); }},
  };
  for (const Way& way : ways) {
    OpenDialog();
    ASSERT_TRUE(way.Cancel()) << way.Name;
    EXPECT_TRUE(Result("Dialog: Cancel")) << way.Name;
    EXPECT_TRUE(s().WaitForTextGone("Test dialog")) << way.Name;
    EXPECT_EQ(s().Dump().find("Please enter"), std::string::npos) << way.Name;
    EXPECT_EQ(s().Dump().find("Invalid character"), std::string::npos)
        << way.Name;
    // The next round must see a new answer.
    ASSERT_TRUE(s().Key("F3"));
    ASSERT_TRUE(s().WaitForText("This is a warning."));
    ASSERT_TRUE(s().Key("Enter"));
    ASSERT_TRUE(Result("Warning box: OK"));
  }
}

TEST_F(ControlsDemo, DigitFilterRefusesOtherKeystrokes) {
  OpenDialog();
  // "7" replaces the selected text, "x" is refused, "8" goes on.
  ASSERT_TRUE(s().Type("7x8"));
  ASSERT_TRUE(s().WaitForTextOnRow(kNumberRow, "78"));
  EXPECT_TRUE(CursorAt(kNumberRow, kLineTextCol + 2));
  ASSERT_TRUE(s().Key("Home"));
  ASSERT_TRUE(s().Type("-"));
  EXPECT_TRUE(CursorAt(kNumberRow, kLineTextCol)) << "the cursor stays too";
  ASSERT_TRUE(s().Type("5"));
  EXPECT_TRUE(s().WaitForTextOnRow(kNumberRow, "578"));
  EXPECT_EQ(s().RowText(kNumberRow).find("-"), std::string::npos);
}

TEST_F(ControlsDemo, EnterPressesTheDefaultOrTheFocusedButton) {
  OpenDialog();
  ASSERT_TRUE(s().Type("5"));
  ASSERT_TRUE(s().Key("Tab"));
  ASSERT_TRUE(s().Type("Ann"));
  // Tab goes on to OK, Cancel, Hello in the order they were inserted; the
  // focused Hello takes Enter.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(s().Key("Tab"));
  ASSERT_TRUE(s().Key("Enter"));
  ASSERT_TRUE(s().WaitForTextOnRow(kGreetingRow, "Hello, Ann!"));
  // Back in the name line Enter means the default button, OK.
  ASSERT_TRUE(s().Key("Tab"));
  ASSERT_TRUE(s().Key("Tab"));
  EXPECT_TRUE(CursorAt(kNameRow, kLineTextCol + 3));
  ASSERT_TRUE(s().Key("Enter"));
  EXPECT_TRUE(Result("Dialog: OK, number 5, name Ann"));
}

TEST_F(ControlsDemo, HotLettersPressButtonsUnlessAnInputLineTakesThem) {
  OpenDialog();
  ASSERT_TRUE(s().Type("1"));
  ASSERT_TRUE(s().Key("Alt+a"));
  ASSERT_TRUE(s().Type("Zed"));
  ASSERT_TRUE(s().Key("Alt+h"));
  ASSERT_TRUE(s().WaitForTextOnRow(kGreetingRow, "Hello, Zed!"));
  // In an input line the plain letter is text.
  ASSERT_TRUE(s().Type("h"));
  ASSERT_TRUE(s().WaitForTextOnRow(kNameRow, "Zedh"));
  EXPECT_TRUE(s().WaitForTextOnRow(kGreetingRow, "Hello, Zed!"));
  // On a button it presses the button of that letter.
  ASSERT_TRUE(s().Key("Tab"));
  ASSERT_TRUE(s().Type("h"));
  ASSERT_TRUE(s().WaitForTextOnRow(kGreetingRow, "Hello, Zedh!"));
  ASSERT_TRUE(s().Type("k"));
  EXPECT_TRUE(Result("Dialog: OK, number 1, name Zedh"));
}

TEST_F(ControlsDemo, LabelsFocusTheirLineAndLightUp) {
  OpenDialog();
  // The rest of a label after its letter: lit while its line is focused.
  const int numberText = kNumberLabelCol + 3;
  const int nameText = kNameLabelCol + 3;
  ASSERT_TRUE(s().WaitQuiet(e2e::Millis(100)));
  const auto lit = s().CellAt(kNumberRow, numberText).Fg.Index;
  const auto unlit = s().CellAt(kNameRow, nameText).Fg.Index;
  ASSERT_NE(lit, unlit);
  ASSERT_TRUE(s().Key("Alt+a"));
  EXPECT_TRUE(CursorAt(kNameRow, kLineTextCol));
  EXPECT_EQ(s().CellAt(kNameRow, nameText).Fg.Index, lit);
  EXPECT_EQ(s().CellAt(kNumberRow, numberText).Fg.Index, unlit);
  ASSERT_TRUE(s().Type("Al"));
  ASSERT_TRUE(s().WaitForTextOnRow(kNameRow, "Al"));
  // A click on a label focuses its line.
  ASSERT_TRUE(s().Click(Button::kLeft, kNumberRow, numberText));
  EXPECT_TRUE(CursorAt(kNumberRow, kLineTextCol + 3));
  EXPECT_EQ(s().CellAt(kNumberRow, numberText).Fg.Index, lit);
  // From a button the plain letter of a label works too.
  ASSERT_TRUE(s().Click(Button::kLeft, kNumberRow, kLineTextCol));
  ASSERT_TRUE(s().Key("Tab"));
  ASSERT_TRUE(s().Key("Tab"));
  ASSERT_TRUE(s().Type("a"));
  EXPECT_TRUE(CursorAt(kNameRow, kLineTextCol + 2));
}

TEST_F(ControlsDemo, MouseEditsLinesAndPressesButtons) {
  OpenDialog();
  // A click places the cursor, a drag selects and typing replaces it, a
  // double click selects all.
  ASSERT_TRUE(s().Type("126"));
  ASSERT_TRUE(s().Click(Button::kLeft, kNumberRow, kLineTextCol + 1));
  EXPECT_TRUE(CursorAt(kNumberRow, kLineTextCol + 1));
  ASSERT_TRUE(s().Key("Del"));
  ASSERT_TRUE(s().Type("345"));
  ASSERT_TRUE(s().WaitForTextOnRow(kNumberRow, "13456"));
  // Dragged leftwards over "34" (a second press where the click was would
  // be a double click).
  ASSERT_TRUE(s().MousePress(Button::kLeft, kNumberRow, kLineTextCol + 3));
  ASSERT_TRUE(s().MouseDrag(Button::kLeft, kNumberRow, kLineTextCol + 2));
  ASSERT_TRUE(s().MouseDrag(Button::kLeft, kNumberRow, kLineTextCol + 1));
  ASSERT_TRUE(s().MouseRelease(Button::kLeft, kNumberRow, kLineTextCol + 1));
  EXPECT_TRUE(CursorAt(kNumberRow, kLineTextCol + 1));
  ASSERT_TRUE(s().Type("0"));
  ASSERT_TRUE(s().WaitForTextOnRow(kNumberRow, "1056"));
  ASSERT_TRUE(s().DoubleClick(Button::kLeft, kNumberRow, kLineTextCol));
  ASSERT_TRUE(s().Type("9"));
  ASSERT_TRUE(s().WaitForTextOnRow(kNumberRow, "9 "));
  // Buttons press when let go on them, and not when dragged off first.
  ASSERT_TRUE(s().Click(Button::kLeft, kNameRow, kLineTextCol));
  ASSERT_TRUE(s().Type("Mo"));
  ASSERT_TRUE(s().MousePress(Button::kLeft, kButtonRow, kHelloCol));
  ASSERT_TRUE(s().MouseDrag(Button::kLeft, kButtonRow + 3, kHelloCol));
  ASSERT_TRUE(s().MouseRelease(Button::kLeft, kButtonRow + 3, kHelloCol));
  ASSERT_TRUE(s().WaitQuiet(e2e::Millis(100)));
  EXPECT_TRUE(s().WaitForTextOnRow(kGreetingRow, "Not greeted yet"));
  ASSERT_TRUE(s().Click(Button::kLeft, kButtonRow, kHelloCol));
  ASSERT_TRUE(s().WaitForTextOnRow(kGreetingRow, "Hello, Mo!"));
  EXPECT_TRUE(CursorAt(kNameRow, kLineTextCol + 2))
      << "a click on a button leaves the focus in the line";
  ASSERT_TRUE(s().Click(Button::kLeft, kButtonRow, kOkCol));
  EXPECT_TRUE(Result("Dialog: OK, number 9, name Mo"));
}

TEST_F(ControlsDemo, MessageBoxesOfEachKindAndButtonSet) {
  struct Case {
    const char* Key;
    const char* Title;
    const char* Text;
    std::vector<const char*> Buttons;
    std::function<bool()> Press;
    const char* Result;
  };
  const Case cases[] = {
      {"F3",
       "Warning",
       "This is a warning.",
       {"OK"},
       [&] { return s().Key("Enter"); },
       "Warning box: OK"},
      {"F4",
       "Error",
       "Something went wrong.",
       {"OK", "Cancel"},
       [&] { return s().Click(Button::kLeft, kBoxButtonRow, 44); },
       "Error box: Cancel"},
      {"F4",
       "Error",
       "Something went wrong.",
       {"OK", "Cancel"},
       [&] { return s().Key("Alt+k"); },
       "Error box: OK"},
      {"F7",
       "Information",
       "Just so you know.",
       {"OK"},
       [&] { return s().Key("Esc"); },
       "Information box: Cancel"},
      {"F8",
       "Confirm",
       "Save the changes?",
       {"Yes", "No", "Cancel"},
       [&] { return s().Type("n"); },
       "Confirm box: No"},
      {"F8",
       "Confirm",
       "Save the changes?",
       {"Yes", "No", "Cancel"},
       [&] { return s().Key("Enter"); },
       "Confirm box: Yes"},
      {"F8",
       "Confirm",
       "Save the changes?",
       {"Yes", "No", "Cancel"},
       [&] { return s().Key("Tab") && s().Key("Tab") && s().Key("Space"); },
       "Confirm box: Cancel"},
      {"F9",
       "Confirm",
       "Go on?",
       {"Yes", "No"},
       [&] { return s().Click(Button::kLeft, kBoxButtonRow, 44); },
       "Yes or no box: No"},
      {"F9",
       "Confirm",
       "Go on?",
       {"Yes", "No"},
       [&] { return s().Type("y"); },
       "Yes or no box: Yes"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(s().Key(c.Key)) << c.Key;
    ASSERT_TRUE(s().WaitForText(c.Text)) << c.Key;
    EXPECT_TRUE(s().WaitForTextOnRow(kBoxTop, std::string(" ") + c.Title + " "))
        << c.Key;
    ASSERT_TRUE(s().WaitForTextOnRow(kBoxButtonRow, c.Buttons.back())) << c.Key;
    const std::string row = s().RowText(kBoxButtonRow);
    size_t at = 0;
    for (const char* b : c.Buttons) {
      at = row.find(b, at);
      EXPECT_NE(at, std::string::npos) << c.Key << " " << b << "\n" << row;
    }
    ASSERT_TRUE(c.Press()) << c.Key;
    EXPECT_TRUE(Result(c.Result)) << c.Key;
    EXPECT_TRUE(s().WaitForTextGone(c.Text)) << c.Key;
  }
  // The information box centres its text: 17 characters in the 35 columns
  // from column 23.
  ASSERT_TRUE(s().Key("F7"));
  ASSERT_TRUE(s().WaitForText("Just so you know."));
  EXPECT_EQ(e2e::ColumnOf(s().RowText(kBoxTop + 2), "Just so you know."), 32);
  ASSERT_TRUE(s().Key("Esc"));
}

}  // namespace
