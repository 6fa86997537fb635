#!/usr/bin/env python3
"""Compares two screenshots pixel by pixel (8-bit RGB or RGBA PNG, as the
program writes them): python3 tools/png_diff.py before.png after.png
Prints the pixels that differ, the largest channel difference and the mean
absolute difference; exits 1 when the pictures differ by more than --tolerance."""
import argparse, struct, sys, zlib


def read_png(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit(f'{path}: not a PNG file')
    pos, idat, width = 8, b'', 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if depth != 8 or colour not in (2, 6) or interlace:
                sys.exit(f'{path}: only 8-bit RGB or RGBA PNGs without interlacing are read')
            channels = 3 if colour == 2 else 4
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, channels, rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('a'); ap.add_argument('b')
    ap.add_argument('--tolerance', type=int, default=0, help='largest channel difference that counts as equal')
    args = ap.parse_args()
    wa, ha, ca, ra = read_png(args.a)
    wb, hb, cb, rb = read_png(args.b)
    if (wa, ha) != (wb, hb):
        print(f'sizes differ: {wa}x{ha} and {wb}x{hb}'); return 1
    differing, largest, total = 0, 0, 0
    for y in range(ha):
        for x in range(wa):
            d = max(abs(ra[y][x * ca + k] - rb[y][x * cb + k]) for k in range(3))
            total += d
            largest = max(largest, d)
            differing += d > args.tolerance
    print(f'{differing} of {wa * ha} pixels differ; largest difference {largest}; mean {total / (wa * ha):.4f}')
    return 1 if differing else 0


if __name__ == '__main__':
    sys.exit(main())
