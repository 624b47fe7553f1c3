// Lists: the list viewer's keys, mouse, columns, colours and scroll bars,
// the list box and its data record, and the history lists with their
// popup.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/screen_text.h"
#include "support/test_root.h"
#include "tui/dialogs/dialog.h"
#include "tui/dialogs/history.h"
#include "tui/dialogs/input_line.h"
#include "tui/dialogs/list_box.h"
#include "tui/dialogs/list_viewer.h"
#include "tui/objects/counted_str.h"
#include "tui/objects/string_collection.h"
#include "tui/widgets/scroll_bar.h"

namespace {

// The grey dialog's part of the application palette, as a dialog maps it.
std::string DialogColours() {
  // Entry n of this palette is the byte 31 + n, so entry 1 holds 32 and entry 32 holds 63. The
  // entry numbers noted beside the colour checks below go through this step: 26 becomes 57 in the
  // application palette.
  std::string p;
  for (int i = 32; i < 64; ++i)
    p += static_cast<char>(i);
  return p;
}

// Cells from..from+width-1 of line y, as text.
std::string Cells(const TScreenBuffer& screen, int y, int from, int width) {
  std::string text;
  for (int x = from; x < from + width; ++x) {
    const uint8_t c = screen.At(x, y).Char;
    const std::string_view glyph = test::GlyphOf(c);
    // When GlyphOf returns an empty view the byte stands as it is. A glyph may take several bytes
    // in UTF-8, so the result can hold more than width bytes.
    text += glyph.empty() ? std::string(1, static_cast<char>(c))
                          : std::string(glyph);
  }
  return text;
}

// A group in the dialog's colours that notes the lists' choices and the
// keys nobody took.
class Owner : public TGroup {
 public:
  using TGroup::TGroup;
  TPalette GetPalette() const override { return TPalette(colours_); }
  // The choice is noted before the group passes the broadcast on, but keys are counted after it: a
  // view that takes a key clears the event, so one that still reads evKeyDown was taken by nobody.
  void HandleEvent(TEvent& event) override {
    if (event.What == evBroadcast &&
        event.Message.Command == cmListItemSelected) {
      // InfoPtr is untyped, so this cast holds only while the sender of cmListItemSelected passes
      // the list itself.
      auto* list = static_cast<TListViewer*>(event.Message.InfoPtr);
      Chosen.emplace_back(list, list->Focused);
    }
    TGroup::HandleEvent(event);
    if (event.What == evKeyDown)
      ++Unhandled;
  }

  // The focused item is copied at the moment of the broadcast, so later moves of the list don't
  // alter an entry. Neither this nor Unhandled is ever reset; a test reads running totals.
  std::vector<std::pair<TListViewer*, int>> Chosen;
  int Unhandled = 0;

 private:
  std::string colours_ = DialogColours();
};

class Numbers : public TListViewer {
 public:
  using TListViewer::TListViewer;
  std::string GetText(int item, int maxLen) override {
    return ("Item " + std::to_string(item)).substr(0, maxLen);
  }
};

// Something else in the group that can take the focus.
class Other : public TView {
 public:
  Other() : TView(TRect(0, 19, 1, 20)) { Options |= ofSelectable; }
};

// Members are initialised in the order declared, and owner needs root as other needs owner, so
// this order must stay. The plain pointers only watch views whose ownership went into the tree
// with Insert.
struct ListFixture : ::testing::Test {
  test::TestRoot root{{40, 20}};
  Owner* owner = root.Insert(std::make_unique<Owner>(TRect(0, 0, 40, 20)));
  Other* other = owner->Insert(std::make_unique<Other>());

  // A list at (2, 1), width wide and rows high, with a vertical bar at
  // its right.
  Numbers* MakeList(int16_t cols, int width, int rows, int range) {
    // The bar comes first because the list's constructor takes it. For a width of 20 it stands in
    // column 22, next to the list's last column, 21. The tests send keys without selecting the
    // list, so they rely on its insertion making it current.
    vbar = owner->Insert(
        std::make_unique<TScrollBar>(TRect(2 + width, 1, 3 + width, 1 + rows)));
    auto* list = owner->Insert(std::make_unique<Numbers>(
        TRect(2, 1, 2 + width, 1 + rows), cols, nullptr, vbar));
    list->SetRange(range);
    return list;
  }
  std::string Row(int y, int from, int width) const {
    return Cells(root.Screen, y, from, width);
  }
  uint8_t AttrAt(int x, int y) const { return root.Screen.At(x, y).Attr; }

  TScrollBar* vbar = nullptr;
};

// Cols, Focused and Top describe the list before Key arrives, the Want fields after it. Handled is
// false for a key the list must leave to its owner.
struct KeyCase {
  int16_t Cols;
  int Focused, Top;
  KeyCode Key;
  int WantFocused, WantTop;
  bool Handled;
};

class ListKeys : public ListFixture,
                 public ::testing::WithParamInterface<KeyCase> {};

// Five rows of twenty items; two columns show ten at once.
TEST_P(ListKeys, MoveTheFocusAndKeepItInSight) {
  const KeyCase& c = GetParam();
  Numbers* list = MakeList(c.Cols, c.Cols == 1 ? 20 : 30, 5, 20);
  list->FocusItem(c.Focused);
  // TopItem is set after FocusItem, which scrolls by itself: focusing 9 in five rows would give
  // top 5, while the Home case needs 6.
  list->TopItem = c.Top;
  root.Key(c.Key);
  root.DispatchAll();
  EXPECT_EQ(list->Focused, c.WantFocused);
  EXPECT_EQ(list->TopItem, c.WantTop);
  EXPECT_EQ(owner->Unhandled, c.Handled ? 0 : 1);
  EXPECT_EQ(vbar->Value, c.WantFocused);
}

// One column scrolls just far enough: focusing 5 in five rows makes the top 1. Two columns scroll
// by whole columns: item 12 lies in the column starting at 10, which becomes the right one, so the
// top is 5. Targets are held to the range, as when Left from 2 gives 0 rather than -3, and a key
// that can't move further still counts as handled.
INSTANTIATE_TEST_SUITE_P(
    ListViewer,
    ListKeys,
    ::testing::Values(KeyCase{1, 0, 0, kbDown, 1, 0, true},
                      KeyCase{1, 0, 0, kbUp, 0, 0, true},
                      KeyCase{1, 4, 0, kbDown, 5, 1, true},
                      KeyCase{1, 0, 0, kbPgDn, 5, 1, true},
                      KeyCase{1, 12, 8, kbPgUp, 7, 7, true},
                      KeyCase{1, 2, 0, kbEnd, 4, 0, true},
                      KeyCase{1, 9, 6, kbHome, 6, 6, true},
                      KeyCase{1, 3, 0, kbCtrlPgDn, 19, 15, true},
                      KeyCase{1, 19, 15, kbCtrlPgUp, 0, 0, true},
                      KeyCase{1, 19, 15, kbDown, 19, 15, true},
                      KeyCase{1, 3, 0, kbRight, 3, 0, false},
                      KeyCase{1, 3, 0, kbLeft, 3, 0, false},
                      KeyCase{1, 3, 0, kbF2, 3, 0, false},
                      KeyCase{2, 1, 0, kbRight, 6, 0, true},
                      KeyCase{2, 6, 0, kbLeft, 1, 0, true},
                      KeyCase{2, 2, 0, kbLeft, 0, 0, true},
                      KeyCase{2, 7, 0, kbRight, 12, 5, true},
                      KeyCase{2, 0, 0, kbPgDn, 10, 5, true},
                      KeyCase{2, 3, 0, kbEnd, 9, 0, true},
                      KeyCase{2, 17, 10, kbHome, 10, 10, true},
                      KeyCase{2, 12, 10, kbUp, 11, 10, true},
                      KeyCase{2, 10, 10, kbUp, 9, 5, true}));

TEST_F(ListFixture, ColumnsShowItemsDownwardsWithDividers) {
  // 21 cells in two columns of 11: the first column's divider at 10.
  Numbers* list = MakeList(2, 21, 3, 5);
  // With three rows, item 4 is the second of the second column. That column starts at 2 + 11 = 13
  // and opens with a blank, so its text begins at (14, 2), the cell whose colour is checked below.
  list->FocusItem(4);
  EXPECT_EQ(Row(1, 2, 21), " Item 0   │ Item 3   ");
  EXPECT_EQ(Row(2, 2, 21), " Item 1   │ Item 4   ");
  EXPECT_EQ(Row(3, 2, 21), " Item 2   │          ");
  // Focused (list focused 27 -> 0x2F), normal (26 -> 0x30), divider
  // (29 -> 0x31).
  EXPECT_EQ(AttrAt(14, 2), 0x2F);
  EXPECT_EQ(AttrAt(3, 1), 0x30);
  EXPECT_EQ(AttrAt(12, 1), 0x31);
  // Without the focus the focused item shows in the selected colour
  // (28 -> 0x3E).
  other->Select();
  EXPECT_EQ(AttrAt(14, 2), 0x3E);
  EXPECT_EQ(AttrAt(3, 1), 0x30);
}

TEST_F(ListFixture, TextsAreCutToTheColumnAndScrollSideways) {
  auto* hbar =
      owner->Insert(std::make_unique<TScrollBar>(TRect(2, 10, 10, 11)));
  auto* list = owner->Insert(
      std::make_unique<Numbers>(TRect(2, 1, 8, 4), 1, hbar, nullptr));
  list->SetRange(12);
  // Three rows ending at item 11 put item 9 on top, so the rows show 9, 10 and 11.
  list->FocusItem(11);
  EXPECT_EQ(hbar->PgStep, 6);
  // Six cells: a blank, then five of the text.
  EXPECT_EQ(Row(1, 2, 6), " Item ");
  // The bar's value is the number of characters skipped: 2 drops "It" from each text. The list
  // isn't called here, so it has to redraw on the bar's change alone.
  hbar->SetParams(2, 0, 5, 6, 1);
  EXPECT_EQ(Row(1, 2, 6), " em 9 ");
  EXPECT_EQ(Row(3, 2, 6), " em 11");
}

TEST_F(ListFixture, ClicksFocusTheItemUnderTheMouse) {
  Numbers* list = MakeList(2, 30, 5, 20);
  other->Select();
  // The second column starts at 2 + 16; the first click focuses the list
  // and the item at once.
  root.MouseAt(evMouseDown, {19, 3});
  // Row 3 is the third line of the list, so the click means item 5 + 2 = 7.
  root.MouseAt(evMouseUp, {19, 3});
  root.DispatchAll();
  EXPECT_EQ(owner->Current, list);
  EXPECT_EQ(list->Focused, 7);
  // Below the last item focuses the last one.
  list->SetRange(8);
  root.MouseAt(evMouseDown, {19, 5});
  // This cell would be item 5 + 4 = 9, but a range of 8 ends at 7.
  root.MouseAt(evMouseUp, {19, 5});
  root.DispatchAll();
  EXPECT_EQ(list->Focused, 7);
  EXPECT_TRUE(owner->Chosen.empty());
}

TEST_F(ListFixture, DraggingFollowsTheMouseAndScrollsOutside) {
  Numbers* list = MakeList(1, 20, 5, 20);
  root.MouseAt(evMouseDown, {5, 1});
  root.MouseAt(evMouseMove, {5, 4});
  // Below the list the focus moves one item every second repeat.
  root.MouseAt(evMouseMove, {5, 9});
  // Four repeats make two steps, from item 3 to 5, and the top follows to 1 to keep item 5 on the
  // last row.
  for (int i = 0; i < 4; ++i)
    root.MouseAt(evMouseAuto, {5, 9});
  root.MouseAt(evMouseUp, {5, 9});
  root.DispatchAll();
  EXPECT_EQ(list->Focused, 5);
  EXPECT_EQ(list->TopItem, 1);
  // Above it, back up.
  root.MouseAt(evMouseDown, {5, 1});
  root.MouseAt(evMouseMove, {5, 0});
  // The press on the first row took item 1, the top one by now. Two repeats make one step, up to
  // item 0.
  for (int i = 0; i < 2; ++i)
    root.MouseAt(evMouseAuto, {5, 0});
  root.MouseAt(evMouseUp, {5, 0});
  root.DispatchAll();
  EXPECT_EQ(list->Focused, 0);
  EXPECT_EQ(list->TopItem, 0);
  EXPECT_TRUE(owner->Chosen.empty());
}

TEST_F(ListFixture, SpaceAndDoubleClickChooseTheItem) {
  Numbers* list = MakeList(1, 20, 5, 3);
  root.MouseAt(evMouseDown, {5, 2});
  root.MouseAt(evMouseUp, {5, 2});
  // The last argument marks the press as the second of a double click. The plain click before it
  // must not choose, so the size checked below is 1 and not 2.
  root.MouseAt(evMouseDown, {5, 2}, mbLeftButton, true);
  root.MouseAt(evMouseUp, {5, 2});
  root.DispatchAll();
  ASSERT_EQ(owner->Chosen.size(), 1u);
  EXPECT_EQ(owner->Chosen[0], (std::pair<TListViewer*, int>{list, 1}));
  // A double click past the last item only focuses the last.
  root.MouseAt(evMouseDown, {5, 5}, mbLeftButton, true);
  root.MouseAt(evMouseUp, {5, 5});
  root.DispatchAll();
  EXPECT_EQ(list->Focused, 2);
  EXPECT_EQ(owner->Chosen.size(), 1u);
  root.Key(kbSpace);
  root.DispatchAll();
  ASSERT_EQ(owner->Chosen.size(), 2u);
  EXPECT_EQ(owner->Chosen[1], (std::pair<TListViewer*, int>{list, 2}));
  EXPECT_EQ(owner->Unhandled, 0);
  // An empty list chooses nothing and leaves Space to others.
  list->SetRange(0);
  root.Key(kbSpace);
  root.DispatchAll();
  EXPECT_EQ(owner->Chosen.size(), 2u);
  EXPECT_EQ(owner->Unhandled, 1);
}

TEST_F(ListFixture, TheWheelMovesThreeItemsOrThreeColumns) {
  Numbers* list = MakeList(1, 20, 5, 20);
  // The wheel event is built by hand and points at (5, 2), inside the list. Each call dispatches
  // at once, so the effect can be checked between turns.
  auto wheel = [&](uint8_t direction) {
    TEvent e;
    e.What = evMouseWheel;
    e.Mouse.Where = {5, 2};
    e.Mouse.Wheel = direction;
    root.Events.push_back(e);
    root.DispatchAll();
  };
  // The steps go 0, 3, 6. Item 6 on the last of five rows makes the top 2.
  wheel(mwDown);
  wheel(mwDown);
  EXPECT_EQ(list->Focused, 6);
  EXPECT_EQ(list->TopItem, 2);
  wheel(mwUp);
  EXPECT_EQ(list->Focused, 3);
  // With more than one column a turn moves three columns of five rows, so 3 + 15 = 18.
  list->NumCols = 2;
  wheel(mwDown);
  EXPECT_EQ(list->Focused, 18);
}

TEST_F(ListFixture, TheVerticalBarFollowsTheFocusAndLeadsIt) {
  Numbers* list = MakeList(1, 20, 5, 20);
  EXPECT_EQ(vbar->MaxVal, 19);
  // In one column a page step is one less than the five rows, while the range of 20 makes the
  // highest value 19.
  EXPECT_EQ(vbar->PgStep, 4);
  EXPECT_EQ(vbar->ArStep, 1);
  list->FocusItem(7);
  EXPECT_EQ(vbar->Value, 7);
  // The link works both ways: setting the bar moves the focus. Item 12 lands on the last row, so
  // the top is 12 - 4 = 8.
  vbar->SetValue(12);
  EXPECT_EQ(list->Focused, 12);
  EXPECT_EQ(list->TopItem, 8);
  EXPECT_EQ(Row(5, 2, 8), " Item 12");
  // A shorter range pulls the focus and the bar in.
  list->SetRange(10);
  EXPECT_EQ(list->Focused, 9);
  EXPECT_EQ(vbar->MaxVal, 9);
  EXPECT_EQ(vbar->Value, 9);
  // A click on the bar focuses the list and moves it.
  other->Select();
  root.MouseAt(evMouseDown, {22, 1});
  root.MouseAt(evMouseUp, {22, 1});
  root.DispatchAll();
  EXPECT_EQ(owner->Current, list);
  EXPECT_EQ(list->Focused, 8);
}

TEST_F(ListFixture, BarsStepByColumnsAndShowOnlyWhileActive) {
  Numbers* list = MakeList(2, 30, 5, 20);
  // With several columns a page is rows times columns, 5 * 2, and an arrow step is one column of
  // 5.
  EXPECT_EQ(vbar->PgStep, 10);
  EXPECT_EQ(vbar->ArStep, 5);
  list->SetState(sfActive, false);
  EXPECT_FALSE(vbar->GetState(sfVisible));
  list->SetState(sfActive, true);
  EXPECT_TRUE(vbar->GetState(sfVisible));
}

// --- list boxes ---

struct ListBoxFixture : ListFixture {
  ListBoxFixture() {
    // The words go in out of order, yet the tests expect apple, fig, pear, because the collection
    // sorts them. It owns the strings that NewStr makes.
    for (const char* s : {"pear", "apple", "fig"})
      fruit.Insert(NewStr(s));
    vbar = owner->Insert(std::make_unique<TScrollBar>(TRect(12, 1, 13, 5)));
    box =
        owner->Insert(std::make_unique<TListBox>(TRect(2, 1, 12, 5), 1, vbar));
  }
  // Members of this struct are destroyed before those of ListFixture, so the fruit is gone before
  // root takes the box down. The box must therefore not touch its collection when it is destroyed.
  TStringCollection fruit;
  TListBox* box;
};

TEST_F(ListBoxFixture, ShowsTheCollectionItDoesNotOwn) {
  EXPECT_EQ(Row(1, 2, 10), "          ");
  box->NewList(&fruit);
  EXPECT_EQ(box->Range, 3);
  EXPECT_EQ(Row(1, 2, 10), " apple    ");
  EXPECT_EQ(Row(3, 2, 10), " pear     ");
  EXPECT_EQ(box->GetText(2, 2), "pe");
  // Taking the list away empties the box but not the collection, whose count is still 3
  // afterwards.
  box->NewList(nullptr);
  EXPECT_EQ(box->Range, 0);
  EXPECT_EQ(Row(1, 2, 10), "          ");
  EXPECT_EQ(fruit.Count(), 3);
}

TEST_F(ListBoxFixture, TheRecordIsTheListAndTheFocusedItem) {
  EXPECT_EQ(box->DataSize(), sizeof(TListBoxRec));
  struct Case {
    int16_t Selection;
    int16_t Focused;
  };
  // A selection outside the range moves to the nearest item: 7 becomes 2 and -3 becomes 0.
  for (Case c : {Case{1, 1}, Case{7, 2}, Case{-3, 0}}) {
    TListBoxRec in{&fruit, c.Selection};
    box->SetData(&in);
    // The record starts with values no case expects, so a GetData that wrote nothing would fail.
    TListBoxRec out{nullptr, -1};
    box->GetData(&out);
    EXPECT_EQ(out.List, &fruit);
    EXPECT_EQ(out.Selection, c.Focused) << c.Selection;
  }
  EXPECT_EQ(Row(3, 2, 10), " pear     ");
  TListBoxRec none{nullptr, 4};
  box->SetData(&none);
  EXPECT_EQ(box->Range, 0);
  EXPECT_EQ(box->Focused, 0);
}

TEST_F(ListBoxFixture, AGroupHandsEachBoxItsPartOfTheRecord) {
  TStringCollection digits;
  for (const char* s : {"1", "2"})
    digits.Insert(NewStr(s));
  auto* second = owner->Insert(
      std::make_unique<TListBox>(TRect(20, 1, 30, 5), 1, nullptr));
  // The two records lie back to back in the order the boxes were inserted. The scroll bar and the
  // other view take no share, or First would not line up with the first box.
  struct {
    TListBoxRec First, Second;
  } in{{&fruit, 2}, {&digits, 1}}, out{};
  owner->SetData(&in);
  owner->GetData(&out);
  EXPECT_EQ(out.First.List, &fruit);
  EXPECT_EQ(out.First.Selection, 2);
  EXPECT_EQ(out.Second.List, &digits);
  EXPECT_EQ(second->Focused, 1);
}

// --- history lists ---

struct HistoryStore : ::testing::Test {
  // The history store outlives a single test, so it is cleared on both sides to keep entries from
  // leaking into or out of one.
  void SetUp() override { ClearHistory(); }
  void TearDown() override { ClearHistory(); }
  static std::vector<std::string> Entries(uint8_t id) {
    std::vector<std::string> all;
    for (int i = 0; i < HistoryCount(id); ++i)
      all.push_back(HistoryStr(id, i));
    return all;
  }
};

using Texts = std::vector<std::string>;

TEST_F(HistoryStore, NewestFirstWithoutRepeatsOrBlanks) {
  HistoryAdd(1, "a.qvn");
  HistoryAdd(1, "b.qvn");
  HistoryAdd(1, "");
  HistoryAdd(2, "other");
  // Adding a text again moves it to the front instead of storing it twice. The blank added before
  // left no entry, and list 2 keeps its own.
  HistoryAdd(1, "a.qvn");
  EXPECT_EQ(Entries(1), (Texts{"a.qvn", "b.qvn"}));
  EXPECT_EQ(Entries(2), (Texts{"other"}));
  // An index outside the list gives an empty text, not an error.
  EXPECT_EQ(HistoryStr(1, 2), "");
  EXPECT_EQ(HistoryStr(1, -1), "");
  EXPECT_EQ(HistoryCount(3), 0);
}

TEST_F(HistoryStore, KeepsABoundedNumberDroppingTheOldest) {
  // Five more than the limit are added, so 0 to 4 fall out and "5" is the oldest one left.
  for (int i = 0; i < kMaxHistoryEntries + 5; ++i)
    HistoryAdd(7, std::to_string(i));
  ASSERT_EQ(HistoryCount(7), kMaxHistoryEntries);
  EXPECT_EQ(HistoryStr(7, 0), std::to_string(kMaxHistoryEntries + 4));
  EXPECT_EQ(HistoryStr(7, kMaxHistoryEntries - 1), "5");
}

// A dialog with a name line, its history button (list 5), a second line
// and a button.
struct HistoryFixture : HistoryStore {
  void SetUp() override {
    // The base clears the store first; done after the entries are added, it would wipe them.
    HistoryStore::SetUp();
    dialog = root.Insert(std::make_unique<TDialog>(TRect(0, 0, 40, 16), "D"));
    line = dialog->Insert(std::make_unique<TInputLine>(TRect(3, 3, 31, 4), 20));
    button = dialog->Insert(
        std::make_unique<THistory>(TRect(31, 3, 34, 4), line, 5));
    second =
        dialog->Insert(std::make_unique<TInputLine>(TRect(3, 12, 31, 13), 20));
    // The line must be current, since the tests' keys are meant for it.
    line->Select();
    line->Data = "current";
    HistoryAdd(5, "old");
    HistoryAdd(5, "newer");
  }
  const TScreenBuffer& Picture(size_t i) const { return root.Pictures.at(i); }

  test::TestRoot root{{40, 16}};
  TDialog* dialog = nullptr;
  TInputLine* line = nullptr;
  THistory* button = nullptr;
  TInputLine* second = nullptr;
};

TEST_F(HistoryFixture, TheButtonShowsItsArrowBetweenHalfBlocks) {
  button->DrawView();
  EXPECT_EQ(root.Screen.At(31, 3).Char, 0xDE);
  EXPECT_EQ(root.Screen.At(32, 3).Char, 0x19);
  EXPECT_EQ(root.Screen.At(33, 3).Char, 0xDD);
  // Sides in the history sides colour (23 -> 0x72), the arrow in the
  // history button colour (22 -> 0x20).
  EXPECT_EQ(root.Screen.At(31, 3).Attr, 0x72);
  EXPECT_EQ(root.Screen.At(32, 3).Attr, 0x20);
}

TEST_F(HistoryFixture, DownOpensThePopupUnderTheLineAtTheEarlierEntry) {
  // Opening records "current", so the popup holds current, newer, old and starts at "newer". The
  // snapshot is queued between the keys to catch the popup while it is open; the second Down then
  // reaches "old".
  root.Key(kbDown);
  root.Snapshot();
  root.Key(kbDown);
  root.Key(kbEnter);
  root.DispatchAll();
  ASSERT_EQ(root.Pictures.size(), 1u);
  // The line's own text was recorded first; the entry after it is
  // focused.
  const TScreenBuffer& shown = Picture(0);
  EXPECT_EQ(Cells(shown, 4, 2, 2), "╔═");
  EXPECT_EQ(Cells(shown, 5, 3, 9), " current ");
  EXPECT_EQ(Cells(shown, 6, 3, 9), " newer   ");
  EXPECT_EQ(Cells(shown, 7, 3, 9), " old     ");
  EXPECT_EQ(Cells(shown, 8, 2, 1), "╚");
  // The focused entry in the input line's selected colour (20 -> 0x2F).
  EXPECT_EQ(shown.At(4, 6).Attr, 0x2F);
  EXPECT_EQ(shown.At(4, 5).Attr, 0x1F);
  EXPECT_EQ(line->Data, "old");
  // The whole new text is selected, 0 to its length of 3.
  EXPECT_EQ(line->SelStart, 0);
  EXPECT_EQ(line->SelEnd, 3);
  EXPECT_EQ(dialog->Current, line);
  EXPECT_EQ(HistoryStr(5, 0), "current");
  // The popup is gone and the line shows its new text.
  EXPECT_EQ(Cells(root.Screen, 3, 4, 4), "old ");
  EXPECT_EQ(Cells(root.Screen, 5, 3, 9), "         ");
}

TEST_F(HistoryFixture, EscAndAClickOutsideCloseThePopupUnchanged) {
  root.Key(kbDown);
  root.Key(kbDown);
  root.Key(kbEsc);
  // The popup is opened again, this time from its button, so that the click at (38, 14) has one to
  // close.
  root.MouseAt(evMouseDown, {32, 3});
  root.MouseAt(evMouseUp, {32, 3});
  root.MouseAt(evMouseDown, {38, 14});
  root.MouseAt(evMouseUp, {38, 14});
  root.DispatchAll();
  EXPECT_EQ(line->Data, "current");
  EXPECT_EQ(dialog->SubViewCount(), 4) << "the frame and three controls";
}

TEST_F(HistoryFixture, AClickOnTheButtonFocusesTheLineAndADoubleClickChooses) {
  second->Select();
  root.MouseAt(evMouseDown, {32, 3});
  root.MouseAt(evMouseUp, {32, 3});
  // "old", third in the popup.
  root.MouseAt(evMouseDown, {6, 7});
  root.MouseAt(evMouseUp, {6, 7});
  root.MouseAt(evMouseDown, {6, 7}, mbLeftButton, true);
  root.MouseAt(evMouseUp, {6, 7});
  root.DispatchAll();
  EXPECT_EQ(dialog->Current, line);
  EXPECT_EQ(line->Data, "old");
}

TEST_F(HistoryFixture, AChosenEntryIsCutToTheLinesLength) {
  HistoryAdd(5, "a name much longer than twenty");
  // An empty line records nothing on opening, so the long name stays first. The popup starts at
  // the second entry, and Ctrl+PgUp goes back to the first.
  line->Data.clear();
  root.Key(kbDown);
  root.Key(kbCtrlPgUp);
  root.Key(kbEnter);
  root.DispatchAll();
  EXPECT_EQ(line->Data, "a name much longer t");
}

TEST_F(HistoryFixture, TheTextIsRecordedWhenTheLineLosesTheFocus) {
  line->Data = "left behind";
  second->Select();
  EXPECT_EQ(HistoryStr(5, 0), "left behind");
  // And when a button of the dialog is pressed.
  line->Data = "pressed";
  // The broadcast records the line's text although second has the focus. The two entries of SetUp
  // and the two recorded here make the count of 4.
  Message(dialog, evBroadcast, cmRecordHistory, nullptr);
  EXPECT_EQ(HistoryStr(5, 0), "pressed");
  EXPECT_EQ(HistoryCount(5), 4);
}

}  // namespace
