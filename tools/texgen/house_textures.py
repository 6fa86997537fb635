"""The house's textures: three wallpapers, plaster, floor planks, furniture
wood, carpet, kitchen and bathroom tiles, concrete, brick, the laboratory's
tiles, brushed metal and woven fabric. Old and a little stained: the house
has stood empty for a while."""
import math
import os
import random

from testbed_textures import plaster, wood
from texture_kit import value_noise, write_png

S = 256
TAU = 2 * math.pi
stain, mottle, grain, fibre = value_noise(11, S, 4), value_noise(12, S, 16), value_noise(13, S, 64), value_noise(14, S, 128)
brushing = value_noise(15, S, 8)


def aged(v, x, y, amount=0.3):
    """Darkens a value with broad damp stains and fine mottling."""
    return v * (1 - amount * stain(x, y) ** 2) * (0.94 + 0.06 * mottle(x, y))


def rgb(colour, v):
    return tuple(c * v for c in colour)


def wallpaper_hall(x, y):
    # Olive stripes with a thin gold pinstripe between them.
    band = (x % 32) / 32
    v = 0.86 if band < 0.5 else 0.74
    pin = abs(band - 0.75) < 0.03 or abs(band - 0.25) < 0.03
    colour = (182, 170, 118) if pin else (112, 122, 88)
    return rgb(colour, aged(v + 0.05 * grain(x, y), x, y, 0.12))


def wallpaper_living(x, y):
    # A warm trellis of diamonds with a dot at each crossing.
    u, w = (x + y) % 64, (x - y) % 64
    line = min(u, 64 - u) < 3 or min(w, 64 - w) < 3
    dot = math.hypot((x % 64) - 32, (y % 64) - 32) < 5
    colour = (150, 80, 62) if line or dot else (196, 168, 132)
    return rgb(colour, aged(0.9 + 0.06 * grain(x, y), x, y, 0.12))


def wallpaper_child(x, y):
    # Pale blue with rows of small stars, every other row shifted.
    cy, dy = y // 32, y % 32 - 16
    cx = (x + (32 if cy % 2 else 0)) % 64 - 32
    star = math.hypot(cx, dy) < 5 + 2.5 * math.cos(5 * math.atan2(dy, cx))
    colour = (232, 206, 120) if star else (150, 186, 206)
    return rgb(colour, aged(0.92 + 0.05 * grain(x, y), x, y, 0.12))


def furniture_wood(x, y):
    # Close grain lines that waver gently along the piece, no plank gaps.
    g = 0.5 + 0.5 * math.sin(TAU * (x / S * 24 + 0.45 * mottle(x, y) + 0.06 * grain(x, y)))
    v = 0.76 + 0.14 * g ** 4 + 0.06 * fibre(x, y) + 0.05 * stain(x, y)
    return rgb((168, 118, 76), v)


def carpet(x, y):
    v = 0.78 + 0.14 * fibre(x, y) + 0.08 * grain(x, y) - 0.15 * stain(x, y) ** 3
    return rgb((196, 190, 182), v)


def tiles(x, y, count, grout, colours, chequer=False):
    """Square tiles, `count` across a metre, with grout lines; each tile's
    shade varies a little."""
    size = S // count
    tx, ty = x // size, y // size
    if x % size < grout or y % size < grout:
        return rgb((92, 88, 80), aged(1.0, x, y, 0.4))
    pick = (tx + ty) % 2 if chequer else 0
    shade = 0.92 + 0.08 * random.Random(tx * 97 + ty * 31 + count).random()
    return rgb(colours[pick], aged(shade + 0.04 * grain(x, y), x, y, 0.25))


def kitchen_tile(x, y):
    return tiles(x, y, 8, 2, [(222, 216, 200), (54, 58, 60)], chequer=True)


def bath_tile(x, y):
    return tiles(x, y, 16, 1, [(176, 206, 208)])


def lab_tile(x, y):
    return tiles(x, y, 4, 2, [(214, 218, 214)])


def concrete(x, y):
    pit = grain(x, y) > 0.82 and fibre(x, y) > 0.6
    v = 0.72 + 0.12 * mottle(x, y) + 0.08 * fibre(x, y) - 0.12 * stain(x, y) ** 2 - (0.2 if pit else 0)
    if y % 128 < 2:
        v *= 0.85  # the line of a formwork board
    return rgb((150, 148, 142), v)


def brick(x, y):
    row, h, length = y // 16, 16, 64
    bx = (x + (32 if row % 2 else 0)) % S
    if y % h < 2 or bx % length < 2:
        return rgb((150, 142, 128), 0.8 + 0.2 * fibre(x, y))  # mortar
    shade = 0.78 + 0.22 * random.Random(row * 131 + bx // length).random()
    return rgb((150, 66, 46), aged(shade * (0.9 + 0.1 * grain(x, y)), x, y, 0.35))


def metal(x, y):
    streak = brushing(x, 0) * 0.5 + fibre(x * 3 % S, y // 8) * 0.5
    scratch = abs(((x * 3 + y * 5) % 211) - 1) < 1 and mottle(x, y) > 0.6
    v = 0.74 + 0.12 * streak + (0.12 if scratch else 0)
    return rgb((172, 176, 180), v)


def fabric(x, y):
    # A plain weave: warp and weft threads crossing every four pixels.
    over = ((x // 4) + (y // 4)) % 2
    thread = 0.5 + 0.5 * math.cos((y if over else x) % 4 / 4 * TAU)
    v = 0.8 + 0.08 * thread + 0.1 * fibre(x, y) - 0.1 * stain(x, y) ** 3
    return rgb((200, 198, 192), v)


RECIPES = {"wallpaper_hall": wallpaper_hall, "wallpaper_living": wallpaper_living, "wallpaper_child": wallpaper_child,
           "plaster": plaster, "wood_floor": wood, "wood": furniture_wood, "carpet": carpet, "kitchen_tile": kitchen_tile,
           "bath_tile": bath_tile, "concrete": concrete, "brick": brick, "lab_tile": lab_tile, "metal": metal, "fabric": fabric}


def write(out):
    for name, recipe in RECIPES.items():
        write_png(os.path.join(out, name + ".png"), S, S, recipe, channels=3)
