// Drawing: colours through the palettes, clipping to owners and to views
// in front, shadows and the hardware cursor.
#include <gtest/gtest.h>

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
