#!/usr/bin/env bash
# Installs what is missing, builds the game and opens it on the bundled level.
# Extra arguments go to the game, e.g. ./scripts/play.sh --touch
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
BUILD=${HUSH_BUILD_DIR:-build/release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHUSH_BUILD_TESTS=OFF -DHUSH_BUILD_BENCH=OFF
cmake --build "$BUILD" -j "$(nproc)" --target hush
exec "$BUILD/hush" "$@"
