#!/bin/sh
# Makes the testbed's playlist, two short uneasy ambient loops, with sox
# (apt-get install sox):  sh levels/testbed/sounds/music/make_music.sh
# Each is two low tones a few hertz apart, beating slowly against each other,
# over filtered noise; they fade in and out, so the playlist's short pause
# between tracks passes unheard.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
seconds=14

# track name, two tones (Hz), the noise's colour and its low-pass corner (Hz)
track() {
  sox -n -r 44100 -c 1 "$tmp/a.wav" synth $seconds sine "$2" tremolo 0.21 55 vol 0.5
  sox -n -r 44100 -c 1 "$tmp/b.wav" synth $seconds sine "$3" tremolo 0.13 45 vol 0.35
  sox -n -r 44100 -c 1 "$tmp/n.wav" synth $seconds "$4" lowpass "$5" tremolo 0.07 70 vol 0.25
  sox -m "$tmp/a.wav" "$tmp/b.wav" "$tmp/n.wav" -C 1 "$here/$1.ogg" reverb 60 fade t 1.5 $seconds 2 norm -12 channels 1
}

track uneasy_1 55 57.7 brownnoise 260
track uneasy_2 73.4 77.8 pinknoise 420
