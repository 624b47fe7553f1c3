// The desktop costs what the windows it touches cost, not what the count
// of windows is. The application runs on a screen in memory (80 x 25) and
// each case is timed in the thread's CPU time, so that the machine's other
// work does not count:
//
//   NewWindows/N   N times New window (cmNewWindow), each with the idle
//                  moment and the screen shown after it, from the one
//                  window a fresh start opens. Its cost per window
//                  should not grow with N.
//   Start/N/L      a start from a settings file of N empty catalog
//                  windows, up to the first screen shown. Layout L 0 is
//                  the stack the program leaves (New window cascades
//                  while the windows fit, then places each over the whole
//                  desktop); 1 scatters small windows, so that no window
//                  covers the others and each line of the screen meets
//                  hundreds of them.
//   Key/K/N/L      a key K with N windows of layout L, from the terminal
//                  through the application's loop: the idle moment, the
//                  screen shown, then the key handled. Down goes to the
//                  focused window; F6 (cmNext) brings the window at the
//                  back to the front; Shift+F6 (cmPrev) sends the front one
//                  behind all others.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/catalog_app.h"
#include "app/program_info.h"
#include "app/saved_desktop.h"
#include "platform/file_system.h"
#include "tui/objects/stream.h"
#include "tui/terminal/terminal.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/widget_streams.h"
#include "views/catalog_commands.h"
#include "views/catalog_window.h"
#include "views/list_window.h"

namespace {

constexpr TPoint kScreen{80, 25};

// A terminal that shows nothing and has only the keys queued.
class ScreenOnly : public Terminal {
 public:
  TPoint Size() const override { return kScreen; }
  bool HasColor() const override { return true; }
  void Flush(const TScreenBuffer&) override {}
  std::optional<TerminalInput> Read(int) override {
    if (Keys.empty())
      return std::nullopt;
    TerminalInput input;
    input.What = TerminalInput::Kind::Key;
    input.Key = Keys.front();
    Keys.pop_front();
    return input;
  }
  void Suspend() override {}
  void Resume() override {}
  void RequestLines(int) override {}

  std::deque<KeyDownEvent> Keys;
};

// The settings file is written again as each application ends; the disk
// need not be waited for.
class UnsyncedFiles : public FileSystem {
 public:
  int Fsync(int) override { return 0; }
};

class NoFailures : public FailureSink {
 public:
  void Report(const FileFailure&) override {}
  void Inform(const std::string&) override {}
};

// The CPU time this thread has used, in seconds.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) +
         1e-9 * static_cast<double>(now.tv_nsec);
}

enum Layout : int { kStacked = 0, kScattered = 1 };

// A settings directory of its own, with or without a settings file.
class Settings {
 public:
  Settings() {
    static bool registered = false;
    if (!registered) {
      RegisterWidgetTypes();
      RegisterListWindows();
      RegisterCatalogWindow();
      registered = true;
    }
    std::string pattern = "/tmp/qvn-bench-XXXXXX";
    dir_ = ::mkdtemp(pattern.data());
    info_.ProgramDir = dir_ + "/";
    info_.ProgramName = "QUIRVANE";
    info_.SettingsDir = dir_ + "/";
  }
  ~Settings() {
    Clear();
    ::rmdir(dir_.c_str());
  }
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // A settings file of count empty catalog windows in layout, the last
  // one current, made on a desktop of the program's size that shows
  // nothing.
  void Write(int count, Layout layout) {
    int16_t windowCount = 0;
    TProgramHost host(nullptr);
    CatalogServices services(files_, failures_, host, windowCount);
    TDesktop desktop(TRect(0, 1, kScreen.x, kScreen.y - 1));
    const TRect extent = desktop.GetExtent();
    uint32_t random = 12345;
    for (int i = 0; i < count; ++i) {
      TRect r = extent;
      if (layout == kStacked) {
        // New window cascades the first 17 (a window is 16 by 6 at least);
        // the windows after them no longer fit and each takes the whole
        // desktop.
        const int step = i < 17 ? i : 0;
        r.a.x += step;
        r.a.y += step;
      } else {
        random = random * 1103515245 + 12345;
        const int x = static_cast<int>(random >> 8) % (extent.b.x - 10);
        const int y = static_cast<int>(random >> 20) % (extent.b.y - 3);
        r = TRect(x, y, x + 16, y + 6);
      }
      desktop.Insert(std::make_unique<CatalogWindow>(r, services));
    }
    TMemoryStream stream;
    WriteSavedDesktop(stream, info_.SettingsSignature(), desktop);
    std::ofstream(info_.SettingsFileName(), std::ios::binary) << stream.Bytes();
  }

  // No settings file: the next start is a fresh one.
  void Clear() { std::remove(info_.SettingsFileName().c_str()); }

  // The application as it starts on these settings.
  std::unique_ptr<CatalogApp> Start(ScreenOnly& terminal) {
    return std::make_unique<CatalogApp>(terminal, info_, files_,
                                        std::vector<std::string>{});
  }

 private:
  std::string dir_;
  ProgramInfo info_;
  UnsyncedFiles files_;
  NoFailures failures_;
};

// The loop's first screen: the idle moment and the screen shown.
void ShowScreen(CatalogApp& app) {
  app.Idle();
  app.FlushScreen();
}

void BM_NewWindows(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  Settings settings;
  int windows = 0;
  for (auto _ : state) {
    // The desktop the last round left is not taken up again.
    settings.Clear();
    ScreenOnly terminal;
    std::unique_ptr<CatalogApp> app = settings.Start(terminal);
    ShowScreen(*app);
    TEvent event;
    const double start = ThreadSeconds();
    for (int i = 1; i < count; ++i) {
      event.What = evCommand;
      event.Message.Command = cmNewWindow;
      event.Message.InfoPtr = nullptr;
      app->HandleEvent(event);
      ShowScreen(*app);
    }
    state.SetIterationTime(ThreadSeconds() - start);
    windows = app->WindowCount;
  }
  if (windows != count)
    state.SkipWithError("New window did not open a window each time");
  state.counters["windows"] = windows;
}

void BM_Start(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  Settings settings;
  settings.Write(count, static_cast<Layout>(state.range(1)));
  int windows = 0;
  for (auto _ : state) {
    ScreenOnly terminal;
    const double start = ThreadSeconds();
    std::unique_ptr<CatalogApp> app = settings.Start(terminal);
    ShowScreen(*app);
    state.SetIterationTime(ThreadSeconds() - start);
    windows = app->WindowCount;
  }
  if (windows != count)
    state.SkipWithError("the settings file's windows did not all load");
  state.counters["windows"] = windows;
}

void PressKey(benchmark::State& state, KeyDownEvent key) {
  const auto count = static_cast<int>(state.range(0));
  Settings settings;
  settings.Write(count, static_cast<Layout>(state.range(1)));
  ScreenOnly terminal;
  std::unique_ptr<CatalogApp> app = settings.Start(terminal);
  ShowScreen(*app);
  for (auto _ : state) {
    terminal.Keys.push_back(key);
    const double start = ThreadSeconds();
    TEvent event;
    app->GetEvent(event);
    app->HandleEvent(event);
    state.SetIterationTime(ThreadSeconds() - start);
  }
  if (app->WindowCount != count)
    state.SkipWithError("a key closed or opened a window");
  state.counters["windows"] = count;
}

void BM_Key_Down(benchmark::State& state) {
  PressKey(state, {kbDown, 0});
}
void BM_Key_F6(benchmark::State& state) {
  PressKey(state, {kbF6, 0});
}
void BM_Key_ShiftF6(benchmark::State& state) {
  PressKey(state, {kbShiftF6, kbShift});
}

void BothLayouts(benchmark::internal::Benchmark* b) {
  for (const int layout : {kStacked, kScattered}) {
    for (const int count : {1'000, 5'000})
      b->Args({count, layout});
  }
  b->ArgNames({"windows", "layout"})->UseManualTime();
}

}  // namespace

BENCHMARK(BM_NewWindows)
    ->Arg(250)
    ->Arg(1'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Start)->Apply(BothLayouts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Key_Down)->Apply(BothLayouts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Key_F6)->Apply(BothLayouts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Key_ShiftF6)->Apply(BothLayouts)->Unit(benchmark::kMicrosecond);
