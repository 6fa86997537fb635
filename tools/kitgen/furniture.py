"""Furniture and fittings of a lived-in house. The kinds are drawn facing -Z:
doors, drawers, seats and screens open towards -Z (a bed's head is at +Z);
the chair alone faces +Z (a kit may turn its pieces, see kitgen.py). Sizes
are metres; every size has a default of believable proportions."""
import random

from parts import get, part, row, slot


def corner_legs(prefix, w, d, inset, y0, y1, size, material, shape="box", collide=False):
    out = []
    for i, (x, z) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        cx, cz = x * (w / 2 - inset), z * (d / 2 - inset)
        out.append(part("%s %d" % (prefix, i + 1), [cx - size / 2, y0, cz - size / 2], [cx + size / 2, y1, cz + size / 2],
                        material, shape=shape, segments=8, collide=collide))
    return out


def table(s):
    """width depth height top leg; "shelf" (a height) adds a lower board and
    "store" ("boxes", "cans", "bottles") things on the top (slots: body,
    legs, shelf; "items": materials of the things)."""
    w, d, h = get(s, "width", 1.4), get(s, "depth", 0.8), get(s, "height", 0.75)
    top, leg = get(s, "top", 0.05), get(s, "leg", 0.06)
    m = slot(s, "body")
    parts = [part("Top", [-w / 2, h - top, -d / 2], [w / 2, h, d / 2], m)]
    for i, (x, z) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        cx, cz = x * (w / 2 - leg), z * (d / 2 - leg)
        parts.append(part("Leg %d" % (i + 1), [cx - leg / 2, 0, cz - leg / 2], [cx + leg / 2, h - top, cz + leg / 2], slot(s, "legs", "body")))
    if "shelf" in s:
        y = s["shelf"]
        parts.append(part("Shelf", [-w / 2 + leg / 2, y - 0.025, -d / 2 + leg / 2], [w / 2 - leg / 2, y, d / 2 - leg / 2], slot(s, "shelf", "body")))
    if "store" in s:
        parts += stored("Item", -w / 2 + 0.1, w / 2 - 0.1, h, 0.35, d * 0.6, s["store"], s.get("items", [m]), random.Random(len(parts)))
    return parts


def chair(s):
    w, d = get(s, "width", 0.45), get(s, "depth", 0.45)
    seat, back, leg = get(s, "seat", 0.45), get(s, "back", 0.45), get(s, "leg", 0.04)
    m = slot(s, "body")
    parts = [part("Seat", [-w / 2, seat - 0.04, -d / 2], [w / 2, seat, d / 2], m),
             part("Back", [-w / 2, seat, -d / 2], [w / 2, seat + back, -d / 2 + 0.04], m)]
    for i, (x, z) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        cx, cz = x * (w / 2 - leg), z * (d / 2 - leg)
        parts.append(part("Leg %d" % (i + 1), [cx - leg / 2, 0, cz - leg / 2], [cx + leg / 2, seat - 0.04, cz + leg / 2], m))
    return parts


def bed(s):
    """width length height mattress headboard; with "clearance" the frame
    stands on legs with that much room under it (a player can hide there),
    and "footboard", "pillows" and a blanket dress it (materials: frame,
    mattress, blanket, pillows)."""
    w, l, h = get(s, "width", 1.6), get(s, "length", 2.0), get(s, "height", 0.45)
    mat, head = get(s, "mattress", 0.18), get(s, "headboard", 0.9)
    frame, cloth = slot(s, "frame"), slot(s, "mattress")
    if "clearance" not in s:
        return [part("Frame", [-w / 2, 0, -l / 2], [w / 2, h, l / 2], frame),
                part("Mattress", [-w / 2 + 0.05, h, -l / 2 + 0.05], [w / 2 - 0.05, h + mat, l / 2 - 0.1], cloth),
                part("Headboard", [-w / 2, 0, l / 2 - 0.08], [w / 2, head, l / 2], frame)]
    c, foot, top = s["clearance"], get(s, "footboard", 0.0), h + mat
    parts = [part("Frame", [-w / 2, c, -l / 2], [w / 2, h, l / 2 - 0.06], frame),
             part("Mattress", [-w / 2 + 0.04, h, -l / 2 + 0.04], [w / 2 - 0.04, top, l / 2 - 0.08], cloth),
             part("Headboard", [-w / 2, 0, l / 2 - 0.06], [w / 2, head, l / 2], frame),
             part("Blanket", [-w / 2 + 0.02, top - 0.1, -l / 2 + 0.02], [w / 2 - 0.02, top + 0.03, l / 2 * 0.35], slot(s, "blanket", "mattress"),
                  collide=False)]
    if foot:
        parts.append(part("Footboard", [-w / 2, 0, -l / 2 - 0.05], [w / 2, foot, -l / 2], frame))
    for i, (a, b) in enumerate(row(get(s, "pillows", 1), -w / 2 + 0.1, w / 2 - 0.1)):
        parts.append(part("Pillow %d" % (i + 1), [a + 0.02, top, l / 2 - 0.5], [b - 0.02, top + 0.12, l / 2 - 0.14],
                          slot(s, "pillows", "mattress"), collide=False))
    legs = [(x * (w / 2 - 0.04), -l / 2 + 0.04) for x in (-1, 1)] if not foot else []
    return parts + [part("Leg %d" % (i + 1), [x - 0.03, 0, z - 0.03], [x + 0.03, c, z + 0.03], frame, collide=False)
                    for i, (x, z) in enumerate(legs)]


def wardrobe(s):
    w, d, h, door = get(s, "width", 1.6), get(s, "depth", 0.6), get(s, "height", 2.1), get(s, "door", 0.02)
    body, doors = slot(s, "body"), slot(s, "doors", "body")
    return [part("Body", [-w / 2, 0, -d / 2], [w / 2, h, d / 2], body),
            part("Door Left", [-w / 2 + 0.02, 0.05, -d / 2 - door], [-0.005, h - 0.05, -d / 2], doors),
            part("Door Right", [0.005, 0.05, -d / 2 - door], [w / 2 - 0.02, h - 0.05, -d / 2], doors)]


def shelf(s):
    w, d, h = get(s, "width", 1.6), get(s, "depth", 0.45), get(s, "height", 1.8)
    boards, post = get(s, "boards", 3), get(s, "post", 0.05)
    m = slot(s, "body")
    parts = [part("Post Left", [-w / 2, 0, -d / 2], [-w / 2 + post, h, d / 2], m),
             part("Post Right", [w / 2 - post, 0, -d / 2], [w / 2, h, d / 2], m)]
    for i in range(boards):
        y = 0.1 + i * (h - 0.15) / max(1, boards - 1)
        parts.append(part("Board %d" % (i + 1), [-w / 2 + post, y, -d / 2], [w / 2 - post, y + 0.03, d / 2], m))
    return parts


def sofa(s):
    """seats width depth seat back arm leg (materials: body, cushions, legs)."""
    n, w, d = get(s, "seats", 3), get(s, "width", 2.0), get(s, "depth", 0.9)
    seat, back, arm, leg = get(s, "seat", 0.44), get(s, "back", 0.85), get(s, "arm", 0.62), get(s, "leg", 0.08)
    body, cushion, legs = slot(s, "body"), slot(s, "cushions", "body"), slot(s, "legs")
    aw, bd, pad = get(s, "armWidth", 0.18), 0.22, 0.12
    parts = [part("Base", [-w / 2, leg, -d / 2], [w / 2, seat - pad, d / 2], body),
             part("Back", [-w / 2 + aw, leg, d / 2 - bd], [w / 2 - aw, back, d / 2], body),
             part("Arm Left", [-w / 2, leg, -d / 2], [-w / 2 + aw, arm, d / 2], body),
             part("Arm Right", [w / 2 - aw, leg, -d / 2], [w / 2, arm, d / 2], body)]
    for i, (a, b) in enumerate(row(n, -w / 2 + aw, w / 2 - aw)):
        parts.append(part("Cushion %d" % (i + 1), [a + 0.01, seat - pad, -d / 2 + 0.03], [b - 0.01, seat, d / 2 - bd], cushion))
        parts.append(part("Back Cushion %d" % (i + 1), [a + 0.01, seat, d / 2 - bd - 0.13], [b - 0.01, back - 0.06, d / 2 - bd],
                          cushion, collide=False))
    return parts + corner_legs("Leg", w, d, 0.06, 0, leg, 0.05, legs, shape="cylinder")


def cabinet(s):
    """width depth height doors drawer plinth (materials: body, doors, top, handles);
    a base cabinet with a top, a toe kick, an optional row of drawers above
    its doors."""
    w, d, h = get(s, "width", 1.2), get(s, "depth", 0.6), get(s, "height", 0.9)
    n, drawer, plinth = get(s, "doors", max(1, round(w / 0.55))), get(s, "drawer", 0.0), get(s, "plinth", 0.1)
    body, doors, top, handles = slot(s, "body"), slot(s, "doors", "body"), slot(s, "top", "body"), slot(s, "handles")
    tt, over = get(s, "top", 0.04), get(s, "overhang", 0.03)
    parts = [part("Plinth", [-w / 2, 0, -d / 2 + 0.06], [w / 2, plinth, d / 2], body),
             part("Body", [-w / 2, plinth, -d / 2], [w / 2, h - tt, d / 2], body),
             part("Top", [-w / 2 - over, h - tt, -d / 2 - over], [w / 2 + over, h, d / 2], top)]
    door_top = h - tt - 0.01 - (drawer + 0.01 if drawer else 0)
    for i, (a, b) in enumerate(row(n, -w / 2, w / 2)):
        cx = (a + b) / 2
        parts.append(part("Door %d" % (i + 1), [a + 0.004, plinth + 0.01, -d / 2 - 0.02], [b - 0.004, door_top, -d / 2], doors))
        hx = b - 0.05 if i % 2 == 0 else a + 0.05  # handles by the meeting edges
        parts.append(part("Handle %d" % (i + 1), [hx - 0.01, door_top - 0.16, -d / 2 - 0.045], [hx + 0.01, door_top - 0.04, -d / 2 - 0.02],
                          handles, group="Details"))
        if drawer:
            parts.append(part("Drawer %d" % (i + 1), [a + 0.004, door_top + 0.01, -d / 2 - 0.02], [b - 0.004, door_top + 0.01 + drawer, -d / 2],
                              doors))
            parts.append(part("Drawer Handle %d" % (i + 1), [cx - 0.06, door_top + 0.01 + drawer / 2 - 0.01, -d / 2 - 0.04],
                              [cx + 0.06, door_top + 0.01 + drawer / 2 + 0.01, -d / 2 - 0.02], handles, group="Details"))
    return parts


def kitchen_counter(s):
    """A base cabinet run; "basin" (the x of its centre) sets a sink into the top."""
    parts = cabinet(s)
    if "basin" in s:
        d, h, x = get(s, "depth", 0.6), get(s, "height", 0.9), s["basin"]
        metal = slot(s, "basin")
        parts += [part("Basin", [x - 0.3, h, -d / 2 + 0.06], [x + 0.3, h + 0.012, d / 2 - 0.08], metal, collide=False),
                  part("Tap", [x - 0.02, h, d / 2 - 0.08], [x + 0.02, h + 0.3, d / 2 - 0.04], metal, shape="cylinder", segments=8, collide=False),
                  part("Spout", [x - 0.015, h + 0.27, d / 2 - 0.3], [x + 0.015, h + 0.3, d / 2 - 0.06], metal, collide=False)]
    return parts


def tv_stand(s):
    """A low cabinet with a flat television on a foot (materials also: tv, screen)."""
    s = dict({"width": 1.4, "depth": 0.45, "height": 0.5, "doors": 2, "plinth": 0.06}, **s)
    h, d = s["height"], s["depth"]
    tv, screen = slot(s, "tv"), slot(s, "screen")
    sw, sh = get(s, "screenWidth", 1.0), get(s, "screenHeight", 0.58)
    y0 = h + 0.08
    return cabinet(s) + [
        part("TV Foot", [-0.18, h, -0.1], [0.18, h + 0.02, 0.08], tv, collide=False),
        part("TV Neck", [-0.03, h, -0.01], [0.03, y0 + 0.1, 0.03], tv, collide=False),
        part("TV", [-sw / 2, y0, -0.02], [sw / 2, y0 + sh, 0.03], tv),
        part("Screen", [-sw / 2 + 0.02, y0 + 0.02, -0.026], [sw / 2 - 0.02, y0 + sh - 0.02, -0.02], screen, collide=False)]


def fridge(s):
    """width depth height freezer (materials: body, handles, grille)."""
    w, d, h, fz = get(s, "width", 0.7), get(s, "depth", 0.68), get(s, "height", 1.8), get(s, "freezer", 0.55)
    body, handles, grille = slot(s, "body"), slot(s, "handles"), slot(s, "grille")
    split = h - fz
    hx = w / 2 - 0.07
    return [part("Body", [-w / 2, 0, -d / 2], [w / 2, h, d / 2], body),
            part("Grille", [-w / 2 + 0.03, 0.015, -d / 2 - 0.01], [w / 2 - 0.03, 0.08, -d / 2], grille, collide=False),
            part("Door", [-w / 2 + 0.005, 0.09, -d / 2 - 0.05], [w / 2 - 0.005, split - 0.01, -d / 2], body),
            part("Freezer Door", [-w / 2 + 0.005, split + 0.01, -d / 2 - 0.05], [w / 2 - 0.005, h - 0.01, -d / 2], body),
            part("Handle", [hx - 0.015, split - 0.45, -d / 2 - 0.09], [hx + 0.015, split - 0.05, -d / 2 - 0.05], handles, group="Details"),
            part("Freezer Handle", [hx - 0.015, split + 0.06, -d / 2 - 0.09], [hx + 0.015, split + 0.3, -d / 2 - 0.05], handles, group="Details")]


def stove(s):
    """width depth height (materials: body, hob, burners, glass, handles)."""
    w, d, h = get(s, "width", 0.6), get(s, "depth", 0.6), get(s, "height", 0.9)
    body, hob, burners, glass, handles = slot(s, "body"), slot(s, "hob"), slot(s, "burners"), slot(s, "glass"), slot(s, "handles")
    parts = [part("Body", [-w / 2, 0, -d / 2], [w / 2, h - 0.03, d / 2], body),
             part("Hob", [-w / 2, h - 0.03, -d / 2], [w / 2, h, d / 2], hob),
             part("Back Panel", [-w / 2, h, d / 2 - 0.06], [w / 2, h + 0.14, d / 2], body),
             part("Oven Door", [-w / 2 + 0.03, 0.1, -d / 2 - 0.03], [w / 2 - 0.03, h - 0.16, -d / 2], body),
             part("Oven Window", [-w / 2 + 0.1, 0.25, -d / 2 - 0.035], [w / 2 - 0.1, h - 0.32, -d / 2 - 0.03], glass, collide=False),
             part("Oven Handle", [-w / 2 + 0.08, h - 0.22, -d / 2 - 0.07], [w / 2 - 0.08, h - 0.2, -d / 2 - 0.03], handles, collide=False)]
    for i, (x, z, r) in enumerate([(-0.14, -0.12, 0.09), (0.14, -0.12, 0.07), (-0.14, 0.14, 0.07), (0.14, 0.14, 0.09)]):
        parts.append(part("Burner %d" % (i + 1), [x - r, h, z - r], [x + r, h + 0.02, z + r], burners, shape="cylinder", group="Details"))
    for i, (a, b) in enumerate(row(4, -w / 2 + 0.08, w / 2 - 0.08)):
        x = (a + b) / 2
        parts.append(part("Knob %d" % (i + 1), [x - 0.02, h - 0.1, -d / 2 - 0.03], [x + 0.02, h - 0.06, -d / 2], handles,
                          shape="cylinder", axis="z", segments=8, group="Details"))
    return parts


def closet(s):
    """width depth height doors board open (materials: body, doors, rail): a
    hollow wardrobe or cupboard that a player can stand in. "open" gives each
    door's angle in degrees (0 is shut); the doors swing out to the sides, so
    an open one leaves the front clear, and takes no collider."""
    w, d, h, b = get(s, "width", 1.2), get(s, "depth", 0.75), get(s, "height", 2.1), get(s, "board", 0.03)
    n = get(s, "doors", 2)
    angles = get(s, "open", [105, 30] if n == 2 else [100])
    body, doors, rail = slot(s, "body"), slot(s, "doors", "body"), slot(s, "rail")
    t = 0.02
    parts = [part("Back", [-w / 2, 0, d / 2 - b], [w / 2, h, d / 2], body),
             part("Side Left", [-w / 2, 0, -d / 2], [-w / 2 + b, h, d / 2 - b], body),
             part("Side Right", [w / 2 - b, 0, -d / 2], [w / 2, h, d / 2 - b], body),
             part("Top", [-w / 2 + b, h - b, -d / 2], [w / 2 - b, h, d / 2 - b], body),
             part("Bottom", [-w / 2 + b, 0, -d / 2], [w / 2 - b, 0.06, d / 2 - b], body),
             part("Rail", [-w / 2 + b, h - 0.22, d / 2 - 0.3], [w / 2 - b, h - 0.19, d / 2 - 0.27], rail,
                  shape="cylinder", axis="x", segments=8, collide=False)]
    names = ["Door Left", "Door Right"] if n == 2 else ["Door"]
    for i, (a, c) in enumerate(row(n, -w / 2, w / 2)):
        left = i == 0
        angle = angles[i] if i < len(angles) else 0
        hinge = [-w / 2, -d / 2] if left else [w / 2, -d / 2]
        lo, hi = [a + 0.004, 0.07, -d / 2 - t], [c - 0.004, h - 0.02, -d / 2]
        if angle:
            parts.append(part(names[i], lo, hi, doors, collide=False, yaw=angle if left else -angle, pivot=hinge))
        else:
            parts.append(part(names[i], lo, hi, doors))
    return parts


def bookcase(s):
    """width depth height boards (materials: body; "books": a list of
    materials): a closed-back bookcase with a seeded row of books on each board."""
    w, d, h, n, b = get(s, "width", 0.9), get(s, "depth", 0.32), get(s, "height", 1.9), get(s, "boards", 5), get(s, "board", 0.025)
    body = slot(s, "body")
    parts = [part("Side Left", [-w / 2, 0, -d / 2], [-w / 2 + b, h, d / 2], body),
             part("Side Right", [w / 2 - b, 0, -d / 2], [w / 2, h, d / 2], body),
             part("Back", [-w / 2 + b, 0, d / 2 - 0.01], [w / 2 - b, h, d / 2], body),
             part("Top", [-w / 2, h - b, -d / 2], [w / 2, h, d / 2], body)]
    gap = (h - 0.08 - b) / n
    for i in range(n):
        y = 0.08 + i * gap
        parts.append(part("Board %d" % (i + 1), [-w / 2 + b, y - b, -d / 2], [w / 2 - b, y, d / 2 - 0.01], body))
        parts += books("Book %d" % (i + 1), -w / 2 + b, w / 2 - b, y, gap - b, d, s.get("books", [body]), random.Random(i * 31 + 7))
    return parts


def books(prefix, x0, x1, y, room, d, materials, rnd):
    """A row of upright books from x0 with a gap here and there; sizes come
    from a few steps, so the pieces share meshes."""
    out, x, k = [], x0 + 0.01, 1
    while True:
        bw = rnd.choice([0.025, 0.035, 0.045])
        if x + bw > x1 - 0.01:
            return out
        if rnd.random() < 0.12:
            x += 0.08  # a gap
            continue
        bh = room * rnd.choice([0.62, 0.72, 0.82])
        bd = d * rnd.choice([0.7, 0.8])
        out.append(part("%s.%d" % (prefix, k), [x, y, -d / 2 + 0.005], [x + bw, y + bh, -d / 2 + 0.005 + bd],
                        rnd.choice(materials), group="Books"))
        x, k = x + bw + 0.002, k + 1


def rack(s):
    """width depth height boards post back (materials: posts, boards; "items":
    materials of the things stored): open shelving on four posts with boxes,
    cans or bottles ("store": "boxes", "cans", "bottles") on its boards."""
    w, d, h, n, p = get(s, "width", 1.2), get(s, "depth", 0.45), get(s, "height", 1.9), get(s, "boards", 4), get(s, "post", 0.035)
    posts, boards = slot(s, "posts"), slot(s, "boards")
    parts = corner_legs("Post", w, d, p / 2, 0, h, p, posts, collide=True)
    if get(s, "back", False):
        parts.append(part("Back", [-w / 2 + p, 0.05, d / 2 - 0.01], [w / 2 - p, h - 0.02, d / 2], boards))
    gap = (h - 0.1) / (n - 1)
    rnd = random.Random(len(s.get("store", "")) * 17 + n)
    for i in range(n):
        y = 0.1 + i * gap
        parts.append(part("Board %d" % (i + 1), [-w / 2, y - 0.025, -d / 2], [w / 2, y, d / 2], boards))
        if i < n - 1:
            parts += stored("Item %d" % (i + 1), -w / 2 + p, w / 2 - p, y, min(gap - 0.05, 0.4), d, s.get("store", "boxes"),
                            s.get("items", [boards]), rnd)
    return parts


def stored(prefix, x0, x1, y, room, d, store, materials, rnd):
    out, x, k = [], x0 + 0.03, 1
    while True:
        if store == "boxes":
            sw, sh, sd, shape = rnd.choice([0.25, 0.3, 0.4]), room * rnd.choice([0.55, 0.7, 0.9]), d * 0.8, "box"
        elif store == "cans":
            sw = rnd.choice([0.12, 0.17])
            sh, sd, shape = sw * 1.1, sw, "cylinder"
        else:
            sw = rnd.choice([0.06, 0.08, 0.1])
            sh, sd, shape = room * rnd.choice([0.45, 0.6, 0.75]), sw, "cylinder"
        if x + sw > x1 - 0.02:
            return out
        z = rnd.choice([-1, 1]) * (d / 2 - sd / 2 - 0.03) if store != "boxes" else 0.0
        if rnd.random() < 0.8:
            out.append(part("%s.%d" % (prefix, k), [x, y, z - sd / 2], [x + sw, y + sh, z + sd / 2], rnd.choice(materials),
                            shape=shape, segments=8, group="Things"))
            k += 1
        x += sw + 0.03


def desk(s):
    """width depth height (materials: body, handles): a writing desk with a
    drawer pedestal on the right."""
    w, d, h, t = get(s, "width", 1.2), get(s, "depth", 0.6), get(s, "height", 0.75), get(s, "top", 0.03)
    body, handles = slot(s, "body"), slot(s, "handles")
    pw = 0.42
    parts = [part("Top", [-w / 2, h - t, -d / 2], [w / 2, h, d / 2], body),
             part("Side", [-w / 2 + 0.02, 0, -d / 2 + 0.03], [-w / 2 + 0.05, h - t, d / 2 - 0.03], body),
             part("Pedestal", [w / 2 - pw, 0, -d / 2 + 0.03], [w / 2 - 0.02, h - t, d / 2 - 0.03], body),
             part("Modesty Panel", [-w / 2 + 0.05, 0.3, d / 2 - 0.05], [w / 2 - pw, h - t, d / 2 - 0.03], body)]
    for i, (a, b) in enumerate(row(3, 0.02, h - t - 0.01)):
        parts.append(part("Drawer %d" % (i + 1), [w / 2 - pw + 0.01, a, -d / 2 + 0.01], [w / 2 - 0.03, b - 0.01, -d / 2 + 0.03], body))
        c = w / 2 - 0.02 - pw / 2
        parts.append(part("Knob %d" % (i + 1), [c - 0.05, (a + b) / 2 - 0.01, -d / 2 - 0.005], [c + 0.05, (a + b) / 2 + 0.01, -d / 2 + 0.01],
                          handles, group="Details"))
    return parts


def bathtub(s):
    """length width height wall (materials: body, taps): a tub along X."""
    l, w, h, t = get(s, "length", 1.7), get(s, "width", 0.75), get(s, "height", 0.56), get(s, "wall", 0.08)
    body, taps = slot(s, "body"), slot(s, "taps")
    return [part("Bottom", [-l / 2, 0, -w / 2], [l / 2, 0.16, w / 2], body),
            part("Side Front", [-l / 2, 0.16, -w / 2], [l / 2, h, -w / 2 + t], body),
            part("Side Back", [-l / 2, 0.16, w / 2 - t], [l / 2, h, w / 2], body),
            part("End Left", [-l / 2, 0.16, -w / 2 + t], [-l / 2 + t * 1.5, h, w / 2 - t], body),
            part("End Right", [l / 2 - t * 1.5, 0.16, -w / 2 + t], [l / 2, h, w / 2 - t], body),
            part("Tap", [l / 2 - 0.1, h, -0.02], [l / 2 - 0.06, h + 0.22, 0.02], taps, shape="cylinder", segments=8, collide=False),
            part("Spout", [l / 2 - 0.28, h + 0.18, -0.018], [l / 2 - 0.08, h + 0.21, 0.018], taps, shape="cylinder", axis="x",
                 segments=8, collide=False)]


def toilet(s):
    """(materials: body, seat, button): a bowl on a foot before a cistern at +Z."""
    body, seat, button = slot(s, "body"), slot(s, "seat"), slot(s, "button")
    return [part("Foot", [-0.12, 0, -0.16], [0.12, 0.3, 0.2], body, shape="cylinder"),
            part("Bowl", [-0.19, 0.28, -0.32], [0.19, 0.4, 0.16], body, shape="cylinder", segments=14),
            part("Seat", [-0.2, 0.4, -0.33], [0.2, 0.43, 0.17], seat, shape="cylinder", segments=14, collide=False),
            part("Cistern", [-0.2, 0.4, 0.16], [0.2, 0.8, 0.34], body),
            part("Lid", [-0.21, 0.8, 0.15], [0.21, 0.83, 0.35], body),
            part("Button", [-0.03, 0.83, 0.22], [0.03, 0.845, 0.28], button, shape="cylinder", segments=8, collide=False)]


def sink(s):
    """height (materials: body, basin, taps, mirror): a pedestal basin with a
    mirror above it on the wall at +Z."""
    h = get(s, "height", 0.86)
    body, basin, taps, mirror = slot(s, "body"), slot(s, "basin"), slot(s, "taps"), slot(s, "mirror")
    return [part("Pedestal", [-0.09, 0, -0.04], [0.09, h - 0.14, 0.14], body, shape="cylinder"),
            part("Basin", [-0.3, h - 0.14, -0.22], [0.3, h, 0.24], body),
            part("Bowl", [-0.22, h, -0.14], [0.22, h + 0.004, 0.14], basin, collide=False),
            part("Tap", [-0.02, h, 0.16], [0.02, h + 0.14, 0.2], taps, shape="cylinder", segments=8, collide=False),
            part("Spout", [-0.013, h + 0.11, 0.06], [0.013, h + 0.135, 0.18], taps, collide=False),
            part("Mirror", [-0.3, h + 0.35, 0.26], [0.3, h + 0.95, 0.28], mirror, collide=False)]


def car(s):
    """length width height (materials: body, glass, tyres, chrome, lights,
    tail): a small saloon, its bonnet towards -Z."""
    l, w, h = get(s, "length", 4.2), get(s, "width", 1.75), get(s, "height", 1.45)
    body, glass, tyres, chrome = slot(s, "body"), slot(s, "glass"), slot(s, "tyres"), slot(s, "chrome")
    lights, tail = slot(s, "lights"), slot(s, "tail")
    r, belt = 0.31, 0.86
    parts = [part("Body", [-w / 2, 0.26, -l / 2], [w / 2, belt, l / 2], body),
             part("Cabin", [-w / 2 + 0.08, belt, -l / 2 + 1.25], [w / 2 - 0.08, h - 0.05, l / 2 - 0.75], glass),
             part("Roof", [-w / 2 + 0.1, h - 0.05, -l / 2 + 1.4], [w / 2 - 0.1, h, l / 2 - 0.85], body),
             part("Bumper Front", [-w / 2 + 0.02, 0.24, -l / 2 - 0.06], [w / 2 - 0.02, 0.42, -l / 2], chrome, collide=False),
             part("Bumper Back", [-w / 2 + 0.02, 0.24, l / 2], [w / 2 - 0.02, 0.42, l / 2 + 0.06], chrome, collide=False),
             part("Headlight Left", [-w / 2 + 0.12, 0.6, -l / 2 - 0.01], [-w / 2 + 0.4, 0.72, -l / 2], lights, collide=False),
             part("Headlight Right", [w / 2 - 0.4, 0.6, -l / 2 - 0.01], [w / 2 - 0.12, 0.72, -l / 2], lights, collide=False),
             part("Tail Light Left", [-w / 2 + 0.1, 0.62, l / 2], [-w / 2 + 0.38, 0.74, l / 2 + 0.01], tail, collide=False),
             part("Tail Light Right", [w / 2 - 0.38, 0.62, l / 2], [w / 2 - 0.1, 0.74, l / 2 + 0.01], tail, collide=False)]
    for i, (x, z) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        zc = z * (l / 2 - 0.78)
        x0, x1 = (-w / 2 - 0.02, -w / 2 + 0.2) if x < 0 else (w / 2 - 0.2, w / 2 + 0.02)
        parts.append(part("Wheel %d" % (i + 1), [x0, 0, zc - r], [x1, 2 * r, zc + r], tyres, shape="cylinder", axis="x", collide=False))
        hx0, hx1 = (x0 - 0.005, x0 + 0.02) if x < 0 else (x1 - 0.02, x1 + 0.005)
        parts.append(part("Hub %d" % (i + 1), [hx0, r - 0.16, zc - 0.16], [hx1, r + 0.16, zc + 0.16], chrome, shape="cylinder",
                          axis="x", segments=10, collide=False))
    return parts


def workbench(s):
    """width depth height (materials: top, frame, board, tools, vice): a
    heavy bench with a lower shelf and a pegboard of tools at +Z."""
    w, d, h = get(s, "width", 1.8), get(s, "depth", 0.7), get(s, "height", 0.9)
    top, frame, board, tools, vice = slot(s, "top", "body"), slot(s, "frame"), slot(s, "board"), slot(s, "tools"), slot(s, "vice")
    parts = [part("Top", [-w / 2, h - 0.06, -d / 2], [w / 2, h, d / 2], top),
             part("Shelf", [-w / 2 + 0.08, 0.18, -d / 2 + 0.08], [w / 2 - 0.08, 0.21, d / 2 - 0.08], frame),
             part("Pegboard", [-w / 2, h, d / 2 - 0.03], [w / 2, h + 0.8, d / 2], board),
             part("Vice", [-w / 2 + 0.1, h, -d / 2 + 0.02], [-w / 2 + 0.28, h + 0.12, -d / 2 + 0.22], vice, collide=False),
             part("Vice Screw", [-w / 2 + 0.18, h + 0.04, -d / 2 - 0.1], [-w / 2 + 0.2, h + 0.06, -d / 2 + 0.02], vice,
                  shape="cylinder", axis="z", segments=6, collide=False)]
    parts += corner_legs("Leg", w, d, 0.06, 0, h - 0.06, 0.08, frame, collide=True)
    hangs = [("Hammer Handle", 0.3, 0.03, 0.32), ("Hammer Head", 0.3, 0.12, 0.04), ("Saw", 0.65, 0.32, 0.12),
             ("Wrench", 1.0, 0.03, 0.25), ("Wrench Large", 1.1, 0.035, 0.32), ("Spanner", 1.2, 0.03, 0.2), ("Square", 1.45, 0.25, 0.04)]
    for name, x, tw, th in hangs:
        x -= w / 2
        y = h + 0.62 - th if name != "Hammer Head" else h + 0.62
        parts.append(part(name, [x - tw / 2, y, d / 2 - 0.05], [x + tw / 2, y + th, d / 2 - 0.03], tools, group="Details"))
    return parts


def toy_box(s):
    """width depth height (materials: body, lid, stripe, toys): a painted
    chest of toys with a block or two left on its lid."""
    w, d, h = get(s, "width", 0.8), get(s, "depth", 0.45), get(s, "height", 0.45)
    body, lid, stripe, toys = slot(s, "body"), slot(s, "lid"), slot(s, "stripe"), slot(s, "toys")
    return [part("Body", [-w / 2, 0, -d / 2], [w / 2, h, d / 2], body),
            part("Lid", [-w / 2 - 0.015, h, -d / 2 - 0.015], [w / 2 + 0.015, h + 0.05, d / 2 + 0.015], lid),
            part("Stripe", [-w / 2 - 0.005, 0.14, -d / 2 - 0.005], [w / 2 + 0.005, 0.2, d / 2 + 0.005], stripe, collide=False),
            part("Block 1", [-0.25, h + 0.05, -0.08], [-0.15, h + 0.15, 0.02], toys, collide=False),
            part("Block 2", [-0.1, h + 0.05, 0.0], [0.0, h + 0.15, 0.1], stripe, collide=False),
            part("Drum", [0.1, h + 0.05, -0.1], [0.26, h + 0.16, 0.06], toys, shape="cylinder", collide=False)]


def floor_lamp(s):
    """height (materials: base, shade, bulb): a standard lamp; a light of
    the level's own goes at the bulb."""
    h = get(s, "height", 1.65)
    base, shade, bulb = slot(s, "base"), slot(s, "shade"), slot(s, "bulb")
    return [part("Base", [-0.15, 0, -0.15], [0.15, 0.04, 0.15], base, shape="cylinder", segments=14),
            part("Pole", [-0.015, 0.04, -0.015], [0.015, h - 0.2, 0.015], base, shape="cylinder", segments=6),
            part("Bulb", [-0.04, h - 0.27, -0.04], [0.04, h - 0.17, 0.04], bulb, shape="cylinder", segments=8, collide=False),
            part("Shade", [-0.21, h - 0.3, -0.21], [0.21, h, 0.21], shade, shape="cylinder", segments=14, collide=False)]


def rug(s):
    """width depth (materials: body, border): a flat rug with a border."""
    w, d, b = get(s, "width", 2.0), get(s, "depth", 1.4), get(s, "border", 0.1)
    body, border = slot(s, "body"), slot(s, "border")
    y0, y1 = 0.012, 0.015
    return [part("Rug", [-w / 2, 0, -d / 2], [w / 2, y0, d / 2], body),
            part("Border Front", [-w / 2, y0, -d / 2], [w / 2, y1, -d / 2 + b], border, collide=False),
            part("Border Back", [-w / 2, y0, d / 2 - b], [w / 2, y1, d / 2], border, collide=False),
            part("Border Left", [-w / 2, y0, -d / 2 + b], [-w / 2 + b, y1, d / 2 - b], border, collide=False),
            part("Border Right", [w / 2 - b, y0, -d / 2 + b], [w / 2, y1, d / 2 - b], border, collide=False)]


KINDS = {"table": table, "chair": chair, "bed": bed, "wardrobe": wardrobe, "shelf": shelf, "sofa": sofa, "cabinet": cabinet, "kitchen_counter": kitchen_counter, "tv_stand": tv_stand, "fridge": fridge,
         "stove": stove, "closet": closet, "bookcase": bookcase, "rack": rack, "desk": desk, "bathtub": bathtub,
         "toilet": toilet, "sink": sink, "car": car, "workbench": workbench, "toy_box": toy_box, "floor_lamp": floor_lamp,
         "rug": rug}


def door(s):
    """width height thickness (materials: leaf, panels, handles): a
    panelled door leaf standing on y = 0 from its hinge edge at x = 0 along
    +X, so a level turns it about its own origin; knobs on both faces."""
    w, h, t = get(s, "width", 0.86), get(s, "height", 2.02), get(s, "thickness", 0.04)
    leaf, panels, handles = slot(s, "leaf"), slot(s, "panels", "leaf"), slot(s, "handles")
    parts = [part("Leaf", [0, 0, -t / 2], [w, h, t / 2], leaf)]
    for side in (-1, 1):
        z0, z1 = (t / 2, t / 2 + 0.008) if side > 0 else (-t / 2 - 0.008, -t / 2)
        for y0, y1 in ((0.12, 0.9), (1.1, h - 0.12)):
            parts.append(part("Panel", [0.1, y0, z0], [w - 0.1, y1, z1], panels, group="Panels"))
        k0, k1 = (t / 2, t / 2 + 0.06) if side > 0 else (-t / 2 - 0.06, -t / 2)
        parts.append(part("Knob", [w - 0.1, 0.97, k0], [w - 0.04, 1.03, k1], handles, shape="cylinder", axis="z", segments=10,
                          group="Details"))
    return parts


def key(s):
    """length (materials: body): an old bit key lying on y = 0 along +X."""
    n = get(s, "length", 0.08)
    m = slot(s, "body")
    return [part("Bow", [0, 0, -0.014], [0.028, 0.004, 0.014], m, shape="cylinder", segments=10),
            part("Shank", [0.026, 0.0005, -0.003], [n, 0.0035, 0.003], m),
            part("Bit", [n - 0.018, 0.0005, 0.003], [n - 0.004, 0.0035, 0.016], m)]


def battery(s):
    """(materials: body, band, caps): a large torch battery standing up."""
    body, band, caps = slot(s, "body"), slot(s, "band", "body"), slot(s, "caps", "body")
    r, h = 0.017, 0.061
    return [part("Cell", [-r, 0, -r], [r, h, r], body, shape="cylinder", segments=12),
            part("Band", [-r - 0.0005, h * 0.35, -r - 0.0005], [r + 0.0005, h * 0.65, r + 0.0005], band, shape="cylinder", segments=12),
            part("Terminal", [-0.005, h, -0.005], [0.005, h + 0.0015, 0.005], caps, shape="cylinder", segments=8)]


def cassette(s):
    """(materials: shell, label, reels): an audio cassette lying flat."""
    shell, label, reels = slot(s, "shell"), slot(s, "label"), slot(s, "reels")
    w, d, h = 0.1, 0.063, 0.012
    parts = [part("Shell", [-w / 2, 0, -d / 2], [w / 2, h, d / 2], shell),
             part("Label", [-w / 2 + 0.008, h, -d / 2 + 0.006], [w / 2 - 0.008, h + 0.0008, d / 2 - 0.016], label)]
    for x in (-0.021, 0.021):
        parts.append(part("Reel", [x - 0.009, h, -0.009], [x + 0.009, h + 0.0012, 0.009], reels, shape="cylinder", segments=10,
                          group="Reels"))
    return parts


def flask(s):
    """radius height (materials: glass, cork): a round-bellied bottle with a
    neck and a stopper, for potions and ingredients."""
    r, h = get(s, "radius", 0.04), get(s, "height", 0.08)
    glass, cork = slot(s, "glass"), slot(s, "cork")
    return [part("Belly", [-r, 0, -r], [r, h, r], glass, shape="cylinder", segments=12),
            part("Neck", [-r * 0.3, h, -r * 0.3], [r * 0.3, h + r * 1.2, r * 0.3], glass, shape="cylinder", segments=8),
            part("Stopper", [-r * 0.33, h + r * 1.2, -r * 0.33], [r * 0.33, h + r * 1.55, r * 0.33], cork, shape="cylinder", segments=8)]


KINDS.update(door=door, key=key, battery=battery, cassette=cassette, flask=flask)
