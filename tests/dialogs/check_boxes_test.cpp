// Check boxes: how they look checked, unchecked and focused, the keys,
// the mouse and the hot letters that move between and toggle them, their
// label, their place in the Tab order, and the data record of a dialog run.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "support/memory_terminal.h"
#include "support/test_root.h"
#include "tui/dialogs/button.h"
#include "tui/dialogs/check_boxes.h"
#include "tui/dialogs/dialog.h"
#include "tui/dialogs/input_line.h"
#include "tui/dialogs/label.h"
#include "tui/dialogs/validator.h"
#include "tui/widgets/application.h"
#include "tui/widgets/desktop.h"

namespace {

// Colours of the application palette the grey dialog's clusters map to.
constexpr uint8_t kClusterNormal = 0x30;
constexpr uint8_t kClusterSelected = 0x3F;
constexpr uint8_t kClusterShortcut = 0x3E;

// Cells x .. x + n - 1 of line y; the check boxes draw plain ASCII.
std::string Cells(const TScreenBuffer& screen, int x, int y, int n) {
  std::string text;
  for (int i = x; i < x + n; ++i)
    text += static_cast<char>(screen.At(i, y).Char);
  return text;
}

struct Key {
  KeyCode Code;
  uint8_t Shift = 0;
};

Key Char(char c) {
  return {CharKeyCode(c)};
}

// Bits of the value, item 0 first.
constexpr uint16_t kInclude = 1 << 0;
constexpr uint16_t kHidden = 1 << 1;
constexpr uint16_t kReadOnly = 1 << 2;

std::unique_ptr<TCheckBoxes> Options(const TRect& bounds) {
  return std::make_unique<TCheckBoxes>(
      bounds, std::vector<std::string>{"~I~nclude subdirectories",
                                       "~H~idden files", "~R~ead only"});
}

// A labelled name line, three labelled check boxes on four lines and the
// OK and Cancel buttons, at (5, 2) on a 60 x 20 screen.
struct BoxesFixture : ::testing::Test {
  static constexpr TPoint kAt{5, 2};

  BoxesFixture() {
    TView::GetCommands(savedCommands);
    auto d = std::make_unique<TDialog>(
        TRect(kAt.x, kAt.y, kAt.x + 40, kAt.y + 14), "Search");
    line = d->Insert(std::make_unique<TInputLine>(TRect(12, 2, 32, 3), 20));
    d->Insert(std::make_unique<TLabel>(TRect(2, 2, 10, 3), "~N~ame", line));
    boxes = d->Insert(Options(TRect(3, 5, 33, 9)));
    label = d->Insert(
        std::make_unique<TLabel>(TRect(2, 4, 12, 5), "~O~ptions", boxes));
    ok = d->Insert(std::make_unique<TButton>(TRect(3, 11, 13, 13), "O~K~", cmOK,
                                             bfDefault));
    cancel = d->Insert(std::make_unique<TButton>(TRect(15, 11, 25, 13),
                                                 "Cancel", cmCancel, bfNormal));
    d->SelectNext(true);
    dialog = root.Insert(std::move(d));
  }
  ~BoxesFixture() override { TView::SetCommands(savedCommands); }

  TPoint Global(TPoint local) const { return kAt + local; }
  // The screen position of a cell of the boxes.
  TPoint At(int x, int item) const {
    return Global(boxes->Origin + TPoint{x, item});
  }
  void Press(const std::vector<Key>& keys) {
    for (const Key& k : keys)
      root.Key(k.Code, k.Shift);
    root.DispatchAll();
  }
  void Click(int x, int item) {
    root.MouseAt(evMouseDown, At(x, item));
    root.MouseAt(evMouseUp, At(x, item));
    root.DispatchAll();
  }
  std::string Line(int item) const {
    const TPoint p = At(0, item);
    return Cells(root.Screen, p.x, p.y, boxes->Size.x);
  }
  uint8_t Attr(int x, int item) const {
    const TPoint p = At(x, item);
    return root.Screen.At(p.x, p.y).Attr;
  }

  TCommandSet savedCommands;
  test::TestRoot root{{60, 20}};
  TDialog* dialog = nullptr;
  TInputLine* line = nullptr;
  TCheckBoxes* boxes = nullptr;
  TLabel* label = nullptr;
  TButton* ok = nullptr;
  TButton* cancel = nullptr;
};

TEST_F(BoxesFixture, EachLineShowsItsBoxAndTheFocusedOneLightsUp) {
  boxes->Value = kHidden;
  boxes->DrawView();
  ASSERT_TRUE(line->GetState(sfFocused));
  const std::vector<std::string> lines{
      " [ ] Include subdirectories   ", " [X] Hidden files             ",
      " [ ] Read only                ", "                              "};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Line(i), lines[i]) << i;
    for (int x = 0; x < boxes->Size.x; ++x) {
      const uint8_t expected =
          x == 5 && i < 3 ? kClusterShortcut : kClusterNormal;
      EXPECT_EQ(Attr(x, i), expected) << i << ", " << x;
    }
  }

  // Focused, the current item's line takes the selected colour, its
  // letter still the shortcut one, and the cursor sits in its box.
  Press({{kbTab}, {kbDown}});
  ASSERT_TRUE(boxes->GetState(sfFocused));
  EXPECT_EQ(Line(1), lines[1]);
  EXPECT_EQ(Attr(1, 1), kClusterSelected);
  EXPECT_EQ(Attr(2, 1), kClusterSelected);
  EXPECT_EQ(Attr(29, 1), kClusterSelected);
  EXPECT_EQ(Attr(5, 1), kClusterShortcut);
  EXPECT_EQ(Attr(6, 1), kClusterSelected);
  EXPECT_EQ(Attr(2, 0), kClusterNormal);
  EXPECT_EQ(Attr(2, 2), kClusterNormal);
  const TCursorState cursor = FindCursor(&root);
  EXPECT_EQ(cursor.Shape, CursorShape::Underline);
  EXPECT_EQ(cursor.Where, At(2, 1));

  // Losing the focus puts the line back in the normal colour.
  Press({{kbTab}});
  EXPECT_EQ(Attr(2, 1), kClusterNormal);
}

TEST_F(BoxesFixture, KeysMoveAndToggleWhileFocused) {
  const struct {
    const char* Name;
    std::vector<Key> Keys;
    uint16_t Value;
    int Sel;
  } cases[] = {
      {"Space toggles the current item", {{kbSpace}}, kInclude, 0},
      {"and back", {{kbSpace}, {kbSpace}}, 0, 0},
      {"Down, Space", {{kbDown}, {kbSpace}}, kHidden, 1},
      {"each item on its own",
       {{kbSpace}, {kbDown}, {kbDown}, {kbSpace}},
       kInclude | kReadOnly,
       2},
      {"Up from the first goes to the last", {{kbUp}, {kbSpace}}, kReadOnly, 2},
      {"Down from the last goes to the first",
       {{kbDown}, {kbDown}, {kbDown}, {kbSpace}},
       kInclude,
       0},
      {"Alt+letter", {{kbAltR}}, kReadOnly, 2},
      {"plain letter", {Char('h')}, kHidden, 1},
      {"shifted letter", {{CharKeyCode('H'), kbShift}}, kHidden, 1},
      {"Enter leaves the boxes alone", {{kbEnter}}, 0, 0},
  };
  for (const auto& c : cases) {
    boxes->Value = 0;
    boxes->MoveSel(0);
    boxes->Select();
    Press(c.Keys);
    root.Events.clear();
    EXPECT_EQ(boxes->Value, c.Value) << c.Name;
    EXPECT_EQ(boxes->Sel, c.Sel) << c.Name;
    EXPECT_EQ(FindCursor(&root).Where, At(2, c.Sel)) << c.Name;
  }
}

TEST_F(BoxesFixture, HotLettersFromOtherControlsAndTheLabel) {
  const struct {
    const char* Name;
    std::vector<Key> Keys;
    bool BoxesFocused;
    uint16_t Value;
    int Sel;
    std::string Typed;  // what ends up in the name line
  } cases[] = {
      {"Alt+letter from the line", {{kbAltH}}, true, kHidden, 1, ""},
      {"plain letter in the line is text", {Char('h')}, false, 0, 0, "h"},
      {"plain letter from a button",
       {{kbTab}, {kbTab}, Char('r')},
       true,
       kReadOnly,
       2,
       ""},
      {"the label focuses without toggling", {{kbAltO}}, true, 0, 0, ""},
      {"Alt+letter of the line's label leaves them",
       {{kbTab}, {kbAltN}},
       false,
       0,
       0,
       ""},
  };
  for (const auto& c : cases) {
    boxes->Value = 0;
    boxes->MoveSel(0);
    line->Data.clear();
    line->Select();
    Press(c.Keys);
    EXPECT_EQ(boxes->GetState(sfFocused), c.BoxesFocused) << c.Name;
    EXPECT_EQ(label->Light, c.BoxesFocused) << c.Name;
    EXPECT_EQ(boxes->Value, c.Value) << c.Name;
    EXPECT_EQ(boxes->Sel, c.Sel) << c.Name;
    EXPECT_EQ(line->Data, c.Typed) << c.Name;
  }
}

// Alt+letter reaches the boxes before a focused control that takes every
// key; the plain letter does not.
TEST_F(BoxesFixture, AltLetterComesBeforeAControlThatTakesEveryKey) {
  struct Greedy : TView {
    Greedy() : TView(TRect(34, 2, 38, 3)) { Options |= ofSelectable; }
    void HandleEvent(TEvent& e) override {
      TView::HandleEvent(e);
      if (e.What == evKeyDown)
        ClearEvent(e);
    }
  };
  auto* greedy = dialog->Insert(std::make_unique<Greedy>());
  greedy->Select();
  Press({Char('h')});
  EXPECT_TRUE(greedy->GetState(sfFocused));
  EXPECT_EQ(boxes->Value, 0);
  Press({{kbAltH}});
  EXPECT_TRUE(boxes->GetState(sfFocused));
  EXPECT_EQ(boxes->Value, kHidden);
}

TEST_F(BoxesFixture, AClickFocusesAndTogglesTheItemLetGoOn) {
  ASSERT_TRUE(line->GetState(sfFocused));
  Click(2, 2);
  EXPECT_TRUE(boxes->GetState(sfFocused));
  EXPECT_EQ(boxes->Sel, 2);
  EXPECT_EQ(boxes->Value, kReadOnly);
  EXPECT_EQ(Line(2).substr(0, 5), " [X] ");
  // Anywhere on the item's line, its text too.
  Click(20, 2);
  EXPECT_EQ(boxes->Value, 0);
  Click(0, 0);
  EXPECT_EQ(boxes->Value, kInclude);

  // Let go on another item: the pressed one becomes current, nothing
  // toggles.
  root.MouseAt(evMouseDown, At(2, 1));
  root.MouseAt(evMouseMove, At(2, 2));
  root.MouseAt(evMouseUp, At(2, 2));
  root.DispatchAll();
  EXPECT_EQ(boxes->Sel, 1);
  EXPECT_EQ(boxes->Value, kInclude);

  // The line below the last item holds none.
  Click(2, 3);
  EXPECT_EQ(boxes->Sel, 1);
  EXPECT_EQ(boxes->Value, kInclude);
}

TEST_F(BoxesFixture, NothingTogglesWhenTheFocusedControlKeepsTheFocus) {
  line->SetValidator(std::make_unique<TFilterValidator>("0123456789"));
  line->Options |= ofValidate;
  line->Data = "x";
  Click(2, 0);
  Press({{kbAltI}});
  EXPECT_TRUE(line->GetState(sfFocused));
  EXPECT_EQ(boxes->Value, 0);
}

TEST_F(BoxesFixture, TabPassesThroughTheBoxesInInsertionOrder) {
  const std::vector<TView*> order{boxes, ok, cancel, line};
  for (TView* expected : order) {
    Press({{kbTab}});
    EXPECT_TRUE(expected->GetState(sfFocused));
  }
  for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
    Press({{kbShiftTab}});
    EXPECT_TRUE((*it)->GetState(sfFocused));
  }
}

// --- the data record in a running dialog ---

// The record of the dialog below: the name line's counted string (11
// characters at most), then the check boxes' value.
struct SearchRecord {
  uint8_t Name[12];
  uint16_t Options;
};
static_assert(sizeof(SearchRecord) == 14, "no padding: the controls' data");

struct RunFixture : ::testing::Test {
  RunFixture() {
    terminal.WhenEmpty = [this] {
      if (Script.empty())
        return;
      auto step = std::move(Script.front());
      Script.pop_front();
      step();
    };
  }

  std::unique_ptr<TDialog> Dialog() {
    auto d = std::make_unique<TDialog>(TRect(10, 3, 50, 14), "Search");
    d->Insert(std::make_unique<TInputLine>(TRect(3, 2, 20, 3), 11));
    boxes = d->Insert(Options(TRect(3, 4, 33, 7)));
    d->Insert(std::make_unique<TButton>(TRect(3, 8, 13, 10), "O~K~", cmOK,
                                        bfDefault));
    d->Insert(std::make_unique<TButton>(TRect(15, 8, 25, 10), "Cancel",
                                        cmCancel, bfNormal));
    d->SelectNext(true);
    return d;
  }
  // Item lines as the program shows them.
  std::vector<std::string> Shown() const {
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i) {
      const TPoint p = boxes->MakeGlobal({0, i});
      lines.push_back(Cells(terminal.Shown, p.x, p.y, 5));
    }
    return lines;
  }

  test::MemoryTerminal terminal{{80, 25}};
  TApplication app{terminal, TProgram::Parts{}};
  std::deque<std::function<void()>> Script;
  TCheckBoxes* boxes = nullptr;
};

TEST_F(RunFixture, TheRecordHoldsTheValueAtTheBoxesPlace) {
  std::unique_ptr<TDialog> d = Dialog();
  EXPECT_EQ(boxes->DataSize(), sizeof(uint16_t));
  EXPECT_EQ(d->DataSize(), sizeof(SearchRecord));
  SearchRecord rec{};
  rec.Name[0] = 3;
  std::memcpy(rec.Name + 1, "abc", 3);
  rec.Options = kInclude | kReadOnly;
  std::vector<std::string> first;
  Script.push_back([&] {
    first = Shown();
    // To the boxes, check Hidden files, uncheck Include, OK.
    terminal.Key(kbTab);
    terminal.Key(kbDown);
    terminal.Key(kbSpace);
    terminal.Key(kbAltI);
    terminal.Key(kbEnter);
  });
  EXPECT_EQ(app.ExecuteDialog(std::move(d), &rec), cmOK);
  EXPECT_EQ(first, (std::vector<std::string>{" [X] ", " [ ] ", " [X] "}));
  EXPECT_EQ(rec.Options, kHidden | kReadOnly);
  EXPECT_EQ(rec.Name[0], 3);
  EXPECT_EQ(0, std::memcmp(rec.Name + 1, "abc", 3));
}

}  // namespace
