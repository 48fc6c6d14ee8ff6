#!/usr/bin/env bash
# Times fragtally-report (--list, --json, --players) on a generated log
# against `wc -l` on the same file, in one run: the best of 3 runs of each,
# the ratio to `wc -l`, and peak resident memory; then the single-core
# analysis benchmark, and with the window benchmarks built, the window's
# game-1 time and worst display.
#
#   tools/bench-report.sh [BUILD_DIR] [MEGABYTES]
#
# BUILD_DIR (default build-rel) is a release build with benchmarks:
#   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build-rel
# MEGABYTES (default 1024) is the size of the generated log, written to a
# temporary folder ($TMPDIR or /tmp) and deleted at the end.
set -euo pipefail

build=${1:-build-rel}
megabytes=${2:-1024}
report=$build/src/report/fragtally-report
genlog=$build/bench/fragtally-genlog
bench=$build/bench/analysis/analysis_bench

for tool in "$report" "$genlog" "$bench"; do
  if [ ! -x "$tool" ]; then
    echo "bench-report: $tool is missing; build a release tree first:" >&2
    echo "  cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build $build" >&2
    exit 2
  fi
done
if [ ! -x /usr/bin/time ]; then
  echo "bench-report: /usr/bin/time is missing (Debian package 'time')" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
free_kb=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if [ "$free_kb" -lt $((megabytes * 1024 * 11 / 10)) ]; then
  echo "bench-report: not enough space in $work for a $megabytes MB log" >&2
  exit 2
fi

log=$work/big.log
echo "Writing a $megabytes MB log ..."
"$genlog" "$log" "$megabytes"
cat "$log" > /dev/null  # into the page cache, as for every run after the first

# best_of_3 NAME COMMAND...: the shortest elapsed time and the largest peak
# resident memory of three runs; output goes to /dev/null.
declare -A seconds memory
best_of_3() {
  local name=$1
  shift
  local best="" peak=0
  for _ in 1 2 3; do
    local start end elapsed kilobytes
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$work/time" "$@" > /dev/null
    end=$(date +%s%N)
    elapsed=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }')
    read -r kilobytes < "$work/time"
    if [ -z "$best" ] || awk -v a="$elapsed" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$elapsed; fi
    if [ "$kilobytes" -gt "$peak" ]; then peak=$kilobytes; fi
  done
  seconds[$name]=$best
  memory[$name]=$peak
}

best_of_3 "wc -l" wc -l "$log"
best_of_3 "--list" "$report" --list "$log"
best_of_3 "--json" "$report" --json "$log"
best_of_3 "--players" "$report" --players "$log"

echo
echo "$(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-9s %10s %10s %12s\n' "" "best of 3" "x wc -l" "peak memory"
for name in "wc -l" "--list" "--json" "--players"; do
  ratio=$(awk -v a="${seconds[$name]}" -v b="${seconds["wc -l"]}" 'BEGIN { printf "%.2f", a / b }')
  printf '%-9s %9ss %10s %9d MB\n' "$name" "${seconds[$name]}" "$ratio" $((memory[$name] / 1024))
done

echo
echo "Single core, best of 3 (the pass with tallies, as --json runs it; without, as --list; cutting lines alone):"
"$bench" --benchmark_filter='BM_AnalyzeLog$|BM_AnalyzeLogList|BM_CutLines' --benchmark_repetitions=3 2>/dev/null |
  awk '/bytes_per_second=/ && !/_(mean|median|stddev|cv)/ {
         name = $1; label = $NF ~ /^[a-z0-9]+$/ && $NF !~ /bytes/ ? " (" $NF ")" : ""
         match($0, /bytes_per_second=[0-9.]+[kMG]?/); rate = substr($0, RSTART + 17, RLENGTH - 17)
         mb = rate + 0; if (rate ~ /G$/) mb *= 1024; if (rate ~ /k$/) mb /= 1024
         if (!(name in best) || mb > best[name]) { best[name] = mb; labels[name] = label }
         if (!(name in order)) { order[name] = ++n; names[n] = name }
       }
       END { for (i = 1; i <= n; ++i) printf "  %-26s %6.0f MB/s%s\n", names[i], best[names[i]], labels[names[i]] }'

# The window, when the release tree has its benchmarks: from the dialog's
# answer to game 1 shown, against --list above, and the worst display.
app_bench=$build/bench/app/app_bench
view_bench=$build/bench/view/view_bench
if [ -x "$app_bench" ]; then
  echo
  echo "Window, from choosing the log to game 1 shown (best of 3, offscreen), against --list (best of 3) just"
  echo "before it, in 5 pairs: the machine's speed drifts, so each pair's ratio, and their median:"
  ratios=()
  for pair in 1 2 3 4 5; do
    best_of_3 "--list" "$report" --list "$log"
    QT_QPA_PLATFORM=offscreen /usr/bin/time -f "%M" -o "$work/time" "$app_bench" --benchmark_filter='WindowOpen' \
      "$log" 2>/dev/null > "$work/app"
    window=$(awk '/^WindowOpen/ { ms = $2 + 0; if (best == "" || ms < best) best = ms } END { printf "%.3f", best / 1000 }' \
      "$work/app")
    read -r kilobytes < "$work/time"
    ratio=$(awk -v a="$window" -v b="${seconds["--list"]}" 'BEGIN { printf "%.2f", a / b }')
    ratios+=("$ratio")
    printf '  %ss against %ss, %s x --list; peak memory %d MB\n' "$window" "${seconds["--list"]}" "$ratio" \
      $((kilobytes / 1024))
  done
  printf '  median %s x --list\n' "$(printf '%s\n' "${ratios[@]}" | sort -n | sed -n 3p)"
fi
if [ -x "$view_bench" ] && command -v Xvfb > /dev/null; then
  # A fresh X server of its own, on a display nobody uses: one that has
  # served many runs draws slower.
  number=90
  while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done
  display=:$number
  Xvfb "$display" -nolisten tcp -screen 0 1280x1024x24 > /dev/null 2>&1 &
  xvfb=$!
  sleep 1
  if ! kill -0 "$xvfb" 2> /dev/null; then
    echo "bench-report: Xvfb did not start on $display" >&2
    exit 2
  fi
  echo
  echo "Worst display, a game of 32 players after one without and back, repaint included (best of 3, Xvfb):"
  DISPLAY=$display "$view_bench" --benchmark_filter='TableAppears/1' --benchmark_repetitions=3 2>/dev/null |
    awk '/^BM_/ && !/_(mean|median|stddev|cv)/ { ms = $2 + 0; if (best == "" || ms < best) best = ms }
         END { printf "  %.2f ms\n", best }'
  kill "$xvfb"
  wait "$xvfb" 2> /dev/null || true
fi
