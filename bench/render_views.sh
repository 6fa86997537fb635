#!/bin/sh
# Screenshots of several views along the testbed walk, for comparing the
# renderer's picture before and after a change:
#   bench/render_views.sh build/ci/hush before/
#   bench/render_views.sh build/ci/hush after/
#   bench/compare_views.py before/ after/
# Extra arguments go to hush (for example --render-scale 1).
set -eu
hush=${1:?usage: render_views.sh <hush> <out-dir> [hush options]}
out=${2:?usage: render_views.sh <hush> <out-dir> [hush options]}
shift 2
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
for f in 1 60 120 165 230 300 380 460 560 700; do
  "$hush" --level "$here/levels/testbed" --input "$here/levels/testbed/walk.input" \
    --screenshot "$out/view$f.png" --frames "$f" "$@" >/dev/null &
done
wait
