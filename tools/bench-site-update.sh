#!/usr/bin/env bash
# Times how long `fragtally-report --follow --html` takes to bring a site up
# to date when one more game ends: a site of LOG is written, then LOG's last
# game is appended again, and the script measures
#   - the update: from the first file the update writes (the page of the
#     game before, with its new next link) to the last (the site's list of
#     files), by their modification times;
#   - the delay: from the append to the last file written, which adds the
#     follower's wait between two looks at the log (half a second at most).
# Best of RUNS (default 5) appends.
#
#   tools/bench-site-update.sh [BUILD_DIR] [LOG] [RUNS]
#
# BUILD_DIR (default build-rel) holds src/report/fragtally-report; LOG is by
# default the 509-game real log beside the checkout.
set -euo pipefail

build=${1:-build-rel}
log=${2:-../shared/fixtures/real/public-server-509-games-crlf-cp1251.log}
runs=${3:-5}
report=$build/src/report/fragtally-report
[ -x "$report" ] || { echo "bench-site-update: $report is missing" >&2; exit 2; }
[ -r "$log" ] || { echo "bench-site-update: cannot read $log" >&2; exit 2; }

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

cp "$log" "$work/live.log"
# The last game: from the last opening line to the end.
start=$(grep -n 'InitGame:' "$log" | tail -n 1 | cut -d: -f1)
tail -n +"$start" "$log" > "$work/game.txt"
games=$("$report" --list "$log" | wc -l)

"$report" --follow --html "$work/site" "$work/live.log" &
pid=$!
list=$work/site/.fragtally-site
wait_for() {  # a page name in the site's list, written last
  for _ in $(seq 1 600); do
    if grep -qxF "$1" "$list" 2>/dev/null; then return 0; fi
    sleep 0.05
  done
  echo "bench-site-update: the site has no $1" >&2
  exit 1
}
page() { printf 'game-%03d.html' "$1"; }
wait_for "$(page "$games")"
echo "site of $games games: $(find "$work/site" -type f | wc -l) files"

best_update=
best_delay=
for run in $(seq 1 "$runs"); do
  games=$((games + 1))
  sleep 0.3
  appended=$(date +%s.%N)
  cat "$work/game.txt" >> "$work/live.log"
  wait_for "$(page "$games")"
  sleep 0.1  # the list is renamed into place; its time is final
  first=$(stat -c %.9Y "$work/site/$(page $((games - 1)))")
  last=$(stat -c %.9Y "$list")
  update=$(echo "$last - $first" | bc -l)
  delay=$(echo "$last - $appended" | bc -l)
  printf 'game %d: update %.3f s, delay after the append %.3f s\n' "$games" "$update" "$delay"
  if [ -z "$best_update" ] || [ "$(echo "$update < $best_update" | bc -l)" = 1 ]; then best_update=$update; fi
  if [ -z "$best_delay" ] || [ "$(echo "$delay < $best_delay" | bc -l)" = 1 ]; then best_delay=$delay; fi
done
printf 'best of %d: update %.3f s (target 0.2 s), delay %.3f s\n' "$runs" "$best_update" "$best_delay"
