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

Kinds and their sizes (metres; every size has a default; a kind's material
slots are given as "materials": {slot: name}, and "material" fills every slot
not named there):
  table     width depth height top leg shelf store           (slots: body, shelf)
  chair     width depth seat back leg
  bed       width length height mattress headboard clearance footboard pillows
                                                  (slots: frame, mattress, blanket, pillows)
  wardrobe  width depth height door                          (slots: body, doors)
  shelf     width depth height boards post
  door_frame width height depth trim                         (an opening width x height)
  wall      length height thickness, doorway {at width height}, window {at width sill height}
  stairs    steps rise run width                             (solid steps climbing +Z)
  box       size [x, y, z]
and the house's furniture in tools/kitgen/furniture.py (sofa, cabinet,
kitchen_counter, tv_stand, fridge, stove, closet, bookcase, rack, desk,
bathtub, toilet, sink, car, workbench, toy_box, floor_lamp, rug) and the
story's props (door, key, battery, cassette, flask), each described there.

A piece with "colliders": false is drawn only (a door leaf or a pick-up whose
object in the level has a collider of its own). A piece's "turn" (degrees
about +Y) turns it whole; a "turn" beside "pieces" is every piece's that
names none: the house kit turns the furniture kinds, drawn facing -Z, to face
+Z, the game's forward, as the chair does.

Coordinates are the game's: +X right, +Y up, +Z forward; a piece stands on
y = 0, centred on x and z (a wall runs from x = 0 along +X, a stair climbs
from z = 0). Parts are boxes and cylinders. Every part a player bumps gets a
box collider (handles, knobs and such small details get none); a piece's
"layer" (a physics layer name) and "tag" go on each part. A material is a
shared material file of the level ("file", with changes to its fields, e.g.
"baseColor", that tint it for this kit) or a plain sRGB colour ("color",
optionally glowing with "emission").
"""
import json
import math
import os
import struct
import sys

import furniture
from parts import centre_of, get, part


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


KINDS = dict(furniture.KINDS, door_frame=door_frame, wall=wall, stairs=stairs, box=box)


def linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def box_geometry(size):
    """A box's positions, normals, UVs and indices in glTF's frame."""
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
    return pos, nrm, uv, idx


def cylinder_geometry(size, axis, segments):
    """A closed cylinder filling a box of `size`, along `axis`: smooth sides,
    flat caps, UVs in metres like the boxes'."""
    a = "xyz".index(axis)
    u, v = [i for i in range(3) if i != a]
    half = [x / 2 for x in size]
    pos, nrm, uv, idx = [], [], [], []

    def vertex(p, n, t):
        pos.extend(p)
        nrm.extend(n)
        uv.extend(t)
        return len(pos) // 3 - 1

    def tri(i, j, k, n):
        # Wind each triangle counter-clockwise seen along its outward normal.
        pi, pj, pk = (pos[3 * q:3 * q + 3] for q in (i, j, k))
        e1, e2 = [pj[c] - pi[c] for c in range(3)], [pk[c] - pi[c] for c in range(3)]
        cross = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]]
        idx.extend([i, j, k] if sum(cross[c] * n[c] for c in range(3)) > 0 else [i, k, j])

    ring = []
    for k in range(segments + 1):
        t = 2 * math.pi * k / segments
        c, sn = math.cos(t), math.sin(t)
        p, n = [0.0, 0.0, 0.0], [0.0, 0.0, 0.0]
        p[u], p[v] = c * half[u], sn * half[v]
        n[u], n[v] = c / max(half[u], 1e-6), sn / max(half[v], 1e-6)
        ln = math.sqrt(n[u] ** 2 + n[v] ** 2)
        n[u], n[v] = n[u] / ln, n[v] / ln
        ring.append((p, n, k / segments * math.pi * (half[u] + half[v])))
    for k in range(segments):
        quad = []
        for p, n, s_ in (ring[k], ring[k + 1]):
            for end in (-1, 1):
                q = list(p)
                q[a] = end * half[a]
                quad.append(vertex(q, n, [s_, (1 - end) / 2 * size[a]]))
        mid = [(ring[k][1][c] + ring[k + 1][1][c]) / 2 for c in range(3)]
        tri(quad[0], quad[2], quad[3], mid)
        tri(quad[0], quad[3], quad[1], mid)
    for end in (-1, 1):
        n = [0.0, 0.0, 0.0]
        n[a] = float(end)
        first = len(pos) // 3
        for p, _, _ in ring[:-1]:
            q = list(p)
            q[a] = end * half[a]
            vertex(q, n, [q[u] + half[u], q[v] + half[v]])
        for k in range(1, segments - 1):
            tri(first, first + k, first + k + 1, n)
    return pos, nrm, uv, idx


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
            m = {"name": name, "pbrMetallicRoughness": {
                "baseColorFactor": rgb + [1.0], "metallicFactor": 0.0, "roughnessFactor": 0.8}}
            if "emission" in spec:
                m["emissiveFactor"] = [linear(c) for c in spec["emission"]]
            self.doc["materials"].append(m)
            self.materials[name] = len(self.doc["materials"]) - 1
        return self.materials[name]

    def box_mesh(self, size, material):
        key = (tuple(round(v, 5) for v in size), material)
        if key not in self.meshes:
            self.add_mesh(key, "Box %.2fx%.2fx%.2f" % tuple(size), box_geometry(size), material)
        return self.meshes[key]

    def cylinder_mesh(self, size, material, axis, segments):
        key = ("cylinder", axis, segments, tuple(round(v, 5) for v in size), material)
        if key not in self.meshes:
            self.add_mesh(key, "Cylinder %.2fx%.2fx%.2f" % tuple(size), cylinder_geometry(size, axis, segments), material)
        return self.meshes[key]

    def merged_mesh(self, name, geometries, material):
        """One mesh of several shapes, each moved by its offset (glTF frame)."""
        pos, nrm, uv, idx = [], [], [], []
        for (p, n, t, i), offset in geometries:
            base = len(pos) // 3
            pos += [p[k] + offset[k % 3] for k in range(len(p))]
            nrm += n
            uv += t
            idx += [base + j for j in i]
        return self.add_mesh(("merged", len(self.doc["meshes"])), name, (pos, nrm, uv, idx), material)

    def add_mesh(self, key, name, geometry, material):
        pos, nrm, uv, idx = geometry
        prim = {"attributes": {"POSITION": self.accessor(pos, 3, 5126, "VEC3", 34962, True),
                               "NORMAL": self.accessor(nrm, 3, 5126, "VEC3", 34962),
                               "TEXCOORD_0": self.accessor(uv, 2, 5126, "VEC2", 34962)},
                "indices": self.accessor(idx, 1, 5123, "SCALAR", 34963), "material": material}
        self.doc["meshes"].append({"name": name, "primitives": [prim]})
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


def gltf_yaw(degrees):
    """The game's turn about +Y as a glTF rotation (its frame is mirrored)."""
    half = math.radians(degrees) / 2
    return [0.0, r(-math.sin(half)), 0.0, r(math.cos(half))]


def extras_of(spec, mat, collide):
    extras = {"collider": "box" if collide else "none"}
    if "file" in mat:
        changes = {k: v for k, v in mat.items() if k != "file"}
        extras["material"] = dict({"file": mat["file"]}, **changes) if changes else mat["file"]
    for key in ("layer", "tag"):
        if key in spec:
            extras[key] = spec[key]
    return extras


def geometry_of(p, size):
    if p.get("shape", "box") == "box":
        return box_geometry(size)
    return cylinder_geometry(size, p["axis"], p["segments"])


def build(name, spec, materials):
    if spec.get("kind") not in KINDS:
        sys.exit("%s: kind must be one of %s" % (name, ", ".join(sorted(KINDS))))
    glb = Glb()
    root = {"name": spec.get("name", name.replace("_", " ").title())}
    if spec.get("turn"):
        root["rotation"] = gltf_yaw(spec["turn"])  # the whole piece turned, e.g. to face -Z like the rest
    root = glb.node(root)
    groups = {}  # (group, material): the shapes drawn as one mesh
    for p in KINDS[spec["kind"]](spec):
        size = [b - a for a, b in zip(p["lo"], p["hi"])]
        centre = centre_of(p)
        if p["material"] not in materials:
            sys.exit("%s: unknown material '%s'" % (name, p["material"]))
        if "group" in p:
            groups.setdefault((p["group"], p["material"]), []).append((geometry_of(p, size), [-centre[0], centre[1], centre[2]]))
            continue
        mat = materials[p["material"]]
        material = glb.material(p["material"], mat)
        if p.get("shape", "box") == "box":
            mesh = glb.box_mesh(size, material)
        else:
            mesh = glb.cylinder_mesh(size, material, p["axis"], p["segments"])
        n = {"name": p["name"], "mesh": mesh, "translation": [r(-centre[0]), r(centre[1]), r(centre[2])],
             "extras": extras_of(spec, mat, p.get("collide", True) and spec.get("colliders", True))}
        if "yaw" in p:
            n["rotation"] = gltf_yaw(p["yaw"])
        glb.node(n, root)
    # Many small things (books, jars) in one material are one mesh, so they
    # cost one draw, not dozens.
    for i, ((group, m), shapes) in enumerate(groups.items()):
        mesh = glb.merged_mesh(group, shapes, glb.material(m, materials[m]))
        glb.node({"name": "%s %d" % (group, i + 1), "mesh": mesh, "extras": extras_of(spec, materials[m], False)}, root)
    return glb.bytes()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    desc_path = sys.argv[1]
    desc = json.load(open(desc_path))
    out = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(desc_path)), desc["output"]))
    os.makedirs(out, exist_ok=True)
    for name, spec in desc["pieces"].items():
        if "turn" in desc and "turn" not in spec:
            spec = dict(spec, turn=desc["turn"])
        with open(os.path.join(out, name + ".glb"), "wb") as f:
            f.write(build(name, spec, desc["materials"]))
        print("wrote", os.path.join(out, name + ".glb"))


if __name__ == "__main__":
    main()
