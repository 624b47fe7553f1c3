// The list window and the collection list window on an in-memory screen:
// the rows drawn and scrolled, the focus kept in range and on screen, the
// scroll bars, the keys and the mouse, the title, lists longer than 16-bit
// row numbers reach, and the stored forms byte by byte.
#include "views/list_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "support/screen_text.h"
#include "support/test_root.h"
#include "tui/objects/counted_str.h"
#include "tui/objects/string_collection.h"
#include "tui/widgets/scroll_bar.h"
#include "tui/widgets/widget_streams.h"

namespace {

// A list window over rows made when asked for: Texts[i] for the first
// rows, "row <i>" after them. It notes the rows it is asked for and the
// rows selected.
class RowsWindow : public ListWindow {
 public:
  explicit RowsWindow(const TRect& bounds) : ListWindow(bounds, "Rows", 1) {}

  std::string GetText(int32_t index) override {
    Asked.push_back(index);
    // Rows within Texts return their own string and later ones a made-up one. With Texts
    // {"short"}, row 0 is "short" and row 1 is "row 1", so a test need only spell out the rows
    // whose width matters.
    if (index < static_cast<int32_t>(Texts.size()))
      return Texts[static_cast<size_t>(index)];
    return "row " + std::to_string(index);
  }
  // Keeps every index just as it is handed over, including 0 or -1 from an empty list, so tests
  // can check the order and number of selections.
  void SelectItem(int32_t index) override { Selected.push_back(index); }

  // Turns a count into the index of the last row: 20 rows give 19, and 0 rows give -1, which
  // stands for an empty list.
  void SetRows(int32_t count) { SetLastRow(count - 1); }

  std::vector<std::string> Texts;
  // Grows with every draw and is not reset by one, so a test clears it just before the draw it
  // wants to measure.
  std::vector<int32_t> Asked;
  std::vector<int32_t> Selected;
};

// A 20 x 8 list window at the top left of a screen of its own: an
// interior of 18 x 6, so BottomLine 5 and RightCol 17.
struct ListOnScreen {
  // The default initializers of root and window run before this body, so the window is already in
  // the root when its rows are set.
  explicit ListOnScreen(int32_t rows) { window->SetRows(rows); }

  // Interior line y (0 is the first row's line), as text.
  std::string Line(int y) const {
    std::string text;
    for (int x = 1; x < window->Size.x - 1; ++x) {
      const uint8_t c = root.Screen.At(x, y + 1).Char;
      text += static_cast<char>(c == 0 ? ' ' : c);
    }
    return text;
  }
  // The whole window, line by line, with its frame and bars.
  std::vector<std::string> Picture() const {
    std::vector<std::string> lines;
    for (int y = 0; y < window->Size.y; ++y) {
      std::string text;
      for (int x = 0; x < window->Size.x; ++x) {
        const uint8_t c = root.Screen.At(x, y).Char;
        const std::string_view glyph = test::GlyphOf(c);
        // A character without a glyph of its own is copied as the single byte it is, so plain
        // letters and digits stay readable next to the frame and bar glyphs.
        text += glyph.empty() ? std::string(1, static_cast<char>(c))
                              : std::string(glyph);
      }
      lines.push_back(text);
    }
    return lines;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int y = 0; y < window->Size.y - 2; ++y)
      lines.push_back(Line(y));
    return lines;
  }
  // Dispatches after each key, so the effect of one press is complete before the next key or
  // check.
  void Press(KeyCode code) {
    root.Key(code);
    root.Dispatch();
  }
  // Here line counts from the top frame line, unlike in Line(): 1 is the first row's line and 6
  // the last interior one. Column 5 is well inside the interior, clear of the frame and the
  // vertical bar.
  void Mouse(uint16_t what,
             int line,
             uint8_t buttons = mbLeftButton,
             bool isDouble = false) {
    root.MouseAt(what, {5, line}, buttons, isDouble);
    root.Dispatch();
  }

  // Must stay declared before window: members are initialized in order of declaration, and window
  // is made by inserting into root. The root takes over the unique_ptr, so window is only a
  // borrowed pointer.
  test::TestRoot root{{30, 12}};
  RowsWindow* window =
      root.Insert(std::make_unique<RowsWindow>(TRect(0, 0, 20, 8)));
};

// The interior of the 20 x 8 window: rows padded to 18 columns.
std::string Padded(const std::string& text) {
  // The text may be at most 18 characters long, since the unsigned subtraction would wrap for a
  // longer one. "row 0" gets 13 spaces.
  return text + std::string(18 - text.size(), ' ');
}

std::vector<std::string> PaddedRows(int32_t first, int32_t count) {
  std::vector<std::string> lines;
  for (int32_t i = first; i < first + count; ++i)
    lines.push_back(Padded("row " + std::to_string(i)));
  return lines;
}

const std::string kBlank = Padded("");

TEST(ListWindowDraw, ShowsTheRowsOnScreenOnlyAndBlanksTheLinesAfterTheLast) {
  ListOnScreen s(3);
  // Drops the rows asked for while the window was being set up, so that the check below counts the
  // redraw alone.
  s.window->Asked.clear();
  s.root.Redraw();
  EXPECT_EQ(s.Picture(), (std::vector<std::string>{
                             "╔═[■]══ Rows 1═[↑]═╗",
                             "║row 0             ▲",
                             "║row 1             ■",
                             "║row 2             ▒",
                             "║                  ▒",
                             "║                  ▒",
                             "║                  ▼",
                             "╚═════════════════─┘",
                         }));
  // Each row is asked for once, from the top down, and the three blank lines ask for nothing.
  EXPECT_EQ(s.window->Asked, (std::vector<int32_t>{0, 1, 2}));

  // The focused row in palette entry 7 across the interior, the others and
  // the blank lines in entry 6.
  const uint8_t selected = s.window->GetColor(7) & 0xFF;
  const uint8_t normal = s.window->GetColor(6) & 0xFF;
  // If both palette entries gave the same attribute, the checks below could not tell a focused row
  // from another, so the test stops here.
  ASSERT_NE(selected, normal);
  for (int x = 1; x <= 18; ++x) {
    EXPECT_EQ(s.root.Screen.At(x, 1).Attr, selected) << x;
    EXPECT_EQ(s.root.Screen.At(x, 2).Attr, normal) << x;
    EXPECT_EQ(s.root.Screen.At(x, 5).Attr, normal) << x;
  }

  // However long the list, only the rows on screen are asked for.
  s.window->SetRows(1'000'000);
  // The focus lands on the bottom line: the top row becomes 500,000 - 5 = 499,995, and six rows
  // are drawn from there.
  s.window->FocusItem(500'000);
  s.window->Asked.clear();
  s.window->DrawView();
  EXPECT_EQ(s.window->Asked, (std::vector<int32_t>{499'995, 499'996, 499'997,
                                                   499'998, 499'999, 500'000}));
}

TEST(ListWindowDraw, AnEmptyListIsBlankWithoutScrollBarsAndEnterStillSelects) {
  ListOnScreen s(0);
  s.root.Redraw();
  EXPECT_EQ(s.window->LastRow, -1);
  EXPECT_EQ(s.Lines(), std::vector<std::string>(6, kBlank));
  EXPECT_FALSE(s.window->VScrollBar->GetState(sfVisible));
  EXPECT_FALSE(s.window->HScrollBar->GetState(sfVisible));
  EXPECT_TRUE(s.window->Asked.empty());

  s.Mouse(evMouseDown, 3, mbLeftButton, true);
  // A list that never had rows keeps its focus at 0, while one emptied later ends at -1, as the
  // second half of this test shows.
  EXPECT_EQ(s.window->CurRow, 0);
  EXPECT_TRUE(s.window->Selected.empty()) << "no row under the mouse";
  s.Press(kbEnter);
  // Enter passes CurRow on without checking that such a row exists. A SelectItem override
  // therefore has to cope with 0 on an empty list, and with -1 after a list was emptied.
  EXPECT_EQ(s.window->Selected, (std::vector<int32_t>{0}));

  // A list emptied from a focused row selects with the focus it was left.
  ListOnScreen emptied(4);
  emptied.window->FocusItem(2);
  emptied.window->SetRows(0);
  EXPECT_EQ(emptied.window->CurRow, -1);
  emptied.Press(kbKeypadEnter);
  EXPECT_EQ(emptied.window->Selected, (std::vector<int32_t>{-1}));
}

TEST(ListWindowScrolling, TheFocusStaysOnScreenMovingByExactlyWhatIsNeeded) {
  struct Case {
    const char* Name;
    int32_t Rows;
    std::vector<KeyCode> Keys;
    int32_t TopRow;
    int32_t CurRow;
  };
  // With six interior lines the focus can be at most five rows below TopRow. A second PgDn takes
  // it to 10 and the top to 10 - 5 = 5. From the last row, top 14 and focus 19, five Ups reach the
  // top line at 14 without scrolling; the sixth moves both to 13.
  const Case cases[] = {
      {"Down to the bottom line", 20, std::vector<KeyCode>(5, kbDown), 0, 5},
      {"one Down past it scrolls one line", 20, std::vector<KeyCode>(6, kbDown),
       1, 6},
      {"PgDn moves by the interior height less one", 20, {kbPgDn}, 0, 5},
      {"a second PgDn", 20, {kbPgDn, kbPgDn}, 5, 10},
      {"Ctrl+PgDn to the last row", 20, {kbCtrlPgDn}, 14, 19},
      {"Up above the top line puts the focus on it",
       20,
       {kbCtrlPgDn, kbUp, kbUp, kbUp, kbUp, kbUp, kbUp},
       13,
       13},
      {"Ctrl+PgUp back to the first row", 20, {kbCtrlPgDn, kbCtrlPgUp}, 0, 0},
      {"Ctrl+End focuses the bottom line", 20, {kbCtrlEnd}, 0, 5},
      {"Ctrl+Home focuses the top line",
       20,
       {kbPgDn, kbPgDn, kbCtrlHome},
       5,
       5},
      {"Ctrl+End stops at the last row above the bottom line",
       3,
       {kbCtrlEnd},
       0,
       2},
      {"Ctrl+End near the end of a long list",
       20,
       {kbCtrlPgDn, kbCtrlHome, kbCtrlEnd},
       14,
       19},
  };
  for (const Case& c : cases) {
    // Each case starts with a new window, so no focus or scroll position carries over from the
    // case before.
    ListOnScreen s(c.Rows);
    s.root.Redraw();
    for (KeyCode key : c.Keys)
      s.Press(key);
    EXPECT_EQ(s.window->TopRow, c.TopRow) << c.Name;
    EXPECT_EQ(s.window->CurRow, c.CurRow) << c.Name;
    // Checks the screen as well as the numbers: the focused row must be drawn CurRow - TopRow
    // lines down, for example 19 - 14 = 5, the bottom line.
    EXPECT_EQ(s.Line(c.CurRow - c.TopRow),
              Padded("row " + std::to_string(c.CurRow)))
        << c.Name;
  }
}

TEST(ListWindowScrolling, AShorterWindowAndAShorterListKeepTheFocusVisible) {
  ListOnScreen s(20);
  s.window->FocusItem(5);
  EXPECT_EQ(s.window->TopRow, 0);
  // The smallest window height: four interior lines.
  s.window->Locate(TRect(0, 0, 20, 6));
  s.root.Redraw();
  EXPECT_EQ(s.window->BottomLine, 3);
  // The new height leaves 6 - 2 = 4 interior lines, so keeping row 5 on the bottom line takes a
  // top row of 5 - 3 = 2.
  EXPECT_EQ(s.window->TopRow, 2);
  EXPECT_EQ(s.Lines(), PaddedRows(2, 4));

  // Rows going away below: the focus moves back to the new last row, and
  // the window is not scrolled back to fill itself.
  ListOnScreen shrinking(20);
  shrinking.Press(kbCtrlPgDn);
  shrinking.window->SetRows(16);
  EXPECT_EQ(shrinking.window->CurRow, 15);
  EXPECT_EQ(shrinking.window->TopRow, 14);
  // The top row stays at 14, so only rows 14 and 15 are left to show, and four blank lines fill
  // the rest of the interior.
  std::vector<std::string> lines = PaddedRows(14, 2);
  lines.insert(lines.end(), 4, kBlank);
  EXPECT_EQ(shrinking.Lines(), lines);
}

// A window grown taller after it shrank (zoomed, or its terminal shrunk
// and grown back) is full: the rows above the focused one come back
// rather than blank lines below the last row, and the focus stays in view.
TEST(ListWindowScrolling, AWindowGrownTallerLeavesNoBlankLinesBelowTheLastRow) {
  struct Case {
    const char* Name;
    int32_t Rows;
    int32_t Focus;
    int Height;
    int32_t TopRow;
  };
  const Case cases[] = {
      {"the last row focused, as tall as before", 20, 19, 8, 14},
      {"the last row focused, taller than before", 20, 19, 12, 10},
      {"a row near the end focused", 20, 18, 8, 14},
      {"a row far from the end focused", 20, 10, 8, 7},
      {"fewer rows than the taller window's lines", 8, 7, 12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ListOnScreen s(c.Rows);
    s.window->FocusItem(c.Focus);
    s.window->Locate(TRect(0, 0, 20, 6));
    s.root.Redraw();
    s.window->Locate(TRect(0, 0, 20, c.Height));
    s.root.Redraw();
    EXPECT_EQ(s.window->TopRow, c.TopRow);
    EXPECT_EQ(s.window->CurRow, c.Focus);
    const int lines = c.Height - 2;
    const int32_t shown = std::min<int32_t>(c.Rows - c.TopRow, lines);
    std::vector<std::string> expected = PaddedRows(c.TopRow, shown);
    expected.insert(expected.end(), static_cast<size_t>(lines - shown), kBlank);
    EXPECT_EQ(s.Lines(), expected);
  }
}

TEST(ListWindowRange, FocusRowsAndColumnsAreClamped) {
  struct Case {
    const char* Name;
    // A plain function pointer, so the lambdas in the table can capture nothing and act only on
    // the window they are given.
    void (*Act)(ListWindow&);
    int32_t CurRow;
    int32_t LastRow;
    int32_t LeftCol;
  };
  const Case cases[] = {
      {"focus below the first row", [](ListWindow& w) { w.FocusItem(-4); }, 0,
       19, 0},
      {"focus past the last row", [](ListWindow& w) { w.FocusItem(500); }, 19,
       19, 0},
      {"a column left of the first", [](ListWindow& w) { w.SetLeftCol(-3); }, 0,
       19, 0},
      // The horizontal bar's range then holds it to where the widest row
      // ends at the right edge.
      {"a column past the widest row on screen",
       [](ListWindow& w) { w.SetLeftCol(100); }, 0, 19, 30 - 18},
      {"a last row below -1", [](ListWindow& w) { w.SetLastRow(-7); }, -1, -1,
       0},
      {"the list shrunk below the focus",
       [](ListWindow& w) {
         w.FocusItem(12);
         w.SetLastRow(4);
       },
       4, 4, 0},
  };
  for (const Case& c : cases) {
    ListOnScreen fresh(20);
    // Makes row 0 the widest at 30 columns, so that LeftCol can go up to 30 - 18 = 12. Without a
    // wide row there would be no column to clamp to.
    fresh.window->Texts = {std::string(30, 'w')};
    fresh.root.Redraw();
    // The limit on LeftCol comes from the measured width, so the cases mean something only once
    // the draw has measured row 0.
    ASSERT_EQ(fresh.window->MaxLen, 30);
    c.Act(*fresh.window);
    EXPECT_EQ(fresh.window->CurRow, c.CurRow) << c.Name;
    EXPECT_EQ(fresh.window->LastRow, c.LastRow) << c.Name;
    EXPECT_EQ(fresh.window->LeftCol, c.LeftCol) << c.Name;
  }

  // Rows that all fit leave no column to scroll to, whatever is asked,
  // even while the window is hidden and not drawn again.
  ListOnScreen narrow(20);
  narrow.window->Texts = {"short"};
  narrow.root.Redraw();
  narrow.window->Hide();
  narrow.window->SetLeftCol(2);
  EXPECT_EQ(narrow.window->LeftCol, 0);

  ListOnScreen empty(0);
  empty.window->FocusItem(3);
  // With LastRow at -1 the two limits conflict, and the lower one wins: the focus becomes 0, not
  // -1.
  EXPECT_EQ(empty.window->CurRow, 0);
}

TEST(ListWindowMouse, LinesMapToRowsAndAPressBelowTheLastRowTakesIt) {
  ListOnScreen s(20);
  s.window->FocusItem(8);
  // Focusing row 8 scrolls the top to 8 - 5 = 3; the rows expected below are counted from this.
  ASSERT_EQ(s.window->TopRow, 3);
  // Line 0 is the top frame line and line 7 the bottom one: both are held
  // to the interior.
  EXPECT_EQ(s.window->RowAtLine(0), 3);
  EXPECT_EQ(s.window->RowAtLine(1), 3);
  EXPECT_EQ(s.window->RowAtLine(4), 6);
  EXPECT_EQ(s.window->RowAtLine(7), 8);
  EXPECT_EQ(ListOnScreen(0).window->RowAtLine(2), -1);

  ListOnScreen three(3);
  three.root.Redraw();
  EXPECT_EQ(three.window->RowAtLine(6), 2);
  three.Mouse(evMouseDown, 6);
  EXPECT_EQ(three.window->CurRow, 2);
  EXPECT_TRUE(three.window->Selected.empty()) << "a single click only focuses";
  three.Mouse(evMouseDown, 2, mbLeftButton, true);
  EXPECT_EQ(three.window->CurRow, 1);
  EXPECT_EQ(three.window->Selected, (std::vector<int32_t>{1}));
  three.Mouse(evMouseDown, 5, mbLeftButton, true);
  EXPECT_EQ(three.window->CurRow, 2);
  EXPECT_EQ(three.window->Selected, (std::vector<int32_t>{1, 2}));
  three.Mouse(evMouseDown, 1, mbRightButton);
  EXPECT_EQ(three.window->CurRow, 2) << "only the left button picks rows";
  // While the button is held the focus follows the mouse.
  three.Mouse(evMouseAuto, 1);
  EXPECT_EQ(three.window->CurRow, 0);
  // Following the mouse with the button held only moves the focus; the two selections are still
  // those of the double clicks.
  EXPECT_EQ(three.window->Selected.size(), 2u);
}

TEST(ListWindowScrollBars, FollowTheRowsAndTheWidestRowOnScreen) {
  ListOnScreen one(1);
  one.root.Redraw();
  // A single row leaves nowhere to move the focus, so the vertical bar is hidden just as for an
  // empty list.
  EXPECT_FALSE(one.window->VScrollBar->GetState(sfVisible));
  EXPECT_EQ(one.Lines()[0], Padded("row 0"));

  ListOnScreen s(20);
  s.window->FocusItem(7);
  const TScrollBar& v = *s.window->VScrollBar;
  EXPECT_TRUE(v.GetState(sfVisible));
  // The vertical bar follows the focused row, not the top row, which is 2 here. Its range is
  // therefore 0 to the last row.
  EXPECT_EQ(v.Value, 7);
  EXPECT_EQ(v.MinVal, 0);
  EXPECT_EQ(v.MaxVal, 19);
  // Equal to BottomLine, so a page on the bar is the same five rows as PgDn.
  EXPECT_EQ(v.PgStep, 5);
  EXPECT_EQ(v.ArStep, 1);

  struct Case {
    const char* Name;
    std::vector<std::string> Texts;
    bool Shown;
  };
  // The bar appears only when a row on screen is wider than the 18 interior columns. The 40 wide
  // row is row 6, one below the last visible line, and so does not count.
  const Case cases[] = {
      {"rows that fit", {}, false},
      {"a row as wide as the interior", {std::string(18, 'w')}, false},
      {"a row one wider", {std::string(19, 'w')}, true},
      {"a wide row off screen",
       {"a", "b", "c", "d", "e", "f", std::string(40, 'w')},
       false},
  };
  for (const Case& c : cases) {
    ListOnScreen t(20);
    t.window->Texts = c.Texts;
    t.root.Redraw();
    EXPECT_EQ(t.window->HScrollBar->GetState(sfVisible), c.Shown) << c.Name;
  }

  ListOnScreen wide(20);
  wide.window->Texts = {std::string(16, 'a') + "bcdefg"};
  wide.root.Redraw();
  const TScrollBar& h = *wide.window->HScrollBar;
  ASSERT_TRUE(h.GetState(sfVisible));
  // Row 0 is 16 + 6 = 22 columns wide, so four steps to the right bring its end to the right edge.
  EXPECT_EQ(h.MaxVal, 22 - 18);
  EXPECT_EQ(h.PgStep, 17);
  EXPECT_EQ(h.ArStep, 1);
  wide.Press(kbRight);
  wide.Press(kbRight);
  EXPECT_EQ(wide.window->LeftCol, 2);
  EXPECT_EQ(h.Value, 2);
  // Scrolled by two columns, the 18 on screen are columns 2 to 19: 14 of the 16 a's and then
  // "bcde", with "fg" still cut off.
  EXPECT_EQ(wide.Line(0), std::string(14, 'a') + "bcde");
  // A row is shifted even if it fits by itself: "row 1" loses its first two letters.
  EXPECT_EQ(wide.Line(1), Padded("w 1"));
  // Scrolled down to rows that all fit: the bar goes, the columns go back.
  wide.Press(kbCtrlPgDn);
  EXPECT_FALSE(h.GetState(sfVisible));
  EXPECT_EQ(wide.window->LeftCol, 0);
  EXPECT_EQ(wide.Lines(), PaddedRows(14, 6)) << "shown from the left at once";
}

TEST(ListWindowKeys, EnterAndKeypadEnterSelectTheFocusedRow) {
  ListOnScreen s(20);
  s.window->FocusItem(3);
  for (KeyCode key : {kbEnter, kbKeypadEnter}) {
    TEvent e;
    e.What = evKeyDown;
    e.KeyDown.Code = key;
    // The event is handed over directly, without the root, so the test can see that the window
    // consumed it and set What to evNothing.
    s.window->HandleEvent(e);
    EXPECT_EQ(e.What, evNothing) << key;
  }
  EXPECT_EQ(s.window->Selected, (std::vector<int32_t>{3, 3}));
  EXPECT_EQ(s.window->CurRow, 3);
}

TEST(ListWindowTitle, IsCutTo80CharactersAndShownAtOnce) {
  const std::string long100(100, 't');
  ListWindow built(TRect(0, 0, 20, 8), long100, 0);
  // The constructor cuts the title just as SetTitle does below; both ways in have to keep the
  // limit.
  EXPECT_EQ(built.Title, long100.substr(0, 80));

  ListOnScreen s(3);
  s.root.Redraw();
  s.window->SetTitle(std::string(90, 'u'));
  EXPECT_EQ(s.window->Title, std::string(80, 'u'));
  s.window->SetTitle("New");
  EXPECT_EQ(s.window->Title, "New");
  EXPECT_NE(s.Picture()[0].find(" New "), std::string::npos)
      << "the frame shows it without a redraw of the window";
}

// --- stored forms ---

std::string Le16(int value) {
  // Low byte first: 1001 becomes E9 03. A negative number comes out in two's complement, so -9
  // becomes F7 FF.
  return {static_cast<char>(value & 0xFF),
          static_cast<char>((value >> 8) & 0xFF)};
}

std::string Stored(const TStreamable& object) {
  TMemoryStream out;
  // Put writes the object's type number before its fields, unlike the Store functions, which write
  // the fields alone. The expected bytes in the tests therefore start with Le16 of the type
  // number.
  out.Put(&object);
  EXPECT_TRUE(out.Ok()) << out.Status();
  return out.Bytes();
}

std::string WindowPart(const TWindow& window) {
  TMemoryStream out;
  // Builds the expected window part with the window's own store function, so these tests pin down
  // only what a list window adds to it.
  StoreWindow(out, window);
  return out.Bytes();
}

// The four row numbers are the last eight bytes of a list window's form.
std::string WithRowNumbers(std::string bytes,
                           size_t end,
                           int top,
                           int cur,
                           int last,
                           int left) {
  // Replaces eight bytes by eight, so nothing after them moves. end is the position just past the
  // row numbers, which is not the end of the bytes when a stored list follows.
  bytes.replace(end - 8, 8, Le16(top) + Le16(cur) + Le16(last) + Le16(left));
  return bytes;
}

// Rows with a stored form of their own: a count, then each counted string.
class StoredRows : public TCountedStrings, public TStreamable {};

// Stands in front of the stored rows as their type number, so it has to fit in 16 bits and differ
// from the types registered beside it.
constexpr uint16_t kStoredRowsType = 60001;

std::unique_ptr<TStreamable> LoadStoredRows(TStream& s) {
  auto rows = std::make_unique<StoredRows>();
  const uint16_t count = s.Read16();
  // Also stops at the first failed read, so a cut stream does not run on through the whole stored
  // count.
  for (uint16_t i = 0; i < count && s.Ok(); ++i)
    rows->Insert(NewStr(s.ReadStr()));
  return rows;
}

void StoreStoredRows(TStream& s, const TStreamable& object) {
  // The cast relies on the registration in SetUp, which ties this function to StoredRows only.
  const auto& rows = static_cast<const StoredRows&>(object);
  // Count and strings have to be written in the order LoadStoredRows reads them. The count has 16
  // bits, so the test lists must stay below 65,536 rows.
  s.Write16(static_cast<uint16_t>(rows.Count()));
  rows.ForEach([&](char* row) { s.WriteStr(StrOf(row)); });
}

std::unique_ptr<StoredRows> RowsOf(const std::vector<std::string>& texts) {
  auto rows = std::make_unique<StoredRows>();
  for (const std::string& t : texts)
    rows->Insert(NewStr(t));
  return rows;
}

struct ListWindowStreams : ::testing::Test {
  // Runs before every test of this fixture, so the registrations have to stand being repeated
  // within one process.
  void SetUp() override {
    RegisterWidgetTypes();
    RegisterListWindows();
    RegisterType(TStreamRec{kStoredRowsType,
                            std::type_index(typeid(StoredRows)), LoadStoredRows,
                            StoreStoredRows});
  }
};

TEST_F(ListWindowStreams, AListWindowStoresItsWindowBarsAndRowNumbers) {
  ListWindow window(TRect(2, 3, 32, 13), "List", 4);
  // Sets the fields directly, past the clamping of FocusItem and SetLeftCol, so that four
  // different numbers reach the stream and a mixed-up order would show.
  window.LastRow = 19;
  window.CurRow = 12;
  window.TopRow = 7;
  window.LeftCol = 2;
  // Type 1001; the frame is sub-view 1, the bars 2 and 3.
  const std::string expected = Le16(1001) + WindowPart(window) + Le16(2) +
                               Le16(3) + Le16(7) + Le16(12) + Le16(19) +
                               Le16(2);
  const std::string bytes = Stored(window);
  EXPECT_EQ(bytes, expected);

  TMemoryStream in(bytes);
  const std::unique_ptr<ListWindow> back = in.GetAs<ListWindow>();
  ASSERT_NE(back, nullptr) << in.Status();
  // The load must take exactly the bytes the store wrote; a leftover would be misread as the next
  // object in a longer stream.
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(std::type_index(typeid(*back)),
            std::type_index(typeid(ListWindow)));
  EXPECT_EQ(back->GetBounds(), TRect(2, 3, 32, 13));
  EXPECT_EQ(back->Title, "List");
  EXPECT_EQ(back->Number, 4);
  // Stored references count sub-views from 1 and SubViewAt counts from 0, so the stored 2 and 3
  // are the sub-views at 1 and 2.
  EXPECT_EQ(back->HScrollBar, back->SubViewAt(1));
  EXPECT_EQ(back->VScrollBar, back->SubViewAt(2));
  EXPECT_FALSE(back->HScrollBar->Vertical());
  EXPECT_TRUE(back->VScrollBar->Vertical());
  EXPECT_EQ(back->TopRow, 7);
  EXPECT_EQ(back->CurRow, 12);
  EXPECT_EQ(back->LastRow, 19);
  // No row has been measured yet: the horizontal bar stays hidden and the
  // rows start at their first column.
  EXPECT_EQ(back->LeftCol, 0);
  // -1 means that no row has been measured. The bottom line and right column are still 0 too, as
  // the loaded window has not been drawn.
  EXPECT_EQ(back->MaxLen, -1);
  EXPECT_EQ(back->BottomLine, 0);
  EXPECT_EQ(back->RightCol, 0);
  EXPECT_TRUE(back->VScrollBar->GetState(sfVisible));
  EXPECT_EQ(back->VScrollBar->MaxVal, 19);
  EXPECT_FALSE(back->HScrollBar->GetState(sfVisible));
}

TEST_F(ListWindowStreams, LoadedRowNumbersAreKeptInRangeAndDamageFailsCleanly) {
  ListWindow window(TRect(0, 0, 30, 10), "List", 0);
  const std::string bytes = Stored(window);

  // The stored -9 and -4 have to be read back as signed 16-bit numbers; read as unsigned they
  // would be large and not be held to -1 and 0.
  TMemoryStream patched(WithRowNumbers(bytes, bytes.size(), 0, 0, -9, -4));
  const std::unique_ptr<ListWindow> back = patched.GetAs<ListWindow>();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->LastRow, -1);
  EXPECT_EQ(back->LeftCol, 0);

  // The damage is placed by counting from the end: the last eight bytes are the row numbers, the
  // two before them the vertical bar's reference, and the two before those the horizontal bar's.
  const struct {
    const char* Name;
    std::string Bytes;
  } damaged[] = {
      {"cut in the row numbers", bytes.substr(0, bytes.size() - 1)},
      {"cut after the bars", bytes.substr(0, bytes.size() - 8)},
      {"a bar reference past the sub-views",
       bytes.substr(0, bytes.size() - 12) + Le16(9) +
           bytes.substr(bytes.size() - 10)},
      {"the frame where the vertical bar belongs",
       bytes.substr(0, bytes.size() - 10) + Le16(1) +
           bytes.substr(bytes.size() - 8)},
      // Each bar's notification would move the other's value: the window
      // would draw itself without end.
      {"one bar as both", bytes.substr(0, bytes.size() - 10) + Le16(2) +
                              bytes.substr(bytes.size() - 8)},
  };
  for (const auto& d : damaged) {
    // Damage must show in both ways: no window is returned and the stream reports the failure, so
    // a caller may check either.
    TMemoryStream in(d.Bytes);
    EXPECT_EQ(in.GetAs<ListWindow>().get(), nullptr) << d.Name;
    EXPECT_FALSE(in.Ok()) << d.Name;
  }
}

TEST_F(ListWindowStreams, RowNumbersBeyond16BitsAreStoredClamped) {
  ListOnScreen s(150'000);
  s.window->FocusItem(149'990);
  // 149,990 - 5 = 149,985. All of these row numbers are above 65,535, so 16 bits anywhere on the
  // way to the screen or the bar would give other rows.
  EXPECT_EQ(s.window->TopRow, 149'985);
  EXPECT_EQ(s.Lines(), PaddedRows(149'985, 6));
  s.Press(kbCtrlPgDn);
  EXPECT_EQ(s.window->CurRow, 149'999);
  EXPECT_EQ(s.window->TopRow, 149'994);
  EXPECT_EQ(s.window->VScrollBar->Value, 149'999);
  EXPECT_EQ(s.window->VScrollBar->MaxVal, 149'999);
  EXPECT_EQ(s.Lines(), PaddedRows(149'994, 6));
  s.Press(kbUp);
  EXPECT_EQ(s.window->CurRow, 149'998);

  TMemoryStream out;
  // Calls the store function directly, since RowsWindow is a class of this test without a
  // registered type for Put to find.
  StoreListWindow(out, *s.window);
  const std::string& bytes = out.Bytes();
  // 149,994, 149,998 and 149,999 are each held to 32767, the largest signed 16-bit number, instead
  // of losing their high bits. LeftCol is in range and stays 0.
  EXPECT_EQ(bytes.substr(bytes.size() - 8),
            Le16(32767) + Le16(32767) + Le16(32767) + Le16(0));
}

TEST_F(ListWindowStreams, ACollectionListWindowAddsItsListAndStartsAtRowZero) {
  CollectionListWindow nil(TRect(0, 0, 30, 10), "Nil", 2, nullptr);
  TMemoryStream listPart;
  StoreListWindow(listPart, nil);
  const std::string nilBytes = Stored(nil);
  // A window without a list ends in a type number of 0, so the two bytes are there even when there
  // is nothing to store.
  EXPECT_EQ(nilBytes, Le16(1002) + listPart.Bytes() + Le16(0));

  // Whatever row numbers were stored, a loaded one starts afresh.
  TMemoryStream in(WithRowNumbers(nilBytes, nilBytes.size() - 2, 4, 6, 9, 3));
  const std::unique_ptr<CollectionListWindow> back =
      in.GetAs<CollectionListWindow>();
  ASSERT_NE(back, nullptr) << in.Status();
  EXPECT_EQ(back->List, nullptr);
  EXPECT_EQ(back->TopRow, 0);
  EXPECT_EQ(back->CurRow, 0);
  // The last row comes from the list and not from the stored 9; without a list it is -1.
  EXPECT_EQ(back->LastRow, -1);
  EXPECT_EQ(back->LeftCol, 0);

  auto window = std::make_unique<CollectionListWindow>(
      TRect(0, 0, 20, 8), "Three", 3, RowsOf({"alpha", "beta", "gamma"}));
  // Moves the focus and the top row away from 0, so that the zeros found after loading cannot
  // simply be the stored values.
  window->FocusItem(2);
  window->TopRow = 1;
  TMemoryStream windowPart;
  StoreListWindow(windowPart, *window);
  const std::string bytes = Stored(*window);
  // The list follows as its type number, its count and then each string behind a length byte. The
  // literals are split because a hex escape takes in every hex digit after it: "\x05alpha" would
  // swallow the first "a".
  EXPECT_EQ(bytes, Le16(1002) + windowPart.Bytes() + Le16(kStoredRowsType) +
                       Le16(3) +
                       "\x05"
                       "alpha"
                       "\x04"
                       "beta"
                       "\x05"
                       "gamma");

  test::TestRoot root{{30, 12}};
  TMemoryStream again(bytes);
  // The root owns the loaded window from here on; loaded is only borrowed.
  CollectionListWindow* loaded =
      root.Insert(again.GetAs<CollectionListWindow>());
  ASSERT_NE(loaded, nullptr) << again.Status();
  EXPECT_EQ(loaded->LastRow, 2);
  EXPECT_EQ(loaded->CurRow, 0);
  EXPECT_EQ(loaded->TopRow, 0);
  root.Redraw();
  // substr counts bytes, not columns: the frame glyph takes three in UTF-8, which leaves eight
  // columns of text, "alpha" and three spaces.
  EXPECT_EQ(test::RowText(root.Screen, 1).substr(0, 11), "║alpha   ");
  EXPECT_EQ(test::RowText(root.Screen, 3).substr(0, 11), "║gamma   ");
  // An index past the last row or below 0 gives an empty text, so asking for a missing row is not
  // an error.
  EXPECT_EQ(loaded->GetText(3), "");
  EXPECT_EQ(loaded->GetText(-1), "");
}

TEST_F(ListWindowStreams, AListWithoutAStoredFormOrOfTheWrongClassFails) {
  // TCountedStrings is not itself a TStreamable, only StoredRows adds that, so the window can show
  // this list but Put has no stored form for it.
  auto rows = std::make_unique<TCountedStrings>();
  rows->Insert(NewStr("plain"));
  CollectionListWindow unstorable(TRect(0, 0, 20, 8), "", 0, std::move(rows));
  TMemoryStream out;
  out.Put(&unstorable);
  EXPECT_EQ(out.Status(), stPutError);

  // A view where the list belongs.
  CollectionListWindow nil(TRect(0, 0, 20, 8), "", 0, nullptr);
  std::string bytes = Stored(nil);
  TView stray(TRect(0, 0, 1, 1));
  // Swaps the zero that stands for no list for a complete stored view. It can be read as an
  // object, so it is its class that must make the load fail.
  bytes.replace(bytes.size() - 2, 2, Stored(stray));
  TMemoryStream in(bytes);
  EXPECT_EQ(in.GetAs<CollectionListWindow>().get(), nullptr);
  EXPECT_EQ(in.Status(), stGetError);
}

}  // namespace
