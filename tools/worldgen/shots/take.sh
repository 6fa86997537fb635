#!/bin/sh
# Retakes the README's pictures of the testbed's usable room from these input
# scripts (start the game, then walk and look, or use the developer keys F7-F9),
# shrunk to 960x540 with ImageMagick:
#   sh tools/worldgen/shots/take.sh [build/ci/hush]
set -e
here="$(dirname "$0")"
hush="${1:-build/ci/hush}"
shot() {
  "$hush" --level levels/testbed --input "$here/$1.input" --frames "$2" --screenshot "docs/world_$1.png"
  convert "docs/world_$1.png" -resize 960x540 -colors 256 "docs/world_$1.png"
}
shot prompt 800
shot inventory 900
shot code_lock 800
shot key_grid 880
