// Editing a catalog of a million rows as a catalog window does, through
// the catalog object: every change goes into both orders, the file-name
// order that owns the rows and the map order that refers to them, and into
// the history. Each operation is timed on its own, so that besides the
// mean (the Time column) the median, the 99th percentile and the slowest
// one show: a single slow operation is a keystroke the user waits for.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "synthetic_rows.h"
#include "tui/objects/counted_str.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kCatalogRows = 1'000'000;
constexpr int64_t kOperations = 100'000;
constexpr int64_t kUndoRounds = 10'000;
constexpr std::size_t kManyRows = 100'000;

std::vector<std::string> MadeRows(std::size_t count,
                                  DistinctKeys& distinct,
                                  RowRandom& random) {
  std::vector<std::string> rows(count, std::string(kRowWidth, ' '));
  for (std::string& row : rows)
    FormatRow(distinct.Next(random), random.Below(kMapCodeCount), row.data());
  return rows;
}

// The catalog of kCatalogRows rows, its map order made, as the file it was
// read from; its history holds that one step.
void Load(Catalog& catalog, DistinctKeys& distinct, RowRandom& random) {
  catalog.InsertMany(MadeRows(kCatalogRows, distinct, random));
  catalog.MapOrder();
  catalog.SetModified(false);
}

class OperationTimes {
 public:
  explicit OperationTimes(std::size_t operations) { micros_.reserve(operations); }

  // Records one operation and hands its time to the benchmark.
  void Add(benchmark::State& state, Clock::duration elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    state.SetIterationTime(seconds);
    Note(elapsed);
  }
  // Records one operation of an iteration that times more than it.
  void Note(Clock::duration elapsed) {
    micros_.push_back(std::chrono::duration<double>(elapsed).count() * 1e6);
  }

  void Report(benchmark::State& state, const std::string& prefix = "") {
    if (micros_.empty()) return;
    std::sort(micros_.begin(), micros_.end());
    state.counters[prefix + "median_us"] = micros_[micros_.size() / 2];
    state.counters[prefix + "p99_us"] = micros_[micros_.size() * 99 / 100];
    state.counters[prefix + "max_us"] = micros_.back();
  }

 private:
  std::vector<double> micros_;
};

void CheckInStep(benchmark::State& state, const Catalog& catalog, int64_t expected) {
  if (catalog.Count() != expected || catalog.MapOrder().Count() != expected ||
      !catalog.OrdersAgree()) {
    state.SkipWithError("the two orders no longer hold the same rows");
  }
}

// Enter on a new row: looked up for a duplicate file name and, being new,
// inserted into both orders and kept in the history. The counter tells
// what the history of these single edits holds.
void BM_InsertRow(benchmark::State& state) {
  RowRandom random(1);
  const auto operations = static_cast<std::size_t>(state.max_iterations);
  DistinctKeys distinct(kCatalogRows + operations);
  Catalog catalog;
  Load(catalog, distinct, random);
  // File names the catalog does not hold yet, in random order.
  const std::vector<std::string> newRows = MadeRows(operations, distinct, random);
  const std::size_t historyBefore = catalog.HistoryBytes();

  OperationTimes times(operations);
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string_view text = newRows[next++];
    const Clock::time_point start = Clock::now();
    catalog.Insert(text);
    times.Add(state, Clock::now() - start);
  }
  times.Report(state);
  state.counters["history_MiB"] =
      static_cast<double>(catalog.HistoryBytes() - historyBefore) / (1 << 20);
  CheckInStep(state, catalog, kCatalogRows + static_cast<int64_t>(next));
}

// Deleting the row under the cursor, out of both orders.
void BM_DeleteRow(benchmark::State& state) {
  RowRandom random(2);
  DistinctKeys distinct(kCatalogRows);
  Catalog catalog;
  Load(catalog, distinct, random);

  OperationTimes times(static_cast<std::size_t>(state.max_iterations));
  int64_t deleted = 0;
  for (auto _ : state) {
    const char* row = catalog.At(
        kFileNameOrder,
        static_cast<int32_t>(random.Below(static_cast<uint32_t>(catalog.Count()))));
    const Clock::time_point start = Clock::now();
    catalog.Remove(row);
    times.Add(state, Clock::now() - start);
    ++deleted;
  }
  times.Report(state);
  CheckInStep(state, catalog, kCatalogRows - deleted);
}

// Alt+Backspace and Ctrl+Y after an Add, a Change or a Delete, in turn:
// the step taken back and done again, each timed.
void BM_UndoRedoRow(benchmark::State& state) {
  RowRandom random(3);
  const auto rounds = static_cast<std::size_t>(state.max_iterations);
  DistinctKeys distinct(kCatalogRows + rounds);
  Catalog catalog;
  Load(catalog, distinct, random);
  const std::vector<std::string> newRows = MadeRows(rounds, distinct, random);

  OperationTimes undo(rounds);
  OperationTimes redo(rounds);
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string& row = newRows[next];
    const char* any = catalog.At(
        kFileNameOrder,
        static_cast<int32_t>(random.Below(static_cast<uint32_t>(catalog.Count()))));
    switch (next++ % 3) {
      case 0:
        catalog.Insert(row);
        break;
      case 1: {
        std::string changed(StrOf(any));
        changed[kRowWidth - 1] = changed[kRowWidth - 1] == '0' ? '1' : '0';
        catalog.Replace(any, changed);
        break;
      }
      default:
        catalog.Remove(any);
        break;
    }
    const Clock::time_point start = Clock::now();
    catalog.Undo();
    const Clock::time_point middle = Clock::now();
    catalog.Redo();
    const Clock::time_point end = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    undo.Note(middle - start);
    redo.Note(end - middle);
  }
  undo.Report(state, "undo_");
  redo.Report(state, "redo_");
  CheckInStep(state, catalog, catalog.Count());
}

// An import of a directory of 100,000 files: their rows put in as one
// step, repeats and rows held counted.
void BM_InsertManyRows(benchmark::State& state) {
  RowRandom random(5);
  const auto rounds = static_cast<std::size_t>(state.max_iterations);
  DistinctKeys distinct(kCatalogRows + rounds * kManyRows);
  Catalog catalog;
  Load(catalog, distinct, random);
  OperationTimes times(rounds);
  for (auto _ : state) {
    const std::vector<std::string> rows = MadeRows(kManyRows, distinct, random);
    const Clock::time_point start = Clock::now();
    catalog.InsertMany(rows);
    times.Add(state, Clock::now() - start);
  }
  times.Report(state);
  CheckInStep(state, catalog, kCatalogRows + static_cast<int64_t>(rounds * kManyRows));
}

// One step of 100,000 rows (an import of a directory) taken back and done
// again.
void BM_UndoManyRows(benchmark::State& state) {
  RowRandom random(4);
  const auto rounds = static_cast<std::size_t>(state.max_iterations);
  DistinctKeys distinct(kCatalogRows + rounds * kManyRows);
  Catalog catalog;
  Load(catalog, distinct, random);

  OperationTimes undo(rounds);
  OperationTimes redo(rounds);
  for (auto _ : state) {
    catalog.InsertMany(MadeRows(kManyRows, distinct, random));
    catalog.MapOrder();
    const Clock::time_point start = Clock::now();
    catalog.Undo();
    catalog.MapOrder();
    const Clock::time_point middle = Clock::now();
    catalog.Redo();
    catalog.MapOrder();
    const Clock::time_point end = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    undo.Note(middle - start);
    redo.Note(end - middle);
  }
  undo.Report(state, "undo_");
  redo.Report(state, "redo_");
  CheckInStep(state, catalog, catalog.Count());
}

// Over repetitions, the slowest operation of any of them is the figure that
// matters, which the standard mean, median and deviation do not give.
double Largest(const std::vector<double>& values) {
  return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

}  // namespace

BENCHMARK(BM_InsertRow)
    ->Iterations(kOperations)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("max", Largest);
BENCHMARK(BM_DeleteRow)
    ->Iterations(kOperations)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("max", Largest);
BENCHMARK(BM_UndoRedoRow)
    ->Iterations(kUndoRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("max", Largest);
BENCHMARK(BM_InsertManyRows)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("max", Largest);
BENCHMARK(BM_UndoManyRows)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("max", Largest);
