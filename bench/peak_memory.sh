#!/usr/bin/env bash
# Peak resident memory of the game in a real window: a private Xvfb server,
# the house's walkthrough (or another level and script), and the "Maximum
# resident set size" that /usr/bin/time reports, in MB.
#   bench/peak_memory.sh                       # the house, the whole walkthrough
#   FRAMES=1200 bench/peak_memory.sh           # only its first 1200 frames (20 s of play)
#   INPUT= FRAMES=900 bench/peak_memory.sh     # the intro video and the menu, no input
#   LEVEL=levels/testbed INPUT=bench/testbed_play.input bench/peak_memory.sh
#   MAP=1 bench/peak_memory.sh                 # and where the resident set goes at its highest
#   HEAPTRACK=1 bench/peak_memory.sh           # also write a heap profile (heaptrack)
# Extra arguments go to hush. Needs Xvfb and GNU time (Debian: xvfb, time),
# and heaptrack for a profile.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
HUSH=${HUSH:-$here/build/ci/hush}
LEVEL=${LEVEL:-$here/levels/house}
INPUT=${INPUT-$here/levels/house/walkthrough.input}
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number, so runs beside
# other people's servers do not collide.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
display=$(tr -d '\n' <"$work/display")
[ -n "$display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

args=(--level "$LEVEL" --seed 1 --data-dir "$work/data")
[ -n "$INPUT" ] && args+=(--input "$INPUT")
[ -n "${FRAMES:-}" ] && args+=(--benchmark-frames "$FRAMES")
prefix=()
[ -n "${HEAPTRACK:-}" ] && prefix=(heaptrack -o "$PWD/peak_memory.heaptrack")

# Two rasteriser threads, as on the phones the game is made for and in the
# other benchmarks; the sound goes to OpenAL Soft's null device (no card here).
DISPLAY=:$display LP_NUM_THREADS=${LP_NUM_THREADS:-2} ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} \
  /usr/bin/time -v -o "$work/time" "${prefix[@]}" "$HUSH" "${args[@]}" "$@" >"$work/out" 2>&1 &
time_pid=$!
if [ -n "${MAP:-}" ]; then
  # The game is the child of time; its mappings are sampled until it ends.
  for _ in $(seq 50); do
    game_pid=$(pgrep -P "$time_pid" | head -1) && break
    sleep 0.1
  done
  python3 "$here/bench/memory_map.py" "$game_pid" >"$work/map" &
  map_pid=$!
fi
status=0
wait "$time_pid" || status=$?
[ -n "${map_pid:-}" ] && wait "$map_pid"
tail -3 "$work/out"
kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
echo "peak resident memory: $((kb / 1024)) MB ($kb kB), exit $status"
[ -n "${MAP:-}" ] && cat "$work/map"
exit "$status"
