#!/bin/sh
# Screenshots of several views along the testbed walk, in play (past the
# intro video and the menu), for comparing the renderer's picture before and
# after a change:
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
# Ten runs side by side: two rasteriser threads each, not one per core.
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
for f in 362 420 480 525 590 660 740 820 920 1060; do
  "$hush" --level "$here/levels/testbed" --input "$here/bench/testbed_play.input" \
    --screenshot "$out/view$f.png" --frames "$f" "$@" >/dev/null &
done
wait
