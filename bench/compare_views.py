#!/usr/bin/env python3
"""Compares two folders of screenshots of the same views: for each, the share
of pixels that differ by more than a threshold in any channel, and the
largest difference. Reads the 8-bit RGBA PNGs the program writes, with no
imaging library."""
import struct
import sys
import zlib
from pathlib import Path


def read_png(path: Path):
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, width, height, channels = 8, [], 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            channels = {2: 3, 6: 4}.get(colour, 0)
            if depth != 8 or not channels or body[12] != 0:
                raise ValueError(f"{path}: only 8-bit RGB(A) non-interlaced PNGs")
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, prev))
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = prev[i]
                c = prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, channels, rows


def compare(a: Path, b: Path, threshold: int):
    wa, ha, ca, ra = read_png(a)
    wb, hb, cb, rb = read_png(b)
    if (wa, ha) != (wb, hb):
        return None
    over, largest = 0, 0
    for la, lb in zip(ra, rb):
        if la == lb:
            continue
        for x in range(wa):
            d = max(abs(la[x * ca + k] - lb[x * cb + k]) for k in range(3))
            largest = max(largest, d)
            over += d > threshold
    return 100.0 * over / (wa * ha), largest


def main() -> int:
    if len(sys.argv) < 3:
        print("usage: compare_views.py <before-dir> <after-dir> [threshold=8]")
        return 2
    before, after = Path(sys.argv[1]), Path(sys.argv[2])
    threshold = int(sys.argv[3]) if len(sys.argv) > 3 else 8
    worst = 0.0
    for a in sorted(before.glob("*.png")):
        b = after / a.name
        result = compare(a, b, threshold) if b.exists() else None
        if result is None:
            print(f"{a.name}: missing or of another size in {after}")
            worst = 100.0
            continue
        share, largest = result
        worst = max(worst, share)
        print(f"{a.name}: {share:.3f}% of pixels differ by more than {threshold}, largest {largest}")
    print(f"worst: {worst:.3f}%")
    return 0


if __name__ == "__main__":
    sys.exit(main())
