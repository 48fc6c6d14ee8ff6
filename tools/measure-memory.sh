#!/usr/bin/env bash
# Peak resident memory of fragtally-report on inputs that must not make it
# grow: /dev/zero for ten seconds, a gzip file of 1 GB of zeros, and a log
# of many small games in every output mode, once and with --follow (on a
# pipe, which ends the follow when it closes). `wc -l` on the same input
# is the reference of the same run; the machine may be shared.
#
#   tools/measure-memory.sh [BUILD_DIR] [GAMES]
#
# BUILD_DIR (default build) holds src/report/fragtally-report; GAMES
# (default 100000) is the number of games of the generated log. With
# bench/fragtally-genlog built (-DFRAGTALLY_BENCH=ON), --list also runs on
# a 1 GB generated log of real-like games. Files go to a temporary folder
# ($TMPDIR or /tmp), deleted at the end.
set -euo pipefail

build=${1:-build}
games=${2:-100000}
report=$build/src/report/fragtally-report
genlog=$build/bench/fragtally-genlog

if [ ! -x "$report" ]; then
  echo "measure-memory: $report is missing; build it first" >&2
  exit 2
fi
if [ ! -x /usr/bin/time ]; then
  echo "measure-memory: /usr/bin/time is missing (Debian package 'time')" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# peak NAME COMMAND...: elapsed seconds, peak resident memory in MB (of the
# command and everything it waited for) and exit status; output is dropped.
peak() {
  local name=$1
  shift
  local start end status=0
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/time" "$@" > /dev/null 2> "$work/stderr" || status=$?
  end=$(date +%s%N)
  awk -v name="$name" -v ns=$((end - start)) -v kb="$(tail -n 1 "$work/time")" -v status="$status" \
    'BEGIN { printf "%-44s %7.1f s %8.1f MB  status %s\n", name, ns / 1e9, kb / 1024, status }'
}

echo "Endless input"
peak "wc -l /dev/zero, 10 s" timeout 10 wc -l /dev/zero
peak "--list /dev/zero, 10 s" timeout 10 "$report" --list /dev/zero
peak "--follow --list - < /dev/zero, 10 s" timeout 10 "$report" --follow --list - < /dev/zero

echo "A gzip file of 1 GB of zeros"
head -c 1G /dev/zero | gzip -c > "$work/bomb.gz"
echo "  ($(du -k "$work/bomb.gz" | cut -f1) KB)"
peak "zcat | wc -l" sh -c "zcat '$work/bomb.gz' | wc -l"
peak "--list bomb.gz" "$report" --list "$work/bomb.gz"
peak "--json bomb.gz" "$report" --json "$work/bomb.gz"

echo "$games games"
awk -v games="$games" 'BEGIN {
  for (g = 1; g <= games; g++) {
    m = g % 60
    printf "%3d:00 InitGame: \\g_gametype\\tdm\\gamename\\Night %d\\mapname\\mp_map%d\\\n", m, g % 7, g % 11
    for (p = 0; p < 8; p++) printf "%3d:01 J;guid%d;%d;Player %d\n", m, p, p, (g + p) % 500
    for (k = 0; k < 12; k++) {
      v = k % 8; a = (k * 3 + g) % 8
      printf "%3d:%02d K;guid%d;%d;axis;Player %d;guid%d;%d;allies;Player %d;kar98k_mp;100;MOD_RIFLE_BULLET;torso_upper\n",
        m, 2 + k, v, v, v, a, a, a
    }
    printf "%3d:59 ShutdownGame:\n", m
  }
}' > "$work/games.log"
echo "  ($(du -m "$work/games.log" | cut -f1) MB)"
peak "wc -l" wc -l "$work/games.log"
for mode in "" --list --json --csv --players; do
  peak "${mode:-text}" "$report" $mode "$work/games.log"
done
peak "--html" "$report" --html "$work/site" "$work/games.log"
for mode in "" --list --json --csv; do
  peak "--follow ${mode:-text} on a pipe" sh -c "cat '$work/games.log' | '$report' --follow $mode -"
done

if [ -x "$genlog" ]; then
  echo "A 1 GB generated log"
  "$genlog" "$work/big.log" 1024
  peak "wc -l" wc -l "$work/big.log"
  peak "--list" "$report" --list "$work/big.log"
fi
