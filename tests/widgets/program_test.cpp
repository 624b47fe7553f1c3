// The application's loop over a terminal: events in, screens out, quitting,
// resizing, the mouse's timing and the standard services.
#include <gtest/gtest.h>

#include <chrono>

#include "support/memory_terminal.h"
#include "support/screen_text.h"
#include "tui/widgets/application.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/status_line.h"
#include "tui/widgets/window.h"

namespace {

using Action = TerminalInput::MouseAction;

class QuitRefusingWindow : public TWindow {
 public:
  using TWindow::TWindow;
  bool Valid(Command command) override {
    if (command == cmQuit && Refusals > 0) {
      --Refusals;
      return false;
    }
    return true;
  }
  int Refusals = 0;
};

struct ProgramFixture : ::testing::Test {
  test::MemoryTerminal terminal{{80, 25}};
  TApplication app{terminal, TProgram::Parts{}};
};

TEST_F(ProgramFixture, PartsFillTheScreen) {
  EXPECT_EQ(TProgram::Desktop->GetBounds(), TRect(0, 1, 80, 24));
  EXPECT_EQ(reinterpret_cast<TView*>(TProgram::StatusLine)->GetBounds(),
            TRect(0, 24, 80, 25));
  EXPECT_EQ(app.Current, TProgram::Desktop);
}

TEST_F(ProgramFixture, AltXQuitsOnceEveryWindowAgrees) {
  auto w = std::make_unique<QuitRefusingWindow>(TRect(0, 0, 30, 10), "W", 1);
  w->Refusals = 1;
  QuitRefusingWindow* window =
      static_cast<QuitRefusingWindow*>(app.InsertWindow(std::move(w)));
  ASSERT_NE(window, nullptr);
  terminal.Key(kbAltX);
  terminal.Key(kbAltX);
  app.Run();
  EXPECT_EQ(window->Refusals, 0);
  EXPECT_TRUE(terminal.Inputs.empty()) << "the first Alt+X was refused";
  EXPECT_GT(terminal.Flushes, 0);
  EXPECT_EQ(test::RowText(terminal.Shown, 20).substr(0, 9), "░░░");
}

TEST_F(ProgramFixture, InvalidWindowsAreRefused) {
  class Broken : public TWindow {
   public:
    using TWindow::TWindow;
    bool Valid(Command command) override { return command != cmValid; }
  };
  EXPECT_EQ(
      app.InsertWindow(std::make_unique<Broken>(TRect(0, 0, 20, 6), "B", 0)),
      nullptr);
  EXPECT_EQ(TProgram::Desktop->SubViewCount(), 1) << "only the background";
}

TEST_F(ProgramFixture, ResizeFollowsTheTerminalAndKeepsWindowsInside) {
  TWindow* w = app.InsertWindow(
      std::make_unique<TWindow>(TRect(40, 10, 80, 23), "W", 1));
  terminal.Resize({40, 12});
  terminal.Key(kbAltX);
  app.Run();
  EXPECT_EQ(app.Size, (TPoint{40, 12}));
  EXPECT_EQ(terminal.Shown.Size(), (TPoint{40, 12}));
  EXPECT_EQ(TProgram::Desktop->GetBounds(), TRect(0, 1, 40, 11));
  const TRect desk = TProgram::Desktop->GetExtent();
  EXPECT_GE(w->Origin.x, 0);
  EXPECT_LE(w->GetBounds().b.x, desk.b.x);
  EXPECT_LE(w->GetBounds().b.y, desk.b.y);
}

TEST_F(ProgramFixture, CommandSetChangesReachTheViewsWhenIdle) {
  struct Listener : TView {
    Listener() : TView(TRect()) { EventMask |= evBroadcast; }
    void HandleEvent(TEvent& e) override {
      if (e.What == evBroadcast && e.Message.Command == cmCommandSetChanged)
        ++Heard;
    }
    int Heard = 0;
  };
  Listener* listener = TProgram::Desktop->Insert(std::make_unique<Listener>());
  TView::DisableCommand(200);
  terminal.Key(kbAltX);
  app.Run();
  EXPECT_EQ(listener->Heard, 1);
  TView::EnableCommand(200);
}

TEST_F(ProgramFixture, ExecuteDialogSetsAndReadsTheRecordUnlessCancelled) {
  class Doubler : public TGroup {
   public:
    Doubler() : TGroup(TRect(10, 5, 30, 10)) {}
    size_t DataSize() override { return sizeof(int); }
    void SetData(const void* rec) override {
      value_ = *static_cast<const int*>(rec);
    }
    void GetData(void* rec) override { *static_cast<int*>(rec) = value_ * 2; }
    void HandleEvent(TEvent& e) override {
      TGroup::HandleEvent(e);
      if (e.What == evKeyDown) {
        EndModal(e.KeyDown.Code == kbEnter ? cmOK : cmCancel);
        ClearEvent(e);
      }
    }

   private:
    int value_ = 0;
  };
  int record = 21;
  terminal.Key(kbEnter);
  EXPECT_EQ(app.ExecuteDialog(std::make_unique<Doubler>(), &record), cmOK);
  EXPECT_EQ(record, 42);
  terminal.Key(kbEsc);
  EXPECT_EQ(app.ExecuteDialog(std::make_unique<Doubler>(), &record), cmCancel);
  EXPECT_EQ(record, 42);
}

TEST(MouseTrackerTest, DoubleClicksAndAutoRepeatComeFromTiming) {
  using namespace std::chrono_literals;
  MouseTracker m;
  const auto t0 = MouseTracker::Clock::time_point{} + 10s;
  TerminalInput press;
  press.What = TerminalInput::Kind::Mouse;
  press.Mouse.Action = Action::Press;
  press.Mouse.Button = mbLeftButton;
  press.Mouse.Where = {3, 4};
  TerminalInput release = press;
  release.Mouse.Action = Action::Release;

  TEvent e = m.Report(press, t0);
  EXPECT_EQ(e.What, evMouseDown);
  EXPECT_FALSE(e.Mouse.Double);
  EXPECT_EQ(e.Mouse.Buttons, mbLeftButton);
  EXPECT_FALSE(m.Auto(t0 + 100ms).has_value());
  ASSERT_TRUE(m.Auto(t0 + MouseTracker::kRepeatDelay).has_value());
  EXPECT_FALSE(m.Auto(t0 + MouseTracker::kRepeatDelay).has_value())
      << "the next one waits for the interval";
  EXPECT_EQ(
      m.Auto(t0 + MouseTracker::kRepeatDelay + MouseTracker::kRepeatInterval)
          ->What,
      evMouseAuto);
  EXPECT_EQ(m.Report(release, t0 + 450ms).Mouse.Buttons, 0);
  EXPECT_FALSE(m.AutoDue(t0 + 450ms).has_value());

  // A second press soon after, at the same place, is a double click; a
  // third is not.
  EXPECT_FALSE(m.Report(press, t0 + 500ms).Mouse.Double);
  m.Report(release, t0 + 550ms);
  EXPECT_TRUE(m.Report(press, t0 + 700ms).Mouse.Double);
  m.Report(release, t0 + 750ms);
  EXPECT_FALSE(m.Report(press, t0 + 800ms).Mouse.Double);
  m.Report(release, t0 + 850ms);
  // Too late, or elsewhere, is not.
  EXPECT_FALSE(m.Report(press, t0 + 2s).Mouse.Double);
  m.Report(release, t0 + 2s);
  TerminalInput elsewhere = press;
  elsewhere.Mouse.Where = {5, 4};
  EXPECT_FALSE(m.Report(elsewhere, t0 + 2100ms).Mouse.Double);
}

}  // namespace
