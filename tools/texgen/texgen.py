#!/usr/bin/env python3
"""Writes a level's textures (seeded, so runs give the same files):

    python3 tools/texgen/texgen.py testbed     # levels/testbed/textures
    python3 tools/texgen/texgen.py house       # levels/house/textures

A texture covers one metre of a surface (the kit's UVs are metres); each one
tiles without a seam. Colours are baked in; the material files tint them."""
import os
import sys

import house_textures
import testbed_textures

LEVELS = {"testbed": testbed_textures.write, "house": house_textures.write}


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in LEVELS:
        sys.exit(__doc__)
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "levels", sys.argv[1], "textures")
    os.makedirs(out, exist_ok=True)
    LEVELS[sys.argv[1]](os.path.normpath(out))


if __name__ == "__main__":
    main()
