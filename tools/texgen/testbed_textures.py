"""The testbed's textures: wood floor planks, faded wallpaper, plaster, a
crate, and round UI sprites."""
import math
import os
import random

from texture_kit import value_noise, write_png

S = 256
n1, n2, n3 = value_noise(1, S, 8), value_noise(2, S, 32), value_noise(3, S, 64)
rnd = random.Random(7)
plank_shade = [rnd.uniform(0.8, 1.15) for _ in range(8)]
plank_offset = [rnd.uniform(0, S) for _ in range(8)]


def wood(x, y):
    p = x * 8 // S  # eight planks across
    yy = (y + plank_offset[p]) % S
    grain = 0.5 + 0.5 * math.sin((x % (S // 8)) * 0.9 + n2(x, yy) * 9.0)
    v = plank_shade[p] * (0.75 + 0.2 * grain + 0.15 * n1(x, yy))
    if x % (S // 8) in (0, 1) or yy % S < 2:
        v *= 0.45  # gaps between planks
    return (150 * v, 98 * v, 60 * v, 255)


def wallpaper(x, y):
    stripe = 0.5 + 0.5 * math.cos(x / S * 2 * math.pi * 6)
    flower = 0.5 + 0.5 * math.sin(x / S * 2 * math.pi * 12) * math.sin(y / S * 2 * math.pi * 12)
    stain = n1(x, y) * 0.35 + n3(x, y) * 0.1
    v = 0.78 + 0.1 * stripe + 0.06 * flower - stain * 0.5
    return (170 * v, 160 * v, 130 * v, 255)


def plaster(x, y):
    v = 0.85 + 0.1 * n2(x, y) + 0.05 * n3(x, y) - 0.15 * n1(x, y) ** 3
    return (200 * v, 198 * v, 190 * v, 255)


def crate(x, y):
    b = 18
    edge = x < b or y < b or x >= S - b or y >= S - b or abs(x - y) < b // 2
    v = (0.6 if edge else 0.85) * (0.8 + 0.3 * n2(x, y * 4 % S))
    return (140 * v, 105 * v, 70 * v, 255)


def disc(soft):
    def f(x, y):
        r = math.hypot(x - 63.5, y - 63.5) / 63.5
        a = max(0.0, min(1.0, (1.0 - r) / soft))
        return (255, 255, 255, 255 * a)
    return f


def ring(x, y):
    r = math.hypot(x - 63.5, y - 63.5) / 63.5
    a = max(0.0, min(1.0, (1.0 - r) * 30)) * max(0.0, min(1.0, (r - 0.88) * 30))
    return (255, 255, 255, 255 * a)


def write(out):
    write_png(os.path.join(out, "wood_floor.png"), S, S, wood)
    write_png(os.path.join(out, "wallpaper.png"), S, S, wallpaper)
    write_png(os.path.join(out, "plaster.png"), S, S, plaster)
    write_png(os.path.join(out, "crate.png"), S, S, crate)
    write_png(os.path.join(out, "disc.png"), 128, 128, disc(0.03))
    write_png(os.path.join(out, "ring.png"), 128, 128, ring)
