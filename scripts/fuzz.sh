#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan (in build/fuzz) and
# runs them side by side, each seeded from the project's own files:
#   scripts/fuzz.sh                     # 30 s of each target in the short run
#   scripts/fuzz.sh 3600 level gltf     # an hour each of the named targets
# Targets: level, gltf, input_script, shaper, settings. An input that makes a
# target fail is kept in build/fuzz/findings/; replay it with
#   build/fuzz/fuzz/fuzz_<target> build/fuzz/findings/<file>
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${1:-30}
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(level gltf input_script shaper settings)

BUILD=${HUSH_FUZZ_BUILD_DIR:-build/fuzz}
JOBS=${HUSH_JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHUSH_BUILD_FUZZ=ON \
  -DHUSH_BUILD_TESTS=OFF -DHUSH_BUILD_BENCH=OFF > /dev/null
cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]/#/fuzz_}"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FINDINGS="$BUILD/findings"
mkdir -p "$FINDINGS"

# Seeds: every file of the kind that the project itself has.
#   seed <target> "<folders>" [<name pattern>...]
seed() {
  local target=$1 folders=$2
  shift 2
  local names=()
  for p in "$@"; do names+=(${names[@]:+-o} -name "$p"); done
  [ ${#names[@]} -gt 0 ] || names=(-name '*')
  mkdir -p "$WORK/$target"
  local n=0
  while IFS= read -r -d '' f; do
    cp "$f" "$WORK/$target/seed$((n++))"
  done < <(find $folders -type f \( "${names[@]}" \) -print0 2>/dev/null)
}
seed level "levels tests/engine/level/fixtures" '*.json'
seed gltf "fuzz/seeds/gltf levels tests" '*.gltf' '*.glb'
seed input_script "levels tests docs" '*.input'
seed shaper "fuzz/seeds/shaper"
seed settings "fuzz/seeds/settings"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# A single input that runs for two minutes is a hang; the margin is wide
# because a machine shared with builds can stall a process for many seconds.
declare -A pids
for t in "${TARGETS[@]}"; do
  extra=()
  [ -f "fuzz/$t.dict" ] && extra+=("-dict=fuzz/$t.dict")
  "$BUILD/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=120 -rss_limit_mb=2560 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$FINDINGS/$t-" "${extra[@]}" "$WORK/$t" > "$WORK/$t.log" 2>&1 &
  pids[$t]=$!
done
failed=0
for t in "${TARGETS[@]}"; do
  if wait "${pids[$t]}"; then
    echo "fuzz: $t clean for ${SECONDS_EACH} s ($(grep -ao 'stat::number_of_executed_units: [0-9]*' "$WORK/$t.log" | grep -o '[0-9]*$' || echo '?') runs)"
  else
    echo "fuzz: $t FOUND A FAULT (input kept under $FINDINGS/):"
    tail -n 40 "$WORK/$t.log"
    failed=1
  fi
done
exit $failed
