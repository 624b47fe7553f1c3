/*
 * Checks how a menu bar and its boxes draw themselves, take keys and mouse events, follow the set
 * of enabled commands and turn a choice into a command. A MenuTest case usually queues its input
 * and Snapshot() requests first; Run() then dispatches the first event, and the menu's own loop
 * reads the rest before that call returns. A chosen command comes back through the root's event
 * queue. Open boxes can be seen only in the pictures taken on the way, because the screen is
 * restored when the menu closes. The enabled commands are static state of TView, so they are saved
 * before a test and put back after it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/menu_colours.h"
#include "support/screen_text.h"
#include "support/test_root.h"
#include "tui/widgets/menu_bar.h"
#include "tui/widgets/menu_box.h"

namespace {

enum : Command {
  cmOpen = 200,
  cmSave = 201,
  cmUndo = 202,
  cmCopy = 203,
  cmFindNext = 204,
};

// hcOpen sits on an item and hcFile on a title, so a test can tell an item's own context from one
// lent by its title.
enum : uint16_t {
  hcOpen = 300,
  hcFile = 310,
};

using namespace test::menu_colours;
// The attribute of the plain view behind the menus, seen where neither a box nor its shadow covers
// it.
constexpr uint8_t kDesktop = 0x71;

// A root that takes a picture of its screen, and notes the help context
// of the modal view, wherever the test queued Snapshot(): in the middle of
// a menu loop.

std::string Row(const TScreenBuffer& screen, int y) {
  return test::RowText(screen, y);
}

// Pads by screen cells and not by bytes, since box-drawing characters take several bytes in UTF-8.
// The text must not be wider than width, as the number of blanks would become negative.
std::string Padded(std::string_view text, int width = 40) {
  std::string row(text);
  int cells = 0;
  // Continuation bytes have the form 10xxxxxx and are not counted. "│ Save     F2 │" is 19 bytes
  // but 15 cells, so 25 blanks fill it up to 40.
  for (unsigned char c : row)
    cells += (c & 0xC0) != 0x80;
  row.append(width - cells, ' ');
  return row;
}

class MenuTest : public ::testing::Test {
 protected:
  // Every command is enabled but Save and Zoom, whichever test ran before.
  void SetUp() override {
    TView::GetCommands(savedCommands_);
    TCommandSet commands;
    // Starting from every command makes the result independent of the set an earlier test left
    // behind.
    for (int c = 0; c < TCommandSet::kSize; ++c)
      commands.EnableCmd(static_cast<Command>(c));
    commands.DisableCmd({cmSave, cmZoom});
    // This has to come before the menu is built, because MenuItem fixes an item's Disabled flag
    // from the set in force at that moment.
    TView::SetCommands(commands);

    // Fills the lines below the bar, so the boxes and their shadows have something to cover and
    // give back.
    root.Insert(std::make_unique<TView>(TRect(0, 1, 40, 12)));
    // The order matters to the tests: File, Edit and Window are items 0, 1 and 2 for SubMenuOf,
    // with their letters at columns 2, 8 and 14 of the bar. Save and Zoom are the disabled items,
    // and Find is a box opened from a box.
    bar = root.Insert(std::make_unique<TMenuBar>(
        TRect(0, 0, 40, 1),
        NewMenu({
            SubMenu("~F~ile", kbAltF,
                    {MenuItem("~O~pen...", cmOpen, kbF3, hcOpen, "F3"),
                     MenuItem("~S~ave", cmSave, kbF2, hcNoContext, "F2"),
                     MenuLine(),
                     MenuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt+X")},
                    hcFile),
            SubMenu(
                "~E~dit", kbAltE,
                {MenuItem("~U~ndo", cmUndo),
                 MenuItem("~C~opy", cmCopy, kbCtrlIns, hcNoContext, "Ctrl+Ins"),
                 SubMenu("~F~ind", kbNoKey,
                         {MenuItem("~N~ext", cmFindNext, kbF7)})}),
            SubMenu("~W~indow", kbAltW,
                    {MenuItem("~Z~oom", cmZoom, kbF5, hcNoContext, "F5"),
                     MenuItem("~T~ile", cmTile, kbF8)}),
        })));
  }

  void TearDown() override {
    TView::SetCommands(savedCommands_);
    // Drops the notice of a change as well, so the next test does not start with one pending.
    TView::CommandSetChanged = false;
  }

  // Hands the first queued event to the root and lets the menu read the
  // rest; returns the command the menu sent, 0 for none. Three Esc keys
  // queued behind close a menu that wants more than the test queued, so a
  // fault shows as a wrong count of Unread() events, not as a hang.
  Command Run() {
    for (int i = 0; i < kGuards; ++i)
      root.Key(kbEsc);
    root.Dispatch();
    // The menu's command is expected in front of the guard keys. Taking it off leaves just the
    // unread events and the guards, which is what Unread() counts on.
    if (!root.Events.empty() && root.Events.front().What == evCommand) {
      const Command command = root.Events.front().Message.Command;
      root.Events.pop_front();
      return command;
    }
    return 0;
  }
  // The events nobody read, in front of the guard keys; negative when the
  // menu read guard keys.
  int Unread() const { return static_cast<int>(root.Events.size()) - kGuards; }

  // For runs in which the menu must read exactly these keys: one left over or one guard key used
  // fails the check. The queue is emptied afterwards so that several runs can follow each other in
  // one test.
  Command RunKeys(const std::vector<KeyCode>& keys) {
    for (KeyCode key : keys)
      root.Key(key);
    const Command command = Run();
    EXPECT_EQ(Unread(), 0);
    root.Events.clear();
    return command;
  }

  // The title must have a box, as its SubMenu pointer is followed unchecked.
  TMenu& SubMenuOf(int title) { return *bar->Menu->Items[title].SubMenu; }

  static constexpr int kGuards = 3;
  test::TestRoot root{{40, 12}};
  TMenuBar* bar = nullptr;

 private:
  TCommandSet savedCommands_;
};

TEST_F(MenuTest, BarShowsTitlesWithTheirLetters) {
  EXPECT_EQ(Row(root.Screen, 0), Padded("  File  Edit  Window"));
  EXPECT_EQ(root.Screen.At(0, 0).Attr, kNormal);
  EXPECT_EQ(root.Screen.At(2, 0).Attr, kShortcut);
  EXPECT_EQ(root.Screen.At(3, 0).Attr, kNormal);
  EXPECT_EQ(root.Screen.At(8, 0).Attr, kShortcut);
  // The bar is painted to the right edge and not just under its titles.
  EXPECT_EQ(root.Screen.At(39, 0).Attr, kNormal);
}

TEST_F(MenuTest, OpenBoxShowsItemsKeysAndSeparator) {
  root.Key(kbAltF);
  root.Snapshot();
  // The first Esc closes the box, the second leaves the bar.
  root.Key(kbEsc);
  root.Key(kbEsc);
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(root.Pictures.size(), 1u);
  const TScreenBuffer& open = root.Pictures[0];
  EXPECT_EQ(Row(open, 1), Padded("┌─────────────┐"));
  EXPECT_EQ(Row(open, 2), Padded("│ Open...  F3 │"));
  EXPECT_EQ(Row(open, 3), Padded("│ Save     F2 │"));
  EXPECT_EQ(Row(open, 4), Padded("├─────────────┤"));
  EXPECT_EQ(Row(open, 5), Padded("│ Exit  Alt+X │"));
  EXPECT_EQ(Row(open, 6), Padded("└─────────────┘"));

  // The open title and the current item in selected colours, across the
  // whole inside of the box.
  EXPECT_EQ(open.At(1, 0).Attr, kSelected);
  EXPECT_EQ(open.At(2, 0).Attr, kSelectedShortcut);
  EXPECT_EQ(open.At(0, 2).Attr, kNormal);
  EXPECT_EQ(open.At(1, 2).Attr, kSelected);
  EXPECT_EQ(open.At(2, 2).Attr, kSelectedShortcut);
  // Columns 11 and 12 hold the key name, 13 the blank before the border and 14 the border, which
  // keeps its normal colour.
  EXPECT_EQ(open.At(12, 2).Attr, kSelected);
  EXPECT_EQ(open.At(13, 2).Attr, kSelected);
  EXPECT_EQ(open.At(14, 2).Attr, kNormal);
  // A disabled item is grey, letter and key name too.
  EXPECT_EQ(open.At(2, 3).Attr, kDisabled);
  EXPECT_EQ(open.At(3, 3).Attr, kDisabled);
  EXPECT_EQ(open.At(11, 3).Attr, kDisabled);
  EXPECT_EQ(open.At(3, 5).Attr, kShortcut);
  // The box casts a shadow on what lies behind it.
  EXPECT_EQ(open.At(15, 2).Attr, TView::kShadowAttr);
  EXPECT_EQ(open.At(16, 7).Attr, TView::kShadowAttr);
  EXPECT_EQ(open.At(17, 7).Attr, kDesktop);

  // Closed, the menu leaves the screen as it was.
  EXPECT_EQ(Row(root.Screen, 0), Padded("  File  Edit  Window"));
  EXPECT_EQ(root.Screen.At(1, 0).Attr, kNormal);
  EXPECT_EQ(Row(root.Screen, 2), Padded(""));
  EXPECT_EQ(root.Screen.At(15, 2).Attr, kDesktop);
}

TEST_F(MenuTest, BoxesShowSubMenuArrowsAndOpenBesideTheirItem) {
  for (KeyCode key : {static_cast<KeyCode>(kbAltE), CharKeyCode('f')})
    root.Key(key);
  root.Snapshot();
  // One Esc for the Find box, one for the Edit box and one for the bar.
  for (int i = 0; i < 3; ++i)
    root.Key(kbEsc);
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(root.Pictures.size(), 1u);
  const TScreenBuffer& open = root.Pictures[0];
  // The Edit box starts at column 6, two to the left of its title's letter. The inner box starts
  // right after it at column 24 and one line above Find, so that its first item is level with the
  // item that opened it.
  EXPECT_EQ(Row(open, 1), Padded("      ┌────────────────┐"));
  EXPECT_EQ(Row(open, 2), Padded("      │ Undo           │"));
  EXPECT_EQ(Row(open, 3), Padded("      │ Copy  Ctrl+Ins │┌──────┐"));
  EXPECT_EQ(Row(open, 4), Padded("      │ Find         ► ││ Next │"));
  EXPECT_EQ(Row(open, 5), Padded("      └────────────────┘└──────┘"));
}

TEST_F(MenuTest, BoxesStayInsideTheScreen) {
  const TRect limits(0, 0, 40, 12);
  TMenu& file = SubMenuOf(0);
  EXPECT_EQ(TMenuBox::BoundsFor(file, {0, 1}, limits), TRect(0, 1, 15, 7));
  EXPECT_EQ(TMenuBox::BoundsFor(file, {30, 1}, limits), TRect(25, 1, 40, 7));
  EXPECT_EQ(TMenuBox::BoundsFor(file, {5, 9}, limits), TRect(5, 6, 20, 12));
  EXPECT_EQ(TMenuBox::BoundsFor(file, {-1, 1}, limits), TRect(0, 1, 15, 7));
  EXPECT_EQ(TMenuBox::BoundsFor(file, {3, 3}, TRect(0, 0, 10, 5)),
            TRect(0, 0, 10, 5));
}

TEST_F(MenuTest, KeysMoveAndChoose) {
  const KeyCode kbE = CharKeyCode('e');
  const KeyCode kbC = CharKeyCode('c');
  const KeyCode kbF = CharKeyCode('f');
  // The keys are the whole input of a run; chosen is 0 when the menu should close without a
  // command.
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    Command chosen;
  };
  // Disabled items can be current but not chosen. In the End case the bar moves from Exit over the
  // separator to Save and on to Open; were Save skipped too, the second Up would wrap and Enter
  // would give cmQuit. In the Window case Enter on Zoom does nothing, and Down then reaches Tile.
  // Right from the Find box passes over the Edit box that holds it and opens Window.
  const Case cases[] = {
      {"F10, Down opens the first box", {kbF10, kbDown, kbEnter}, cmOpen},
      {"Enter on a title opens its box", {kbF10, kbEnter, kbEnter}, cmOpen},
      {"Up wraps round", {kbF10, kbDown, kbUp, kbEnter}, cmQuit},
      {"End, and Up skips the separator",
       {kbAltF, kbEnd, kbUp, kbUp, kbEnter},
       cmOpen},
      {"Home", {kbAltF, kbEnd, kbHome, kbEnter}, cmOpen},
      {"Right on the bar", {kbF10, kbRight, kbDown, kbEnter}, cmUndo},
      {"Right in a box opens the next box",
       {kbAltF, kbRight, kbDown, kbEnter},
       cmCopy},
      {"Left in a box wraps to the last box",
       {kbAltF, kbLeft, kbEnd, kbEnter},
       cmTile},
      {"letters on the bar and in a box", {kbF10, kbE, kbC}, cmCopy},
      {"letters ignore case", {kbAltF, CharKeyCode('X')}, cmQuit},
      {"Alt+letter in a box opens that box", {kbAltF, kbAltE, kbEnter}, cmUndo},
      {"a disabled item stays open on Enter",
       {kbAltW, kbEnter, kbDown, kbEnter},
       cmTile},
      {"a disabled item's letter does nothing",
       {kbAltF, CharKeyCode('s'), kbEnter},
       cmOpen},
      {"an item's key inside the menu", {kbF10, kbDown, kbF3}, cmOpen},
      {"Esc in a box goes back to the bar",
       {kbAltF, kbEsc, kbRight, kbDown, kbEnter},
       cmUndo},
      {"Esc on the bar leaves", {kbF10, kbEsc}, 0},
      {"Esc twice leaves from a box", {kbAltF, kbEsc, kbEsc}, 0},
      {"a box opened from a box", {kbAltE, kbF, CharKeyCode('n')}, cmFindNext},
      {"Left goes back to the box before",
       {kbAltE, kbF, kbLeft, kbUp, kbEnter},
       cmCopy},
      {"Right from an inner box moves the bar",
       {kbAltE, kbF, kbRight, kbEnd, kbEnter},
       cmTile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A menu remembers its last choice in Default, so without this reset a case would start where
    // the one before it ended. The menu under Find can keep its Default, having a single item.
    for (TMenuItem& title : bar->Menu->Items)
      title.SubMenu->Default = nullptr;
    bar->Menu->Default = nullptr;
    EXPECT_EQ(RunKeys(c.keys), c.chosen);
  }
}

TEST_F(MenuTest, CmMenuInsideABoxFoldsUpToTheBar) {
  root.Key(kbAltF);
  // A command event and not a key: it closes the File box but leaves the bar active with File
  // highlighted. Right then goes to Edit, Down opens it and Enter takes Undo.
  root.CommandEvent(cmMenu);
  root.Snapshot();
  root.Key(kbRight);
  root.Key(kbDown);
  root.Key(kbEnter);
  EXPECT_EQ(Run(), cmUndo);
  EXPECT_EQ(Unread(), 0);
  ASSERT_EQ(root.Pictures.size(), 1u);
  EXPECT_EQ(root.Pictures[0].At(1, 0).Attr, kSelected);
  EXPECT_EQ(Row(root.Pictures[0], 2), Padded(""));
}

// The four runs build on each other and must keep their order. The first leaves Edit and Copy as
// the last choices, so F10 starts on Edit and its box on Copy; the third does the same for Exit in
// the File box.
TEST_F(MenuTest, MenusStartOnTheLastChoice) {
  EXPECT_EQ(RunKeys({kbAltE, kbDown, kbEnter}), cmCopy);
  EXPECT_EQ(RunKeys({kbF10, kbEnter, kbEnter}), cmCopy);
  EXPECT_EQ(RunKeys({kbAltF, kbEnd, kbEnter}), cmQuit);
  EXPECT_EQ(RunKeys({kbAltF, kbEnter}), cmQuit);
}

TEST_F(MenuTest, EscInATopBoxLeavesTheTitleHighlighted) {
  root.Key(kbAltF);
  root.Key(kbEsc);
  root.Snapshot();
  root.Key(kbEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Unread(), 0);
  ASSERT_EQ(root.Pictures.size(), 1u);
  const TScreenBuffer& bar_only = root.Pictures[0];
  EXPECT_EQ(bar_only.At(1, 0).Attr, kSelected);
  EXPECT_EQ(bar_only.At(2, 0).Attr, kSelectedShortcut);
  // Empty lines show that the box is gone while the bar is still active.
  EXPECT_EQ(Row(bar_only, 1), Padded(""));
  EXPECT_EQ(Row(bar_only, 2), Padded(""));
}

TEST_F(MenuTest, ItemKeysBecomeTheirCommandsWhenEnabled) {
  struct Case {
    KeyCode key;
    Command command;  // 0: the key stays a key
  };
  // F7 belongs to Next, two levels down, so the search goes into nested boxes. F2 and F5 belong to
  // the disabled Save and Zoom, and F4 to no item.
  const Case cases[] = {
      {kbF3, cmOpen}, {kbCtrlIns, cmCopy}, {kbAltX, cmQuit}, {kbF7, cmFindNext},
      {kbF2, 0},      {kbF5, 0},           {kbF4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    TEvent event;
    event.What = evKeyDown;
    event.KeyDown.Code = c.key;
    // Called directly, without the root's queue, because the key is turned into its command within
    // the same event.
    bar->HandleEvent(event);
    if (c.command != 0) {
      EXPECT_EQ(event.What, evCommand);
      EXPECT_EQ(event.Message.Command, c.command);
    } else {
      EXPECT_EQ(event.What, evKeyDown);
      EXPECT_EQ(event.KeyDown.Code, c.key);
    }
    // Nothing may be queued as well, or the command would be carried out twice.
    EXPECT_TRUE(root.Events.empty());
  }
}

TEST_F(MenuTest, CommandSetChangesReachTheItems) {
  TView::EnableCommand(cmZoom);
  TView::DisableCommand(cmOpen);
  // Changing the set does not touch the items; they bring their Disabled flags up to date when
  // this broadcast arrives.
  Message(&root, evBroadcast, cmCommandSetChanged, nullptr);
  EXPECT_FALSE(SubMenuOf(2).Items[0].Disabled);
  EXPECT_TRUE(SubMenuOf(0).Items[0].Disabled);

  TEvent zoom;
  zoom.What = evKeyDown;
  zoom.KeyDown.Code = kbF5;
  bar->HandleEvent(zoom);
  EXPECT_EQ(zoom.What, evCommand);
  EXPECT_EQ(zoom.Message.Command, cmZoom);

  TEvent open;
  open.What = evKeyDown;
  open.KeyDown.Code = kbF3;
  bar->HandleEvent(open);
  EXPECT_EQ(open.What, evKeyDown);

  // Enter now chooses Zoom; Open, disabled, is grey.
  EXPECT_EQ(RunKeys({kbAltW, kbEnter}), cmZoom);
  root.Key(kbAltF);
  root.Snapshot();
  root.Key(kbEsc);
  root.Key(kbEsc);
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(root.Pictures.size(), 1u);
  // Open is still the current item of its box although it is disabled, so it gets the selected
  // form of the grey, on its letter too.
  EXPECT_EQ(root.Pictures[0].At(2, 2).Attr, kSelectedDisabled);
  EXPECT_EQ(root.Pictures[0].At(3, 2).Attr, kSelectedDisabled);
}

TEST_F(MenuTest, DisabledTitleNeitherOpensNorLendsItsKeys) {
  bar->Menu->Items[2].Disabled = true;
  // Setting the flag by hand draws nothing, so the bar has to be redrawn before its colours are
  // checked.
  bar->DrawView();
  EXPECT_EQ(root.Screen.At(15, 0).Attr, kDisabled);

  // One Esc leaves: no box opened that it would close first.
  EXPECT_EQ(RunKeys({kbF10, kbEnd, kbDown, kbEnter, kbEsc}), 0);
  // A click on the disabled title starts the bar's loop but opens no box, so here too a single Esc
  // is enough.
  root.MouseAt(evMouseDown, {15, 0});
  root.MouseAt(evMouseUp, {15, 0});
  root.Key(kbEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Unread(), 0);
  // Removes the guard keys, which would otherwise fail the checks for an empty queue below.
  root.Events.clear();

  // Alt+W is the title's own key. F8 belongs to Tile, which is enabled itself but lies under the
  // disabled title.
  for (KeyCode key : {kbAltW, kbF8}) {
    SCOPED_TRACE(key);
    TEvent event;
    event.What = evKeyDown;
    event.KeyDown.Code = key;
    bar->HandleEvent(event);
    EXPECT_EQ(event.What, evKeyDown);
    EXPECT_TRUE(root.Events.empty());
  }
}

TEST_F(MenuTest, PressDragAndReleaseChooses) {
  root.MouseAt(evMouseDown, {8, 0});
  root.MouseAt(evMouseMove, {8, 2});
  root.MouseAt(evMouseMove, {8, 3});
  root.Snapshot();
  root.MouseAt(evMouseUp, {8, 3});
  EXPECT_EQ(Run(), cmCopy);
  EXPECT_EQ(Unread(), 0);
  ASSERT_EQ(root.Pictures.size(), 1u);
  EXPECT_EQ(Row(root.Pictures[0], 3), Padded("      │ Copy  Ctrl+Ins │"));
  EXPECT_EQ(root.Pictures[0].At(9, 3).Attr, kSelected);
  EXPECT_EQ(root.Pictures[0].At(9, 2).Attr, kNormal);
}

TEST_F(MenuTest, DraggingAlongTheBarSwitchesBoxes) {
  root.MouseAt(evMouseDown, {2, 0});
  // Column 9 is on the Edit title: the File box closes and the Edit box opens without a new press.
  root.MouseAt(evMouseMove, {9, 0});
  root.Snapshot();
  root.MouseAt(evMouseMove, {9, 2});
  root.MouseAt(evMouseUp, {9, 2});
  EXPECT_EQ(Run(), cmUndo);
  EXPECT_EQ(Unread(), 0);
  ASSERT_EQ(root.Pictures.size(), 1u);
  EXPECT_EQ(Row(root.Pictures[0], 1), Padded("      ┌────────────────┐"));
  EXPECT_EQ(root.Pictures[0].At(1, 0).Attr, kNormal);
  EXPECT_EQ(root.Pictures[0].At(7, 0).Attr, kSelected);
}

TEST_F(MenuTest, ReleaseOnATitleLeavesItsBoxOpen) {
  root.MouseAt(evMouseDown, {8, 0});
  // A plain click must not count as a drag that ended nowhere. The box stays open on Undo, so Down
  // and Enter choose Copy.
  root.MouseAt(evMouseUp, {8, 0});
  root.Key(kbDown);
  root.Key(kbEnter);
  EXPECT_EQ(Run(), cmCopy);
  EXPECT_EQ(Unread(), 0);
}

TEST_F(MenuTest, ReleaseOnADisabledItemChoosesNothing) {
  root.MouseAt(evMouseDown, {2, 0});
  // The point (4, 3) is on Save, the disabled second item; it becomes current but the release
  // leaves the box open.
  root.MouseAt(evMouseMove, {4, 3});
  root.MouseAt(evMouseUp, {4, 3});
  root.Snapshot();
  root.Key(kbEsc);
  root.Key(kbEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Unread(), 0);
  ASSERT_EQ(root.Pictures.size(), 1u);
  EXPECT_EQ(Row(root.Pictures[0], 3), Padded("│ Save     F2 │"));
  EXPECT_EQ(root.Pictures[0].At(4, 3).Attr, kSelectedDisabled);
}

TEST_F(MenuTest, ReleaseOutsideTheMenusCloses) {
  root.MouseAt(evMouseDown, {2, 0});
  root.MouseAt(evMouseMove, {30, 8});
  // Unlike a press outside, this release is used up by the menu, so no event is left for the view
  // below.
  root.MouseAt(evMouseUp, {30, 8});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Unread(), 0);
  EXPECT_EQ(Row(root.Screen, 2), Padded(""));
}

TEST_F(MenuTest, PressOutsideClosesAndGoesToTheViewBelow) {
  root.Key(kbAltF);
  root.Key(kbDown);
  root.MouseAt(evMouseDown, {30, 8});
  EXPECT_EQ(Run(), 0);
  // The press that closed the menu is put back in front of the guard keys with its position
  // unchanged. Run() returns 0 because the front event is not a command.
  ASSERT_EQ(Unread(), 1);
  EXPECT_EQ(root.Events.front().What, evMouseDown);
  EXPECT_EQ(root.Events.front().Mouse.Where, (TPoint{30, 8}));
  EXPECT_EQ(Row(root.Screen, 2), Padded(""));
}

TEST_F(MenuTest, ModalMenuReportsTheHelpContextOfItsItem) {
  root.Key(kbAltF);
  root.Snapshot();
  // End moves from Open to Exit, so the two snapshots note the contexts of two different items.
  root.Key(kbEnd);
  root.Snapshot();
  root.Key(kbEsc);
  root.Key(kbEsc);
  EXPECT_EQ(Run(), 0);
  // Exit has no context of its own: its box's title lends it one.
  EXPECT_EQ(root.HelpContexts, (std::vector<uint16_t>{hcOpen, hcFile}));
}

TEST(MenuBuildTest, ItemsStartDisabledWithTheirCommand) {
  TCommandSet saved;
  TView::GetCommands(saved);
  TView::DisableCommand(cmSave);
  TView::EnableCommand(cmOpen);
  const TMenuItem save = MenuItem("~S~ave", cmSave);
  const TMenuItem open = MenuItem("~O~pen", cmOpen);
  // The set is put back before the checks, which shows that the items took their state when they
  // were built.
  TView::SetCommands(saved);
  TView::CommandSetChanged = false;
  EXPECT_TRUE(save.Disabled);
  EXPECT_FALSE(open.Disabled);
  EXPECT_TRUE(MenuLine().IsSeparator());
}

// A bar without a menu must still draw itself blank, enter its loop on F10, ignore Down and leave
// on Esc. There are no guard keys here, so the queue has to be empty at the end.
TEST(MenuBuildTest, EmptyBarRunsAndLeaves) {
  test::TestRoot root({20, 3});
  root.Insert(std::make_unique<TMenuBar>(TRect(0, 0, 20, 1), nullptr));
  EXPECT_EQ(test::RowText(root.Screen, 0), std::string(20, ' '));
  root.Key(kbF10);
  root.Key(kbDown);
  root.Key(kbEsc);
  root.Dispatch();
  EXPECT_TRUE(root.Events.empty());
}

}  // namespace
