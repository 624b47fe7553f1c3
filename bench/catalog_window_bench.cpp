// Drawing a catalog window costs what the window's height is, not what the
// catalog's length is. A window of 1,000 rows and one of 1,000,000 rows
// each take Down, PgDn, Ctrl+PgDn and End on the application's screen in
// memory: the key goes through the application to the window, the focus
// moves and the window is redrawn, and only that is timed, in the thread's
// CPU time, so that the machine's other work does not count. The two sizes
// of each key should stay within 20% of each other. Switching between map
// order and file-name order (Ctrl+M, Ctrl+N) sorts nothing, so it costs
// the same at both sizes too.
//
// The search: Find runs its dialog (fed the typed name and Enter) and
// lands by binary search, so its cost beyond the dialog is the difference
// between the two sizes; Find again from the first row to a name only the
// last row has walks the whole catalog.
#include <benchmark/benchmark.h>

#include <time.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/catalog_app.h"
#include "catalog/catalog_collections.h"
#include "catalog/catalog_entry.h"
#include "synthetic_rows.h"
#include "tui/objects/counted_str.h"
#include "tui/terminal/terminal.h"
#include "views/catalog_window.h"

namespace {

// A terminal that shows nothing and has only the keys queued for a
// dialog: the framework draws into the program's screen buffer and no
// further.
class ScreenOnly : public Terminal {
 public:
  TPoint Size() const override { return {80, 25}; }
  bool HasColor() const override { return true; }
  void Flush(const TScreenBuffer&) override {}
  std::optional<TerminalInput> Read(int) override {
    if (Keys.empty())
      return std::nullopt;
    TerminalInput input;
    input.What = TerminalInput::Kind::Key;
    input.Key.Code = Keys.front();
    Keys.pop_front();
    return input;
  }
  void Suspend() override {}
  void Resume() override {}
  void RequestLines(int) override {}

  std::deque<KeyCode> Keys;
};

class NoFailures : public FailureSink {
 public:
  void Report(const FileFailure&) override {}
  void Inform(const std::string&) override {}
};

// A catalog file of distinct names in file-name order, map codes drawn from
// A00 to Z99, in dir; its name.
std::string MakeCatalogFile(const std::string& dir, int32_t count) {
  RowRandom random(static_cast<uint64_t>(count));
  DistinctKeys distinct(static_cast<std::size_t>(count));
  std::vector<uint64_t> keys(static_cast<std::size_t>(count));
  for (uint64_t& key : keys)
    key = distinct.Next(random);
  std::sort(keys.begin(), keys.end());
  std::string bytes;
  char row[kRowWidth];
  for (const uint64_t key : keys) {
    FormatRow(key, random.Below(kMapCodeCount), row);
    bytes.append(row, kRowWidth);
    bytes += "\r\n";
  }
  const std::string name = dir + "/ROWS" + std::to_string(count) + ".QVN";
  std::ofstream(name, std::ios::binary) << bytes;
  return name;
}

// A map list that describes every code, so that each row drawn looks its
// description up.
std::unique_ptr<MapList> MakeMapList() {
  auto list = std::make_unique<MapList>();
  for (uint32_t code = 0; code < kMapCodeCount; ++code) {
    std::string line(3, ' ');
    line[0] = static_cast<char>('A' + code / 100);
    line[1] = static_cast<char>('0' + code / 10 % 10);
    line[2] = static_cast<char>('0' + code % 10);
    list->Insert(NewStr(line + " Drawer " + line));
  }
  return list;
}

constexpr int32_t kSizes[] = {1'000, 1'000'000};

// The application with the program's menu bar and status line, and a
// catalog window over the whole desktop for each size. Made once, with
// every window in place before any case runs, so that each case runs in
// the same program: a million rows take a while to make, and the
// benchmark library runs each case several times.
class Program {
 public:
  Program() {
    char dir[] = "/tmp/qvn-window-bench.XXXXXX";
    if (::mkdtemp(dir) == nullptr)
      std::abort();
    for (const int32_t rows : kSizes) {
      auto* window = static_cast<CatalogWindow*>(app_.InsertWindow(
          std::make_unique<CatalogWindow>(TRect(0, 0, 80, 23), services_)));
      const std::string file = MakeCatalogFile(dir, rows);
      window->OpenFile(file);
      window->AwaitRows();
      std::filesystem::remove(file);
      window->SetMapList(MakeMapList());
      window->ResetState();
      windows_[rows] = window;
    }
    std::filesystem::remove(dir);
  }

  // The window of rows rows, in front and focused.
  CatalogWindow& WindowOf(int32_t rows) {
    CatalogWindow* window = windows_.at(rows);
    window->Select();
    return *window;
  }
  // A key through the application, as its loop hands one on: the menu bar
  // turns the shortcuts into their commands on the way to the focused
  // window.
  void Key(KeyCode code) {
    TEvent event;
    event.What = evKeyDown;
    event.KeyDown.Code = code;
    app_.HandleEvent(event);
  }
  // Keys for the next dialog to read.
  void Queue(std::string_view text) {
    for (const char c : text)
      terminal_.Keys.push_back(CharKeyCode(c));
    terminal_.Keys.push_back(kbEnter);
  }

 private:
  ScreenOnly terminal_;
  NoFailures failures_;
  int16_t windowCount_ = 0;
  TApplication app_{terminal_,
                    {&CatalogApp::InitStatusLine, &CatalogApp::InitMenuBar,
                     &TProgram::InitDesktop}};
  TProgramHost host_{&app_};
  CatalogServices services_{SystemFiles(), failures_, host_, windowCount_};
  std::map<int32_t, CatalogWindow*> windows_;
};

Program& TheProgram() {
  static Program program;
  return program;
}

// The CPU time this thread has used, in seconds.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) +
         1e-9 * static_cast<double>(now.tv_nsec);
}

// Where a key starts from, reached untimed before each press.
enum class From {
  // A row in the middle of the catalog on the window's bottom line, so
  // that the key scrolls the window.
  MiddleAtBottom,
  FirstRow,
};

void PressKey(benchmark::State& state, KeyCode key, From from) {
  const auto rows = static_cast<int32_t>(state.range(0));
  Program& program = TheProgram();
  CatalogWindow& window = program.WindowOf(rows);
  const int32_t middle = rows / 2;
  for (auto _ : state) {
    window.FocusItem(0);
    if (from == From::MiddleAtBottom)
      window.FocusItem(middle);
    const double start = ThreadSeconds();
    program.Key(key);
    state.SetIterationTime(ThreadSeconds() - start);
  }
  const int32_t page = window.BottomLine;
  int32_t expected = rows - 1;
  if (key == kbDown)
    expected = middle + 1;
  else if (key == kbPgDn)
    expected = middle + page;
  if (window.CurRow != expected || window.TopRow != expected - page)
    state.SkipWithError("the key did not move the focus as it should");
  state.counters["rows"] = rows;
}

void BM_Down(benchmark::State& state) {
  PressKey(state, kbDown, From::MiddleAtBottom);
}
void BM_PgDn(benchmark::State& state) {
  PressKey(state, kbPgDn, From::MiddleAtBottom);
}
void BM_CtrlPgDn(benchmark::State& state) {
  PressKey(state, kbCtrlPgDn, From::FirstRow);
}
void BM_End(benchmark::State& state) {
  PressKey(state, kbEnd, From::FirstRow);
}

// Ctrl+M then Ctrl+N, each with the redraw at the first row it brings.
void BM_SwitchOrder(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  Program& program = TheProgram();
  CatalogWindow& window = program.WindowOf(rows);
  window.FocusItem(rows / 2);
  bool switched = true;
  for (auto _ : state) {
    double start = ThreadSeconds();
    program.Key(kbCtrlM);
    double spent = ThreadSeconds() - start;
    switched = switched && window.Order == kMapOrder;
    start = ThreadSeconds();
    program.Key(kbCtrlN);
    spent += ThreadSeconds() - start;
    switched = switched && window.Order == kFileNameOrder;
    state.SetIterationTime(spent);
  }
  if (!switched || window.CurRow != 0)
    state.SkipWithError("the order keys did not switch the order");
  state.counters["rows"] = rows;
}

// The file name (NAME.EXT) of a row.
std::string NameOf(const char* row) {
  return RowToEntry(StrOf(row)).File.str();
}

// Find with the name of the row in the middle: the Find file dialog reads
// the typed name and Enter, then the binary search lands.
void BM_Find(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  Program& program = TheProgram();
  CatalogWindow& window = program.WindowOf(rows);
  const int32_t middle = rows / 2;
  const std::string name = NameOf(window.Rows().At(middle));
  for (auto _ : state) {
    window.FocusItem(0);
    program.Queue(name);
    const double start = ThreadSeconds();
    window.FindEntry();
    state.SetIterationTime(ThreadSeconds() - start);
  }
  if (window.CurRow != middle)
    state.SkipWithError("Find did not land on the row");
  state.counters["rows"] = rows;
}

// Find again from the first row to the one row whose name it finds, the
// last: the walk crosses the whole catalog.
void BM_FindAgainToTheEnd(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  Program& program = TheProgram();
  CatalogWindow& window = program.WindowOf(rows);
  window.FindFileText = NameOf(window.Rows().At(rows - 1));
  for (auto _ : state) {
    window.FocusItem(0);
    const double start = ThreadSeconds();
    window.FindAgain();
    state.SetIterationTime(ThreadSeconds() - start);
  }
  if (window.CurRow != rows - 1)
    state.SkipWithError("Find again did not reach the last row");
  state.counters["rows"] = rows;
}

// The same after a row was added at the top, so that the rows no longer
// lie in blocks of one size.
void BM_FindAgainToTheEndAfterAnAdd(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  Program& program = TheProgram();
  CatalogWindow& window = program.WindowOf(rows);
  if (window.Rows().Count() == rows)
    window.InsertRow("0        TXT A01");
  const int32_t last = window.Rows().Count() - 1;
  window.FindFileText = NameOf(window.Rows().At(last));
  for (auto _ : state) {
    window.FocusItem(0);
    const double start = ThreadSeconds();
    window.FindAgain();
    state.SetIterationTime(ThreadSeconds() - start);
  }
  if (window.CurRow != last)
    state.SkipWithError("Find again did not reach the last row");
  state.counters["rows"] = rows;
}

void BothSizes(benchmark::internal::Benchmark* b) {
  for (const int32_t rows : kSizes)
    b->Arg(rows);
  b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_Down)->Apply(BothSizes);
BENCHMARK(BM_PgDn)->Apply(BothSizes);
BENCHMARK(BM_CtrlPgDn)->Apply(BothSizes);
BENCHMARK(BM_End)->Apply(BothSizes);
BENCHMARK(BM_SwitchOrder)->Apply(BothSizes);
BENCHMARK(BM_Find)->Apply(BothSizes);
BENCHMARK(BM_FindAgainToTheEnd)->Apply(BothSizes);
BENCHMARK(BM_FindAgainToTheEndAfterAnAdd)->Apply(BothSizes);
