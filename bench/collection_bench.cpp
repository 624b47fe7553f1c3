// Editing a catalog of a million rows as a catalog window does: every
// operation changes both orders, the file-name order that owns the rows and
// the map order that refers to them. Each operation is timed on its own, so
// that besides the mean (the Time column) the median, the 99th percentile
// and the slowest one show: a single slow operation is a keystroke the user
// waits for.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/catalog_collections.h"
#include "synthetic_rows.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kCatalogRows = 1'000'000;
constexpr int64_t kOperations = 100'000;

struct Catalog {
  FileOrderCollection Rows;
  MapOrderCollection MapOrder;
};

// The catalog as reading a file leaves it: rows appended in file-name
// order, then the map order rebuilt from them.
void Load(Catalog& catalog, std::vector<uint64_t> keys, RowRandom& random) {
  std::sort(keys.begin(), keys.end());
  char row[kRowWidth];
  for (const uint64_t key : keys) {
    FormatRow(key, random.Below(kMapCodeCount), row);
    catalog.Rows.AtInsert(catalog.Rows.Count(),
                          catalog.Rows.NewRow(std::string_view(row, kRowWidth)));
  }
  RebuildMapOrder(&catalog.Rows, catalog.MapOrder);
}

class OperationTimes {
 public:
  explicit OperationTimes(std::size_t operations) { micros_.reserve(operations); }

  // Records one operation and hands its time to the benchmark.
  void Add(benchmark::State& state, Clock::duration elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    state.SetIterationTime(seconds);
    micros_.push_back(seconds * 1e6);
  }

  void Report(benchmark::State& state) {
    if (micros_.empty()) return;
    std::sort(micros_.begin(), micros_.end());
    state.counters["median_us"] = micros_[micros_.size() / 2];
    state.counters["p99_us"] = micros_[micros_.size() * 99 / 100];
    state.counters["max_us"] = micros_.back();
  }

 private:
  std::vector<double> micros_;
};

void CheckInStep(benchmark::State& state, const Catalog& catalog, int64_t expected) {
  if (catalog.Rows.Count() != expected || catalog.MapOrder.Count() != expected) {
    state.SkipWithError("the two orders no longer hold the same rows");
  }
}

// Enter on a new row: the row is made, looked up for a duplicate file name
// and, being new, inserted into both orders.
void BM_InsertRow(benchmark::State& state) {
  RowRandom random(1);
  const auto operations = static_cast<std::size_t>(state.max_iterations);
  DistinctKeys distinct(kCatalogRows + operations);
  std::vector<uint64_t> keys(kCatalogRows);
  for (uint64_t& key : keys) key = distinct.Next(random);
  // File names the catalog does not hold yet, in random order.
  std::vector<char> newRows(operations * kRowWidth);
  for (std::size_t i = 0; i < operations; ++i) {
    FormatRow(distinct.Next(random), random.Below(kMapCodeCount), &newRows[i * kRowWidth]);
  }
  Catalog catalog;
  Load(catalog, std::move(keys), random);

  OperationTimes times(operations);
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string_view text(&newRows[next++ * kRowWidth], kRowWidth);
    const Clock::time_point start = Clock::now();
    char* row = catalog.Rows.NewRow(text);
    int32_t index = 0;
    if (catalog.Rows.Search(row, index)) {
      catalog.Rows.DisposeRow(row);
    } else {
      catalog.Rows.Insert(row);
      catalog.MapOrder.Insert(row);
    }
    times.Add(state, Clock::now() - start);
  }
  times.Report(state);
  CheckInStep(state, catalog, kCatalogRows + static_cast<int64_t>(next));
}

// Deleting the row under the cursor: out of the map order first, which
// only refers to it, then freed from the file-name order that owns it.
void BM_DeleteRow(benchmark::State& state) {
  RowRandom random(2);
  const auto operations = static_cast<std::size_t>(state.max_iterations);
  DistinctKeys distinct(kCatalogRows);
  std::vector<uint64_t> keys(kCatalogRows);
  for (uint64_t& key : keys) key = distinct.Next(random);
  Catalog catalog;
  Load(catalog, std::move(keys), random);

  OperationTimes times(operations);
  int64_t deleted = 0;
  for (auto _ : state) {
    char* row = catalog.Rows.At(
        static_cast<int32_t>(random.Below(static_cast<uint32_t>(catalog.Rows.Count()))));
    const Clock::time_point start = Clock::now();
    catalog.MapOrder.Delete(row);
    catalog.Rows.Free(row);
    times.Add(state, Clock::now() - start);
    ++deleted;
  }
  times.Report(state);
  CheckInStep(state, catalog, kCatalogRows - deleted);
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
