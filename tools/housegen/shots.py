#!/usr/bin/env python3
"""Takes the README's pictures of the house: each plays the walkthrough (or
the death script) up to a moment and ends the run there with --screenshot,
then shrinks the picture to 960x540 with ImageMagick.

    python3 tools/housegen/shots.py [build/ci/hush]
"""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
HOUSE = os.path.join(ROOT, "levels", "house")

# (picture, script, the line after which the picture is taken (its n-th
# occurrence), lines played before it is taken)
SHOTS = [
    ("house_hall", "walkthrough.input", "face /Doors/Living Room Door/Pivot/Leaf", 1, ["use", "+1.5s quit"]),
    ("house_subtitle", "walkthrough.input", "face /World Objects/Chest", 1, ["use", "+2.2s quit"]),
    ("house_key_grid", "walkthrough.input", "press /World HUD/Grid Panel/Content/Cell 4/Tile", 1, ["+0.6s quit"]),
    ("house_code_lock", "walkthrough.input", "press /World HUD/Lock Panel/Wheels/Wheel 2", 1, ["+0.3s quit"]),
    ("house_lab", "walkthrough.input", "+1s goto /Route/Lab Door Way", 1, ["face /Lab/Lab Box", "+0.2s quit"]),
    ("house_chase", "death.input", "goto /Route/Stairs Top", 2,
     ["wait until enemy chasing within 60s", "face /Hunt/Enemy", "quit"]),
    ("house_lose", "death.input", "wait until panel lose within 60s", 1, ["+4s quit"]),
]


def cut(script, marker, nth, tail):
    lines = open(os.path.join(HOUSE, script), encoding="utf-8").read().splitlines()
    seen = 0
    for i, line in enumerate(lines):
        if line.strip() == marker:
            seen += 1
            if seen == nth:
                return "\n".join(lines[:i + 1] + tail) + "\n"
    raise SystemExit("%s: no line '%s'" % (script, marker))


def main():
    hush = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "ci", "hush")
    with tempfile.TemporaryDirectory() as tmp:
        for name, script, marker, nth, tail in SHOTS:
            path = os.path.join(tmp, name + ".input")
            with open(path, "w", encoding="utf-8") as f:
                f.write(cut(script, marker, nth, tail))
            png = os.path.join(ROOT, "docs", name + ".png")
            # A data folder of its own: the first run of a new player.
            subprocess.run([hush, "--level", HOUSE, "--seed", "1", "--data-dir", os.path.join(tmp, name),
                            "--input", path, "--frames", "200000", "--screenshot", png], check=True)
            subprocess.run(["convert", png, "-resize", "960x540", png], check=True)
            print(png)


main()
