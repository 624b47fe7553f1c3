// Event routing through groups, the focus chain, the modal loop and
// validation.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "support/memory_terminal.h"
#include "support/test_root.h"
#include "tui/widgets/application.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/group.h"

namespace {

// Records every event it receives as "name:what" and clears the ones it
// is told to take.
class Probe : public TView {
 public:
  Probe(const TRect& r, std::string name, std::vector<std::string>& log)
      : TView(r), name_(std::move(name)), log_(log) {
    EventMask |= evBroadcast;
  }
  void HandleEvent(TEvent& event) override {
    // The base class goes first, so an event it consumes reaches the check below as evNothing and
    // leaves no entry in the log.
    TView::HandleEvent(event);
    // Focus changes are announced by broadcasts; they are not what these
    // tests watch.
    if (event.What == evNothing || (event.What == evBroadcast &&
                                    (event.Message.Command == cmReceivedFocus ||
                                     event.Message.Command == cmReleasedFocus)))
      return;
    // Only the kind of event is written, not the command number, so two different commands leave
    // equal entries.
    log_.push_back(name_ + ":" + std::to_string(event.What));
    // Clearing comes after logging: the view that takes a command still appears in the log, the
    // views after it do not.
    if (event.What == evCommand && event.Message.Command == Takes)
      ClearEvent(event);
    // The probe is not the modal view itself; its EndModal ends the loop of the modal group around
    // it, which the ExecView test relies on.
    if (event.What == evCommand && event.Message.Command == cmOK)
      EndModal(cmOK);
  }
  bool Valid(Command command) override {
    log_.push_back(name_ + ":valid" + std::to_string(command));
    // Counts down, so with RefusalsLeft = 1 the probe refuses its command once and agrees the
    // second time. With the default of 0 it refuses nothing.
    if (command == Refuses && RefusalsLeft > 0) {
      --RefusalsLeft;
      return false;
    }
    return true;
  }
  Command Takes = 0xFFFF;
  Command Refuses = 0xFFFF;
  int RefusalsLeft = 0;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

// The group covers the whole root, so a position given to the root is the same position in the
// group. The root owns the group and the group owns the probes; the pointers kept by the tests own
// nothing.
struct GroupFixture : ::testing::Test {
  test::TestRoot root{{20, 10}};
  std::vector<std::string> log;
  TGroup* group = nullptr;

  Probe* Add(const TRect& r, const std::string& name, uint16_t options) {
    auto p = std::make_unique<Probe>(r, name, log);
    // The options have to be set before Insert, which makes a selectable view current straight
    // away.
    p->Options |= options;
    return group->Insert(std::move(p));
  }
  void SetUp() override {
    group = root.Insert(std::make_unique<TGroup>(TRect(0, 0, 20, 10)));
  }
};

TEST_F(GroupFixture, FocusedEventsPassPreProcessFocusedPostProcess) {
  Add(TRect(0, 0, 1, 1), "pre", ofPreProcess);
  Probe* focused = Add(TRect(1, 0, 2, 1), "focused", ofSelectable);
  Add(TRect(2, 0, 3, 1), "post", ofPostProcess);
  // Neither current nor marked for the passes before and after, so its name must be missing from
  // the log.
  Add(TRect(3, 0, 4, 1), "other", 0);
  ASSERT_EQ(group->Current, focused);
  root.Key(kbEnter);
  root.Dispatch();
  const std::string key = std::to_string(evKeyDown);
  EXPECT_EQ(log, (std::vector<std::string>{"pre:" + key, "focused:" + key,
                                           "post:" + key}));
  // A view that takes a command stops it there.
  log.clear();
  focused->Takes = 200;
  root.CommandEvent(200);
  root.Dispatch();
  EXPECT_EQ(log,
            (std::vector<std::string>{"pre:" + std::to_string(evCommand),
                                      "focused:" + std::to_string(evCommand)}));
}

TEST_F(GroupFixture, BroadcastsReachEveryViewAndMouseOnlyTheOneInFront) {
  Add(TRect(0, 0, 5, 5), "back", 0);
  Add(TRect(2, 2, 6, 6), "front", 0);
  root.CommandEvent(300, evBroadcast);
  root.Dispatch();
  EXPECT_EQ(log.size(), 2u);
  log.clear();
  // The point (3, 3) lies in both rectangles; the view inserted last is in front and gets the
  // click alone.
  root.MouseAt(evMouseDown, {3, 3});
  root.Dispatch();
  EXPECT_EQ(log,
            (std::vector<std::string>{"front:" + std::to_string(evMouseDown)}));
}

// On a broadcast it logs "name:command" and may take another view out,
// or send a broadcast of its own to the group while the first travels.
class Leaver : public TView {
 public:
  Leaver(std::string name, std::vector<std::string>& log)
      : TView(TRect(0, 0, 1, 1)), name_(std::move(name)), log_(log) {
    EventMask |= evBroadcast;
  }
  void HandleEvent(TEvent& event) override {
    if (event.What != evBroadcast || event.Message.Command < 300)
      return;
    const Command command = event.Message.Command;
    log_.push_back(name_ + ":" + std::to_string(command));
    if (command == DeletesOn)
      Owner->Delete(Victim);
    if (command == 300 && SendsAnother)
      Message(Owner, evBroadcast, 301, nullptr);
  }
  Command DeletesOn = 0;
  TView* Victim = nullptr;
  bool SendsAnother = false;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

// Twenty views, front to back v19 .. v0: v19 takes out v18 as 300 passes,
// v17 sends 301 meanwhile, and v10 takes out v9 as 301 passes. Neither
// walk visits a view that has left, and each visits every other once.
TEST_F(GroupFixture, ABroadcastPassesOverViewsThatLeaveOnTheWay) {
  std::vector<Leaver*> v;
  for (int i = 0; i < 20; ++i)
    v.push_back(
        group->Insert(std::make_unique<Leaver>("v" + std::to_string(i), log)));
  v[19]->DeletesOn = 300;
  v[19]->Victim = v[18];
  v[17]->SendsAnother = true;
  v[10]->DeletesOn = 301;
  v[10]->Victim = v[9];
  Message(group, evBroadcast, 300, nullptr);
  std::vector<std::string> expected = {"v19:300", "v17:300"};
  for (int i : {19, 17, 16, 15, 14, 13, 12, 11, 10, 8, 7, 6, 5, 4, 3, 2, 1, 0})
    expected.push_back("v" + std::to_string(i) + ":301");
  for (int i : {16, 15, 14, 13, 12, 11, 10, 8, 7, 6, 5, 4, 3, 2, 1, 0})
    expected.push_back("v" + std::to_string(i) + ":300");
  EXPECT_EQ(log, expected);
  EXPECT_EQ(group->SubViewCount(), 18);
}

TEST_F(GroupFixture, DisabledViewsGetNeitherKeysNorMouse) {
  Probe* p = Add(TRect(0, 0, 5, 5), "p", ofSelectable);
  // The view became current when it was inserted, so the key would reach it if it were not
  // disabled.
  p->SetState(sfDisabled, true);
  root.Key(kbEnter);
  root.MouseAt(evMouseDown, {1, 1});
  root.CommandEvent(300, evBroadcast);
  root.DispatchAll();
  EXPECT_EQ(log,
            (std::vector<std::string>{"p:" + std::to_string(evBroadcast)}));
}

TEST_F(GroupFixture, ClickSelectsAndFocusFollowsTheChain) {
  Probe* a = Add(TRect(0, 0, 5, 1), "a", ofSelectable);
  Probe* b = Add(TRect(0, 1, 5, 2), "b", ofSelectable);
  // The view inserted last holds the focus, which is why the click below has something to change.
  EXPECT_EQ(group->Current, b);
  EXPECT_TRUE(b->GetState(sfFocused));
  root.MouseAt(evMouseDown, {1, 0});
  root.Dispatch();
  EXPECT_EQ(group->Current, a);
  EXPECT_TRUE(a->GetState(sfSelected | sfFocused));
  EXPECT_FALSE(b->GetState(sfSelected));
  EXPECT_FALSE(b->GetState(sfFocused));
  // Without ofFirstClick the selecting click goes no further.
  EXPECT_TRUE(log.empty());
  // With two selectable views, two steps go from a to b and round to a again.
  group->SelectNext(true);
  EXPECT_EQ(group->Current, b);
  group->SelectNext(true);
  EXPECT_EQ(group->Current, a);
}

TEST_F(GroupFixture, FocusStaysWhenTheCurrentViewRefusesToLetGo) {
  Probe* a = Add(TRect(0, 0, 5, 1), "a", ofSelectable | ofValidate);
  Probe* b = Add(TRect(0, 1, 5, 2), "b", ofSelectable);
  // Inserting b made it current, so a must be selected again before it can refuse to give the
  // focus up.
  a->Select();
  // Because a has ofValidate, it is asked Valid(cmReleasedFocus) before the focus may move; its
  // refusal makes b->Focus() return false.
  a->Refuses = cmReleasedFocus;
  a->RefusalsLeft = 1;
  EXPECT_FALSE(b->Focus());
  EXPECT_EQ(group->Current, a);
}

TEST_F(GroupFixture, ExecViewRunsUntilEndModalAndValid) {
  Probe* before = Add(TRect(0, 0, 5, 1), "before", ofSelectable);
  auto dialog = std::make_unique<TGroup>(TRect(2, 2, 10, 6));
  auto probe = std::make_unique<Probe>(TRect(0, 0, 4, 1), "inner", log);
  probe->Options |= ofSelectable;
  Probe* inner = dialog->Insert(std::move(probe));
  // The first cmOK ends the loop but Valid refuses it; the loop runs again
  // until the second.
  inner->Refuses = cmOK;
  inner->RefusalsLeft = 1;
  // The events are queued beforehand because ExecView returns only when its loop has ended. The
  // first cmOK takes RefusalsLeft from 1 to 0 and is refused, Enter is read by the second run of
  // the loop, and the second cmOK passes.
  root.CommandEvent(cmOK);
  root.Key(kbEnter);
  root.CommandEvent(cmOK);
  TGroup* d = dialog.get();
  EXPECT_EQ(group->ExecView(d), cmOK);
  // Had the first cmOK been accepted, Enter and the second cmOK would still be waiting here.
  EXPECT_TRUE(root.Events.empty());
  EXPECT_EQ(d->Owner, nullptr) << "a lent view goes back to its caller";
  EXPECT_EQ(group->Current, before);
  EXPECT_TRUE(before->GetState(sfFocused));
  EXPECT_FALSE(d->GetState(sfModal));
  EXPECT_EQ(group->TopView(), root.TopView());
}

TEST_F(GroupFixture, ValidAsksEverySubViewAndReleasedFocusOnlyTheCurrent) {
  Probe* a = Add(TRect(0, 0, 5, 1), "a", ofSelectable);
  Probe* b = Add(TRect(0, 1, 5, 2), "b", 0);
  // b is not selectable, so a stays current; b's refusal shows that the group asks more than its
  // current view.
  b->Refuses = cmClose;
  b->RefusalsLeft = 100;
  EXPECT_FALSE(group->Valid(cmClose));
  log.clear();
  a->Options |= ofValidate;
  EXPECT_TRUE(group->Valid(cmReleasedFocus));
  // The single entry shows that b was not even asked.
  EXPECT_EQ(log, (std::vector<std::string>{"a:valid" +
                                           std::to_string(cmReleasedFocus)}));
}

}  // namespace

namespace {

// A view that cannot get the memory to handle F7, and ends the modal loop
// it runs in on F8.
class Starved : public TView {
 public:
  // Selectable, so that inserting it makes it current and the keys come to it.
  Starved() : TView(TRect(0, 0, 10, 1)) { Options |= ofSelectable; }
  void HandleEvent(TEvent& event) override {
    TView::HandleEvent(event);
    if (event.What != evKeyDown)
      return;
    // The exception leaves through the groups above this view, so the loop that fetched the event
    // has to catch it.
    if (event.KeyDown.Code == kbF7)
      throw std::bad_alloc();
    if (event.KeyDown.Code == kbF8) {
      // Owner is the modal group in the second half of the test, so this ends that group's loop
      // and not the program's.
      Owner->EndModal(cmOK);
      ClearEvent(event);
    }
  }
};

class CountingProgram : public TApplication {
 public:
  explicit CountingProgram(Terminal& terminal)
      : TApplication(terminal, TProgram::Parts{}) {}
  // Counting instead of reporting keeps the test free of a message and shows how often a loop
  // dropped an event.
  void OutOfMemory() override { ++OutOfMemoryCalls; }
  int OutOfMemoryCalls = 0;
};

TEST(GroupLoop, AnEventThatRunsOutOfMemoryIsDroppedAndEachLoopGoesOn) {
  test::MemoryTerminal terminal{{40, 10}};
  CountingProgram program(terminal);
  TProgram::Desktop->Insert(std::make_unique<Starved>());
  // In the program's own loop: the key is lost, the next one quits.
  terminal.Key(kbF7);
  terminal.Key(kbAltX);
  program.Run();
  EXPECT_EQ(program.OutOfMemoryCalls, 1);

  // In a modal loop inside it: the loop goes on and ends as it should,
  // leaving nothing modal behind.
  auto modal = std::make_unique<TGroup>(TRect(0, 0, 20, 5));
  modal->Insert(std::make_unique<Starved>());
  terminal.Key(kbF7);
  terminal.Key(kbF8);
  // F7 raises the count from 1 to 2 without ending the loop; F8 then ends it with cmOK. The group
  // is only lent, so it has no owner afterwards.
  EXPECT_EQ(TProgram::Desktop->ExecView(modal.get()), cmOK);
  EXPECT_EQ(program.OutOfMemoryCalls, 2);
  EXPECT_FALSE(modal->GetState(sfModal));
  EXPECT_EQ(modal->Owner, nullptr);
}

}  // namespace
