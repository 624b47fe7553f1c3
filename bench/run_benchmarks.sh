#!/usr/bin/env bash
# Reproduces the benchmark figures of the README in one run: makes catalog
# files with qvn-gen in a temporary directory, times qvn-load on them against
# sort and cat, runs the collection benchmark and prints a table of the
# results against their goals. Everything runs single-threaded and, where
# taskset exists, pinned to one CPU, so that one core is compared with one
# core. Each timing is the median of RUNS runs after one warm-up run, which
# puts every file in the page cache for every program alike, and the runs of
# qvn-load alternate with those of the command it is compared with, so that
# a busy spell of the machine does not favour either.
#
#   bench/run_benchmarks.sh [BUILD_DIR]     BUILD_DIR defaults to ./build
#
#   RUNS=5       runs per timing
#   RUNS_10M=3   runs on the 10,000,000-row files
#   REPS=3       repetitions of the collection benchmark
#   CPU=N        the CPU to run on, the last one by default
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bin=$build/bench
runs=${RUNS:-5}
runs10m=${RUNS_10M:-3}
reps=${REPS:-3}

for program in qvn-gen qvn-load qvn-collection-bench; do
  if [[ ! -x $bin/$program ]]; then
    echo "$bin/$program is missing: build with" >&2
    echo "  cmake -S . -B build && cmake --build build -j" >&2
    exit 1
  fi
done

pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "${CPU:-$(( $(nproc) - 1 ))}"); fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qvn-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

median() {
  printf '%s\n' "$@" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Milliseconds, to the microsecond, since a start taken as
# ${EPOCHREALTIME/./}.
ms_since() {
  local us=$(( ${EPOCHREALTIME/./} - $1 ))
  printf '%d.%03d' $(( us / 1000 )) $(( us % 1000 ))
}

# The median wall time in ms of RUNS runs of a command after a warm-up run,
# its output discarded.
wall_ms() {
  local times=() start i
  "$@" >/dev/null
  for ((i = 0; i < runs; i++)); do
    start=${EPOCHREALTIME/./}
    "$@" >/dev/null
    times+=("$(ms_since "$start")")
  done
  median "${times[@]}"
}

# qvn-load COUNT times on a catalog (and an output file), each run's report
# kept as TAG.N, after one warm-up run.
load_runs() {
  local tag=$1 count=$2 i
  shift 2
  "${pin[@]}" "$bin/qvn-load" "$@" >/dev/null
  for ((i = 0; i < count; i++)); do
    "${pin[@]}" "$bin/qvn-load" "$@" >"$work/$tag.$i"
  done
}

# Like load_runs, with the qvn-load arguments ended by --, but each run of
# qvn-load is followed by a run of the reference command after the --, so
# that a busy spell on the machine slows both alike. Prints the median wall
# time of the reference in ms.
paired_runs() {
  local tag=$1 count=$2 load=() times=() i start
  shift 2
  while [[ $1 != -- ]]; do
    load+=("$1")
    shift
  done
  shift
  "${pin[@]}" "$bin/qvn-load" "${load[@]}" >/dev/null
  "$@" >/dev/null
  for ((i = 0; i < count; i++)); do
    "${pin[@]}" "$bin/qvn-load" "${load[@]}" >"$work/$tag.$i"
    start=${EPOCHREALTIME/./}
    "$@" >/dev/null
    times+=("$(ms_since "$start")")
  done
  median "${times[@]}"
}

# The median of one figure over the runs of a tag.
figure() {
  local tag=$1 label=$2
  local values
  values=$(awk -v label="$label" 'index($0, label) == 1 {
      split(substr($0, length(label) + 1), rest, " ")
      if (rest[1] ~ /^[0-9]/) print rest[1]
    }' "$work/$tag".*)
  # shellcheck disable=SC2086  # one value a word
  median $values
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g) ? "pass" : "FAIL" }'; }

sort_file() {
  "${pin[@]}" sort -s -u --parallel=1 -t $'\x01' -k1.1,1.12 "$1" >/dev/null
}
cat_file() { "${pin[@]}" cat "$1" >"$work/copy.qvn"; }

echo "Machine: $(nproc) CPUs ($(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)," \
  "$(free -g | awk '/^Mem:/ { print $2 }') GiB; $(uname -sr); $(sort --version | head -1)"
echo "Making the catalog files in $work ..."
gen="$bin/qvn-gen"
start=${EPOCHREALTIME/./}
"$gen" 10000000 "$work/shuffled-10m.qvn" --shuffled
gen_ms=$(ms_since "$start")
"$gen" 100000 "$work/shuffled-100k.qvn" --shuffled
"$gen" 1000000 "$work/shuffled-1m.qvn" --shuffled
"$gen" 1000000 "$work/sorted-1m.qvn" --sorted
"$gen" 10000000 "$work/sorted-10m.qvn" --sorted

echo "Timing qvn-load, sort and cat ($runs runs each) ..."
load_runs s100k "$runs" "$work/shuffled-100k.qvn"
sort_s1m=$(paired_runs s1m "$runs" "$work/shuffled-1m.qvn" -- sort_file "$work/shuffled-1m.qvn")
sort_o1m=$(paired_runs o1m "$runs" "$work/sorted-1m.qvn" -- sort_file "$work/sorted-1m.qvn")
cat_s1m=$(paired_runs ws1m "$runs" "$work/shuffled-1m.qvn" "$work/out-shuffled-1m.qvn" \
  -- cat_file "$work/shuffled-1m.qvn")
cat_o1m=$(paired_runs wo1m "$runs" "$work/sorted-1m.qvn" "$work/out-sorted-1m.qvn" \
  -- cat_file "$work/sorted-1m.qvn")
process_s1m=$(wall_ms "${pin[@]}" "$bin/qvn-load" "$work/shuffled-1m.qvn")
process_o1m=$(wall_ms "${pin[@]}" "$bin/qvn-load" "$work/sorted-1m.qvn")

echo "Timing the 10,000,000-row files ($runs10m runs each) ..."
sort_s10m=$(paired_runs s10m "$runs10m" "$work/shuffled-10m.qvn" "$work/out-shuffled-10m.qvn" \
  -- sort_file "$work/shuffled-10m.qvn")
load_runs o10m "$runs10m" "$work/sorted-10m.qvn" "$work/out-sorted-10m.qvn"

# The saved catalog must be what sort -s -u keeps: the first row of each
# file name, in byte order.
same_as_sort=no
if sort -s -u -t $'\x01' -k1.1,1.12 "$work/shuffled-1m.qvn" |
    cmp -s - "$work/out-shuffled-1m.qvn"; then
  same_as_sort=yes
fi

echo "Running the collection benchmark ($reps repetitions) ..."
"${pin[@]}" "$bin/qvn-collection-bench" --benchmark_repetitions="$reps" \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/collection.csv" --benchmark_out_format=csv \
  >"$work/collection.txt" 2>&1

# A counter of one aggregate row of the collection benchmark's CSV output.
bench_counter() {
  awk -F, -v name="$1" -v column="\"$2\"" '
    NR == 1 { next }
    /^name,/ { for (i = 1; i <= NF; i++) if ($i == column) c = i; next }
    c && index($1, name) == 2 { print $c }' "$work/collection.csv"
}

file_mib() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1048576 }'; }

s1m=$(figure s1m "read + map order")
o1m=$(figure o1m "read + map order")
s100k=$(figure s100k "read + map order")
rss_s1m=$(figure s1m "peak RSS")
rss_o1m=$(figure o1m "peak RSS")
size_1m=$(file_mib "$work/shuffled-1m.qvn")
write_s1m=$(figure ws1m "write w/o fsync")
write_o1m=$(figure wo1m "write w/o fsync")
insert_median=$(bench_counter BM_InsertRow/iterations:100000/manual_time_median median_us)
insert_max=$(bench_counter BM_InsertRow/iterations:100000/manual_time_max max_us)
delete_median=$(bench_counter BM_DeleteRow/iterations:100000/manual_time_median median_us)
delete_max=$(bench_counter BM_DeleteRow/iterations:100000/manual_time_max max_us)

row() { printf '| %-45s | %11s | %11s | %6s | %-9s | %-4s |\n' "$@"; }
goal_row() {  # what, ours, theirs, unit, goal
  local r
  r=$(ratio "$2" "$3")
  row "$1" "$2 $4" "$3 $4" "$r" "<= $5" "$(verdict "$r" "$5")"
}

echo
echo "Single-threaded, median of $runs runs (10M files: $runs10m); times in ms."
echo
row "measurement" "qvn" "reference" "ratio" "goal" ""
row "---" "---:" "---:" "---:" "---" "---"
goal_row "1M shuffled: read + map order vs sort -u" "$s1m" "$sort_s1m" ms 0.5
goal_row "1M sorted: read + map order vs sort -u" "$o1m" "$sort_o1m" ms 0.5
goal_row "1M vs 100k shuffled: read + map order" "$s1m" "$s100k" ms 12
goal_row "1M shuffled: peak RSS vs file size" "$rss_s1m" "$size_1m" MiB 3
goal_row "1M sorted: peak RSS vs file size" "$rss_o1m" "$size_1m" MiB 3
goal_row "1M read from shuffled: write w/o fsync vs cat" "$write_s1m" "$cat_s1m" ms 6
goal_row "1M read from sorted: write w/o fsync vs cat" "$write_o1m" "$cat_o1m" ms 6
row "insert a row into both orders of 1M: median" "$insert_median us" "" "" "<= 500 us" \
  "$(verdict "$insert_median" 500)"
row "insert a row into both orders of 1M: slowest" "$insert_max us" "" "" "<= 16 ms" \
  "$(verdict "$insert_max" 16000)"
row "delete a row from both orders of 1M: median" "$delete_median us" "" "" "<= 500 us" \
  "$(verdict "$delete_median" 500)"
row "delete a row from both orders of 1M: slowest" "$delete_max us" "" "" "<= 16 ms" \
  "$(verdict "$delete_max" 16000)"

echo
echo "Other figures (ms unless marked):"
printf '  %-52s %s\n' \
  "qvn-gen 10M shuffled (one run)" "$gen_ms" \
  "1M shuffled: saved file equals sort -s -u output" "$same_as_sort" \
  "1M shuffled: read / map order" "$(figure s1m read) / $(figure s1m "map order")" \
  "1M sorted: read / map order" "$(figure o1m read) / $(figure o1m "map order")" \
  "1M shuffled: whole qvn-load process (read only)" "$process_s1m" \
  "1M sorted: whole qvn-load process (read only)" "$process_o1m" \
  "1M read from shuffled: write / of it fsync" "$(figure ws1m write) / $(figure ws1m "write fsync")" \
  "1M read from sorted: write / of it fsync" "$(figure wo1m write) / $(figure wo1m "write fsync")" \
  "100k shuffled: peak RSS (MiB)" "$(figure s100k "peak RSS")" \
  "10M shuffled: rows" "$(figure s10m rows)" \
  "10M shuffled: read + map order (sort -u: $sort_s10m)" "$(figure s10m "read + map order")" \
  "10M shuffled: write w/o fsync / fsync" "$(figure s10m "write w/o fsync") / $(figure s10m "write fsync")" \
  "10M shuffled: peak RSS (MiB; file $(file_mib "$work/shuffled-10m.qvn"))" "$(figure s10m "peak RSS")" \
  "10M sorted: read + map order" "$(figure o10m "read + map order")" \
  "10M sorted: write w/o fsync / fsync" "$(figure o10m "write w/o fsync") / $(figure o10m "write fsync")" \
  "10M sorted: peak RSS (MiB)" "$(figure o10m "peak RSS")"

echo
echo "Collection benchmark:"
grep -E '^(BM_|-|Benchmark)' "$work/collection.txt"
