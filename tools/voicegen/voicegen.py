#!/usr/bin/env python3
"""Speaks a level's dialog lines with espeak-ng's Persian voice.

Reads a JSON file of dialog key -> Persian text and writes one small mono
Ogg Vorbis file per key, <out>/<key>.ogg, plus a soft typing tick for the
subtitles (typing.ogg). Needs espeak-ng, sox and oggenc (Debian packages
espeak-ng, sox, vorbis-tools); the game itself needs none of them.

    tools/voicegen/voicegen.py levels/testbed/screens/voices.json levels/testbed/sounds/voice
"""

import json
import re
import subprocess
import sys
import tempfile
from pathlib import Path

# Keys become file names: nothing that could leave the output folder.
KEY = re.compile(r"^[A-Za-z0-9_-]{1,64}$")
RATE = 22050


def run(args):
    # Argument lists, never a shell: the texts come from a data file.
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def speak(text, wav):
    # "--" ends the options, so a line that starts with "-" is still spoken.
    run(["espeak-ng", "-v", "fa", "-s", "140", "-p", "35", "-w", str(wav), "--", text])


def encode(wav, ogg):
    # Mono, 22 kHz, low quality: speech stays clear and the files stay small.
    with tempfile.TemporaryDirectory() as tmp:
        mono = Path(tmp) / "mono.wav"
        run(["sox", str(wav), "-r", str(RATE), "-c", "1", "-b", "16", str(mono), "gain", "-n", "-3"])
        run(["oggenc", "-Q", "-q", "0", "-o", str(ogg), str(mono)])


def typing_tick(ogg):
    with tempfile.TemporaryDirectory() as tmp:
        wav = Path(tmp) / "typing.wav"
        # A short filtered click every 90 ms, two seconds long; the source loops it.
        run(["sox", "-n", "-r", str(RATE), "-c", "1", "-b", "16", str(wav), "synth", "0.012", "pinknoise",
             "highpass", "1800", "fade", "0", "0.012", "0.01", "pad", "0", "0.078", "repeat", "21",
             "gain", "-n", "-18"])
        run(["oggenc", "-Q", "-q", "0", "-o", str(ogg), str(wav)])


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    lines = json.loads(Path(argv[1]).read_text(encoding="utf-8"))
    out = Path(argv[2])
    out.mkdir(parents=True, exist_ok=True)
    for key, text in lines.items():
        if not KEY.match(key) or not isinstance(text, str) or not text.strip():
            print(f"voicegen: skipping {key!r}: keys are letters, digits, '_' and '-', texts are not empty",
                  file=sys.stderr)
            continue
        with tempfile.TemporaryDirectory() as tmp:
            wav = Path(tmp) / "line.wav"
            speak(text, wav)
            encode(wav, out / f"{key}.ogg")
        print(f"voicegen: {key}.ogg")
    typing_tick(out / "typing.ogg")
    print("voicegen: typing.ogg")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
