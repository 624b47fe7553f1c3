// Message boxes on a running application: titles, texts, buttons and the
// answer each way of pressing gives, the size that fits the text, and the
// error boxes of validators. Also FormatStr.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "support/memory_terminal.h"
#include "support/screen_text.h"
#include "tui/dialogs/button.h"
#include "tui/dialogs/dialog.h"
#include "tui/dialogs/input_line.h"
#include "tui/dialogs/message_box.h"
#include "tui/dialogs/validator.h"
#include "tui/widgets/application.h"
#include "tui/widgets/desktop.h"

namespace {

using Action = TerminalInput::MouseAction;

// An 80 x 25 application; the desktop is lines 1 to 23, so the classic
// 40 x 9 box stands at columns 20..59, lines 8..16.
struct BoxFixture : ::testing::Test {
  // The terminal calls this whenever the program wants input and none is queued. Each call keeps
  // one screen and runs at most one step, so Shown[i] is the screen just before step i ran.
  BoxFixture() {
    terminal.WhenEmpty = [this] {
      Shown.push_back(terminal.Shown);
      if (!Script.empty()) {
        // The step is removed only after it has run, so the function object stays alive during its
        // own call.
        Script.front()();
        Script.pop_front();
      }
    };
  }

  // Each step runs when the program waits for input, after the screen it
  // shows then is kept in Shown.
  void Then(std::function<void()> step) { Script.push_back(std::move(step)); }
  void ThenKey(KeyCode code) {
    Then([this, code] { terminal.Key(code); });
  }
  void ThenClick(int x, int y) {
    // Press and release go in as one step, so no extra screen is kept between them.
    Then([this, x, y] {
      terminal.Mouse(Action::Press, x, y);
      terminal.Mouse(Action::Release, x, y);
    });
  }
  // Cells x .. x + n - 1 of line y of the first screen kept, as UTF-8.
  std::string Cells(int x, int y, int n) const {
    // This reads only the first screen, and at() throws if none was kept. A test that opens
    // several boxes must clear Shown before each one it looks at.
    std::string text;
    for (int i = x; i < x + n; ++i) {
      const uint8_t c = Shown.at(0).At(i, y).Char;
      const std::string_view glyph = test::GlyphOf(c);
      text += glyph.empty() ? std::string(1, static_cast<char>(c))
                            : std::string(glyph);
    }
    return text;
  }
  std::string Row(int y) const { return test::RowText(Shown.at(0), y); }

  // The application holds on to the terminal, so the terminal is declared first: it is built
  // before the application and destroyed after it.
  test::MemoryTerminal terminal{{80, 25}};
  TApplication app{terminal, TProgram::Parts{}};
  std::deque<std::function<void()>> Script;
  std::vector<TScreenBuffer> Shown;
};

TEST_F(BoxFixture, EachKindHasItsTitle) {
  const struct {
    uint16_t Kind;
    const char* Top;
  } cases[] = {
      {mfWarning, "╔═[■]══════════ Warning ═══════════════╗"},
      {mfError, "╔═[■]═══════════ Error ════════════════╗"},
      {mfInformation, "╔═[■]════════ Information ═════════════╗"},
      {mfConfirmation, "╔═[■]══════════ Confirm ═══════════════╗"},
  };
  for (const auto& c : cases) {
    Shown.clear();
    // MessageBox returns only once it is answered, so the step has to be scheduled before the
    // call. Esc answers cmCancel even though the box has just an OK button.
    ThenKey(kbEsc);
    EXPECT_EQ(MessageBox("Text", c.Kind | mfOKButton), cmCancel);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Cells(20, 8, 40), c.Top) << c.Kind;
  }
}

TEST_F(BoxFixture, TextAndButtonsLaidOutInTheBox) {
  ThenKey(kbEsc);
  // A \r ends a line and a leading \x03 centres the next one: 7 characters in 35 columns leave 14
  // on the left, so "centred" starts at box column 3 + 14 = 17. The literal is split because \x
  // would otherwise take the "ce" of "centred" as further hex digits.
  MessageBox(
      "First line\r\x03"
      "centred",
      mfConfirmation | mfYesNoCancel);
  ASSERT_EQ(Shown.size(), 1u);
  // Text from column 23 (box column 3) on line 10, as wide as the box
  // less five columns.
  EXPECT_EQ(Cells(20, 10, 40), "║  First line                          ║");
  EXPECT_EQ(Cells(20, 11, 40), "║                centred               ║");
  // Three buttons of 10 columns with gaps of 2, centred on line 14, and
  // their shadows on line 15.
  EXPECT_EQ(Cells(20, 14, 40), "║     Yes   ▄     No    ▄   Cancel  ▄  ║");
  EXPECT_EQ(Cells(20, 15, 40), "║   ▀▀▀▀▀▀▀▀▀   ▀▀▀▀▀▀▀▀▀   ▀▀▀▀▀▀▀▀▀  ║");
  // The first button is the default one and has the focus.
  EXPECT_EQ(Shown[0].At(24, 14).Attr, 0x2F);
  // The second button shows the normal colour, which sets it apart from the default one.
  EXPECT_EQ(Shown[0].At(36, 14).Attr, 0x20);
}

TEST_F(BoxFixture, ButtonsAnswerWithTheirCommand) {
  // Press only schedules input on the fixture it is given; the steps run later, while MessageBox
  // waits. Name labels a failing case.
  struct Case {
    const char* Name;
    uint16_t Options;
    std::function<void(BoxFixture&)> Press;
    Command Result;
  };
  // Button faces for three buttons: 23..31, 35..43, 47..55; for two:
  // 29..37 and 41..49; for one: 35..43. All on line 14.
  const Case cases[] = {
      {"Enter on OK", mfInformation | mfOKButton,
       [](BoxFixture& f) { f.ThenKey(kbEnter); }, cmOK},
      {"Esc", mfWarning | mfOKCancel, [](BoxFixture& f) { f.ThenKey(kbEsc); },
       cmCancel},
      {"Enter takes the first button", mfWarning | mfOKCancel,
       [](BoxFixture& f) { f.ThenKey(kbEnter); }, cmOK},
      {"Alt+K", mfWarning | mfOKCancel,
       [](BoxFixture& f) { f.ThenKey(kbAltK); }, cmOK},
      {"click on Cancel", mfWarning | mfOKCancel,
       [](BoxFixture& f) { f.ThenClick(44, 14); }, cmCancel},
      {"plain y", mfConfirmation | mfYesNoCancel,
       [](BoxFixture& f) { f.ThenKey(CharKeyCode('y')); }, cmYes},
      {"plain n", mfConfirmation | mfYesNoCancel,
       [](BoxFixture& f) { f.ThenKey(CharKeyCode('n')); }, cmNo},
      {"Enter on Yes", mfConfirmation | mfYesNoCancel,
       [](BoxFixture& f) { f.ThenKey(kbEnter); }, cmYes},
      {"Tab then Enter", mfConfirmation | mfYesNoCancel,
       [](BoxFixture& f) {
         // Both keys go in as one step, so Enter is already queued when Tab has moved the focus
         // from Yes to No.
         f.Then([&f] {
           f.terminal.Key(kbTab);
           f.terminal.Key(kbEnter);
         });
       },
       cmNo},
      {"click on No", mfConfirmation | mfYesNoCancel,
       [](BoxFixture& f) { f.ThenClick(38, 14); }, cmNo},
      {"click on Cancel of three", mfConfirmation | mfYesNoCancel,
       [](BoxFixture& f) { f.ThenClick(50, 14); }, cmCancel},
      {"Alt+N of Yes and No", mfError | mfYesButton | mfNoButton,
       [](BoxFixture& f) { f.ThenKey(kbAltN); }, cmNo},
      {"close icon", mfError | mfYesButton | mfNoButton,
       [](BoxFixture& f) { f.ThenClick(23, 8); }, cmCancel},
  };
  for (const Case& c : cases) {
    c.Press(*this);
    EXPECT_EQ(MessageBox("Question?", c.Options), c.Result) << c.Name;
    // A step left over means the box closed before it used its input. Clearing the script keeps
    // such a step from answering the next case's box.
    EXPECT_TRUE(Script.empty()) << c.Name;
    Script.clear();
  }
  EXPECT_EQ(TProgram::Desktop->SubViewCount(), 1) << "only the background";
}

TEST_F(BoxFixture, ButtonRowsForEachSet) {
  // The row of buttons is centred as a whole: one button leaves (40 - 10) / 2 = 15 columns on the
  // left, two leave (40 - 22) / 2 = 9 and three leave 3.
  const struct {
    uint16_t Options;
    const char* Row;
  } cases[] = {
      {mfOKButton, "║                 OK    ▄              ║"},
      {mfOKCancel, "║           OK    ▄   Cancel  ▄        ║"},
      {mfYesButton | mfNoButton, "║           Yes   ▄     No    ▄        ║"},
      {mfYesNoCancel, "║     Yes   ▄     No    ▄   Cancel  ▄  ║"},
  };
  for (const auto& c : cases) {
    Shown.clear();
    ThenKey(kbEsc);
    MessageBox("x", mfInformation | c.Options);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Cells(20, 14, 40), c.Row) << c.Options;
  }
}

TEST_F(BoxFixture, BoxGrowsToFitTheText) {
  // A 60 character line makes the box 65 wide; ten lines make it 15 high.
  const std::string wide(60, 'w');
  ThenKey(kbEsc);
  MessageBox(wide, mfInformation | mfOKButton);
  // The box is the text plus five columns, and (80 - 65) / 2 rounds down to column 7.
  EXPECT_EQ(Cells(7, 8, 3), "╔═[");
  EXPECT_EQ(Cells(7, 10, 65), "║  " + wide + " ║");

  std::string tall;
  for (int i = 0; i < 10; ++i)
    tall += "line " + std::to_string(i) + "\r";
  // Without the last \r there are ten lines, not eleven. The height is those ten plus five: two
  // rows above the text, two for the buttons and one for the lower frame.
  tall.pop_back();
  Shown.clear();
  ThenKey(kbEsc);
  MessageBox(tall, mfInformation | mfOKButton);
  // 15 lines high: desktop lines 4..18, screen lines 5..19.
  EXPECT_EQ(Cells(20, 5, 3), "╔═[");
  EXPECT_EQ(Cells(20, 7, 9), "║  line 0");
  EXPECT_EQ(Cells(20, 16, 9), "║  line 9");
  EXPECT_NE(Row(17).find("OK"), std::string::npos);
  EXPECT_EQ(Cells(20, 19, 3), "╚══");

  // Wider than the screen: the text wraps to the screen's width less the
  // margins, and the box is as wide as the longest row needs: twelve
  // words (71 columns) in a box of 76.
  std::string words;
  // The remainder keeps each word at five characters, so a row of twelve takes 12 * 5 + 11 = 71
  // columns.
  for (int i = 0; i < 30; ++i)
    words += "word" + std::to_string(i % 10) + " ";
  Shown.clear();
  ThenKey(kbEsc);
  MessageBox(words, mfInformation | mfOKButton);
  EXPECT_EQ(Cells(2, 8, 3), "╔═[");
  EXPECT_EQ(Cells(77, 8, 1), "╗");
  // Rows start at words 0, 12 and 24, which are named word0, word2 and word4.
  EXPECT_EQ(Cells(2, 10, 9), "║  word0 ");
  EXPECT_EQ(Cells(2, 11, 9), "║  word2 ");
  EXPECT_EQ(Cells(2, 12, 9), "║  word4 ");
}

TEST_F(BoxFixture, MessageBoxRectTakesTheGivenBounds) {
  ThenKey(kbEsc);
  EXPECT_EQ(MessageBoxRect(TRect(1, 1, 45, 12), "Here", mfError | mfOKButton),
            cmCancel);
  EXPECT_EQ(Cells(1, 2, 3), "╔═[");
  EXPECT_NE(Row(2).find(" Error "), std::string::npos);
  EXPECT_EQ(Cells(1, 4, 8), "║  Here ");
  EXPECT_NE(Row(10).find("OK"), std::string::npos);
}

TEST_F(BoxFixture, FilterErrorShowsAndTheDialogStaysOpen) {
  auto d = std::make_unique<TDialog>(TRect(0, 0, 40, 8), "Number");
  d->Options |= ofCentered;
  auto* line = d->Insert(std::make_unique<TInputLine>(
      TRect(3, 2, 20, 3), 10,
      std::make_unique<TFilterValidator>("0123456789")));
  d->Insert(
      std::make_unique<TButton>(TRect(3, 4, 13, 6), "O~K~", cmOK, bfDefault));
  // The focus has to be on the line, so that the last step's Backspace and digit reach it.
  d->SelectNext(true);
  ASSERT_EQ(d->Current, line);
  // The record is a length byte followed by room for the line's 10 characters. The wrong 'a'
  // enters through the record, which is not checked until OK is pressed.
  uint8_t rec[11] = {3, '1', '2', 'a'};
  ThenKey(kbEnter);  // OK: the text is refused
  ThenKey(kbEnter);  // the error box's OK
  Then([this] {
    terminal.Key(kbBack);  // the refused text is selected: it goes
    terminal.Key(CharKeyCode('7'));
    terminal.Key(kbEnter);
  });
  EXPECT_EQ(app.ExecuteDialog(std::move(d), rec), cmOK);
  // The three screens are the dialog, the error box over it and the dialog again. The error box
  // waits for input inside the dialog's own run and draws on the same script.
  ASSERT_EQ(Shown.size(), 3u);
  const std::string error = test::ScreenText(Shown[1]);
  EXPECT_NE(error.find(" Error "), std::string::npos);
  EXPECT_NE(error.find("Invalid character in input"), std::string::npos);
  const std::string after = test::ScreenText(Shown[2]);
  EXPECT_EQ(after.find("Invalid character"), std::string::npos);
  EXPECT_NE(after.find(" Number "), std::string::npos);
  EXPECT_EQ(rec[0], 1);
  EXPECT_EQ(rec[1], '7');
}

TEST_F(BoxFixture, LookupErrorText) {
  TLookupValidator nothing;
  // Valid shows the error box itself and returns only when it is closed, so the Enter must be
  // waiting already. A plain TLookupValidator refuses "x" here.
  ThenKey(kbEnter);
  EXPECT_FALSE(nothing.Valid("x"));
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_NE(test::ScreenText(Shown[0]).find("Input not in valid-list"),
            std::string::npos);
}

// Counts its destruction, and closes itself on F2.
class CountedDialog : public TDialog {
 public:
  // The counter is kept by reference and raised in the destructor, so it must outlive the dialog.
  explicit CountedDialog(int& destroyed)
      : TDialog(TRect(20, 8, 60, 17), "Counted"), destroyed_(destroyed) {
    Insert(
        std::make_unique<TButton>(TRect(5, 6, 15, 8), "O~K~", cmOK, bfDefault));
    Insert(std::make_unique<TButton>(TRect(20, 6, 30, 8), "Cancel", cmCancel,
                                     bfNormal));
    SelectNext(true);
  }
  ~CountedDialog() override { ++destroyed_; }
  void HandleEvent(TEvent& event) override {
    // The base class goes first, so F2 closes the dialog only if nothing in it took the key. The
    // event is cleared before Close, and nothing touches the dialog after that.
    TDialog::HandleEvent(event);
    if (event.What == evKeyDown && event.KeyDown.Code == kbF2) {
      ClearEvent(event);
      Close();
    }
  }

 private:
  int& destroyed_;
};

TEST_F(BoxFixture, ExecuteDialogDestroysTheDialogOnceHoweverItEnds) {
  // The dialog stands on screen lines 9 to 17 from column 20: the close
  // icon at 22..24 of line 9, the buttons on line 15.
  const struct {
    const char* Name;
    std::function<void()> Press;
    Command Result;
  } ways[] = {
      {"Esc", [&] { terminal.Key(kbEsc); }, cmCancel},
      {"close icon",
       [&] {
         terminal.Mouse(Action::Press, 23, 9);
         terminal.Mouse(Action::Release, 23, 9);
       },
       cmCancel},
      {"Alt+F3", [&] { terminal.Key(kbAltF3); }, cmCancel},
      {"Cancel button",
       [&] {
         terminal.Mouse(Action::Press, 43, 15);
         terminal.Mouse(Action::Release, 43, 15);
       },
       cmCancel},
      {"OK button", [&] { terminal.Key(kbEnter); }, cmOK},
      {"its own Close", [&] { terminal.Key(kbF2); }, cmCancel},
  };
  for (const auto& way : ways) {
    int destroyed = 0;
    // The step refers to this pass's locals, which is sound because it runs inside the
    // ExecuteDialog call below. It also checks that the dialog is still alive while it is shown.
    Then([&] {
      EXPECT_EQ(destroyed, 0) << way.Name;
      way.Press();
    });
    EXPECT_EQ(
        app.ExecuteDialog(std::make_unique<CountedDialog>(destroyed), nullptr),
        way.Result)
        << way.Name;
    EXPECT_EQ(destroyed, 1) << way.Name;
    // Destruction may be put off until this call. The count was already 1 when ExecuteDialog
    // returned, and it must not reach 2 here.
    CollectDestroyed();
    EXPECT_EQ(destroyed, 1) << way.Name;
    EXPECT_TRUE(Script.empty()) << way.Name;
    EXPECT_TRUE(terminal.Inputs.empty()) << way.Name;
  }
  EXPECT_EQ(TProgram::Desktop->SubViewCount(), 1) << "only the background";
}

TEST_F(BoxFixture, ABoxOpenWhileTheScreenResizesComesBackAsItWas) {
  // Three resizes and the Esc make four waits, so the screens are the first one, 120 x 40, 30 x 8
  // and 80 x 25 again.
  for (const TPoint size : {TPoint{120, 40}, TPoint{30, 8}, TPoint{80, 25}})
    Then([this, size] { terminal.Resize(size); });
  ThenKey(kbEsc);
  EXPECT_EQ(MessageBox("Question?", mfConfirmation | mfYesNoCancel), cmCancel);
  ASSERT_EQ(Shown.size(), 4u);
  EXPECT_EQ(test::ScreenText(Shown[3]), test::ScreenText(Shown[0]));
  // ScreenText compares characters only, so the colours are checked cell by cell.
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 80; ++x)
      ASSERT_EQ(Shown[3].At(x, y).Attr, Shown[0].At(x, y).Attr)
          << x << ',' << y;
  }
  // On the larger screen the box stays where it was.
  EXPECT_EQ(Shown[1].At(20, 8).Char, 201);
  // Centring anew on 120 columns would put the left edge at 40; the box keeps 20 to 59.
  EXPECT_EQ(Shown[1].At(59, 16).Char, 188);
  // On 30 x 8 it fills the desktop, its frame whole and its buttons
  // inside it.
  const TScreenBuffer& small = Shown[2];
  EXPECT_EQ(small.At(0, 1).Char, 201);
  EXPECT_EQ(small.At(29, 1).Char, 187);
  EXPECT_EQ(small.At(0, 6).Char, 200);
  EXPECT_EQ(small.At(29, 6).Char, 188);
  for (int y = 2; y < 6; ++y) {
    EXPECT_EQ(small.At(0, y).Char, 186) << y;
    EXPECT_EQ(small.At(29, y).Char, 186) << y;
  }
  EXPECT_NE(test::ScreenText(small).find("Cancel"), std::string::npos);
}

TEST(MakeMessageBox, FirstButtonIsTheFocusedDefault) {
  const auto box = MakeMessageBox(TRect(0, 0, 40, 9), "Text",
                                  mfConfirmation | mfYesNoCancel);
  EXPECT_EQ(box->Title, "Confirm");
  std::vector<TButton*> buttons;
  // The box has other subviews besides its buttons, so the cast picks the buttons out. They come
  // in the order they are laid out, Yes first.
  for (int i = 0; i < box->SubViewCount(); ++i) {
    if (auto* b = dynamic_cast<TButton*>(box->SubViewAt(i)))
      buttons.push_back(b);
  }
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(box->Current, buttons[0]);
  EXPECT_EQ(buttons[0]->Flags & bfDefault, bfDefault);
  EXPECT_EQ(buttons[1]->Flags & bfDefault, 0);
  EXPECT_EQ(buttons[0]->Command, cmYes);
  EXPECT_EQ(buttons[1]->Command, cmNo);
  EXPECT_EQ(buttons[2]->Command, cmCancel);
  // Bounds count from the box: three buttons of 10 with gaps of 2 take 34 of the 40 columns, so
  // they start at 3, 15 and 27.
  EXPECT_EQ(buttons[0]->GetBounds(), TRect(3, 6, 13, 8));
  EXPECT_EQ(buttons[2]->GetBounds(), TRect(27, 6, 37, 8));
}

TEST(MessageBoxWithoutProgram, AnswersCancel) {
  // With an application present the box would open and wait for input, so the test stops here if
  // one is still registered.
  ASSERT_EQ(TProgram::Application, nullptr);
  EXPECT_EQ(MessageBox("nobody sees this", mfOKButton), cmCancel);
}

TEST(FormatStr, ReplacesArgumentsInTurn) {
  // A missing argument becomes empty text, %% becomes one percent sign, and other sequences stay
  // as written. Inserted text is not scanned again, so an argument "%s" comes out unchanged.
  const struct {
    const char* Format;
    std::vector<std::string_view> Args;
    const char* Result;
  } cases[] = {
      {"plain", {}, "plain"},
      {"Save %s?", {"a.qvn"}, "Save a.qvn?"},
      {"%s to %s", {"a", "b"}, "a to b"},
      {"100%% of %s", {"it"}, "100% of it"},
      {"%s and %s", {"one"}, "one and "},
      {"%d stays, so does a trailing %", {}, "%d stays, so does a trailing %"},
      {"%s", {"%s"}, "%s"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatStr(c.Format, c.Args), c.Result) << c.Format;
}

}  // namespace
