// Dialogs and their controls: focus and validation in a running dialog,
// the default button, hot letters, labels, editing in input lines, the data
// record, and how the controls look.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/screen_text.h"
#include "support/test_root.h"
#include "tui/dialogs/button.h"
#include "tui/dialogs/dialog.h"
#include "tui/dialogs/input_line.h"
#include "tui/dialogs/label.h"
#include "tui/dialogs/static_text.h"
#include "tui/dialogs/validator.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/frame.h"
#include "tui/widgets/scroll_bar.h"

namespace {

// Colours of the application palette the grey dialog's controls map to.
constexpr uint8_t kFrameActive = 0x7F;
// In these attribute bytes the high digit is the background and the low digit the text colour. A
// lit label (0x7F) thus differs from a normal one (0x70) in its text alone.
constexpr uint8_t kLabelNormal = 0x70;
constexpr uint8_t kLabelLight = 0x7F;
constexpr uint8_t kLabelShortcut = 0x7E;
// Enabled buttons share background 2 and differ in the text colour; a disabled one takes the
// dialog's grey, 7.
constexpr uint8_t kButtonNormal = 0x20;
constexpr uint8_t kButtonDefault = 0x2B;
constexpr uint8_t kButtonSelected = 0x2F;
constexpr uint8_t kButtonDisabled = 0x78;
constexpr uint8_t kButtonShortcut = 0x2E;
constexpr uint8_t kInputNormal = 0x1F;
constexpr uint8_t kInputSelected = 0x2F;
constexpr uint8_t kInputArrows = 0x1A;

// Cells x .. x + n - 1 of line y as UTF-8.
std::string Cells(const TScreenBuffer& screen, int x, int y, int n) {
  // The result can hold more than n bytes, since a frame or shadow character takes several in
  // UTF-8. Compare it with whole literals, not by position.
  std::string text;
  for (int i = x; i < x + n; ++i) {
    const uint8_t c = screen.At(i, y).Char;
    const std::string_view glyph = test::GlyphOf(c);
    // An empty glyph means that the character stands for itself, as letters do.
    text += glyph.empty() ? std::string(1, static_cast<char>(c))
                          : std::string(glyph);
  }
  return text;
}

// Refuses an empty text and notes each time it is asked.
class LoggingValidator : public TValidator {
 public:
  LoggingValidator(std::string name, std::vector<std::string>* log)
      : name_(std::move(name)), log_(log) {}
  // Notes the name before judging, so that refusals are logged as well as approvals. Validators
  // sharing one log thereby record the order in which they were asked.
  bool IsValid(const std::string& text) override {
    log_->push_back(name_);
    return !text.empty();
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

// Upper-cases what is typed.
class UpperValidator : public TValidator {
 public:
  // Changes the text in place and accepts it, so the line must take over the changed text and not
  // the key as typed.
  bool IsValidInput(std::string& text, bool) override {
    for (char& c : text) {
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    }
    return true;
  }
};

// Refuses to get shorter than two characters.
class MinLengthValidator : public TValidator {
 public:
  // Gets the text as it would be after the keystroke. Deleting from "ab" would leave one character
  // and is refused.
  bool IsValidInput(std::string& text, bool) override {
    return text.size() >= 2;
  }
};

// The default shift state lets a test write {kbEnter} for a plain key.
struct Key {
  KeyCode Code;
  uint8_t Shift = 0;
};

// Leaves the shift state at 0 for capitals too; a test that needs both spells them out.
Key Char(char c) {
  return {CharKeyCode(c)};
}
Key Shifted(KeyCode code) {
  return {code, kbShift};
}
// As the terminal reports Ctrl+Y: the Y key's scan code and byte 25.
const Key kCtrlY{CtrlCodeOf('y'), kbCtrlShift};

// The program-wide command set is shared by every test; each test leaves
// it as it found it.
struct CommandsKept : ::testing::Test {
  // Saving here and restoring in the destructor also covers a test that an ASSERT leaves early.
  // Being the base class, it restores the set after the members of a derived fixture are gone.
  CommandsKept() { TView::GetCommands(saved); }
  ~CommandsKept() override { TView::SetCommands(saved); }
  TCommandSet saved;
};

// A form: two labelled input lines, then Yes (default), No and Cancel, at
// (5, 2) on a 60 x 20 screen.
struct FormFixture : CommandsKept {
  // The dialog's corner on the screen. Control positions are local to the dialog, so (28, 8)
  // inside it is (33, 10) on the screen.
  static constexpr TPoint kAt{5, 2};

  FormFixture() {
    dialog = std::make_unique<TDialog>(
        TRect(kAt.x, kAt.y, kAt.x + 40, kAt.y + 12), "Form");
    first = dialog->Insert(std::make_unique<TInputLine>(
        TRect(11, 2, 31, 3), 20,
        std::make_unique<LoggingValidator>("first", &log)));
    firstLabel = dialog->Insert(
        std::make_unique<TLabel>(TRect(2, 2, 10, 3), "~F~irst", first));
    second = dialog->Insert(std::make_unique<TInputLine>(
        TRect(11, 4, 31, 5), 20,
        std::make_unique<LoggingValidator>("second", &log)));
    secondLabel = dialog->Insert(
        std::make_unique<TLabel>(TRect(2, 4, 10, 5), "~S~econd", second));
  }

  // The buttons come last, so that a test may disable a command first.
  void AddButtons() {
    yes = dialog->Insert(std::make_unique<TButton>(TRect(2, 8, 12, 10), "~Y~es",
                                                   cmYes, bfDefault));
    no = dialog->Insert(std::make_unique<TButton>(TRect(14, 8, 24, 10), "~N~o",
                                                  cmNo, bfNormal));
    cancel = dialog->Insert(std::make_unique<TButton>(
        TRect(26, 8, 36, 10), "Cancel", cmCancel, bfNormal));
    // Puts the focus in the first line, the start from which the tests count their Tabs.
    dialog->SelectNext(true);
  }

  // Runs the dialog modally over the queued events.
  Command Run() { return root.ExecView(dialog.get()); }
  // Shows it without a modal loop; the test dispatches the events.
  void Show() {
    // Keeps the pointer before release() empties dialog. From here on root owns the dialog, and
    // Run can no longer be used.
    shown = dialog.get();
    root.Insert(std::unique_ptr<TView>(dialog.release()));
  }

  TPoint Global(TPoint local) const { return kAt + local; }
  // Just queues the keys; they take effect in Run or root.DispatchAll.
  void Type(const std::vector<Key>& keys) {
    for (const Key& k : keys)
      root.Key(k.Code, k.Shift);
  }
  // Takes a place in the dialog's own coordinates and queues a press and a release there.
  void Click(TPoint local) {
    root.MouseAt(evMouseDown, Global(local));
    root.MouseAt(evMouseUp, Global(local));
  }

  // Declared before dialog and so destroyed after it. Run lends the dialog to root, while Show
  // hands it over.
  test::TestRoot root{{60, 20}};
  std::vector<std::string> log;
  std::unique_ptr<TDialog> dialog;
  TDialog* shown = nullptr;
  TInputLine* first = nullptr;
  TLabel* firstLabel = nullptr;
  TInputLine* second = nullptr;
  TLabel* secondLabel = nullptr;
  TButton* yes = nullptr;
  TButton* no = nullptr;
  TButton* cancel = nullptr;
};

TEST_F(FormFixture, ValidationAsksTheLastInsertedFirstAndFocusesTheRefuser) {
  AddButtons();
  // Enter presses Yes; both lines are empty. The second line refuses and
  // takes the focus, so "x" goes there; then the first refuses and takes
  // "y"; then both agree.
  // An Esc after them ends the dialog should it still be open.
  Type({{kbEnter}, Char('x'), {kbEnter}, Char('y'), {kbEnter}, {kbEsc}});
  EXPECT_EQ(Run(), cmYes);
  // The Esc is left over, which shows that the third Enter closed the dialog.
  EXPECT_EQ(root.Events.size(), 1u);
  // By keystroke: the first Enter asks second, which refuses; the next asks second and then first,
  // which refuses; the last asks both. A refusal ends the round.
  EXPECT_EQ(log, (std::vector<std::string>{"second", "second", "first",
                                           "second", "first"}));
  EXPECT_EQ(first->Data, "y");
  EXPECT_EQ(second->Data, "x");
}

TEST_F(FormFixture, CancellingRunsNoValidator) {
  AddButtons();
  const struct {
    const char* Name;
    std::function<void()> Queue;
  } cases[] = {
      {"Esc", [&] { root.Key(kbEsc); }},
      {"Cancel button",
       [&] {
         // Cancel covers columns 26 to 35 and starts on row 8.
         Click({28, 8});
       }},
      {"close icon",
       [&] {
         // Row 0 is the frame's top line, and column 3 is the middle of the close icon.
         Click({3, 0});
       }},
  };
  for (const auto& c : cases) {
    c.Queue();
    EXPECT_EQ(Run(), cmCancel) << c.Name;
    EXPECT_TRUE(log.empty()) << c.Name;
  }
}

TEST_F(FormFixture, HotLettersAndTheDefaultButton) {
  AddButtons();
  // Tabs count from the first line: one reaches the second line, two reach Yes and three reach No.
  const struct {
    const char* Name;
    std::vector<Key> Keys;
    Command Result;
    std::string Typed;  // what ends up in the first line
  } cases[] = {
      {"Enter presses the default button", {{kbEnter}}, cmYes, ""},
      {"so does the keypad's Enter", {{kbKeypadEnter}}, cmYes, ""},
      {"Alt+letter from an input line", {{kbAltN}}, cmNo, ""},
      {"plain letter in an input line is text",
       {Char('n'), {kbEsc}},
       cmCancel,
       "n"},
      {"plain letter from a button", {{kbTab}, {kbTab}, Char('n')}, cmNo, ""},
      {"shifted letter from a button",
       {{kbTab}, {kbTab}, {CharKeyCode('N'), kbShift}},
       cmNo,
       ""},
      {"Space presses the focused button",
       {{kbTab}, {kbTab}, {kbTab}, {kbSpace}},
       cmNo,
       ""},
      {"Enter presses the focused button",
       {{kbTab}, {kbTab}, {kbTab}, {kbEnter}},
       cmNo,
       ""},
      {"the default comes back when the focus leaves",
       {{kbTab}, {kbTab}, {kbTab}, {kbShiftTab}, {kbShiftTab}, {kbEnter}},
       cmYes,
       ""},
  };
  for (const auto& c : cases) {
    first->Data.clear();
    // Start from the first line.
    first->Select();
    // Every case runs the same dialog again, so what the one before left behind has to go.
    log.clear();
    // Yes and No ask the validators before they close the dialog. A filled second line and no
    // validator on the first let them through even when the first line is empty.
    second->Data = "filled";
    first->SetValidator(nullptr);
    Type(c.Keys);
    EXPECT_EQ(Run(), c.Result) << c.Name;
    EXPECT_EQ(first->Data, c.Typed) << c.Name;
    // Leftover events would mean that an earlier key closed the dialog: had the plain "n" pressed
    // No, the Esc behind it would still be queued.
    EXPECT_TRUE(root.Events.empty()) << c.Name << ": ended early";
    root.Events.clear();
  }
}

TEST_F(FormFixture, FocusedButtonTakesTheDefaultLook) {
  AddButtons();
  Show();
  // Column 1 is a blank on the button's face, so this reads the face colour and not that of the
  // hot letter.
  auto faceAttr = [&](TButton* b) {
    const TPoint p = Global(b->Origin) + TPoint{1, 0};
    return root.Screen.At(p.x, p.y).Attr;
  };
  EXPECT_EQ(faceAttr(yes), kButtonDefault);
  EXPECT_EQ(faceAttr(no), kButtonNormal);
  // The third Tab lands on No, which takes the default role from Yes for as long as it has the
  // focus.
  Type({{kbTab}, {kbTab}, {kbTab}});
  root.DispatchAll();
  ASSERT_TRUE(no->GetState(sfFocused));
  EXPECT_EQ(faceAttr(no), kButtonSelected);
  EXPECT_EQ(faceAttr(yes), kButtonNormal);
  EXPECT_FALSE(yes->AmDefault);
  // Back over Yes to the second line. With no button focused, the role returns to the button made
  // with bfDefault.
  Type({{kbShiftTab}, {kbShiftTab}});
  root.DispatchAll();
  EXPECT_TRUE(second->GetState(sfFocused));
  EXPECT_TRUE(yes->AmDefault);
  EXPECT_FALSE(no->AmDefault);
  EXPECT_EQ(faceAttr(yes), kButtonDefault);
}

TEST_F(FormFixture, LabelsFocusTheirControlAndLightWithIt) {
  AddButtons();
  Show();
  ASSERT_TRUE(first->GetState(sfFocused));
  EXPECT_TRUE(firstLabel->Light);
  EXPECT_FALSE(secondLabel->Light);
  // The label's text starts one column in; the letter is in the shortcut
  // colour, the rest normal or lit.
  const TPoint f = Global(firstLabel->Origin);
  const TPoint s = Global(secondLabel->Origin);
  EXPECT_EQ(Cells(root.Screen, f.x, f.y, 7), " First ");
  // Column 1 holds the hot letter F and column 2 the i, which shows whether the label is lit.
  EXPECT_EQ(root.Screen.At(f.x + 1, f.y).Attr, kLabelShortcut);
  EXPECT_EQ(root.Screen.At(f.x + 2, f.y).Attr, kLabelLight);
  EXPECT_EQ(root.Screen.At(s.x + 2, s.y).Attr, kLabelNormal);

  // With Alt the letter works even while an input line has the focus.
  root.Key(kbAltS);
  root.DispatchAll();
  EXPECT_TRUE(second->GetState(sfFocused));
  // The flag and the colour are checked separately, since the label also has to repaint itself
  // when the focus moves.
  EXPECT_TRUE(secondLabel->Light);
  EXPECT_FALSE(firstLabel->Light);
  EXPECT_EQ(root.Screen.At(s.x + 2, s.y).Attr, kLabelLight);
  EXPECT_EQ(root.Screen.At(f.x + 2, f.y).Attr, kLabelNormal);

  // The plain letter is text while an input line has the focus ...
  root.Key(CharKeyCode('f'));
  root.DispatchAll();
  EXPECT_TRUE(second->GetState(sfFocused));
  EXPECT_EQ(second->Data, "f");
  // ... and a hot letter once a button has it.
  root.Key(kbTab);
  root.Key(CharKeyCode('f'));
  root.DispatchAll();
  EXPECT_TRUE(first->GetState(sfFocused));
  EXPECT_TRUE(firstLabel->Light);

  root.MouseAt(evMouseDown, s + TPoint{3, 0});
  root.MouseAt(evMouseUp, s + TPoint{3, 0});
  root.DispatchAll();
  EXPECT_TRUE(second->GetState(sfFocused));
  EXPECT_TRUE(secondLabel->Light);
}

TEST_F(FormFixture, TabFollowsInsertionOrder) {
  AddButtons();
  Show();
  // Begins behind the first line, which has the focus at the start, and comes round to it at the
  // end. The labels were inserted in between but take no focus.
  const std::vector<TView*> order{second, yes, no, cancel, first};
  for (TView* expected : order) {
    root.Key(kbTab);
    root.DispatchAll();
    EXPECT_TRUE(expected->GetState(sfFocused));
  }
  // The focus already stands on the last entry, so going backwards starts one before it, at
  // Cancel.
  for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
    root.Key(kbShiftTab);
    root.DispatchAll();
    EXPECT_TRUE((*it)->GetState(sfFocused));
  }
}

TEST_F(FormFixture, ButtonShowsItsShadowAndPressesOnlyWhenLetGoOnIt) {
  AddButtons();
  // Both lines are empty and would refuse No as well as Yes, and Run would not end.
  first->SetValidator(nullptr);
  second->SetValidator(nullptr);
  const TPoint y = Global(yes->Origin);
  // Snapshots are queued among the events, so each picture shows the screen at that point of the
  // sequence.
  root.Snapshot();
  root.MouseAt(evMouseDown, y + TPoint{4, 0});
  root.Snapshot();
  // Three rows down is below the button, which is two rows high.
  root.MouseAt(evMouseMove, y + TPoint{4, 3});
  root.Snapshot();
  root.MouseAt(evMouseUp, y + TPoint{4, 3});
  Click(no->Origin + TPoint{1, 0});
  EXPECT_EQ(Run(), cmNo) << "Yes was let go off its face";
  ASSERT_EQ(root.Pictures.size(), 3u);
  const TScreenBuffer& up = root.Pictures[0];
  // Of the ten columns the last one belongs to the shadow, and so does the lower row apart from
  // its first cell.
  EXPECT_EQ(Cells(up, y.x, y.y, 10), "   Yes   ▄");
  EXPECT_EQ(Cells(up, y.x, y.y + 1, 10), " ▀▀▀▀▀▀▀▀▀");
  EXPECT_EQ(up.At(y.x + 3, y.y).Attr, kButtonShortcut);
  const TScreenBuffer& down = root.Pictures[1];
  // While held down, the face moves one column to the right and its shadow disappears.
  EXPECT_EQ(Cells(down, y.x, y.y, 10), "    Yes   ");
  EXPECT_EQ(Cells(down, y.x, y.y + 1, 10), "          ");
  // Off the button it looks raised again, although the mouse button is still down.
  EXPECT_EQ(Cells(root.Pictures[2], y.x, y.y, 10), "   Yes   ▄");
}

TEST_F(FormFixture, DisabledButtonIsGreyAndInert) {
  // Has to come before AddButtons, so that No is created with its command already disabled. The
  // fixture's base restores the command set afterwards.
  TView::DisableCommand(cmNo);
  AddButtons();
  ASSERT_TRUE(no->GetState(sfDisabled));
  // Without validators nothing but the disabled state can keep the hot key or the click from
  // ending the dialog with No.
  first->SetValidator(nullptr);
  second->SetValidator(nullptr);
  const TPoint n = Global(no->Origin);
  root.Snapshot();
  root.Key(kbAltN);
  Click(no->Origin + TPoint{2, 0});
  // Tab from Yes skips No.
  Type({{kbTab}, {kbTab}, {kbTab}, {kbEnter}});
  // Neither Alt+N nor the click counted, and the third Tab reached Cancel instead of No.
  EXPECT_EQ(Run(), cmCancel);
  ASSERT_EQ(root.Pictures.size(), 1u);
  EXPECT_EQ(root.Pictures[0].At(n.x + 1, n.y).Attr, kButtonDisabled);
  EXPECT_EQ(root.Pictures[0].At(n.x + 4, n.y).Attr, kButtonDisabled)
      << "the letter too";

  // Enabling the command brings it back once the change is told.
  Show();
  TView::EnableCommand(cmNo);
  // The button looks its command up again when this broadcast arrives; enabling the command alone
  // does not change it.
  root.CommandEvent(cmCommandSetChanged, evBroadcast);
  root.DispatchAll();
  EXPECT_FALSE(no->GetState(sfDisabled));
  EXPECT_EQ(root.Screen.At(n.x + 1, n.y).Attr, kButtonNormal);
}

TEST_F(FormFixture, OnlyAGrabbingButtonTakesTheFocusWhenClicked) {
  // Two buttons that differ in bfGrabFocus. Both clicks press a button, but just the one on this
  // button moves the focus.
  auto* grab = dialog->Insert(std::make_unique<TButton>(
      TRect(2, 8, 12, 10), "~G~o", 200, bfGrabFocus | bfLeftJust));
  auto* plain = dialog->Insert(
      std::make_unique<TButton>(TRect(14, 8, 24, 10), "~S~tay", 201, bfNormal));
  dialog->SelectNext(true);
  Show();
  ASSERT_TRUE(first->GetState(sfFocused));
  const TPoint g = Global(grab->Origin);
  // The text starts in column 1, where a centred "Go" would stand further right.
  EXPECT_EQ(Cells(root.Screen, g.x, g.y, 10), " Go      ▄") << "left-justified";
  Click(plain->Origin + TPoint{2, 0});
  root.DispatchAll();
  EXPECT_TRUE(first->GetState(sfFocused));
  Click(grab->Origin + TPoint{2, 0});
  root.DispatchAll();
  EXPECT_TRUE(grab->GetState(sfFocused));
}

TEST_F(FormFixture, BroadcastButtonTellsTheOwner) {
  auto* b = dialog->Insert(
      std::make_unique<TButton>(TRect(2, 8, 12, 10), "~G~o", 200, bfBroadcast));
  Show();
  // Sits in the dialog beside the button, and so hears what the button broadcasts through their
  // owner.
  struct Listener : TView {
    Listener() : TView(TRect(0, 0, 1, 1)) { EventMask |= evBroadcast; }
    void HandleEvent(TEvent& e) override {
      if (e.What == evBroadcast)
        Heard.push_back({e.Message.Command, e.Message.InfoPtr});
    }
    std::vector<std::pair<Command, void*>> Heard;
  };
  // Inserted after Show, so that it records nothing from the opening of the dialog.
  auto* listener = shown->Insert(std::make_unique<Listener>());
  b->Press();
  // Pressing first announces cmRecordHistory, with no sender, and then the button's own command
  // with the button itself as the sender.
  EXPECT_EQ(listener->Heard, (std::vector<std::pair<Command, void*>>{
                                 {cmRecordHistory, nullptr}, {200, b}}));
  // With bfBroadcast the broadcast takes the place of the queued command.
  EXPECT_TRUE(root.Events.empty()) << "no command event";
}

// --- input lines ---

struct LineFixture : CommandsKept {
  LineFixture() {
    auto d = std::make_unique<TDialog>(TRect(0, 0, 30, 6), "Line");
    line = d->Insert(std::make_unique<TInputLine>(TRect(2, 2, 22, 3), 12));
    root.Insert(std::move(d));
  }
  void SetText(std::string_view text, TInputLine* l = nullptr) {
    if (l == nullptr)
      l = line;
    std::vector<uint8_t> rec(static_cast<size_t>(l->MaxLen) + 1);
    rec[0] = static_cast<uint8_t>(text.size());
    std::memcpy(rec.data() + 1, text.data(), text.size());
    l->SetData(rec.data());
  }
  void Press(const std::vector<Key>& keys) {
    for (const Key& k : keys)
      root.Key(k.Code, k.Shift);
    root.DispatchAll();
  }
  void Paste(std::string_view text) {
    TEvent e;
    e.What = evPaste;
    e.Paste.Text = text;
    root.Events.push_back(e);
    root.DispatchAll();
  }

  test::TestRoot root{{40, 10}};
  TInputLine* line = nullptr;
};

struct EditCase {
  const char* Name;
  std::vector<Key> Keys;
  std::string Text;
  // Positions count from 0 and SelEnd is the first one not selected: 1 and 3 cover "el" of
  // "hello". No selection is expected as 0 and 0.
  int CurPos, SelStart, SelEnd;
};

TEST_F(LineFixture, EditingKeys) {
  // Every case starts with all eleven characters selected. That is why many press Home or End
  // first: typing right away would replace the whole text.
  const EditCase cases[] = {
      {"SetData selects all", {}, "hello world", 11, 0, 11},
      {"typing replaces the selection", {Char('x')}, "x", 1, 0, 0},
      {"Home", {{kbHome}}, "hello world", 0, 0, 0},
      {"Right, Left",
       {{kbHome}, {kbRight}, {kbRight}, {kbLeft}},
       "hello world",
       1,
       0,
       0},
      {"Left stops at the start", {{kbHome}, {kbLeft}}, "hello world", 0, 0, 0},
      {"End", {{kbHome}, {kbEnd}}, "hello world", 11, 0, 0},
      {"Shift+Right selects",
       {{kbHome}, {kbRight}, Shifted(kbRight), Shifted(kbRight)},
       "hello world",
       3,
       1,
       3},
      {"Shift+Left shrinks it back",
       {{kbHome},
        {kbRight},
        Shifted(kbRight),
        Shifted(kbRight),
        Shifted(kbLeft)},
       "hello world",
       2,
       1,
       2},
      {"Shift+Home from the end",
       {{kbEnd}, Shifted(kbHome)},
       "hello world",
       0,
       0,
       11},
      {"Shift+End",
       {{kbHome}, {kbRight}, Shifted(kbEnd)},
       "hello world",
       11,
       1,
       11},
      {"a plain arrow drops the selection",
       {{kbLeft}},
       "hello world",
       10,
       0,
       0},
      {"Ctrl+Right to the next word",
       {{kbHome}, {kbCtrlRight}},
       "hello world",
       6,
       0,
       0},
      {"Ctrl+Right to the end",
       {{kbHome}, {kbCtrlRight}, {kbCtrlRight}},
       "hello world",
       11,
       0,
       0},
      {"Ctrl+Left to the word's start",
       {{kbEnd}, {kbCtrlLeft}},
       "hello world",
       6,
       0,
       0},
      {"Ctrl+Left over blanks",
       {{kbEnd}, {kbCtrlLeft}, {kbCtrlLeft}},
       "hello world",
       0,
       0,
       0},
      {"Shift+Ctrl+Left selects a word",
       {{kbEnd}, {kbCtrlLeft, kbShift | kbCtrlShift}},
       "hello world",
       6,
       6,
       11},
      {"Backspace", {{kbEnd}, {kbBack}}, "hello worl", 10, 0, 0},
      {"Backspace at the start does nothing",
       {{kbHome}, {kbBack}},
       "hello world",
       0,
       0,
       0},
      {"Backspace takes the selection",
       {{kbHome}, Shifted(kbRight), Shifted(kbRight), {kbBack}},
       "llo world",
       0,
       0,
       0},
      {"Del", {{kbHome}, {kbDel}}, "ello world", 0, 0, 0},
      {"Del at the end does nothing",
       {{kbEnd}, {kbDel}},
       "hello world",
       11,
       0,
       0},
      {"Del takes the selection", {{kbDel}}, "", 0, 0, 0},
      {"typing inserts",
       {{kbHome}, {kbRight}, Char('>')},
       "h>ello world",
       2,
       0,
       0},
      {"at most MaxLen characters",
       {{kbEnd}, Char('!'), Char('?')},
       "hello world!",
       12,
       0,
       0},
      {"Ins overwrites",
       {{kbHome}, {kbIns}, Char('J'), Char('E')},
       "JEllo world",
       2,
       0,
       0},
      {"overwriting at the end appends",
       {{kbEnd}, {kbIns}, Char('!')},
       "hello world!",
       12,
       0,
       0},
      {"Ctrl+Y clears the line", {{kbHome}, {kbRight}, kCtrlY}, "", 0, 0, 0},
      {"Ctrl and Alt keys type nothing",
       {{kbHome}, {CharKeyCode('a'), kbCtrlShift}, {kbAltA}},
       "hello world",
       0,
       0,
       0},
  };
  for (const EditCase& c : cases) {
    // Overwrite mode outlasts SetText, so what a case with Ins left on must be switched off.
    if (line->GetState(sfCursorIns))
      line->SetState(sfCursorIns, false);
    SetText("hello world");
    Press(c.Keys);
    EXPECT_EQ(line->Data, c.Text) << c.Name;
    EXPECT_EQ(line->CurPos, c.CurPos) << c.Name;
    EXPECT_EQ(line->SelStart, c.SelStart) << c.Name;
    EXPECT_EQ(line->SelEnd, c.SelEnd) << c.Name;
  }
}

TEST_F(LineFixture, InsTogglesTheBlockCursor) {
  EXPECT_FALSE(line->GetState(sfCursorIns));
  Press({{kbIns}});
  // This state means overwriting, and the block cursor tells the user so.
  EXPECT_TRUE(line->GetState(sfCursorIns));
  EXPECT_EQ(FindCursor(&root).Shape, CursorShape::Block);
  Press({{kbIns}});
  EXPECT_EQ(FindCursor(&root).Shape, CursorShape::Underline);
}

TEST_F(LineFixture, RefusedKeystrokesLeaveTheLineAsItWas) {
  struct Case {
    const char* Name;
    // A function and not a validator, because SetValidator takes ownership and the cases are
    // constant.
    std::function<std::unique_ptr<TValidator>()> Make;
    std::string Text;
    // These keys must be accepted; they bring the line into the state that the refused key has to
    // leave alone.
    std::vector<Key> Setup;
    Key Refused;
  };
  const auto digits = [] {
    return std::make_unique<TFilterValidator>("0123456789");
  };
  const auto minLength = [] { return std::make_unique<MinLengthValidator>(); };
  // In the first case "a" would turn "123" into "1a3". Once refused, the line must still read
  // "123" with the 2 selected.
  const Case cases[] = {
      {"letter over a selection",
       digits,
       "123",
       {{kbHome}, {kbRight}, Shifted(kbRight)},
       Char('a')},
      {"letter with all selected", digits, "4567", {}, Char('x')},
      {"letter in overwrite mode",
       digits,
       "89",
       {{kbHome}, {kbIns}},
       Char('-')},
      {"Backspace below the minimum", minLength, "ab", {{kbEnd}}, {kbBack}},
      {"Del of a selection below the minimum",
       minLength,
       "abc",
       {{kbHome}, Shifted(kbRight), Shifted(kbRight)},
       {kbDel}},
      {"Ctrl+Y below the minimum", minLength, "abc", {{kbHome}}, kCtrlY},
  };
  for (const Case& c : cases) {
    if (line->GetState(sfCursorIns))
      line->SetState(sfCursorIns, false);
    line->SetValidator(c.Make());
    SetText(c.Text);
    Press(c.Setup);
    const std::string text = line->Data;
    // Taken after the setup, so the comparison covers the cursor, scroll position and selection as
    // well as the text.
    const int cur = line->CurPos, first = line->FirstPos,
              selStart = line->SelStart, selEnd = line->SelEnd;
    Press({c.Refused});
    EXPECT_EQ(line->Data, text) << c.Name;
    EXPECT_EQ(line->CurPos, cur) << c.Name;
    EXPECT_EQ(line->FirstPos, first) << c.Name;
    EXPECT_EQ(line->SelStart, selStart) << c.Name;
    EXPECT_EQ(line->SelEnd, selEnd) << c.Name;
  }
  // What a validator lets through goes in, as the validator has it.
  line->SetValidator(digits());
  SetText("12");
  // SetText selected "12", so the 3 replaces it.
  Press({Char('3')});
  EXPECT_EQ(line->Data, "3");
  line->SetValidator(std::make_unique<UpperValidator>());
  Press({Char('a'), Char('b')});
  EXPECT_EQ(line->Data, "3AB");
  EXPECT_EQ(line->CurPos, 3);
}

// A paste goes in as if typed, character by character, until the line of
// 12 is full: over the selection, at the cursor, over the text in
// overwrite mode; control characters and what the validator refuses are
// left out, and a paste of nothing it takes leaves the line as it was.
TEST_F(LineFixture, APasteIsTypedUntilTheLineIsFull) {
  struct Case {
    const char* Name;
    std::function<std::unique_ptr<TValidator>()> Make;
    std::string Text;
    std::vector<Key> Setup;
    std::string Pasted;
    std::string Result;
    int CurPos, SelStart, SelEnd;
  };
  const auto none = [] { return std::unique_ptr<TValidator>(); };
  const auto digits = [] {
    return std::make_unique<TFilterValidator>("0123456789");
  };
  const auto upper = [] { return std::make_unique<UpperValidator>(); };
  const Case cases[] = {
      {"over the selection, up to the capacity",
       none,
       "old",
       {},
       "KEEP.TXTLOST.TXTNEW.TXT",
       "KEEP.TXTLOST",
       12,
       0,
       0},
      {"at the cursor",
       none,
       "ab",
       {{kbHome}, {kbRight}},
       "xyz",
       "axyzb",
       4,
       0,
       0},
      {"into what is left",
       none,
       "0123456789",
       {{kbEnd}},
       "abcdef",
       "0123456789ab",
       12,
       0,
       0},
      {"over the text in overwrite mode",
       none,
       "abcdefghijkl",
       {{kbHome}, {kbIns}},
       "XYZ",
       "XYZdefghijkl",
       3,
       0,
       0},
      {"without control characters",
       none,
       "",
       {},
       "a\r\nb\tc\x1b",
       "abc",
       3,
       0,
       0},
      {"without what the validator refuses",
       digits,
       "",
       {},
       "1a2-3 4",
       "1234",
       4,
       0,
       0},
      {"past refusals once full",
       digits,
       "",
       {},
       "12345678901x2345",
       "123456789012",
       12,
       0,
       0},
      {"as the validator has it", upper, "x", {{kbEnd}}, "yz", "XYZ", 3, 0, 0},
      {"nothing taken", digits, "45", {}, "abc\r\n", "45", 2, 0, 2},
  };
  for (const Case& c : cases) {
    if (line->GetState(sfCursorIns))
      line->SetState(sfCursorIns, false);
    line->SetValidator(c.Make());
    SetText(c.Text);
    Press(c.Setup);
    Paste(c.Pasted);
    EXPECT_EQ(line->Data, c.Result) << c.Name;
    EXPECT_EQ(line->CurPos, c.CurPos) << c.Name;
    EXPECT_EQ(line->SelStart, c.SelStart) << c.Name;
    EXPECT_EQ(line->SelEnd, c.SelEnd) << c.Name;
  }
}

// A paste where no input line has the focus is left alone.
TEST_F(LineFixture, APasteElsewhereChangesNothing) {
  auto* d = root.Insert(std::make_unique<TDialog>(TRect(0, 0, 30, 6), "None"));
  auto* button = d->Insert(
      std::make_unique<TButton>(TRect(2, 2, 12, 4), "~O~K", cmOK, bfDefault));
  d->SelectNext(true);
  ASSERT_TRUE(button->GetState(sfFocused));
  SetText("kept");
  TEvent e;
  e.What = evPaste;
  e.Paste.Text = "x\r";
  root.HandleEvent(e);
  EXPECT_EQ(e.What, evPaste) << "nobody took it";
  EXPECT_EQ(line->Data, "kept");
}

TEST_F(LineFixture, ValidAsksTheValidatorExceptForCancel) {
  line->SetValidator(std::make_unique<TFilterValidator>("0123456789"));
  SetText("12a4");
  // Drops the selection that SetData made; otherwise the one expected after the refusal would
  // prove nothing.
  Press({{kbHome}});
  // The letter would fail the filter, yet neither of these two commands asks the validator.
  EXPECT_TRUE(line->Valid(cmCancel));
  EXPECT_TRUE(line->Valid(cmValid));
  EXPECT_EQ(line->SelEnd, 0);
  EXPECT_FALSE(line->Valid(cmOK));
  EXPECT_EQ(line->SelStart, 0);
  EXPECT_EQ(line->SelEnd, 4) << "the refused text is selected";
  SetText("1234");
  EXPECT_TRUE(line->Valid(cmOK));
}

TEST_F(LineFixture, DrawShowsSelectionArrowsAndCursor) {
  // The line is at (2, 2), 20 wide: 18 cells of text between the arrows.
  SetText("hello");
  const TScreenBuffer& s = root.Screen;
  // The first cell is kept for the left arrow and is blank while nothing is scrolled away, so the
  // text begins at column 3.
  EXPECT_EQ(Cells(s, 2, 2, 8), " hello  ");
  EXPECT_EQ(s.At(3, 2).Attr, kInputSelected);
  EXPECT_EQ(s.At(7, 2).Attr, kInputSelected);
  EXPECT_EQ(s.At(8, 2).Attr, kInputNormal);
  // Column 3 plus the five characters of "hello".
  EXPECT_EQ(FindCursor(&root).Where, (TPoint{8, 2}));
  Press({{kbHome}, {kbRight}});
  EXPECT_EQ(s.At(3, 2).Attr, kInputNormal);
  EXPECT_EQ(FindCursor(&root).Where, (TPoint{4, 2}));
}

TEST_F(LineFixture, LongTextScrollsBehindArrows) {
  // Ten columns wide, so eight cells remain for 16 characters of text.
  auto* narrow =
      static_cast<TDialog*>(root.SubViewAt(0))
          ->Insert(std::make_unique<TInputLine>(TRect(2, 4, 12, 5), 30));
  SetText("abcdefghijklmnop", narrow);
  const TScreenBuffer& s = root.Screen;
  // Eight cells of text, all of them used: the end shows, the cursor
  // after it in the right arrow's cell.
  EXPECT_EQ(Cells(s, 2, 4, 10), "◄ijklmnop ");
  EXPECT_EQ(s.At(2, 4).Attr, kInputArrows);
  EXPECT_EQ(FindCursor(&root).Where, (TPoint{11, 4}));
  Press({{kbHome}});
  EXPECT_EQ(Cells(s, 2, 4, 10), " abcdefgh►");
  EXPECT_EQ(s.At(11, 4).Attr, kInputArrows);
  Press({{kbCtrlRight}, {kbEnd}});
  // Scrolled just far enough to show the end: 16 characters less 8 cells.
  EXPECT_EQ(narrow->FirstPos, 8);
  // A press on the left arrow scrolls back while held.
  root.MouseAt(evMouseDown, {2, 4});
  root.MouseAt(evMouseAuto, {2, 4});
  root.MouseAt(evMouseUp, {2, 4});
  root.DispatchAll();
  // One step for the press and one for the repeat while it is held: 8 to 6.
  EXPECT_EQ(narrow->FirstPos, 6);
}

TEST_F(LineFixture, EditsScrollNoFurtherThanTheTextAndTheCursorNeed) {
  auto* narrow =
      static_cast<TDialog*>(root.SubViewAt(0))
          ->Insert(std::make_unique<TInputLine>(TRect(2, 4, 12, 5), 30));
  narrow->Select();
  // Eight cells of text; the long text fills them twice over and starts
  // out scrolled to its end, the short one fits.
  const std::string kLong = "abcdefghijklmnop";
  const std::string kShort = "abcdef";
  // keys, then n times key.
  const auto then = [](std::vector<Key> keys, int n, Key key) {
    keys.insert(keys.end(), static_cast<size_t>(n), key);
    return keys;
  };
  const std::vector<Key> end{{kbEnd}};
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<Key> Keys;
    std::string Shown;
    int CursorX;
  };
  const Case cases[] = {
      {"typing over a long text",
       kLong,
       {Char('N'), Char('E'), Char('W')},
       " NEW      ",
       6},
      {"typing over a short text",
       kShort,
       {Char('N'), Char('E'), Char('W')},
       " NEW      ",
       6},
      {"Del of a long text", kLong, {{kbDel}}, "          ", 3},
      {"Backspace of a long text", kLong, {{kbBack}}, "          ", 3},
      {"Ctrl+Y on a long text", kLong, {{kbEnd}, kCtrlY}, "          ", 3},
      {"typing over the tail of a long text", kLong,
       then(then(end, 10, Shifted(kbLeft)), 1, Char('x')), " abcdefx  ", 10},
      {"Backspace until a long text fits", kLong, then(end, 9, {kbBack}),
       " abcdefg  ", 10},
      {"Backspace in a text that stays long", kLong, then(end, 3, {kbBack}),
       "◄fghijklm ", 11},
      {"Del until a long text fits", kLong,
       then(then(end, 10, {kbLeft}), 10, {kbDel}), " abcdef   ", 9},
      {"a text that just fits", "abcdefgh", {}, " abcdefgh ", 11},
      {"typing past the last cell",
       "abcdefgh",
       {{kbEnd}, Char('i')},
       "◄bcdefghi ",
       11},
      {"Left scrolls only to the cursor", kLong, then(end, 9, {kbLeft}),
       "◄hijklmno►", 3},
      {"Right scrolls only to the cursor", kLong,
       then({{kbHome}}, 9, {kbRight}), "◄bcdefghi►", 11},
  };
  const TScreenBuffer& s = root.Screen;
  for (const Case& c : cases) {
    SetText(c.Text, narrow);
    Press(c.Keys);
    EXPECT_EQ(Cells(s, 2, 4, 10), c.Shown) << c.Name;
    EXPECT_EQ(FindCursor(&root).Where, (TPoint{c.CursorX, 4})) << c.Name;
  }

  // New data that fits shows from its start, and so does any text once
  // the line loses the focus.
  SetText(kLong, narrow);
  SetText(kShort, narrow);
  EXPECT_EQ(Cells(s, 2, 4, 10), " abcdef   ");
  SetText(kLong, narrow);
  line->Select();
  EXPECT_EQ(Cells(s, 2, 4, 10), " abcdefgh►");
}

TEST_F(LineFixture, MousePlacesSelectsAndDoubleClickSelectsAll) {
  SetText("hello world");
  // Text starts at column 3.
  root.MouseAt(evMouseDown, {6, 2});
  root.MouseAt(evMouseUp, {6, 2});
  root.DispatchAll();
  EXPECT_EQ(line->CurPos, 3);
  EXPECT_EQ(line->SelEnd - line->SelStart, 0);
  root.MouseAt(evMouseDown, {4, 2});
  root.MouseAt(evMouseMove, {7, 2});
  root.MouseAt(evMouseMove, {9, 2});
  root.MouseAt(evMouseUp, {9, 2});
  root.DispatchAll();
  // Pressed at column 4 and dragged to column 9, which gives positions 1 and 6 and selects "ello
  // ".
  EXPECT_EQ(line->SelStart, 1);
  EXPECT_EQ(line->SelEnd, 6);
  EXPECT_EQ(line->CurPos, 6);
  // The last argument marks a double click.
  root.MouseAt(evMouseDown, {5, 2}, mbLeftButton, true);
  root.MouseAt(evMouseUp, {5, 2});
  root.DispatchAll();
  EXPECT_EQ(line->SelStart, 0);
  EXPECT_EQ(line->SelEnd, 11);
  // Past the end of the text, the cursor goes to the end.
  root.MouseAt(evMouseDown, {18, 2});
  root.MouseAt(evMouseUp, {18, 2});
  root.DispatchAll();
  EXPECT_EQ(line->CurPos, 11);
}

TEST_F(LineFixture, DataRecordIsACountedStringPerLine) {
  auto* d = static_cast<TDialog*>(root.SubViewAt(0));
  line->MaxLen = 5;
  auto* other = d->Insert(std::make_unique<TInputLine>(TRect(2, 4, 12, 5), 3));
  d->Insert(
      std::make_unique<TButton>(TRect(14, 3, 24, 5), "O~K~", cmOK, bfDefault));
  EXPECT_EQ(line->DataSize(), 6u);
  // Six bytes for the first line and four for the second; the button adds none.
  EXPECT_EQ(d->DataSize(), 10u);
  // A length beyond the capacity is cut to it.
  const uint8_t in[10] = {3, 'a', 'b', 'c', '?', '?', 9, 'x', 'y', 'z'};
  d->SetData(in);
  EXPECT_EQ(line->Data, "abc");
  EXPECT_EQ(other->Data, "xyz");
  EXPECT_EQ(other->SelStart, 0);
  EXPECT_EQ(other->SelEnd, 3);
  EXPECT_EQ(other->CurPos, 3);
  line->Data = "ab";
  uint8_t out[10];
  // The fill pattern exposes bytes that GetData leaves unwritten. The zeros expected behind "ab"
  // show that it writes the unused part of the field too.
  std::memset(out, 0xEE, sizeof out);
  d->GetData(out);
  const uint8_t expected[10] = {2, 'a', 'b', 0, 0, 0, 3, 'x', 'y', 'z'};
  EXPECT_EQ(0, std::memcmp(out, expected, sizeof out));
}

// A validator that keeps the text as a number in a 2-byte record.
class NumberTransfer : public TValidator {
 public:
  // This option makes the line hand its record over to Transfer instead of using a counted string.
  NumberTransfer() { Options |= voTransfer; }
  // Returns the record's size whatever is asked, and touches rec just to read or write the value.
  // For GetData the text must be a number that fits 16 bits, as std::stoi throws on anything that
  // is not a number.
  size_t Transfer(std::string& text, void* rec, TVTransfer how) override {
    auto* p = static_cast<uint16_t*>(rec);
    if (how == TVTransfer::GetData)
      *p = static_cast<uint16_t>(std::stoi(text));
    else if (how == TVTransfer::SetData)
      text = std::to_string(*p);
    return sizeof(uint16_t);
  }
};

TEST_F(LineFixture, TransferringValidatorOwnsTheRecord) {
  line->SetValidator(std::make_unique<NumberTransfer>());
  // Two bytes, where the line's own counted string would take 13.
  EXPECT_EQ(line->DataSize(), 2u);
  const uint16_t in = 4711;
  line->SetData(&in);
  EXPECT_EQ(line->Data, "4711");
  line->Data = "42";
  uint16_t out = 0;
  line->GetData(&out);
  EXPECT_EQ(out, 42);
}

// --- validators ---

TEST(Validators, FilterAndLookup) {
  TFilterValidator digits("0123456789");
  std::string text = "0815";
  EXPECT_TRUE(digits.IsValidInput(text, false));
  EXPECT_TRUE(digits.IsValid(text));
  text = "08a15";
  EXPECT_FALSE(digits.IsValidInput(text, false));
  EXPECT_FALSE(digits.Valid(text)) << "the error box cannot show here";
  // An empty text has no character to object to, so a filter alone does not make an input
  // compulsory.
  EXPECT_TRUE(digits.Valid(""));

  // Supplies Lookup alone; Valid comes to its answer through it.
  class Colours : public TLookupValidator {
   public:
    bool Lookup(const std::string& text) override {
      return text == "red" || text == "blue";
    }
  };
  Colours colours;
  EXPECT_TRUE(colours.Valid("red"));
  EXPECT_FALSE(colours.Valid("green"));
  // The base Lookup finds nothing and so refuses, unlike a plain TValidator, which accepts.
  TLookupValidator empty;
  EXPECT_FALSE(empty.IsValid("anything"));

  TValidator plain;
  EXPECT_TRUE(plain.Valid("anything"));
  std::string s = "x";
  // A size of 0 says that the validator keeps no record of its own; the null record is not needed
  // for that question.
  EXPECT_EQ(plain.Transfer(s, nullptr, TVTransfer::DataSize), 0u);
}

// --- dialogs and static text ---

TEST_F(CommandsKept, DialogLooksAndBehavesAsAGreyDialog) {
  test::TestRoot root{{40, 12}};
  auto* d = root.Insert(std::make_unique<TDialog>(TRect(2, 1, 26, 8), "About"));
  // A dialog can be moved and closed but offers no resizing or zooming.
  EXPECT_EQ(d->Flags, wfMove | wfClose);
  EXPECT_EQ(d->GrowMode, 0);
  EXPECT_TRUE(d->GetState(sfShadow));
  EXPECT_EQ(d->GetPalette().Size(), 32);
  EXPECT_EQ(Cells(root.Screen, 2, 1, 24), "╔═[■]═══ About ════════╗");
  EXPECT_EQ(root.Screen.At(2, 1).Attr, kFrameActive);
  EXPECT_EQ(root.Screen.At(5, 3).Attr >> 4, 0x7) << "grey inside";
}

TEST_F(CommandsKept, ADialogShrunkByTheDesktopKeepsItsControlsInside) {
  // The screen is larger than the desktop, which leaves room to enlarge it below.
  test::TestRoot root{{120, 40}};
  auto* desktop = root.Insert(std::make_unique<TDesktop>(TRect(0, 1, 80, 24)));
  auto* d =
      desktop->Insert(std::make_unique<TDialog>(TRect(20, 5, 60, 15), "Name"));
  auto* line = d->Insert(std::make_unique<TInputLine>(TRect(3, 3, 35, 4), 30));
  d->Insert(std::make_unique<TLabel>(TRect(2, 2, 10, 3), "~N~ame", line));
  // A scroll bar follows its grow mode, and stays inside even so.
  d->Insert(std::make_unique<TScrollBar>(TRect(37, 2, 38, 6)));
  d->Insert(
      std::make_unique<TButton>(TRect(8, 7, 18, 9), "O~K~", cmOK, bfDefault));
  d->Insert(std::make_unique<TButton>(TRect(22, 7, 32, 9), "Cancel", cmCancel,
                                      bfNormal));
  d->SelectNext(true);
  line->Data = "typed";
  // Data was set directly, so the line must be repainted before the picture is taken.
  line->DrawView();
  // Bounds of the frame and the controls in the dialog's own coordinates, so they stay equal when
  // the dialog merely moves.
  auto controls = [&] {
    std::vector<TRect> bounds;
    for (int i = 0; i < d->SubViewCount(); ++i)
      bounds.push_back(d->SubViewAt(i)->GetBounds());
    return bounds;
  };
  auto picture = [&] {
    std::vector<std::string> rows;
    for (int y = 1; y < 24; ++y)
      rows.push_back(Cells(root.Screen, 0, y, 80));
    return rows;
  };
  const std::vector<TRect> placed = controls();
  const std::vector<std::string> shown = picture();

  desktop->Locate(TRect(0, 1, 120, 39));
  EXPECT_EQ(d->GetBounds(), TRect(20, 5, 60, 15));
  EXPECT_EQ(controls(), placed);
  // 30 x 6: the dialog fills the desktop, every control inside its frame.
  desktop->Locate(TRect(0, 1, 30, 7));
  EXPECT_EQ(d->GetBounds(), TRect(0, 0, 30, 6));
  EXPECT_EQ(d->Frame->GetBounds(), TRect(0, 0, 30, 6));
  for (int i = 0; i < d->SubViewCount(); ++i) {
    const TRect r = d->SubViewAt(i)->GetBounds();
    // The frame covers the border itself, so the test for the inside does not apply to it.
    if (d->SubViewAt(i) != d->Frame) {
      // Inside a 30 x 6 frame are columns 1 to 28 and rows 1 to 4. The right and lower bounds are
      // exclusive, hence 29 and 5. The buttons, placed on row 7, have to move up for this.
      EXPECT_TRUE(r.a.x >= 1 && r.a.y >= 1 && r.b.x <= 29 && r.b.y <= 5)
          << i << ": " << r.a.x << ',' << r.a.y << ' ' << r.b.x << ',' << r.b.y;
    }
  }
  EXPECT_EQ(Cells(root.Screen, 0, 1, 30), "╔═[■]═══════ Name ═══════════╗");
  for (int y = 2; y < 6; ++y) {
    EXPECT_EQ(Cells(root.Screen, 0, y, 1), "║") << y;
    EXPECT_EQ(Cells(root.Screen, 29, y, 1), "║") << y;
  }
  EXPECT_EQ(Cells(root.Screen, 0, 6, 1), "╚");
  desktop->Locate(TRect(0, 1, 80, 24));
  EXPECT_EQ(d->GetBounds(), TRect(20, 5, 60, 15));
  // The exact old places must return, although the smaller size had pushed the controls together.
  EXPECT_EQ(controls(), placed);
  const std::vector<std::string> back = picture();
  for (size_t y = 0; y < shown.size(); ++y)
    EXPECT_EQ(back[y], shown[y]) << "line " << y + 1;
  EXPECT_EQ(line->Data, "typed");
}

TEST_F(CommandsKept, FramedStaticTextOutlinedByTheDialogFrame) {
  test::TestRoot root{{30, 12}};
  auto* d = root.Insert(std::make_unique<TDialog>(TRect(0, 0, 24, 11), ""));
  auto* text = d->Insert(std::make_unique<TStaticText>(TRect(1, 1, 23, 6), ""));
  // Set after the insert, so the dialog is drawn again for its frame to take the outline up.
  text->Options |= ofFramed;
  d->DrawView();
  // The text ends with row 5, so its lower outline runs along row 6 and joins the dialog's double
  // frame at both sides.
  EXPECT_EQ(Cells(root.Screen, 0, 6, 24), "╟──────────────────────╢");
  EXPECT_EQ(Cells(root.Screen, 0, 5, 24), "║                      ║");
}

TEST_F(CommandsKept, StaticTextWrapsCentresAndBlanksTheRest) {
  test::TestRoot root{{30, 12}};
  auto* d = root.Insert(std::make_unique<TDialog>(TRect(0, 0, 20, 10), ""));
  // The \x03 stands in a literal of its own because the C of "Centred" is a hex digit and would be
  // read as part of the escape.
  d->Insert(
      std::make_unique<TStaticText>(TRect(2, 2, 14, 8),
                                    "\x03"
                                    "Centred\rleft aligned words wrap here"));
  // Seven characters in twelve columns leave five blanks, two on the left and three on the right.
  // The line after \r is no longer centred.
  const std::vector<std::string> rows{"  Centred   ", "left aligned",
                                      "words wrap  ", "here        ",
                                      "            ", "            "};
  for (int y = 0; y < 6; ++y)
    EXPECT_EQ(Cells(root.Screen, 2, 2 + y, 12), rows[y]) << y;
}

TEST(WrapText, BreaksAtBlanksOrInsideLongWords) {
  // Empty text still gives one row. The blank at a break is dropped, so widths 7 and 8 split "one
  // two three" alike; \r\n counts as one break, and two \r in a row leave an empty row between
  // them.
  const struct {
    const char* Text;
    int Width;
    std::vector<std::string> Rows;
  } cases[] = {
      {"", 5, {""}},
      {"short", 10, {"short"}},
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 8, {"one two", "three"}},
      {"abcdefghijklm", 5, {"abcde", "fghij", "klm"}},
      {"a\rb\r\rc", 5, {"a", "b", "", "c"}},
      {"a\r\nb", 5, {"a", "b"}},
      {"\x03mid\rleft", 9, {"mid", "left"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> rows;
    for (const TTextRow& r : WrapText(c.Text, c.Width))
      rows.push_back(r.Text);
    EXPECT_EQ(rows, c.Rows) << c.Text;
  }
  // At width 5 the first line breaks into "one" and "two", which share its centring; "three" has
  // no mark of its own.
  const auto rows = WrapText("\x03one two\rthree", 5);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].Centered);
  EXPECT_TRUE(rows[1].Centered) << "a centred line stays centred when wrapped";
  EXPECT_FALSE(rows[2].Centered);
}

}  // namespace
