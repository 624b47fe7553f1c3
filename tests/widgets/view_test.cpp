// Drawing: colours through the palettes, clipping to owners and to views
// in front, shadows and the hardware cursor.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/screen_text.h"
#include "support/test_root.h"
#include "tui/widgets/group.h"

namespace {

// A view that fills itself with one character in colour index 1.
class Fill : public TView {
 public:
  Fill(const TRect& r, char c, TPalette palette = TPalette())
      : TView(r), c_(c), palette_(palette) {}
  void Draw() override {
    TDrawBuffer b;
    b.MoveChar(0, c_, static_cast<uint8_t>(GetColor(1)), Size.x);
    WriteLine(0, 0, Size.x, Size.y, b);
  }
  TPalette GetPalette() const override { return palette_; }

 private:
  char c_;
  TPalette palette_;
};

class PaletteGroup : public TGroup {
 public:
  PaletteGroup(const TRect& r, TPalette p) : TGroup(r), palette_(p) {}
  TPalette GetPalette() const override { return palette_; }

 private:
  TPalette palette_;
};

TEST(ViewDrawing, ColoursMapThroughEveryOwnerPalette) {
  test::TestRoot root({10, 3});
  // Index 1 of the view -> 2 of the group -> application entry 9 (the
  // blue window's active frame, 0x1F).
  auto* group = root.Insert(
      std::make_unique<PaletteGroup>(TRect(0, 0, 10, 3), TPalette("\x05\x09")));
  auto* view = group->Insert(
      std::make_unique<Fill>(TRect(0, 0, 4, 1), 'x', TPalette("\x02")));
  EXPECT_EQ(view->GetColor(1), 0x1F);
  EXPECT_EQ(root.Screen.At(0, 0).Attr, 0x1F);
  // Indices beyond a palette, and 0, show the error colour.
  EXPECT_EQ(view->GetColor(2), kErrorAttr);
  EXPECT_EQ(view->GetColor(0), kErrorAttr);
  // The high byte maps separately.
  EXPECT_EQ(view->GetColor(0x0101), 0x1F1F);
}

TEST(ViewDrawing, ClipsToOwnerAndViewsInFront) {
  test::TestRoot root({8, 3});
  root.Insert(std::make_unique<Fill>(TRect(0, 0, 8, 3), '.'));
  auto* group = root.Insert(std::make_unique<TGroup>(TRect(1, 1, 5, 3)));
  // Wider than its owner: only the part inside shows.
  auto* back = group->Insert(std::make_unique<Fill>(TRect(-1, 0, 9, 1), 'b'));
  group->Insert(std::make_unique<Fill>(TRect(1, 0, 2, 2), 'F'));
  EXPECT_EQ(test::ScreenText(root.Screen),
            "........\n"
            ".bFbb...\n"
            "..F.....\n");
  // Redrawing the view behind leaves the one in front alone.
  back->DrawView();
  EXPECT_EQ(test::RowText(root.Screen, 1), ".bFbb...");
}

TEST(ViewDrawing, HidingMovingAndRaisingRedrawWhatWasUnder) {
  test::TestRoot root({6, 2});
  root.Insert(std::make_unique<Fill>(TRect(0, 0, 6, 2), '.'));
  auto* a = root.Insert(std::make_unique<Fill>(TRect(0, 0, 3, 1), 'a'));
  auto* b = root.Insert(std::make_unique<Fill>(TRect(2, 0, 4, 1), 'b'));
  EXPECT_EQ(test::RowText(root.Screen, 0), "aabb..");
  a->MakeFirst();
  EXPECT_EQ(test::RowText(root.Screen, 0), "aaab..");
  a->MoveTo(1, 1);
  EXPECT_EQ(test::ScreenText(root.Screen), "..bb..\n.aaa..\n");
  b->Hide();
  EXPECT_EQ(test::RowText(root.Screen, 0), "......");
  b->Show();
  EXPECT_EQ(test::RowText(root.Screen, 0), "..bb..");
  a->PutInFrontOf(nullptr);  // behind even the background
  EXPECT_EQ(test::RowText(root.Screen, 1), "......");
}

TEST(ViewDrawing, ShadowDarkensWhatLiesBehindRightAndBelow) {
  test::TestRoot root({7, 4});
  root.Insert(std::make_unique<Fill>(TRect(0, 0, 7, 4), '.'));
  auto box = std::make_unique<Fill>(TRect(0, 0, 3, 2), '#');
  box->State |= sfShadow;
  root.Insert(std::move(box));
  // The shadow is the box moved two columns right and one line down.
  const char* expected[] = {"...____", "...ss__", "__sss__", "_______"};
  for (int y = 0; y < 4; ++y) {
    for (int x = 3; x < 7; ++x) {
      EXPECT_EQ(root.Screen.At(x, y).Attr == TView::kShadowAttr,
                expected[y][x] == 's')
          << x << "," << y;
    }
  }
  EXPECT_EQ(test::RowText(root.Screen, 2), ".......");
}

TEST(ViewCursor, FollowsTheFocusedViewUnlessCovered) {
  test::TestRoot root({10, 4});
  auto* group = root.Insert(std::make_unique<TGroup>(TRect(2, 1, 8, 4)));
  auto* input = group->Insert(std::make_unique<Fill>(TRect(1, 1, 5, 2), 'i'));
  input->Options |= ofSelectable;
  input->Select();
  input->SetCursor(2, 0);
  EXPECT_EQ(FindCursor(&root).Shape, CursorShape::Hidden);
  input->ShowCursor();
  TCursorState c = FindCursor(&root);
  EXPECT_EQ(c.Where, (TPoint{5, 2}));
  EXPECT_EQ(c.Shape, CursorShape::Underline);
  input->BlockCursor();
  EXPECT_EQ(FindCursor(&root).Shape, CursorShape::Block);
  // A view in front of the group over the cursor hides it.
  root.Insert(std::make_unique<Fill>(TRect(5, 2, 6, 3), 'x'));
  EXPECT_EQ(FindCursor(&root).Shape, CursorShape::Hidden);
}

// --- groups of many views ---

// A view of one character in an attribute of its own, which counts its
// draws.
class Tile : public TView {
 public:
  static constexpr uint8_t kAttr = 0x1F;
  Tile(const TRect& r, char c) : TView(r), Char(c) {}
  void Draw() override {
    ++Draws;
    TDrawBuffer b;
    b.MoveChar(0, Char, kAttr, Size.x);
    WriteLine(0, 0, Size.x, Size.y, b);
  }
  const char Char;
  int Draws = 0;
};

struct ModelCell {
  char Char = 0;
  bool Shadowed = false;
};

// The screen as a painter makes it of the views as they stand: back to
// front, each tile whole inside its owners, a shadow darkening what lies
// behind its view.
void Paint(const TView& view,
           TPoint origin,
           const TRect& clip,
           std::vector<ModelCell>& cells,
           int width) {
  if (!(view.State & sfVisible))
    return;
  TRect r = view.GetBounds();
  r.Move(origin.x, origin.y);
  TRect inside = r;
  inside.Intersect(clip);
  if (const auto* group = dynamic_cast<const TGroup*>(&view)) {
    for (int i = 0; i < group->SubViewCount(); ++i)
      Paint(*group->SubViewAt(i), r.a, inside, cells, width);
  } else {
    const char c = static_cast<const Tile&>(view).Char;
    for (int y = inside.a.y; y < inside.b.y; ++y) {
      for (int x = inside.a.x; x < inside.b.x; ++x)
        cells[y * width + x] = {c, false};
    }
  }
  if (view.State & sfShadow) {
    TRect shade(r.a + TView::kShadowSize, r.b + TView::kShadowSize);
    shade.Intersect(clip);
    for (int y = shade.a.y; y < shade.b.y; ++y) {
      for (int x = shade.a.x; x < shade.b.x; ++x) {
        if (!r.Contains({x, y}))
          cells[y * width + x].Shadowed = true;
      }
    }
  }
}

// The first cell where the screen differs from the painter's, or "".
std::string FirstDifference(const test::TestRoot& root) {
  const TPoint size = root.Screen.Size();
  std::vector<ModelCell> cells(size.x * size.y);
  for (int i = 0; i < root.SubViewCount(); ++i)
    Paint(*root.SubViewAt(i), {0, 0}, root.GetExtent(), cells, size.x);
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) {
      const ModelCell& want = cells[y * size.x + x];
      const TScreenCell& got = root.Screen.At(x, y);
      if (got.Char != static_cast<uint8_t>(want.Char) ||
          (got.Attr == TView::kShadowAttr) != want.Shadowed)
        return "cell " + std::to_string(x) + "," + std::to_string(y) +
               ": want '" + want.Char + (want.Shadowed ? "' shadowed" : "'") +
               "\n" + test::ScreenText(root.Screen);
    }
  }
  return "";
}

// A group of tiles behind a shadowed tile of the root, which moves,
// hides, shows, raises, lowers, shades and replaces them at random: after
// each step the screen is what the painter makes of the views then. A
// group of few views looks at the views in front of each write, one of
// many at a map of its cells.
class ManyViews : public ::testing::TestWithParam<int> {};

TEST_P(ManyViews, EveryStepLeavesTheScreenAPainterWouldMake) {
  const int count = GetParam();
  std::mt19937 random(static_cast<unsigned>(count));
  auto any = [&](int n) { return static_cast<int>(random() % n); };
  test::TestRoot root({40, 14});
  root.Insert(std::make_unique<Tile>(TRect(0, 0, 40, 14), '.'));
  auto* group = root.Insert(std::make_unique<TGroup>(TRect(3, 2, 37, 13)));
  auto* lid = root.Insert(std::make_unique<Tile>(TRect(28, 0, 40, 4), '#'));
  lid->SetState(sfShadow, true);
  // Every cell of the group always shows a view: a group draws nothing of
  // its own under them.
  TView* ground =
      group->Insert(std::make_unique<Tile>(group->GetExtent(), '_'));
  auto someRect = [&] {
    const TPoint a{any(40) - 4, any(15) - 2};
    return TRect(a, a + TPoint{1 + any(14), 1 + any(6)});
  };
  auto newTile = [&] {
    auto tile =
        std::make_unique<Tile>(someRect(), static_cast<char>('a' + any(26)));
    if (any(2) == 0)
      tile->State |= sfShadow;
    return tile;
  };
  for (int i = 0; i < count; ++i)
    group->Insert(newTile());
  ASSERT_EQ(FirstDifference(root), "");

  for (int step = 0; step < 600; ++step) {
    TView* tile = group->SubViewAt(any(group->SubViewCount()));
    if (tile == ground)
      continue;
    TView* other = group->SubViewAt(any(group->SubViewCount()));
    const int what = any(9);
    switch (what) {
      case 0:
        tile->SetState(sfVisible, !(tile->State & sfVisible));
        break;
      case 1:
        tile->Locate(someRect());
        break;
      case 2:
        tile->MakeFirst();
        break;
      case 3:
        tile->PutInFrontOf(other != tile ? other : nullptr);
        break;
      case 4:
        tile->SetState(sfShadow, !(tile->State & sfShadow));
        break;
      case 5:
        group->Delete(tile);
        group->Insert(newTile());
        break;
      case 6:
        group->Delete(tile);
        group->InsertBefore(newTile(), other != tile ? other : nullptr);
        break;
      case 7:
        // The group moves, partly off the screen and back.
        group->MoveTo(any(12) - 6, any(8) - 3);
        break;
      case 8:
        lid->SetState(sfVisible, !(lid->State & sfVisible));
        break;
    }
    const std::string difference = FirstDifference(root);
    ASSERT_EQ(difference, "") << "step " << step << ", change " << what;
  }
  // Drawn again whole, the screen is the same.
  root.Redraw();
  EXPECT_EQ(FirstDifference(root), "");
}

INSTANTIATE_TEST_SUITE_P(FewAndMany, ManyViews, ::testing::Values(6, 40));

// In a group of many views, a view that another covers whole is not drawn:
// a redraw costs what shows, not how many views there are.
TEST(ManyViewsDrawing, AViewCoveredWholeIsNotDrawn) {
  test::TestRoot root({20, 6});
  auto* group = root.Insert(std::make_unique<TGroup>(TRect(0, 0, 20, 6)));
  std::vector<Tile*> tiles;
  for (int i = 0; i < 40; ++i)
    tiles.push_back(
        group->Insert(std::make_unique<Tile>(TRect(0, 0, 20, 6), 'a')));
  // One in front shows a corner of the one behind it.
  tiles[39]->MoveTo(1, 0);
  for (Tile* tile : tiles)
    tile->Draws = 0;
  root.Redraw();
  for (int i = 0; i < 38; ++i)
    EXPECT_EQ(tiles[i]->Draws, 0) << i;
  EXPECT_EQ(tiles[38]->Draws, 1);
  EXPECT_EQ(tiles[39]->Draws, 1);
  EXPECT_EQ(group->ShownSubViews(),
            (std::vector<TView*>{tiles[38], tiles[39]}));
}

// The hardware cursor of a view in a group of many shows where no view in
// front covers it.
TEST(ManyViewsDrawing, TheCursorHidesUnderAViewInFront) {
  test::TestRoot root({20, 6});
  auto* group = root.Insert(std::make_unique<TGroup>(TRect(1, 1, 20, 6)));
  for (int i = 0; i < 30; ++i)
    group->Insert(std::make_unique<Tile>(TRect(10, 0, 12, 1), 'x'));
  auto* input = group->Insert(std::make_unique<Tile>(TRect(0, 0, 8, 2), 'i'));
  input->Options |= ofSelectable;
  input->Select();
  input->SetCursor(3, 1);
  input->ShowCursor();
  auto* cover = group->Insert(std::make_unique<Tile>(TRect(4, 1, 5, 2), 'c'));
  EXPECT_EQ(group->Current, input);
  EXPECT_EQ(FindCursor(&root).Where, (TPoint{4, 2}));
  cover->MoveTo(3, 1);
  EXPECT_EQ(FindCursor(&root).Shape, CursorShape::Hidden);
  cover->Hide();
  EXPECT_EQ(FindCursor(&root).Shape, CursorShape::Underline);
}

TEST(ViewGeometry, GrowModesFollowTheOwner) {
  test::TestRoot root({40, 20});
  auto* group = root.Insert(std::make_unique<TGroup>(TRect(0, 0, 20, 10)));
  auto* right = group->Insert(std::make_unique<Fill>(TRect(18, 1, 19, 9), 'r'));
  right->GrowMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
  auto* rel = group->Insert(std::make_unique<Fill>(TRect(10, 5, 20, 10), 'q'));
  rel->GrowMode = gfGrowAll | gfGrowRel;
  group->Locate(TRect(0, 0, 40, 20));
  EXPECT_EQ(right->GetBounds(), TRect(38, 1, 39, 19));
  EXPECT_EQ(rel->GetBounds(), TRect(20, 10, 40, 20));
}

TEST(ViewGeometry, GrowModesComeBackExactlyAfterAnyResizes) {
  test::TestRoot root({60, 30});
  auto* group = root.Insert(std::make_unique<TGroup>(TRect(0, 0, 20, 10)));
  auto* right = group->Insert(std::make_unique<Fill>(TRect(18, 1, 19, 9), 'r'));
  right->GrowMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
  auto* rel = group->Insert(std::make_unique<Fill>(TRect(7, 3, 13, 7), 'q'));
  rel->GrowMode = gfGrowAll | gfGrowRel;
  // One column and line at a time, as a drag sends them, then down to
  // less than the views need, and back.
  for (int step = 1; step <= 23; ++step)
    group->Locate(TRect(0, 0, 20 + step, 10 + step / 3));
  for (int step = 22; step >= 0; --step)
    group->Locate(TRect(0, 0, 20 + step, 10 + step / 3));
  group->Locate(TRect(0, 0, 2, 1));
  group->Locate(TRect(0, 0, 20, 10));
  EXPECT_EQ(right->GetBounds(), TRect(18, 1, 19, 9));
  EXPECT_EQ(rel->GetBounds(), TRect(7, 3, 13, 7));
}

}  // namespace
