#!/usr/bin/env bash
# The benchmark table of the README, measured in one run: makes catalog
# files with qvn-gen in a temporary directory and puts the program beside
# other programs doing the same work, then prints one table of medians and
# ratios against their goals.
#
#   1. loading: qvn-load against sort -s -u (the first row of each file
#      name, as loading keeps it) and wc -l, and its peak memory against the
#      file's size, single-threaded on one CPU;
#   2. the real program in a pseudo terminal, from its start to the first
#      row painted, against vim.tiny and less showing the same file;
#   3. Down, PgDn and End in the real program on 1,000 and 1,000,000 rows:
#      the time per 1,000 presses and the bytes written per press;
#   4. Add, Change, Delete and Save on 1,000,000 rows, from the confirming
#      key to the result on screen; a save's fsync apart from qvn-load;
#   5. searches against grep;
#   6. 10,000,000 rows: the first screen and the first key, peak memory,
#      the load on every core against sort's threads, saves; a file of two
#      rows repeated; Find again after an Add.
#
# Times are medians: hyperfine's (--export-json) for whole processes, the
# tools' own for what happens inside one session. Peak memory comes from
# /usr/bin/time -v. The programs on screen run on two CPUs (the program and
# the terminal playing its part), the loads on one.
#
#   bench/run_benchmarks.sh [BUILD_DIR]     BUILD_DIR defaults to ./build-bench
#
#   RUNS=10       hyperfine runs per command
#   KEY_RUNS=3    bursts of 1,000 presses per key
#   EDIT_RUNS=5   rounds of Add, Change, Delete and Save
#   CPU=N         the CPU of the loads, the last one by default; the
#                 screens run on it and the one before
#   REPORT=FILE   also write the table to FILE
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
bin=$build/bench
runs=${RUNS:-10}
key_runs=${KEY_RUNS:-3}
edit_runs=${EDIT_RUNS:-5}

for program in "$build/quirvane" "$bin/qvn-gen" "$bin/qvn-load" \
    "$bin/qvn-collection-bench" "$bin/qvn-screen-time" "$bin/qvn-key-time" \
    "$bin/qvn-edit-time" "$bin/qvn-find-bench"; do
  if [[ ! -x $program ]]; then
    echo "$program is missing: build with make bench" >&2
    exit 1
  fi
done
for tool in hyperfine /usr/bin/time vim.tiny less taskset; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing: run make setup" >&2
    exit 1
  fi
done

cores=$(nproc)
cpu=${CPU:-$((cores - 1))}
screen_cpus=$cpu
if ((cpu > 0)); then screen_cpus="$((cpu - 1)),$cpu"; fi
one=(taskset -c "$cpu")
two=(taskset -c "$screen_cpus")

work=$(mktemp -d "${TMPDIR:-/tmp}/qvn-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

say() { echo "$*" >&2; }

median() {
  printf '%s\n' "$@" | sort -g |
    awk '{ v[NR] = $1 } END { printf "%.1f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# hyperfine over commands, each given as one word; its JSON exports in
# PREFIX.N.json. The runs go in rounds of two runs of each command, so that
# a busy spell of the machine slows every command alike rather than the one
# whose turn it is; only the first round warms up.
hf() {
  local prefix=$1 round warmup=1
  shift
  for ((round = 0; round < (runs + 1) / 2; round++)); do
    hyperfine -N --style none --warmup "$warmup" --runs 2 \
      --export-json "$prefix.$round.json" "$@" >/dev/null 2>>"$work/hyperfine.log"
    warmup=0
  done
}

# The median in ms of the Nth command's (from 1) run times of all the
# rounds of hf PREFIX.
hf_median() {
  # shellcheck disable=SC2046  # one value a word
  median $(awk -v n="$2" '
      FNR == 1 { c = 0 }
      /"command":/ { ++c; next }
      /"times":/ { on = (c == n); next }
      on && /\]/ { on = 0; next }
      on { gsub(/[ ,]/, ""); print $0 * 1000 }' "$1".*.json)
}

# The peak resident memory in MiB of a command's largest process.
peak_mib() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null |
    awk '/Maximum resident set size/ { printf "%.1f", $NF / 1024 }'
}

file_mib() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1048576 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g) ? "pass" : "MISS" }'; }
# One field after a label in a tool's output line starting with a key.
field() { awk -v k="$2" -v f="$3" '$1 == k { for (i = 2; i < NF; i++) if ($i == f) print $(i + 1) }' "$1"; }
# One figure of a qvn-load report, the median over its runs.
load_figure() {
  local values
  values=$(awk -v label="$2" 'index($0, label) == 1 {
      split(substr($0, length(label) + 1), rest, " ")
      if (rest[1] ~ /^[0-9]/) print rest[1]
    }' "$1".*)
  # shellcheck disable=SC2086  # one value a word
  median $values
}

# The rows in file-name order as the program shows them: the first line of
# each name, as sort -s -u keeps it.
name_first() {
  sort -s -u -t $'\x01' -k1.1,1.12 "$1" | sed -n '1{s/\r$//;p;}'
}
file_first() { sed -n '1{s/\r$//;p;q;}' "$1"; }

# Words quoted for hyperfine, which splits a command as a shell would.
quote() {
  local w out=()
  for w in "$@"; do out+=("'$w'"); done
  echo "${out[*]}"
}
# The median time to the first screen that qvn-screen-time logged, the
# warm-up run left out.
shown() {
  # shellcheck disable=SC2046  # one value a word
  median $(tail -n +2 "$1")
}

rows_out=()
row() { rows_out+=("$(printf '| %s | %s | %s | %s | %s | %s |' "$@")"); }
goal_row() {  # what, ours, theirs, unit, goal ratio
  local r
  r=$(ratio "$2" "$3")
  row "$1" "$2 $4" "$3 $4" "$r" "≤ $5" "$(verdict "$r" "$5")"
}

say "Machine: $cores cores; loads on CPU $cpu, screens on CPUs $screen_cpus"
say "Making the catalog files in $work ..."
for n in 1000 100000 1000000; do
  "$bin/qvn-gen" "$n" "$work/shuffled-$n.qvn" --shuffled
  "$bin/qvn-gen" "$n" "$work/sorted-$n.qvn" --sorted
done
label() {  # shuffled-1000000 -> "1M shuffled"
  local order=${1%%-*} n=${1#*-}
  case $n in 1000) n=1k ;; 100000) n=100k ;; 1000000) n=1M ;; esac
  echo "$n $order"
}

say "1. Loading: qvn-load, sort -s -u and wc -l ($runs runs each) ..."
: >"$work/empty.qvn"
empty_mib=$(peak_mib "${one[@]}" "$bin/qvn-load" "$work/empty.qvn")
for f in shuffled-100000 sorted-100000 shuffled-1000000 sorted-1000000; do
  file=$work/$f.qvn
  # A separator that no line holds: the key is the first 12 columns.
  hf "$work/load-$f" "${one[*]} $bin/qvn-load $file" \
    "${one[*]} sort -s -u --parallel=1 -t $(printf '\001') -k1.1,1.12 $file" \
    "${one[*]} wc -l $file"
  load=$(hf_median "$work/load-$f" 1)
  sort_ms=$(hf_median "$work/load-$f" 2)
  wc_ms=$(hf_median "$work/load-$f" 3)
  case $f in
    shuffled-1000000) load_goal=0.25 ;;
    sorted-1000000) load_goal=0.3 ;;
    *) load_goal=0.5 ;;
  esac
  goal_row "$(label "$f"): load vs \`sort -s -u\`" "$load" "$sort_ms" ms "$load_goal"
  row "$(label "$f"): load vs \`wc -l\`" "$load ms" "$wc_ms ms" "$(ratio "$load" "$wc_ms")" "" ""
  peak=$(peak_mib "${one[@]}" "$bin/qvn-load" "$file")
  peak_goal=3
  [[ $f == *-1000000 ]] && peak_goal=2
  goal_row "$(label "$f"): peak RSS vs file size" "$peak" "$(file_mib "$file")" MiB "$peak_goal"
  goal_row "$(label "$f"): peak RSS above an empty catalog's ($empty_mib MiB) vs file size" \
    "$(awk -v a="$peak" -v b="$empty_mib" 'BEGIN { printf "%.1f", a - b }')" "$(file_mib "$file")" MiB 3
done

say "2. From start to the first row on screen ($runs runs each) ..."
for f in sorted-1000000 shuffled-1000000; do
  file=$work/$f.qvn
  ours=$(name_first "$file")
  theirs=$(file_first "$file")
  # Esc closes the box that tells of the repeats a shuffled file holds, and
  # does nothing in a window.
  quirvane=("$bin/qvn-screen-time" --fresh-setting --log "$work/q-$f.log" -k Esc -k Alt+x
    "$ours" -- "$build/quirvane" "$file")
  vim=("$bin/qvn-screen-time" -C "$work" --log "$work/v-$f.log" -k Esc -t ':q!' -k Enter
    "$theirs" -- vim.tiny -u NONE -N "$file")
  less=("$bin/qvn-screen-time" -C "$work" --log "$work/l-$f.log" -t q
    "$theirs" -- less "$file")
  hf "$work/screen-$f" "${two[*]} $(quote "${quirvane[@]}")" \
    "${two[*]} $(quote "${vim[@]}")" "${two[*]} $(quote "${less[@]}")"
  q_ms=$(shown "$work/q-$f.log")
  v_ms=$(shown "$work/v-$f.log")
  l_ms=$(shown "$work/l-$f.log")
  goal=1
  [[ $f == sorted-* ]] && goal=0.6
  goal_row "$(label "$f"): first row on screen vs \`vim.tiny\`" "$q_ms" "$v_ms" ms $goal
  row "$(label "$f"): first row on screen vs \`less\`" "$q_ms ms" "$l_ms ms" "$(ratio "$q_ms" "$l_ms")" "" ""
  q_run=$(hf_median "$work/screen-$f" 1)
  v_run=$(hf_median "$work/screen-$f" 2)
  l_run=$(hf_median "$work/screen-$f" 3)
  row "$(label "$f"): whole run to the quit, vs \`vim.tiny\` / \`less\`" "$q_run ms" \
    "$v_run / $l_run ms" "$(ratio "$q_run" "$v_run") / $(ratio "$q_run" "$l_run")" "" ""
  row "$(label "$f"): peak RSS vs \`vim.tiny\` / \`less\`" \
    "$(peak_mib "${quirvane[@]}") MiB" \
    "$(peak_mib "${vim[@]}") / $(peak_mib "${less[@]}") MiB" "" "" ""
done

# The bytes per key of the bursts on N rows, and those of keys drawn one by
# one in brackets.
key_bytes() {
  # shellcheck disable=SC2046  # one value a word
  echo "$(median $(field "$work/keys-$1.txt" "$2" bytes-per-key))" \
    "($(median $(field "$work/keys-$1.txt" "$2" paced-bytes)))"
}
say "3. Down, PgDn and End (2 x $key_runs bursts of about 1,000 each, and vim's) ..."
# Two sessions on each size, in turns, for the same reason as hf's rounds.
for round in 1 2; do
  for n in 1000 1000000; do
    "${two[@]}" "$bin/qvn-key-time" "$build/quirvane" "$work/shuffled-$n.qvn" "$key_runs" \
      >>"$work/keys-$n.txt"
  done
done
for round in 1 2; do
  "${two[@]}" "$bin/qvn-key-time" --vim "$work/shuffled-1000000.qvn" "$key_runs" \
    >>"$work/keys-vim.txt"
done
vim_key() { case $1 in Down) echo j ;; PgDn) echo 'Ctrl+F' ;; End) echo 'G and gg' ;; esac; }
for key in Down PgDn End; do
  # shellcheck disable=SC2046  # one value a word
  ours=$(median $(field "$work/keys-1000000.txt" "$key" ms-per-1000))
  # shellcheck disable=SC2046
  theirs=$(median $(field "$work/keys-vim.txt" "$key" ms-per-1000))
  goal_row "$key ×1000 on 1M rows vs \`vim.tiny\`'s $(vim_key "$key")" "$ours" "$theirs" ms 1
done
for key in Down PgDn End; do
  # shellcheck disable=SC2046  # one value a word
  small=$(median $(field "$work/keys-1000.txt" "$key" ms-per-1000))
  # shellcheck disable=SC2046
  big=$(median $(field "$work/keys-1000000.txt" "$key" ms-per-1000))
  goal_row "$key ×1000 on 1M vs on 1k rows" "$big" "$small" ms 1.2
  row "$key: bytes per key on 1M / 1k rows (each key drawn before the next)" \
    "$(key_bytes 1000000 "$key")" "$(key_bytes 1000 "$key")" "" "" ""
done

say "4. Add, Change, Delete, their Undo and Redo, and Save on 1M rows ($edit_runs rounds) ..."
cp "$work/sorted-1000000.qvn" "$work/EDIT.QVN"
"${two[@]}" "$bin/qvn-edit-time" "$build/quirvane" "$work/EDIT.QVN" "$edit_runs" >"$work/edit.txt"
for i in $(seq "$edit_runs"); do
  "${one[@]}" "$bin/qvn-load" "$work/sorted-1000000.qvn" "$work/out.qvn" >"$work/save.$i"
done
for op in Add Change Delete Save; do
  med=$(field "$work/edit.txt" "$op" median-ms)
  max=$(field "$work/edit.txt" "$op" max-ms)
  row "1M: $op, confirming key to result on screen: median / slowest" \
    "$med / $max ms" "" "" "≤ 100 ms" "$(verdict "$max" 100)"
done
# Undo and Redo against the edits they take back and do again: as fast,
# and under 1 ms.
edit_med=$(field "$work/edit.txt" Delete median-ms)
for op in Undo Redo; do
  med=$(field "$work/edit.txt" "$op" median-ms)
  max=$(field "$work/edit.txt" "$op" max-ms)
  goal_row "1M: $op of an Add, Change or Delete vs the Delete, key to screen (median)" \
    "$med" "$edit_med" ms 1.2
  row "1M: $op, key to result on screen: slowest" "$max ms" "" "" "≤ 1 ms" "$(verdict "$max" 1)"
done
nofsync=$(load_figure "$work/save" "write w/o fsync")
row "1M: save in-process (qvn-load), fsync apart / the fsync" \
  "$nofsync / $(load_figure "$work/save" "write fsync") ms" "" "" "≤ 100 ms" "$(verdict "$nofsync" 100)"

# One run a benchmark: the CSV report wants the same counters in every run.
for bm in InsertRow DeleteRow UndoRedoRow UndoManyRows InsertManyRows; do
  "${one[@]}" "$bin/qvn-collection-bench" --benchmark_filter="BM_$bm/" \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/collection-$bm.csv" --benchmark_out_format=csv >/dev/null 2>&1
done
bench_counter() {
  awk -F, -v name="$1" -v column="\"$2\"" '
    /^name,/ { c = 0; for (i = 1; i <= NF; i++) if ($i == column) c = i; next }
    c && index($1, name) == 2 { print $c }' "$work"/collection-*.csv
}
for op in Insert Delete; do
  med=$(bench_counter "BM_${op}Row/iterations:100000/manual_time_median" median_us)
  max=$(bench_counter "BM_${op}Row/iterations:100000/manual_time_max" max_us)
  row "1M: $op a row, both orders, in-process: median / slowest" \
    "$med / $max µs" "" "" "≤ 100 ms" "$(verdict "$(awk -v m="$max" 'BEGIN { print m / 1000 }')" 100)"
done
# An import of a directory of 100,000 files, the walk aside: one block of
# work between two progress updates, so it holds the screen that long.
max=$(bench_counter "BM_InsertManyRows/iterations:5/manual_time_max" max_us)
row "1M: import of 100,000 files' rows (the walk aside), in-process: slowest" \
  "$(awk -v m="$max" 'BEGIN { printf "%.1f", m / 1000 }') ms" "" "" "≤ 100 ms" \
  "$(verdict "$(awk -v m="$max" 'BEGIN { print m / 1000 }')" 100)"
history=$(bench_counter "BM_InsertRow/iterations:100000/manual_time_max" history_MiB)
row "1M: history of 100,000 single edits" "$history MiB" "" "" "≤ 16 MiB" "$(verdict "$history" 16)"
for op in undo redo; do
  max=$(bench_counter "BM_UndoRedoRow/iterations:10000/manual_time_max" "${op}_max_us")
  med=$(bench_counter "BM_UndoRedoRow/iterations:10000/manual_time_median" "${op}_median_us")
  row "1M: $op of one edit, in-process: median / slowest" "$med / $max µs" "" "" "≤ 1 ms" \
    "$(verdict "$(awk -v m="$max" 'BEGIN { print m / 1000 }')" 1)"
  max=$(bench_counter "BM_UndoManyRows/iterations:5/manual_time_max" "${op}_max_us")
  row "1M: $op of a step of 100,000 rows, in-process: slowest" \
    "$(awk -v m="$max" 'BEGIN { printf "%.1f", m / 1000 }') ms" "" "" "≤ 200 ms" \
    "$(verdict "$(awk -v m="$max" 'BEGIN { print m / 1000 }')" 200)"
done

# The catalog window's own share of a key, in-process: drawing it after
# the key, in the thread's CPU time.
say "5. Search: a pattern over ten catalog files and an open catalog, against grep ..."
# The files are searched on every core, as the program does; grep has one.
"$bin/qvn-find-bench" --runs "$runs" >"$work/find.txt"
for pattern in TXT A; do
  shown='*.TXT'
  [[ $pattern == A ]] && shown='A*'
  goal_row "search \`$shown\` in ten files of 100k rows vs \`grep -E -c\`" \
    "$(field "$work/find.txt" "files-$pattern" median-ms)" \
    "$(field "$work/find.txt" "grep-files-$pattern" median-ms)" ms 0.5
  goal_row "search \`$shown\` in an open catalog of 1M rows vs \`grep -E -c\` on its file" \
    "$(field "$work/find.txt" "rows-$pattern" median-ms)" \
    "$(field "$work/find.txt" "grep-rows-$pattern" median-ms)" ms 0.5
done

"${one[@]}" "$bin/qvn-catalog-window-bench" --benchmark_filter='BM_(Down|PgDn|End)/' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/window.csv" --benchmark_out_format=csv >/dev/null 2>&1
window_us() {
  awk -F, -v name="\"$1/manual_time_median\"" '$1 == name { printf "%.1f", $3 }' "$work/window.csv"
}
for key in Down PgDn End; do
  small=$(window_us "BM_$key/1000")
  big=$(window_us "BM_$key/1000000")
  goal_row "$key in-process, window redrawn: 1M vs 1k rows" "$big" "$small" µs 1.2
done

say "6. Large catalogs: 10M rows, loads on every core, Find again, saves, repeats ..."
for order in shuffled sorted; do
  "$bin/qvn-gen" 10000000 "$work/$order-10000000.qvn" "--$order"
done
# From start to the first row, and, 10M shuffled, from the first key after
# it (End, which the rows known answer) to the last row on screen.
for f in sorted-10000000 shuffled-10000000; do
  file=$work/$f.qvn
  ours=$(name_first "$file")
  theirs=$(file_first "$file")
  then=()
  if [[ $f == shuffled-* ]]; then
    last=$(sort -s -u -t $'\001' -k1.1,1.12 "$file" | sed -n '${s/\r$//;p;}')
    then=(--then End "$last" --then-log "$work/k-$f.log")
  fi
  quirvane=("$bin/qvn-screen-time" --fresh-setting --log "$work/q-$f.log" "${then[@]}"
    -k Esc -k Alt+x "$ours" -- "$build/quirvane" "$file")
  vim=("$bin/qvn-screen-time" -C "$work" --log "$work/v-$f.log" -k Esc -t ':q!' -k Enter
    "$theirs" -- vim.tiny -u NONE -N "$file")
  hf "$work/screen-$f" "${two[*]} $(quote "${quirvane[@]}")" "${two[*]} $(quote "${vim[@]}")"
  goal=1
  [[ $f == sorted-* ]] && goal=0.6
  goal_row "10M ${f%%-*}: first row on screen vs \`vim.tiny\`" \
    "$(shown "$work/q-$f.log")" "$(shown "$work/v-$f.log")" ms $goal
  if [[ $f == shuffled-* ]]; then
    # shellcheck disable=SC2046  # one value a word
    key_ms=$(median $(cat "$work/k-$f.log"))
    row "10M shuffled: first key after the first screen (End), press to result" \
      "$key_ms ms" "" "" "≤ 16 ms" "$(verdict "$key_ms" 16)"
  fi
done
# Peak memory of the loads, on two CPUs as the screens run.
for f in shuffled-1000000 shuffled-10000000 sorted-10000000; do
  n=${f#*-}
  size=10M
  [[ $n == 1000000 ]] && size=1M
  goal_row "$size ${f%%-*}: peak RSS of the load on two CPUs vs file size" \
    "$(peak_mib "${two[@]}" "$bin/qvn-load" "$work/$f.qvn")" "$(file_mib "$work/$f.qvn")" MiB 2
done
# The load with the machine's cores against sort with its own threads.
hf "$work/load-all" "$bin/qvn-load $work/shuffled-1000000.qvn" \
  "sort -s -u -t $(printf '\001') -k1.1,1.12 $work/shuffled-1000000.qvn"
goal_row "1M shuffled: load on every core vs \`sort -s -u\` with its threads" \
  "$(hf_median "$work/load-all" 1)" "$(hf_median "$work/load-all" 2)" ms 0.5
# A save of the rows of a file read out of order against one read in order.
for f in shuffled-10000000 sorted-10000000; do
  for i in 1 2 3; do
    "${one[@]}" "$bin/qvn-load" "$work/$f.qvn" "$work/out.qvn" >"$work/save10-$f.$i"
  done
done
goal_row "10M: save of a catalog read shuffled vs one read sorted (fsync aside)" \
  "$(load_figure "$work/save10-shuffled-10000000" "write w/o fsync")" \
  "$(load_figure "$work/save10-sorted-10000000" "write w/o fsync")" ms 1.2
rm -f "$work/out.qvn" "$work"/*-10000000.qvn
# 100 MiB of two rows repeated: the read keeps two rows, in little memory.
awk 'BEGIN { for (i = 0; i < 2912710; i++) printf "AAAAAAAA TXT A01\r\nBBBBBBBB TXT B02\r\n" }' \
  >"$work/two.qvn"
hf "$work/load-two" "${one[*]} $bin/qvn-load $work/two.qvn" "${one[*]} sort -u $work/two.qvn"
goal_row "100 MiB of two rows repeated: load vs \`sort -u\`" \
  "$(hf_median "$work/load-two" 1)" "$(hf_median "$work/load-two" 2)" ms 0.25
two_peak=$(peak_mib "${one[@]}" "$bin/qvn-load" "$work/two.qvn")
row "100 MiB of two rows repeated: peak RSS of the load" "$two_peak MiB" "" "" "≤ 128 MiB" \
  "$(verdict "$two_peak" 128)"
rm -f "$work/two.qvn"
# Find again to the end of 1M rows, after one Add against before it.
"${one[@]}" "$bin/qvn-catalog-window-bench" --benchmark_filter='BM_FindAgainToTheEnd(AfterAnAdd)?/1000000' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/find-again.csv" --benchmark_out_format=csv >/dev/null 2>&1
find_again_us() {
  awk -F, -v name="\"$1/1000000/manual_time_median\"" '$1 == name { printf "%.1f", $3 }' "$work/find-again.csv"
}
goal_row "Find again to the end of 1M rows, after one Add vs before it" \
  "$(find_again_us BM_FindAgainToTheEndAfterAnAdd)" "$(find_again_us BM_FindAgainToTheEnd)" µs 1.1

{
  echo
  echo "$cores cores ($(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo));" \
    "$(uname -sr); $(sort --version | head -1); $(vim.tiny --version | head -1 | cut -d'(' -f1)"
  echo "loads on CPU $cpu, screens on CPUs $screen_cpus; load average $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "medians of $runs runs (keys: $key_runs bursts; edits: $edit_runs rounds)"
  echo
  echo "| measurement | Quirvane | reference | ratio | goal | |"
  echo "| --- | ---: | ---: | ---: | --- | --- |"
  printf '%s\n' "${rows_out[@]}"
} | tee "${REPORT:-/dev/null}"
