#!/bin/sh
# Writes the testbed's object sounds into levels/testbed/world/sounds with sox:
# a pick-up chime, a door's creak, the chest's thump, a lock wheel's click, a
# grid tile's tick, a lamp's buzz, a drawer sliding out and in, the battery
# clicking into the grid device and the rustle of going into a hiding place.
# Deterministic (fixed noise seeds).
#   sh tools/worldgen/make_world_sounds.sh
set -e
out="$(dirname "$0")/../../levels/testbed/world/sounds"
mkdir -p "$out"
s() { sox -R -r 44100 -n -c 1 "$@"; }
s "$out/pickup.ogg" synth 0.09 sine 880 : synth 0.16 sine 1320 fade 0 0.16 0.12 gain -9
s "$out/door.ogg" synth 0.9 brownnoise synth 0.9 sine amod 9-3 bandpass 700 300 tremolo 11 60 fade 0.05 0.9 0.3 gain 3
s "$out/chest.ogg" synth 0.35 sine 70 synth 0.35 brownnoise mix fade 0 0.35 0.3 lowpass 500 gain -3
s "$out/tap.ogg" synth 0.04 square 1800 fade 0 0.04 0.035 lowpass 4000 gain -8
s "$out/tile.ogg" synth 0.06 sine 1200 fade 0 0.06 0.05 gain -6
s "$out/drawer_open.ogg" synth 0.45 pinknoise gain -6 bandpass 900 600 tremolo 23 50 fade 0.03 0.45 0.1 : synth 0.05 sine 140 fade 0 0.05 0.04 gain -6
s "$out/drawer_close.ogg" synth 0.3 pinknoise gain -6 bandpass 800 600 tremolo 27 50 fade 0.02 0.3 0.05 : synth 0.06 sine 110 synth 0.06 brownnoise mix fade 0 0.06 0.05 gain -4
s "$out/battery_in.ogg" synth 0.05 square 900 fade 0 0.05 0.04 gain -14 lowpass 3000 : synth 0.12 sine 90 fade 0 0.12 0.1 gain -6 : synth 0.1 sine 1500 fade 0 0.1 0.08 gain -12
s "$out/hide.ogg" synth 0.6 pinknoise lowpass 1500 tremolo 7 70 fade 0.1 0.6 0.3 gain -8
s "$out/buzz.ogg" synth 1.2 sawtooth 100 lowpass 900 tremolo 50 40 fade 0.02 1.2 0.4 gain -10
