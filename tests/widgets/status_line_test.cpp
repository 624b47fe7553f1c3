#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/menu_colours.h"
#include "support/screen_text.h"
#include "support/test_root.h"
#include "tui/widgets/status_line.h"

namespace {

enum : Command {
  cmOpen = 200,
  cmSave = 201,
};

using namespace test::menu_colours;

// The last row of the five-row root.
constexpr int kLine = 4;

// A root that takes a picture of its screen wherever the test queued
// Snapshot(): in the middle of the status line's mouse loop.

std::string Padded(std::string text) {
  // Brings the text to the full width of the line, so a comparison also checks that the rest of
  // the row is blank.
  text.resize(40, ' ');
  return text;
}

// A modal view that looks at the status line while it runs.
class ModalProbe : public TView {
 public:
  ModalProbe(TStatusLine* line, const TScreenBuffer& screen, uint16_t helpCtx)
      : TView(TRect(0, 0, 1, 1)), line_(line), screen_(screen) {
    HelpCtx = helpCtx;
  }

  Command Execute() override {
    line_->Update();
    Seen = test::RowText(screen_, kLine);
    return cmCancel;
  }

  std::string Seen;

 private:
  TStatusLine* line_;
  const TScreenBuffer& screen_;
};

class StatusLineTest : public ::testing::Test {
 protected:
  // Every command is enabled but Save, whichever test ran before.
  void SetUp() override {
    // Saved before anything is changed, or TearDown would restore this fixture's own set.
    TView::GetCommands(savedCommands_);
    TCommandSet commands;
    for (int c = 0; c < TCommandSet::kSize; ++c)
      commands.EnableCmd(static_cast<Command>(c));
    commands.DisableCmd(cmSave);
    TView::SetCommands(commands);

    std::vector<TStatusDef> defs;
    defs.push_back(StatusDef(0, 99,
                             {StatusKey("~F2~ Save", kbF2, cmSave),
                              StatusKey("~F3~ Open", kbF3, cmOpen),
                              StatusKey("~Alt+X~ Exit", kbAltX, cmQuit)})
                       .Add(StdStatusKeys()));
    defs.push_back(StatusDef(100, 199, {StatusKey("~F1~ Help", kbF1, cmHelp)}));
    line = root.Insert(
        std::make_unique<TStatusLine>(TRect(0, kLine, 40, kLine + 1), defs));
  }

  void TearDown() override {
    TView::SetCommands(savedCommands_);
    // Clears the note that commands changed, so the next test does not start with this one's
    // change pending.
    TView::CommandSetChanged = false;
  }

  std::string LineText() const { return test::RowText(root.Screen, kLine); }
  uint8_t AttrAt(int x) const { return root.Screen.At(x, kLine).Attr; }

  // Presses at the first point and lets the line read the queued moves
  // and the release; returns the command it sent, 0 for none.
  Command Click(TPoint press) {
    TEvent event;
    event.What = evMouseDown;
    event.Mouse.Where = press;
    event.Mouse.Buttons = mbLeftButton;
    line->HandleEvent(event);
    EXPECT_EQ(event.What, evNothing);
    Command command = 0;
    // The line puts the command into the queue instead of returning it. Taking it out leaves the
    // queue empty unless the mouse loop left events unread.
    if (!root.Events.empty() && root.Events.front().What == evCommand) {
      command = root.Events.front().Message.Command;
      root.Events.pop_front();
    }
    EXPECT_TRUE(root.Events.empty());
    return command;
  }

  test::TestRoot root{{40, 5}};
  TStatusLine* line = nullptr;

 private:
  TCommandSet savedCommands_;
};

TEST_F(StatusLineTest, ShowsTheVisibleItemsWithTheirKeys) {
  EXPECT_EQ(LineText(), Padded(" F2 Save  F3 Open  Alt+X Exit "));
  // Item one covers columns 0 to 8, item two 9 to 17 and item three 18 to 29, blanks included. A
  // disabled item has one colour throughout, its key too.
  EXPECT_EQ(AttrAt(0), kDisabled);
  EXPECT_EQ(AttrAt(1), kDisabled);
  EXPECT_EQ(AttrAt(4), kDisabled);
  EXPECT_EQ(AttrAt(9), kNormal);
  EXPECT_EQ(AttrAt(10), kShortcut);
  EXPECT_EQ(AttrAt(11), kShortcut);
  EXPECT_EQ(AttrAt(12), kNormal);
  EXPECT_EQ(AttrAt(13), kNormal);
  EXPECT_EQ(AttrAt(23), kShortcut);
  EXPECT_EQ(AttrAt(24), kNormal);
  EXPECT_EQ(AttrAt(39), kNormal);
}

TEST_F(StatusLineTest, KeysOfEnabledItemsBecomeCommands) {
  struct Case {
    KeyCode key;
    Command command;  // 0: the key stays a key
  };
  const Case cases[] = {
      {kbF3, cmOpen},
      {kbAltX, cmQuit},
      {kbF10, cmMenu},
      {kbAltF3, cmClose},
      {kbF5, cmZoom},
      {kbCtrlF5, cmResize},
      {kbF6, cmNext},
      {kbShiftF6, cmPrev},
      // Save is disabled; F1 belongs to a definition not shown.
      {kbF2, 0},
      {kbF1, 0},
  };
  // The event is changed in place: a key of an enabled item becomes a command event, any other
  // stays as it came. The keys from F10 to Shift+F6 come from the standard items, which show no
  // text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    TEvent event;
    event.What = evKeyDown;
    event.KeyDown.Code = c.key;
    line->HandleEvent(event);
    if (c.command != 0) {
      EXPECT_EQ(event.What, evCommand);
      EXPECT_EQ(event.Message.Command, c.command);
    } else {
      EXPECT_EQ(event.What, evKeyDown);
    }
  }
}

TEST_F(StatusLineTest, ClickOnAnItemSendsItsCommand) {
  root.MouseAt(evMouseUp, {12, kLine});
  EXPECT_EQ(Click({12, kLine}), cmOpen);
}

TEST_F(StatusLineTest, HeldButtonHighlightsTheItemUnderIt) {
  // Taken after the press at column 12 and before the move, so it shows Open highlighted.
  root.Snapshot();
  root.MouseAt(evMouseMove, {20, kLine});
  root.Snapshot();
  root.MouseAt(evMouseUp, {20, kLine});
  // The item under the release decides, not the one under the press: column 20 belongs to Exit.
  EXPECT_EQ(Click({12, kLine}), cmQuit);
  ASSERT_EQ(root.Pictures.size(), 2u);
  EXPECT_EQ(root.Pictures[0].At(10, kLine).Attr, kSelectedShortcut);
  EXPECT_EQ(root.Pictures[0].At(13, kLine).Attr, kSelected);
  EXPECT_EQ(root.Pictures[0].At(20, kLine).Attr, kShortcut);
  EXPECT_EQ(root.Pictures[1].At(13, kLine).Attr, kNormal);
  EXPECT_EQ(root.Pictures[1].At(20, kLine).Attr, kSelectedShortcut);
  EXPECT_EQ(root.Pictures[1].At(26, kLine).Attr, kSelected);
  // Let go, the line is drawn plain again.
  EXPECT_EQ(AttrAt(20), kShortcut);
  EXPECT_EQ(AttrAt(26), kNormal);
}

TEST_F(StatusLineTest, ReleaseAwayFromTheItemsSendsNothing) {
  // Column 35 is on the line but past the last item, which ends at column 29. The second release
  // is over an item's column but on another row.
  root.MouseAt(evMouseMove, {35, kLine});
  root.MouseAt(evMouseUp, {35, kLine});
  EXPECT_EQ(Click({12, kLine}), 0);
  root.MouseAt(evMouseUp, {12, 2});
  EXPECT_EQ(Click({12, kLine}), 0);
}

TEST_F(StatusLineTest, DisabledItemIgnoresClicks) {
  root.MouseAt(evMouseUp, {3, kLine});
  EXPECT_EQ(Click({3, kLine}), 0);
}

TEST_F(StatusLineTest, CommandSetChangesRedrawTheLine) {
  TView::EnableCommand(cmSave);
  TView::DisableCommand(cmOpen);
  // The line repaints on this broadcast, so the new colours are checked after it.
  Message(&root, evBroadcast, cmCommandSetChanged, nullptr);
  EXPECT_EQ(AttrAt(1), kShortcut);
  EXPECT_EQ(AttrAt(4), kNormal);
  EXPECT_EQ(AttrAt(10), kDisabled);
}

TEST_F(StatusLineTest, UpdateFollowsTheHelpContextOfTheViewInUse) {
  TView* view = root.Insert(std::make_unique<TView>(TRect(0, 0, 40, 4)));
  view->Options |= ofSelectable;
  view->Select();
  ASSERT_EQ(root.Current, view);

  view->HelpCtx = 150;
  line->Update();
  EXPECT_EQ(LineText(), Padded(" F1 Help "));
  TEvent key;
  key.What = evKeyDown;
  key.KeyDown.Code = kbF1;
  line->HandleEvent(key);
  EXPECT_EQ(key.What, evCommand);
  EXPECT_EQ(key.Message.Command, cmHelp);

  // No definition holds this context: the line is empty and deaf.
  view->HelpCtx = 500;
  line->Update();
  EXPECT_EQ(LineText(), Padded(""));
  TEvent unheard;
  unheard.What = evKeyDown;
  unheard.KeyDown.Code = kbF1;
  line->HandleEvent(unheard);
  EXPECT_EQ(unheard.What, evKeyDown);

  view->HelpCtx = 20;
  line->Update();
  EXPECT_EQ(LineText(), Padded(" F2 Save  F3 Open  Alt+X Exit "));

  // A modal view's context counts while it runs.
  auto probe = std::make_unique<ModalProbe>(line, root.Screen, 120);
  root.ExecView(probe.get());
  EXPECT_EQ(probe->Seen, Padded(" F1 Help "));
}

// The layout the status line shares with the menu bar: texts with a blank
// on either side, one after another, empty ones taking no room, and none
// from the first that would reach past the limit on.
TEST(RowItemRect, LaysTheTextsOutInALineUpToTheLimit) {
  const std::vector<TStatusItem> items = {
      StatusKey("~F1~ Help", kbF1, cmHelp),  // 7 cells
      StatusKey("", kbF10, cmMenu),
      StatusKey("Ab", kbF2, cmOpen),
  };
  struct Case {
    const char* name;
    int target;
    int x;
    int limit;
    TRect rect;
  };
  const Case cases[] = {
      {"first", 0, 0, 40, TRect(0, 0, 9, 1)},
      {"after the first", 2, 0, 40, TRect(9, 0, 13, 1)},
      {"from a later column", 2, 1, 40, TRect(10, 0, 14, 1)},
      {"empty text", 1, 0, 40, TRect()},
      {"ends at the limit", 2, 0, 13, TRect(9, 0, 13, 1)},
      {"one column short", 2, 0, 12, TRect()},
      {"first too wide", 0, 0, 8, TRect()},
      {"after one too wide", 2, 0, 8, TRect()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        RowItemRect(items, &TStatusItem::Text, items[c.target], c.x, c.limit),
        c.rect);
  }
}

}  // namespace
