// The application's loop over a terminal: events in, screens out, quitting,
// resizing, the mouse's timing and the standard services.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/memory_terminal.h"
#include "support/screen_text.h"
#include "tui/widgets/application.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/scroll_bar.h"
#include "tui/widgets/status_line.h"
#include "tui/widgets/window.h"

namespace {

using Action = TerminalInput::MouseAction;

// Refuses cmQuit as often as Refusals says and agrees to everything else, so inserting the window
// is not affected.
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

// The terminal is declared first because the application works on it by reference and has to be
// destroyed before it.
struct ProgramFixture : ::testing::Test {
  test::MemoryTerminal terminal{{80, 25}};
  TApplication app{terminal, TProgram::Parts{}};
};

TEST_F(ProgramFixture, PartsFillTheScreen) {
  // Of the 25 lines the desktop gets 1 to 23, between the top line and the status line at the
  // bottom.
  EXPECT_EQ(TProgram::Desktop->GetBounds(), TRect(0, 1, 80, 24));
  EXPECT_EQ(reinterpret_cast<TView*>(TProgram::StatusLine)->GetBounds(),
            TRect(0, 24, 80, 25));
  EXPECT_EQ(app.Current, TProgram::Desktop);
}

TEST_F(ProgramFixture, AltXQuitsOnceEveryWindowAgrees) {
  auto w = std::make_unique<QuitRefusingWindow>(TRect(0, 0, 30, 10), "W", 1);
  w->Refusals = 1;
  // InsertWindow takes the window over, so the test keeps only a plain pointer to look at the
  // count later.
  QuitRefusingWindow* window =
      static_cast<QuitRefusingWindow*>(app.InsertWindow(std::move(w)));
  ASSERT_NE(window, nullptr);
  terminal.Key(kbAltX);
  // The first Alt+X takes Refusals from 1 to 0 and the loop goes on; the second ends it. One key
  // left in the terminal would mean that the refusal was ignored.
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
    // InsertWindow asks for cmValid before it accepts a window. After a refusal it returns null
    // and the desktop is unchanged.
    bool Valid(Command command) override { return command != cmValid; }
  };
  EXPECT_EQ(
      app.InsertWindow(std::make_unique<Broken>(TRect(0, 0, 20, 6), "B", 0)),
      nullptr);
  EXPECT_EQ(TProgram::Desktop->SubViewCount(), 1) << "only the background";
}

TEST_F(ProgramFixture, AFullDesktopRefusesAWindow) {
  TDesktop& desktop = *TProgram::Desktop;
  while (desktop.SubViewCount() < TDesktop::kMaxViews - 1)
    desktop.Insert(std::make_unique<TView>(TRect()));
  TWindow* last = app.InsertWindow(
      std::make_unique<TWindow>(TRect(0, 0, 20, 6), "Last", 0));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(desktop.Current, last);
  EXPECT_EQ(app.InsertWindow(
                std::make_unique<TWindow>(TRect(0, 0, 20, 6), "Over", 0)),
            nullptr);
  EXPECT_EQ(desktop.SubViewCount(), TDesktop::kMaxViews);
  EXPECT_EQ(desktop.Current, last);
}

TEST_F(ProgramFixture, ResizeFollowsTheTerminalAndKeepsWindowsInside) {
  TWindow* w = app.InsertWindow(
      std::make_unique<TWindow>(TRect(40, 10, 80, 23), "W", 1));
  // The desktop shrinks to 40 x 10. The window is 40 wide, so it fits once moved to column 0, but
  // its height of 13 has to be cut to 10.
  terminal.Resize({40, 12});
  terminal.Key(kbAltX);
  app.Run();
  EXPECT_EQ(app.Size, (TPoint{40, 12}));
  EXPECT_EQ(terminal.Shown.Size(), (TPoint{40, 12}));
  EXPECT_EQ(TProgram::Desktop->GetBounds(), TRect(0, 1, 40, 11));
  EXPECT_EQ(w->GetBounds(), TRect(0, 0, 40, 10));
}

TEST_F(ProgramFixture, PollKeyTakesKeysAndKeepsOtherInputForTheEventLoop) {
  EXPECT_EQ(app.PollKey(0), std::nullopt);
  EXPECT_EQ(terminal.LastTimeout, 0);
  terminal.Resize({60, 20});
  terminal.Mouse(TerminalInput::MouseAction::Press, 5, 5);
  terminal.Key(kbEsc);
  // A call takes one input at a time: the first finds the size change and the second the mouse
  // press. Both are kept and give no key, and the third call returns Esc.
  EXPECT_EQ(app.PollKey(0), std::nullopt);
  EXPECT_EQ(app.PollKey(0), std::nullopt);
  const std::optional<KeyDownEvent> key = app.PollKey(0);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->Code, kbEsc);
  EXPECT_EQ(app.Size, (TPoint{80, 25})) << "the size change waits";

  // The event loop gets what was kept, in order, before the terminal's.
  TEvent event;
  // The size change is handled inside GetEvent, so the caller gets evNothing and sees only the new
  // Size.
  app.GetEvent(event);
  EXPECT_EQ(event.What, evNothing);
  EXPECT_EQ(app.Size, (TPoint{60, 20}));
  app.GetEvent(event);
  EXPECT_EQ(event.What, evMouseDown);
  EXPECT_EQ(event.Mouse.Where, (TPoint{5, 5}));
  terminal.Key(kbDown);
  app.GetEvent(event);
  EXPECT_EQ(event.What, evKeyDown);
  EXPECT_EQ(event.KeyDown.Code, kbDown);
}

// Every view's bounds under a view, one line each, indented by depth.
void DescribeLayout(const TView& view, std::ostringstream& out, int depth) {
  const TRect r = view.GetBounds();
  out << std::string(static_cast<size_t>(depth) * 2, ' ') << r.a.x << ','
      << r.a.y << ' ' << r.b.x << ',' << r.b.y << '\n';
  // Other views have no subviews and end the descent.
  if (const auto* group = dynamic_cast<const TGroup*>(&view)) {
    for (int i = 0; i < group->SubViewCount(); ++i)
      DescribeLayout(*group->SubViewAt(i), out, depth + 1);
  }
}

// The text holds the order of the views as well as their bounds, so comparing two of these strings
// also finds a view that changed places.
std::string Layout(const TView& root) {
  std::ostringstream out;
  DescribeLayout(root, out, 0);
  return out.str();
}

// The framework demo's windows: 36 x 12, stepped down and right, with a
// scroll bar on the frame; the one at the back is zoomed.
struct ResizeFixture : ProgramFixture {
  ResizeFixture() {
    for (int n = 1; n <= 3; ++n) {
      auto w = std::make_unique<TWindow>(TRect(3 * n, n, 3 * n + 36, n + 12),
                                         "W", static_cast<int16_t>(n));
      // Added after the frame, the scroll bar becomes subview 1, which ExpectFitted relies on.
      w->StandardScrollBar(sbVertical);
      windows.push_back(app.InsertWindow(std::move(w)));
    }
    windows[0]->Zoom();
    // Taken after the zoom, so the layout to come back to includes the zoomed window.
    start = Layout(app);
  }

  // One GetEvent call takes in the size change. A failed ASSERT leaves only this function, not the
  // test that called it.
  void ResizeTo(TPoint size) {
    terminal.Resize(size);
    TEvent e;
    app.GetEvent(e);
    ASSERT_EQ(app.Size, size);
  }

  // Each window inside the desktop as far as its size allows: moved in
  // only as far as needed and shrunk only where it cannot fit, the zoomed
  // one over the whole desktop; each frame and scroll bar on the window's
  // edge.
  void ExpectFitted(const std::string& step) {
    const TPoint room = TProgram::Desktop->Size;
    // On a terminal of one line the subtraction gives 0; max keeps the bottom at 1, which makes
    // the desktop empty and not negative.
    EXPECT_EQ(TProgram::Desktop->GetBounds(),
              TRect(0, 1, app.Size.x, std::max(1, app.Size.y - 1)))
        << step;
    // Checks one direction, x or y. The third window starts at column 9 with width 36: in a space
    // of 40 it keeps its width and moves to 4. Where the space is below the minimum size, the
    // window keeps that minimum and starts at 0, reaching beyond the desktop.
    auto axis = [&](int at, int size, int placedAt, int placedSize, int space,
                    int min, const char* name) {
      const int fitted = std::max(min, std::min(placedSize, space));
      EXPECT_EQ(size, fitted) << step << ' ' << name;
      EXPECT_EQ(at, std::max(0, std::min(placedAt, space - fitted)))
          << step << ' ' << name;
    };
    for (size_t i = 0; i < windows.size(); ++i) {
      const TWindow& w = *windows[i];
      const TRect r = w.GetBounds();
      // The expected place comes from the starting layout and not from the size before, so a
      // window that was shrunk must grow and move back as soon as there is room.
      const TRect want = i == 0 ? TRect(TPoint{}, room) : Start(i);
      axis(r.a.x, r.Width(), want.a.x, want.Width(), room.x, kMinWinSize.x,
           "x");
      axis(r.a.y, r.Height(), want.a.y, want.Height(), room.y, kMinWinSize.y,
           "y");
      EXPECT_EQ(w.SubViewAt(0)->GetBounds(), w.GetExtent()) << step;
      // The scroll bar lies in the last column, between the two corners of the frame.
      EXPECT_EQ(w.SubViewAt(1)->GetBounds(),
                TRect(r.Width() - 1, 1, r.Width(), r.Height() - 1))
          << step;
    }
  }

  // Must give the same rectangles as the constructor; index 0 stands for n = 1.
  static TRect Start(size_t i) {
    const int n = static_cast<int>(i) + 1;
    return TRect(3 * n, n, 3 * n + 36, n + 12);
  }

  // The desktop owns the windows; they stand in the order of insertion, the zoomed one first.
  std::vector<TWindow*> windows;
  std::string start;
};

struct ResizeCase {
  const char* Name;
  std::vector<TPoint> Sizes;
};

// Sizes from one to another by single steps, as a corner drag sends them.
std::vector<TPoint> Steps(TPoint from, TPoint to) {
  std::vector<TPoint> sizes;
  TPoint at = from;
  // Both directions move together until one arrives. From 80 x 25 to 100 x 35 that is 10 diagonal
  // steps and then 10 in width alone. The starting size is not in the result, the last one is, and
  // equal sizes give an empty list.
  while (at != to) {
    // The difference of the two comparisons is 1, 0 or -1, so a direction that has arrived stays
    // put.
    at.x += (to.x > at.x) - (to.x < at.x);
    at.y += (to.y > at.y) - (to.y < at.y);
    sizes.push_back(at);
  }
  return sizes;
}

// Goes out and back, ending at 80 x 25 as the comparison with the starting layout needs.
std::vector<TPoint> There(TPoint size) {
  std::vector<TPoint> sizes = Steps({80, 25}, size);
  const std::vector<TPoint> back = Steps(size, {80, 25});
  sizes.insert(sizes.end(), back.begin(), back.end());
  return sizes;
}

std::vector<TPoint> Storm() {
  // The fixed seed repeats the same sizes from run to run, so a failure can be reproduced.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> cols(1, 200);
  std::uniform_int_distribution<int> rows(1, 70);
  std::vector<TPoint> sizes;
  for (int i = 0; i < 300; ++i)
    sizes.push_back({cols(random), rows(random)});
  // The last size is the starting one again, or the layout could not be compared.
  sizes.push_back({80, 25});
  return sizes;
}

TEST_F(ResizeFixture, EveryWindowStaysFittedAndTheLayoutComesBack) {
  // The cases share one program and follow each other, so every list has to end at 80 x 25.
  const ResizeCase cases[] = {
      {"smaller than a window, and back", {{20, 6}, {80, 25}}},
      {"larger, and back", {{120, 40}, {80, 25}}},
      {"one line, one column", {{1, 1}, {80, 25}}},
      {"step by step to 100 x 35 and back", There({100, 35})},
      {"step by step to 40 x 10 and back", There({40, 10})},
      {"random sizes", Storm()},
  };
  for (const ResizeCase& c : cases) {
    for (size_t i = 0; i < c.Sizes.size(); ++i) {
      const TPoint size = c.Sizes[i];
      ResizeTo(size);
      ExpectFitted(std::string(c.Name) + " at " + std::to_string(size.x) + "x" +
                   std::to_string(size.y));
    }
    EXPECT_EQ(Layout(app), start) << c.Name;
  }
}

TEST_F(ProgramFixture, CommandSetChangesReachTheViewsWhenIdle) {
  struct Listener : TView {
    // The empty rectangle keeps the listener off the screen; broadcasts come to it because of the
    // mask.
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
  // One change gives one broadcast, however often the loop is idle afterwards.
  EXPECT_EQ(listener->Heard, 1);
  // The command set is static and outlives the application, so the command is enabled again for
  // later tests.
  TView::EnableCommand(200);
}

// A window that takes the focus from another turns the window commands
// off and on again: the set is as the views were told, and they are not
// told again. A view made meanwhile took the set as it was then, and is.
TEST_F(ProgramFixture, ACommandSetChangedBackIsToldOnlyToViewsMadeMeanwhile) {
  struct Listener : TView {
    Listener() : TView(TRect()) { EventMask |= evBroadcast; }
    void HandleEvent(TEvent& e) override {
      if (e.What == evBroadcast && e.Message.Command == cmCommandSetChanged)
        ++Heard;
    }
    int Heard = 0;
  };
  Listener* listener = TProgram::Desktop->Insert(std::make_unique<Listener>());
  app.Idle();
  listener->Heard = 0;
  TView::DisableCommand(200);
  TView::EnableCommand(200);
  app.Idle();
  EXPECT_EQ(listener->Heard, 0);
  TView::DisableCommand(200);
  TProgram::Desktop->Insert(std::make_unique<TView>(TRect()));
  TView::EnableCommand(200);
  app.Idle();
  EXPECT_EQ(listener->Heard, 1);
}

TEST_F(ProgramFixture, ExecuteDialogSetsAndReadsTheRecordUnlessCancelled) {
  class Doubler : public TGroup {
   public:
    Doubler() : TGroup(TRect(10, 5, 30, 10)) {}
    size_t DataSize() override { return sizeof(int); }
    void SetData(const void* rec) override {
      value_ = *static_cast<const int*>(rec);
    }
    // Doubling makes reading visible: 21 goes in and 42 comes out. After Esc a read would have
    // given 84, so the unchanged 42 shows that the record was left alone.
    void GetData(void* rec) override { *static_cast<int*>(rec) = value_ * 2; }
    void HandleEvent(TEvent& e) override {
      TGroup::HandleEvent(e);
      if (e.What == evKeyDown) {
        // The key has to be looked at before the event is cleared.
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

// Counts its destruction, and closes itself on F2.
class ClosingWindow : public TWindow {
 public:
  // The counter is held by reference and must outlive the window, since the destructor writes to
  // it.
  explicit ClosingWindow(int& destroyed)
      : TWindow(TRect(10, 5, 40, 15), "Modal", 0), destroyed_(destroyed) {}
  ~ClosingWindow() override { ++destroyed_; }
  void HandleEvent(TEvent& event) override {
    TWindow::HandleEvent(event);
    if (event.What == evKeyDown && event.KeyDown.Code == kbF2) {
      // Cleared before Close, so the key is already used up whatever closing does to the window.
      ClearEvent(event);
      Close();
    }
  }

 private:
  int& destroyed_;
};

TEST_F(ProgramFixture, AModalWindowClosedAnyWayEndsItsLoopAndStaysItsOwners) {
  // The close icon: columns 12 to 14 of the window's top line, screen
  // line 6.
  const struct {
    // Queue puts the input for one way of closing into the terminal. It runs before every modal
    // loop, because the loop has nothing else to end it.
    const char* Name;
    std::function<void()> Queue;
  } ways[] = {
      {"close icon",
       [&] {
         terminal.Mouse(Action::Press, 13, 6);
         terminal.Mouse(Action::Release, 13, 6);
       }},
      {"Alt+F3", [&] { terminal.Key(kbAltF3); }},
      {"its own Close", [&] { terminal.Key(kbF2); }},
  };
  for (const auto& way : ways) {
    int destroyed = 0;
    way.Queue();
    // First owner: ExecuteDialog takes the window over and destroys it when the loop has ended, so
    // the count is 1.
    EXPECT_EQ(
        app.ExecuteDialog(std::make_unique<ClosingWindow>(destroyed), nullptr),
        cmCancel)
        << way.Name;
    EXPECT_EQ(destroyed, 1) << way.Name << ": by ExecuteDialog, once";

    // Second owner: the test keeps the window and only lends it, so it must come back whole and
    // without an owner.
    auto lent = std::make_unique<ClosingWindow>(destroyed);
    way.Queue();
    EXPECT_EQ(TProgram::Desktop->ExecView(lent.get()), cmCancel) << way.Name;
    // Gives a destruction that was put off the chance to happen, so that the count below would
    // show it.
    CollectDestroyed();
    EXPECT_EQ(lent->Owner, nullptr) << way.Name;
    EXPECT_EQ(destroyed, 1) << way.Name << ": still its caller's";
    lent.reset();

    // Third owner: the window is already in the desktop. Closing ends the modal loop but leaves
    // the window inserted, and only the explicit Delete takes the count from 2 to 3.
    TWindow* owned =
        app.InsertWindow(std::make_unique<ClosingWindow>(destroyed));
    way.Queue();
    EXPECT_EQ(TProgram::Desktop->ExecView(owned), cmCancel) << way.Name;
    CollectDestroyed();
    EXPECT_EQ(owned->Owner, TProgram::Desktop) << way.Name;
    EXPECT_EQ(destroyed, 2) << way.Name << ": still the desktop's";
    TProgram::Desktop->Delete(owned);
    EXPECT_EQ(destroyed, 3) << way.Name;
    EXPECT_TRUE(terminal.Inputs.empty()) << way.Name;
  }
}

// Tells the program that input is waiting whenever its queue holds some,
// as the real terminal does for bytes already sent.
class TypeAheadTerminal : public test::MemoryTerminal {
 public:
  using MemoryTerminal::MemoryTerminal;
  bool InputWaiting() override { return !Inputs.empty(); }
};

// Logs each key it gets and each change of the command set it hears, and
// shows the log on its first line; 'd' turns command 200 off, 'e' on.
class LoggingWindow : public TWindow {
 public:
  LoggingWindow() : TWindow(TRect(0, 0, 40, 5), "Log", 1) {
    EventMask |= evBroadcast;
  }
  void HandleEvent(TEvent& e) override {
    TWindow::HandleEvent(e);
    if (e.What == evKeyDown) {
      const char c = static_cast<char>(e.KeyDown.CharCode());
      if (c == 'd')
        DisableCommand(200);
      if (c == 'e')
        EnableCommand(200);
      Log += c;
      DrawView();
      ClearEvent(e);
    } else if (e.What == evBroadcast &&
               e.Message.Command == cmCommandSetChanged) {
      Log += '!';
    }
  }
  void Draw() override {
    TWindow::Draw();
    TDrawBuffer b;
    b.MoveChar(0, ' ', GetColor(6), Size.x - 2);
    b.MoveStr(0, Log, GetColor(6));
    WriteLine(1, 1, Size.x - 2, 1, b);
  }
  std::string Log;
};

// Keys typed ahead are handled before the screen is shown, and shown once;
// a key alone is shown before the program waits for the next. Either way
// each key meets the command set the keys before it left, and the screen
// ends the same.
TEST(TypeAheadTest, KeysThatCameTogetherAreShownOnceAndAsOneByOne) {
  const std::string keys = "adedexe";
  struct Run {
    std::string Log;
    std::string Shown;
    int Flushes = 0;
  };
  const auto run = [&](bool together) {
    TypeAheadTerminal terminal{{80, 25}};
    TApplication app{terminal, TProgram::Parts{}};
    auto* window = static_cast<LoggingWindow*>(
        app.InsertWindow(std::make_unique<LoggingWindow>()));
    // The views hear of the window's commands before the first key.
    app.Idle();
    window->Log.clear();
    size_t sent = 0;
    const auto send = [&](size_t count) {
      for (; count > 0 && sent < keys.size(); --count, ++sent)
        terminal.Key(static_cast<KeyCode>(keys[sent]));
    };
    send(together ? keys.size() : 1);
    terminal.WhenEmpty = [&] {
      EXPECT_EQ(test::RowText(terminal.Shown, 2),
                test::RowText(app.Screen(), 2))
          << "what was drawn is shown before the wait";
      if (sent == keys.size())
        terminal.Key(kbAltX);
      send(1);
    };
    app.Run();
    Run result{window->Log, test::RowText(terminal.Shown, 2), terminal.Flushes};
    TView::EnableCommand(200);
    return result;
  };
  const Run together = run(true);
  const Run apart = run(false);
  EXPECT_EQ(together.Log, "ad!e!d!e!xe");
  EXPECT_EQ(together.Log, apart.Log);
  EXPECT_NE(together.Shown.find(together.Log), std::string::npos)
      << together.Shown;
  EXPECT_EQ(together.Shown, apart.Shown);
  EXPECT_EQ(together.Flushes, 1);
  EXPECT_EQ(apart.Flushes, static_cast<int>(keys.size()));
}

TEST(MouseTrackerTest, DoubleClicksAndAutoRepeatComeFromTiming) {
  using namespace std::chrono_literals;
  MouseTracker m;
  // The times are made up and passed in, so the test needs no waiting and does not depend on the
  // speed of the machine.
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
  // 100 ms is before the repeat delay is over. At exactly the delay the first repeat is due, and
  // asking again for the same moment gives nothing.
  EXPECT_FALSE(m.Auto(t0 + 100ms).has_value());
  ASSERT_TRUE(m.Auto(t0 + MouseTracker::kRepeatDelay).has_value());
  EXPECT_FALSE(m.Auto(t0 + MouseTracker::kRepeatDelay).has_value())
      << "the next one waits for the interval";
  EXPECT_EQ(
      m.Auto(t0 + MouseTracker::kRepeatDelay + MouseTracker::kRepeatInterval)
          ->What,
      evMouseAuto);
  EXPECT_EQ(m.Report(release, t0 + 450ms).Mouse.Buttons, 0);
  // With no button held there is no next repeat to wait for.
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
  // Only 100 ms after the last press, but two columns away, so the place alone makes it a single
  // click.
  EXPECT_FALSE(m.Report(elsewhere, t0 + 2100ms).Mouse.Double);
}

}  // namespace
