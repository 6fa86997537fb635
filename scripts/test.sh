#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors, and
# runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
BUILD=${HUSH_BUILD_DIR:-build/ci}
JOBS=${HUSH_JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHUSH_WERROR=ON
cmake --build "$BUILD" -j "$JOBS"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
# Tests that store settings get their own folder, never the user's.
export XDG_DATA_HOME="$(mktemp -d)"
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 300
