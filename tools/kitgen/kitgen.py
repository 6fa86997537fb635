#!/usr/bin/env python3
"""Writes furniture and room-kit pieces as binary glTF files (.glb) from a
short description, so that a house is put together from reusable pieces:

    python3 tools/kitgen/kitgen.py tools/kitgen/testbed_kit.json

The description names an output folder (relative to the description file),
materials and pieces:

    {"output": "../../levels/testbed/models",
     "materials": {"wood": {"file": "materials/dark_wood.json"},
                   "cloth": {"color": [0.7, 0.68, 0.62]}},
     "pieces": {"table": {"kind": "table", "width": 1.4, "depth": 0.8, "material": "wood"}, ...}}

Kinds and their sizes (metres; every size has a default):
  table     width depth height top leg
  chair     width depth seat back leg
  bed       width length height mattress headboard        (materials: frame, mattress)
  wardrobe  width depth height door                       (materials: body, doors)
  shelf     width depth height boards post
  door_frame width height depth trim                      (an opening width x height)
  wall      length height thickness, doorway {at width height}, window {at width sill height}
  stairs    steps rise run width                          (solid steps climbing +Z)
  box       size [x, y, z]

Coordinates are the game's: +X right, +Y up, +Z forward; a piece stands on
y = 0, centred on x and z (a wall runs from x = 0 along +X, a stair climbs
from z = 0). Every part gets a box collider; a piece's "layer" (a physics
layer name) and "tag" go on each part. A material is a shared material file
of the level ("file") or a plain sRGB colour ("color").
"""
import json
import math
import os
import struct
import sys


def part(name, lo, hi, material):
    return {"name": name, "lo": lo, "hi": hi, "material": material}


def get(spec, key, default):
    return spec.get(key, default)


def table(s):
    w, d, h = get(s, "width", 1.4), get(s, "depth", 0.8), get(s, "height", 0.75)
    top, leg = get(s, "top", 0.05), get(s, "leg", 0.06)
    m = s["material"]
    parts = [part("Top", [-w / 2, h - top, -d / 2], [w / 2, h, d / 2], m)]
    for i, (x, z) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        cx, cz = x * (w / 2 - leg), z * (d / 2 - leg)
        parts.append(part("Leg %d" % (i + 1), [cx - leg / 2, 0, cz - leg / 2], [cx + leg / 2, h - top, cz + leg / 2], m))
    return parts


def chair(s):
    w, d = get(s, "width", 0.45), get(s, "depth", 0.45)
    seat, back, leg = get(s, "seat", 0.45), get(s, "back", 0.45), get(s, "leg", 0.04)
    m = s["material"]
    parts = [part("Seat", [-w / 2, seat - 0.04, -d / 2], [w / 2, seat, d / 2], m),
             part("Back", [-w / 2, seat, -d / 2], [w / 2, seat + back, -d / 2 + 0.04], m)]
    for i, (x, z) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        cx, cz = x * (w / 2 - leg), z * (d / 2 - leg)
        parts.append(part("Leg %d" % (i + 1), [cx - leg / 2, 0, cz - leg / 2], [cx + leg / 2, seat - 0.04, cz + leg / 2], m))
    return parts


def bed(s):
    w, l, h = get(s, "width", 1.6), get(s, "length", 2.0), get(s, "height", 0.45)
    mat, head = get(s, "mattress", 0.18), get(s, "headboard", 0.9)
    frame, cloth = s["materials"]["frame"], s["materials"]["mattress"]
    return [part("Frame", [-w / 2, 0, -l / 2], [w / 2, h, l / 2], frame),
            part("Mattress", [-w / 2 + 0.05, h, -l / 2 + 0.05], [w / 2 - 0.05, h + mat, l / 2 - 0.1], cloth),
            part("Headboard", [-w / 2, 0, l / 2 - 0.08], [w / 2, head, l / 2], frame)]


def wardrobe(s):
    w, d, h, door = get(s, "width", 1.6), get(s, "depth", 0.6), get(s, "height", 2.1), get(s, "door", 0.02)
    body, doors = s["materials"]["body"], s["materials"]["doors"]
    return [part("Body", [-w / 2, 0, -d / 2], [w / 2, h, d / 2], body),
            part("Door Left", [-w / 2 + 0.02, 0.05, -d / 2 - door], [-0.005, h - 0.05, -d / 2], doors),
            part("Door Right", [0.005, 0.05, -d / 2 - door], [w / 2 - 0.02, h - 0.05, -d / 2], doors)]


def shelf(s):
    w, d, h = get(s, "width", 1.6), get(s, "depth", 0.45), get(s, "height", 1.8)
    boards, post = get(s, "boards", 3), get(s, "post", 0.05)
    m = s["material"]
    parts = [part("Post Left", [-w / 2, 0, -d / 2], [-w / 2 + post, h, d / 2], m),
             part("Post Right", [w / 2 - post, 0, -d / 2], [w / 2, h, d / 2], m)]
    for i in range(boards):
        y = 0.1 + i * (h - 0.15) / max(1, boards - 1)
        parts.append(part("Board %d" % (i + 1), [-w / 2 + post, y, -d / 2], [w / 2 - post, y + 0.03, d / 2], m))
    return parts


def door_frame(s):
    w, h, d, t = get(s, "width", 0.9), get(s, "height", 2.1), get(s, "depth", 0.24), get(s, "trim", 0.08)
    m = s["material"]
    return [part("Jamb Left", [-w / 2 - t, 0, -d / 2], [-w / 2, h, d / 2], m),
            part("Jamb Right", [w / 2, 0, -d / 2], [w / 2 + t, h, d / 2], m),
            part("Head", [-w / 2 - t, h, -d / 2], [w / 2 + t, h + t, d / 2], m)]


def wall(s):
    length, h, t = get(s, "length", 4.0), get(s, "height", 2.6), get(s, "thickness", 0.2)
    m = s["material"]
    holes = []
    if "doorway" in s:
        dw = s["doorway"]
        holes.append((dw["at"], dw["at"] + get(dw, "width", 0.9), 0.0, get(dw, "height", 2.1)))
    if "window" in s:
        wn = s["window"]
        sill = get(wn, "sill", 0.9)
        holes.append((wn["at"], wn["at"] + get(wn, "width", 1.0), sill, sill + get(wn, "height", 1.1)))
    holes.sort()
    parts, x, n = [], 0.0, 1
    for a, b, bottom, top in holes:
        if a < x - 1e-6 or b > length + 1e-6 or top > h + 1e-6:
            sys.exit("wall: openings overlap or leave the wall")
        if a > x:
            parts.append(part("Wall %d" % n, [x, 0, -t / 2], [a, h, t / 2], m)); n += 1
        if bottom > 0:
            parts.append(part("Below %d" % n, [a, 0, -t / 2], [b, bottom, t / 2], m)); n += 1
        if top < h:
            parts.append(part("Above %d" % n, [a, top, -t / 2], [b, h, t / 2], m)); n += 1
        x = b
    if x < length:
        parts.append(part("Wall %d" % n, [x, 0, -t / 2], [length, h, t / 2], m))
    return parts


def stairs(s):
    n, rise, run, w = get(s, "steps", 8), get(s, "rise", 0.2), get(s, "run", 0.3), get(s, "width", 1.2)
    m = s["material"]
    return [part("Step %d" % i, [-w / 2, 0, run * i], [w / 2, rise * (i + 1), run * (i + 1)], m) for i in range(n)]


def box(s):
    x, y, z = s["size"]
    return [part("Box", [-x / 2, 0, -z / 2], [x / 2, y, z / 2], s["material"])]


KINDS = {"table": table, "chair": chair, "bed": bed, "wardrobe": wardrobe, "shelf": shelf,
         "door_frame": door_frame, "wall": wall, "stairs": stairs, "box": box}


def linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


class Glb:
    """A binary glTF in glTF's own frame: right-handed, +X to the model's left,
    so the game's x is negated and faces wind counter-clockwise from outside."""

    def __init__(self):
        self.doc = {"asset": {"version": "2.0", "generator": "hush kitgen"}, "scene": 0, "scenes": [{"nodes": []}],
                    "nodes": [], "meshes": [], "materials": [], "accessors": [], "bufferViews": []}
        self.bin = bytearray()
        self.meshes, self.materials = {}, {}

    def view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        v = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            v["target"] = target
        self.bin += data
        self.doc["bufferViews"].append(v)
        return len(self.doc["bufferViews"]) - 1

    def accessor(self, values, comps, ctype, kind, target, minmax=False):
        fmt = {5126: "f", 5123: "H"}[ctype]
        data = struct.pack("<%d%s" % (len(values), fmt), *values)
        a = {"bufferView": self.view(data, target), "componentType": ctype, "count": len(values) // comps, "type": kind}
        if minmax:
            a["min"] = [min(values[i::comps]) for i in range(comps)]
            a["max"] = [max(values[i::comps]) for i in range(comps)]
        self.doc["accessors"].append(a)
        return len(self.doc["accessors"]) - 1

    def material(self, name, spec):
        if name not in self.materials:
            rgb = [1.0, 1.0, 1.0] if "file" in spec else [linear(c) for c in spec["color"]]
            self.doc["materials"].append({"name": name, "pbrMetallicRoughness": {
                "baseColorFactor": rgb + [1.0], "metallicFactor": 0.0, "roughnessFactor": 0.8}})
            self.materials[name] = len(self.doc["materials"]) - 1
        return self.materials[name]

    def box_mesh(self, size, material):
        key = (tuple(round(v, 5) for v in size), material)
        if key in self.meshes:
            return self.meshes[key]
        sx, sy, sz = [v / 2 for v in size]
        pos, nrm, uv, idx = [], [], [], []
        # Faces by outward normal; corners counter-clockwise seen from outside
        # in a right-handed frame. UVs are metres, so textures keep their scale.
        faces = [((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
                 ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
                 ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0))]
        half = (sx, sy, sz)
        for n, u, v in faces:
            base = len(pos) // 3
            du = sum(abs(u[i]) * half[i] for i in range(3)) * 2
            dv = sum(abs(v[i]) * half[i] for i in range(3)) * 2
            for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                pos += [n[i] * half[i] + a * u[i] * half[i] + b * v[i] * half[i] for i in range(3)]
                nrm += list(n)
                uv += [(a + 1) / 2 * du, (1 - b) / 2 * dv]
            idx += [base, base + 1, base + 2, base, base + 2, base + 3]
        prim = {"attributes": {"POSITION": self.accessor(pos, 3, 5126, "VEC3", 34962, True),
                               "NORMAL": self.accessor(nrm, 3, 5126, "VEC3", 34962),
                               "TEXCOORD_0": self.accessor(uv, 2, 5126, "VEC2", 34962)},
                "indices": self.accessor(idx, 1, 5123, "SCALAR", 34963), "material": material}
        self.doc["meshes"].append({"name": "Box %.2fx%.2fx%.2f" % tuple(size), "primitives": [prim]})
        self.meshes[key] = len(self.doc["meshes"]) - 1
        return self.meshes[key]

    def node(self, n, parent=None):
        self.doc["nodes"].append(n)
        i = len(self.doc["nodes"]) - 1
        if parent is None:
            self.doc["scenes"][0]["nodes"].append(i)
        else:
            self.doc["nodes"][parent].setdefault("children", []).append(i)
        return i

    def bytes(self):
        doc = dict(self.doc)
        doc["buffers"] = [{"byteLength": len(self.bin)}]
        js = json.dumps(doc, separators=(",", ":")).encode()
        js += b" " * (-len(js) % 4)
        data = bytes(self.bin) + b"\0" * (-len(self.bin) % 4)
        total = 12 + 8 + len(js) + 8 + len(data)
        return (struct.pack("<4sII", b"glTF", 2, total) + struct.pack("<I4s", len(js), b"JSON") + js +
                struct.pack("<I4s", len(data), b"BIN\0") + data)


def r(v):
    return round(v, 5)


def build(name, spec, materials):
    if spec.get("kind") not in KINDS:
        sys.exit("%s: kind must be one of %s" % (name, ", ".join(sorted(KINDS))))
    glb = Glb()
    root = glb.node({"name": spec.get("name", name.replace("_", " ").title())})
    for p in KINDS[spec["kind"]](spec):
        size = [b - a for a, b in zip(p["lo"], p["hi"])]
        centre = [(a + b) / 2 for a, b in zip(p["lo"], p["hi"])]
        mat = materials[p["material"]]
        extras = {"collider": "box"}
        if "file" in mat:
            extras["material"] = mat["file"]
        for key in ("layer", "tag"):
            if key in spec:
                extras[key] = spec[key]
        glb.node({"name": p["name"], "mesh": glb.box_mesh(size, glb.material(p["material"], mat)),
                  "translation": [r(-centre[0]), r(centre[1]), r(centre[2])], "extras": extras}, root)
    return glb.bytes()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    desc_path = sys.argv[1]
    desc = json.load(open(desc_path))
    out = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(desc_path)), desc["output"]))
    os.makedirs(out, exist_ok=True)
    for name, spec in desc["pieces"].items():
        for m in [spec.get("material")] + list(spec.get("materials", {}).values()):
            if m is not None and m not in desc["materials"]:
                sys.exit("%s: unknown material '%s'" % (name, m))
        with open(os.path.join(out, name + ".glb"), "wb") as f:
            f.write(build(name, spec, desc["materials"]))
        print("wrote", os.path.join(out, name + ".glb"))


if __name__ == "__main__":
    main()
