#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors, and
# runs every test through CTest; then, where the machine has the cores for
# it, the same tests again under the address and undefined-behaviour
# sanitizers, and a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
# Includes that go up the layer order fail at once, before the long build.
python3 scripts/check_layers.py
BUILD=${HUSH_BUILD_DIR:-build/ci}
JOBS=${HUSH_JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHUSH_WERROR=ON
cmake --build "$BUILD" -j "$JOBS"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
# Tests that store settings get their own folder, never the user's.
export XDG_DATA_HOME="$(mktemp -d)"
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 300

SANITIZE=${HUSH_SANITIZE_TESTS:-auto}
if [ "$SANITIZE" = "auto" ]; then
  if [ "$(nproc)" -ge 8 ]; then SANITIZE=on; else SANITIZE=off; fi
fi
if [ "$SANITIZE" = "on" ]; then
  ASAN_BUILD=${HUSH_ASAN_BUILD_DIR:-build/asan}
  cmake -S . -B "$ASAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHUSH_WERROR=ON -DHUSH_SANITIZE=ON \
    -DHUSH_BUILD_BENCH=OFF
  cmake --build "$ASAN_BUILD" -j "$JOBS"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # Mesa's software GL leaks one small buffer inside a driver that it unloads
  # again, where no suppression can name it: the GL tests run without the
  # leak check (address and undefined-behaviour checks stay on).
  GL_TESTS='RenderSceneTest|ShaderTest|Program\.|Window|Screenshot|Render|CameraHandOver|DynamicResolution|WorldCanvas|FramePipeline|TextureMemory|CoverageTexture'
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$ASAN_BUILD" --output-on-failure -j "$JOBS" --timeout 300 -E "$GL_TESTS"
  ASAN_OPTIONS=detect_leaks=0 ctest --test-dir "$ASAN_BUILD" --output-on-failure -j "$JOBS" --timeout 300 -R "$GL_TESTS"
fi

# Short fuzz runs (30 s of each target, side by side) with clang, ASan and
# UBSan; scripts/fuzz.sh says how to run them for longer.
FUZZ=${HUSH_FUZZ_TESTS:-auto}
if [ "$FUZZ" = "auto" ]; then
  if [ "$(nproc)" -ge 8 ]; then FUZZ=on; else FUZZ=off; fi
fi
if [ "$FUZZ" = "on" ]; then
  bash scripts/fuzz.sh 30
fi
