#!/usr/bin/env bash
# `hush shape` as a whole process against FriBidi's command-line tool on the
# same 40 MB of Persian lines, side by side in one hyperfine run, then the
# peak memory of each and of one long line without line feeds.
# Usage: bench/shape_command.sh [path/to/hush] (default build/ci/hush).
# Needs hyperfine and FriBidi's tool (scripts/setup.sh installs both).
set -euo pipefail

HUSH=${1:-build/ci/hush}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The dialog lines of bench/shaper.cpp, repeated to about 40 MB.
BLOCK=$(sed -n '/^const std::vector<std::string> kLines = {$/,/^};$/p' "$(dirname "$0")/shaper.cpp" |
  sed -n 's/^    "\(.*\)",$/\1/p')
{ yes "$BLOCK" || true; } | head -c 41943040 | head -n -1 >"$WORK/lines.txt"
# One line of the same text with its line feeds turned into spaces.
tr '\n' ' ' <"$WORK/lines.txt" >"$WORK/one-line.txt"
echo "input: $(wc -c <"$WORK/lines.txt") bytes in $(wc -l <"$WORK/lines.txt") lines"

hyperfine --warmup 1 --runs "${RUNS:-5}" --export-markdown "$WORK/times.md" \
  -n "hush shape" "$HUSH shape <$WORK/lines.txt >/dev/null" \
  -n "fribidi" "fribidi --nopad --nobreak <$WORK/lines.txt >/dev/null"
cat "$WORK/times.md"

peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'; }
echo "peak memory, 40 MB of lines: hush $(peak "$HUSH" shape <"$WORK/lines.txt") kB," \
  "fribidi $(peak fribidi --nopad --nobreak <"$WORK/lines.txt") kB"
echo "peak memory, one 40 MB line: hush $(peak "$HUSH" shape <"$WORK/one-line.txt") kB"
