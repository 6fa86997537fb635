#!/usr/bin/env python3
"""Writes levels/house, the game's house, from the description in plan.py:

    python3 tools/housegen/housegen.py

level.json      every object of the level: the rooms of both floors, the
                stairs, garage and laboratory, furniture, lamps, doors, the
                story's objects, the enemy and its hiding places, the player,
                the screens, the HUD and the services
items/          the item descriptions (the prompt's Persian titles)
ui/             UI sprites: buttons, lock faces, grid tiles, the child's drawing
enemy/          the enemy's figure, the bullet template
voice/voices.json  every spoken line (key -> text); speak them with
                tools/voicegen (cmake --build <dir> --target generate-house-voices)

Furniture, materials and sounds that the kit has not made yet are left out or
stand in as plain boxes, so the level loads at every stage; run this again
once they exist.
"""
import json
import math
import os
import re
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "levelkit"))
sys.path.insert(0, HERE)
import levelkit as kit  # noqa: E402
from levelkit import call, mat, mesh, solid  # noqa: E402
import plan  # noqa: E402
from story import VOICES, WORDS, TASKS, BAG  # noqa: E402

OUT = os.path.join(ROOT, "levels", "house")
T = 0.1  # wall thickness on each side of a room's edge
PLAYER = "/Player"
GUN = PLAYER + "/Head/Camera/Gun"
W = "/World Objects/"
DOORS = "/Doors/"
HUD_SLOTS = "/World HUD/Bag/"

# Plain colours that stand in for the kit's shared materials until they exist.
FALLBACK = {
    "wallpaper_hall": [0.5, 0.44, 0.36], "wallpaper_living": [0.46, 0.36, 0.3], "wallpaper_child": [0.42, 0.5, 0.56],
    "plaster": [0.66, 0.64, 0.6], "wood_floor": [0.4, 0.28, 0.2], "carpet": [0.4, 0.12, 0.1],
    "kitchen_tile": [0.58, 0.6, 0.58], "bath_tile": [0.56, 0.64, 0.68], "concrete": [0.4, 0.4, 0.38],
    "brick": [0.46, 0.28, 0.22], "lab_tile": [0.72, 0.75, 0.75], "metal": [0.6, 0.6, 0.62], "fabric": [0.34, 0.3, 0.38],
}
DARK_WOOD = mat([0.28, 0.18, 0.12], specular=0.3)
WOOD = mat([0.45, 0.32, 0.22], specular=0.3)
METAL = mat([0.75, 0.72, 0.66], specular=1.0)
BRASS = mat([0.85, 0.68, 0.3], specular=1.0)
GLASS = mat([0.05, 0.07, 0.12], emission=[0.02, 0.04, 0.09], specular=1.0)


def exists(path):
    return os.path.isfile(os.path.join(OUT, path))


def material(name, tiling=None):
    """The kit's shared material file when it exists, else a plain colour."""
    if exists("materials/%s.json" % name):
        m = {"file": "materials/%s.json" % name}
        if tiling:
            m["tiling"] = tiling
        return m
    return mat(FALLBACK[name], specular=0.6 if "tile" in name else 0.1)


def sound(path):
    """An asset path of a sound the kit has made, or None."""
    return path if exists(path) else None


def sounds(*paths):
    return [p for p in paths if exists(p)]


def with_sound(fields, **named):
    """fields with each named sound that exists."""
    out = dict(fields)
    for k, v in named.items():
        if v and exists(v):
            out[k] = v
    return out


def item(name, key, title):
    return kit.write_item(os.path.join(OUT, "items"), "items/", name, key, title)


# ---- rooms ------------------------------------------------------------------------

def wall_line(line):
    axis, c = line.split("=")
    return axis, float(c)


def openings_on(y, axis, c, lo, hi):
    found = []
    for o_y, line, at, width, height in plan.OPENINGS.values():
        if o_y == y and wall_line(line) == (axis, c) and lo < at < hi:
            found.append((at, width, height))
    return sorted(found)


def windows_on(y, axis, c, lo, hi):
    return [(at, width) for w_y, line, at, width in plan.WINDOWS if w_y == y and wall_line(line) == (axis, c)
            and lo < at < hi]


def wall_run(name, axis, inner, outer, lo, hi, y, h, openings, m):
    """The boxes of one wall between lo and hi along it, cut by openings."""
    parts, start = [], lo
    span = lambda a, b, y0, y1: ([a, y0, min(inner, outer)], [b, y1, max(inner, outer)]) if axis == "z" else \
        ([min(inner, outer), y0, a], [max(inner, outer), y1, b])
    for i, (at, width, height) in enumerate(openings):
        a, b = at - width / 2, at + width / 2
        if a > start + 0.01:
            parts.append(kit.box("%s %d" % (name, len(parts)), *span(start, a, y, y + h), m))
        parts.append(kit.box("%s Lintel %d" % (name, i), *span(a, b, y + height, y + h), m))
        start = b
    if hi > start + 0.01:
        parts.append(kit.box("%s %d" % (name, len(parts)), *span(start, hi, y, y + h), m))
    return parts


def window(name, axis, face, inward, at, width, y):
    """A dark pane with a frame on the wall's inner face."""
    d = face + inward * 0.01
    pos = [at, y + 1.55, d] if axis == "z" else [d, y + 1.55, at]
    size = [width, 1.2, 0.02] if axis == "z" else [0.02, 1.2, width]
    frame = [width + 0.12, 1.32, 0.015] if axis == "z" else [0.015, 1.32, width + 0.12]
    back = [pos[0] - (0.004 * inward if axis == "x" else 0), pos[1], pos[2] - (0.004 * inward if axis == "z" else 0)]
    return {"name": name, "children": [mesh("Frame", kit.r(back), frame, mat([0.82, 0.8, 0.74], specular=0.2)),
                                       mesh("Pane", kit.r(pos), size, GLASS)]}


def floor_rects(name, x0, z0, x1, z1):
    """The floor of a room, without the stairwell when it lies over it."""
    wx0, wz0, wx1, wz1 = plan.WELL
    if name != "Landing":
        return [(x0, z0, x1, z1)]
    return [(x0, z0, x1, wz0), (wx1, wz0, x1, wz1), (x0, wz1, x1, z1)]


def ceiling_rects():
    """The ground floor's ceilings over the whole house, without the stairwell."""
    wx0, wz0, wx1, wz1 = plan.WELL
    return [(-10, -6, 4, wz0), (-10, wz0, wx0, wz1), (wx1, wz0, 4, wz1), (-10, wz1, 4, 6)]


def room(name, spec):
    x0, z0, x1, z1, y, h, floor, walls, layer = spec
    wm = material(walls)
    parts = []
    for i, (a0, b0, a1, b1) in enumerate(floor_rects(name, x0, z0, x1, z1)):
        parts.append(kit.box("Floor %d" % i if i else "Floor", [a0, y - 0.1, b0], [a1, y, b1],
                             material(floor, [round((a1 - a0) / 2, 1), round((b1 - b0) / 2, 1)]), layer))
    sides = [("South", "z", z0, z0 + T, x0, x1, 1), ("North", "z", z1, z1 - T, x0, x1, -1),
             ("West", "x", x0, x0 + T, z0 + T, z1 - T, 1), ("East", "x", x1, x1 - T, z0 + T, z1 - T, -1)]
    for side, axis, c, inner, lo, hi, inward in sides:
        parts += wall_run("Wall " + side, axis, inner, c, lo, hi, y, h, openings_on(y, axis, c, lo, hi), wm)
        for j, (at, width) in enumerate(windows_on(y, axis, c, lo, hi)):
            parts.append(window("Window %s %d" % (side, j), axis, inner, inward, at, width, y))
    if y > 0 or name in ("Garage", "Laboratory"):
        parts.append(kit.box("Ceiling", [x0, y + h, z0], [x1, y + h + 0.1, z1], material("plaster")))
    return {"name": name, "children": parts}


def stairs():
    s = plan.STAIRS
    carpet = material("carpet")
    steps = [kit.box("Step %d" % i, [s["x0"], 0, s["z0"] + s["run"] * i],
                     [s["x1"], s["rise"] * (i + 1), s["z0"] + s["run"] * (i + 1)], carpet, "Carpet", shadows=True)
             for i in range(s["steps"])]
    wx0, wz0, wx1, wz1 = plan.WELL
    rail = mat([0.3, 0.2, 0.14], specular=0.4)
    top = plan.UPPER
    steps += [kit.box("Rail East", [wx1, top, wz0], [wx1 + 0.06, top + 1.0, wz1], rail, shadows=True),
              kit.box("Rail South", [wx0 + T, top, wz0 - 0.06], [wx1 + 0.06, top + 1.0, wz0], rail, shadows=True),
              banister(s, rail)]
    return {"name": "Stairs", "children": steps}


def banister(s, rail):
    """A rail 0.9 m above the step noses along the open side."""
    run, rise = s["steps"] * s["run"], s["steps"] * s["rise"]
    angle = math.degrees(math.atan2(rise, run))
    centre = [s["x1"] + 0.03, rise / 2 + 0.9, s["z0"] + run / 2]
    return {"name": "Banister", "position": kit.r(centre), "rotation": [round(-angle, 2), 0, 0],
            "scale": [0.06, 0.06, round(math.hypot(run, rise), 3)],
            "components": [{"type": "MeshRenderer", "primitive": "Box", "material": rail}]}


def ceilings():
    plaster = material("plaster")
    return {"name": "Ceilings", "children": [
        kit.box("Ceiling %d" % i, [a0, plan.STOREY, b0], [a1, plan.UPPER - 0.1, b1], plaster)
        for i, (a0, b0, a1, b1) in enumerate(ceiling_rects())] + [
        kit.box("Roof", [-10, plan.UPPER + plan.STOREY, -6], [4, plan.UPPER + plan.STOREY + 0.1, 6], plaster)]}


def floor_y(room_name):
    return plan.ROOMS[room_name][4]


def furniture():
    counts = {}
    out = []
    for room_name, model, x, z, turn, size, color in plan.FURNITURE:
        counts[model] = counts.get(model, 0) + 1
        name = "%s %s %d" % (room_name, model.replace("_", " "), counts[model])
        y = floor_y(room_name)
        if exists("models/%s.glb" % model):
            # The kit's pieces face +Z, as the plan's turns expect.
            o = {"name": name, "model": "models/%s.glb" % model, "position": kit.r([x, y, z])}
        else:
            o = kit.boxc(name, [x, y + size[1] / 2, z], size, mat(color, specular=0.2), shadows=True)
        if turn:
            o["rotation"] = [0, turn, 0]
        out.append(o)
    return {"name": "Furniture", "children": out}


def lamps():
    out = []
    for room_name, x, y, z, color, intensity, rng in plan.LAMPS:
        base = floor_y(room_name)
        out.append(kit.light(room_name + " Lamp", kit.r([x, base + y, z]), color, intensity, rng))
    return {"name": "Lamps", "children": out}


# ---- doors ---------------------------------------------------------------------------

def door(opening, on_interact_extra=()):
    """A door in its opening, hinged on one side: the pivot turns (0, -90, 0)
    shut and (0, 0, 0) open. The leaf is a kinematic body (so the navigation
    mesh runs through the doorway); on doors the enemy may use, a trigger
    tagged "Door", 0.2 m either side of the leaf, swings them when it walks
    into them shut. Open, the leaf stands beside the doorway, out of the
    enemy's way, so it does not shut them again as it walks through."""
    y, line, at, width, height = plan.OPENINGS[opening]
    name, title, locked, swing, enemy = plan.DOORS[opening]
    axis, c = wall_line(line)
    leaf_w = width - 0.04
    pos = [at, y, c] if axis == "z" else [c, y, at]
    # Local x runs along the doorway and local +Z points where the leaf swings;
    # the hinge is on the +x jamb.
    turn = {("z", 1): 0, ("z", -1): 180, ("x", 1): 90, ("x", -1): -90}[(axis, swing)]
    comps = [{"type": "BoxCollider", "size": [0.05, height - 0.03, leaf_w]}]
    if enemy:
        comps.append({"type": "BoxCollider", "isTrigger": True, "size": [0.4, height - 0.03, leaf_w]})
    comps += [{"type": "RigidBody", "isKinematic": True, "useGravity": False},
              with_sound({"type": "Door", "doorPivot": "..", "duration": 0.9, "locked": locked,
                          "Data": item(re.sub(r"\W+", "_", name.lower()), re.sub(r"\W+", "_", name.lower()), title),
                          "onInteract": [call(".", "Door.RotateDoor"), *on_interact_extra]},
                         OpenDoorClip="sounds/sfx/door_open.ogg")]
    leaf = {"name": "Leaf", "position": [0, round((height - 0.03) / 2, 3), leaf_w / 2], "components": comps,
            "children": [mesh("Panel", [0, 0, 0], [0.045, height - 0.03, leaf_w], material_wood()),
                         mesh("Knob", [0.05, -0.05, leaf_w / 2 - 0.1], [0.06, 0.06, 0.06], BRASS, "Sphere"),
                         mesh("Knob Back", [-0.05, -0.05, leaf_w / 2 - 0.1], [0.06, 0.06, 0.06], BRASS, "Sphere")]}
    if enemy:
        leaf["tag"] = "Door"
    frame = [mesh("Jamb L", [-width / 2 - 0.04, height / 2, 0], [0.08, height, 0.26], DARK_WOOD),
             mesh("Jamb R", [width / 2 + 0.04, height / 2, 0], [0.08, height, 0.26], DARK_WOOD),
             mesh("Head", [0, height + 0.04, 0], [width + 0.16, 0.08, 0.26], DARK_WOOD)]
    return {"name": name, "position": kit.r(pos), "rotation": [0, turn, 0], "children": [
        {"name": "Pivot", "position": [width / 2 - 0.02, 0, 0], "rotation": [0, -90, 0], "children": [leaf]},
        *frame]}


def material_wood():
    return material("wood_floor") if exists("materials/wood_floor.json") else DARK_WOOD


def door_path(opening):
    return DOORS + plan.DOORS[opening][0] + "/Pivot/Leaf"


def doors():
    complete_door = [call("/Story/Tasks", "TaskSystem.CompleteTask", "door")]
    out = []
    for opening in plan.DOORS:
        # The front door stays locked: it rattles whenever it is tried.
        out.append(door(opening, play("Locked") if opening == "front" else complete_door))
    return {"name": "Doors", "children": out}


# ---- the story's objects ----------------------------------------------------------------

def slot_on_pick_up(slot, obj):
    return [call(HUD_SLOTS + slot, "InventoryItemGui.SetItem", obj), call(HUD_SLOTS + slot, "SceneObject.SetActive", True)]


def potion_mesh(color):
    return [mesh("Glass", [0, 0.08, 0], [0.08, 0.08, 0.08], mat(color, specular=1.0, emission=[c * 0.25 for c in color]),
                 "Cylinder"),
            mesh("Neck", [0, 0.19, 0], [0.03, 0.03, 0.03], mat([0.8, 0.8, 0.78], specular=1.0), "Cylinder")]


def potion(name, pos, data, color, on_picked_up, active=True):
    o = {"name": name, "position": kit.r(pos),
         "components": [{"type": "BoxCollider", "center": [0, 0.11, 0], "size": [0.16, 0.26, 0.16]},
                        {"type": "Potion", "Data": data, "onPickedUp": on_picked_up}],
         "children": potion_mesh(color)}
    if not active:
        o["active"] = False
    return o


def ingredient_found():
    # One step of the count per find, whichever is found first: the later
    # keys are tried first, so only the current one advances.
    return [call("/Story/Tasks", "TaskSystem.CompleteTask", k) for k in ("ingredient3", "ingredient2", "ingredient1")]


def chest_and_battery():
    x, z = -7.6, -0.6
    battery = {"name": "Battery", "position": [x, 0.14, z], "rotation": [0, 25, 0],
               "components": [{"type": "BoxCollider", "size": [0.22, 0.12, 0.12]},
                              {"type": "Battery", "Data": item("battery", "Battery", "باتری"),
                               "onPickedUp": slot_on_pick_up("Battery Slot", W + "Battery") +
                               [call("/Story/Tasks", "TaskSystem.CompleteTask", "battery")]}],
               "children": [mesh("Cell", [0, 0, 0], [0.08, 0.1, 0.08], mat([0.15, 0.3, 0.75], specular=0.7), "Cylinder",
                                 rot=[0, 0, 90]),
                            mesh("Tip", [0.11, 0, 0], [0.03, 0.02, 0.03], METAL, "Cylinder", rot=[0, 0, 90])]}
    base = {"name": "Chest Base", "position": [x, 0, z], "children": [
        solid("Bottom", [0, 0.04, 0], [0.9, 0.08, 0.55], DARK_WOOD),
        solid("Front", [0, 0.25, -0.25], [0.9, 0.42, 0.05], DARK_WOOD),
        solid("Back", [0, 0.25, 0.25], [0.9, 0.42, 0.05], DARK_WOOD),
        solid("Left", [-0.43, 0.25, 0], [0.05, 0.42, 0.5], DARK_WOOD),
        solid("Right", [0.43, 0.25, 0], [0.05, 0.42, 0.5], DARK_WOOD)]}
    chest = {"name": "Chest", "position": [x, 0, z],
             "components": [{"type": "BoxCollider", "center": [0, 0.3, 0], "size": [0.94, 0.6, 0.6]},
                            with_sound({"type": "Chest", "Data": item("chest", "chest", "صندوق")},
                                       openSfx="sounds/sfx/chest_open.ogg")],
             "children": [mesh("Lid", [0, 0.5, 0], [0.94, 0.1, 0.6], DARK_WOOD),
                          mesh("Band", [0, 0.5, 0], [0.12, 0.11, 0.61], BRASS),
                          mesh("Lock", [0, 0.42, -0.3], [0.1, 0.12, 0.03], BRASS)]}
    return [base, battery, chest]


def kitchen_drawers():
    # Left ajar with the key glinting inside, so a phone (which cannot slide
    # drawers) still reaches it; the keyboard slides it further out.
    key = kit.main_key(item("mainkey", "mainkey", "کلید اصلی"),
                       slot_on_pick_up("Key Slot", W + "Kitchen Drawers/Drawer/Main Key") +
                       [call("/Story/Tasks", "TaskSystem.CompleteTask", "chest")], BRASS)
    return kit.drawer_cabinet("Kitchen Drawers", [-5.4, 0, 2.6], [0, 180, 0], item("drawer", "drawer", "کشو"), [key],
                              WOOD, DARK_WOOD, METAL, pulled=0.2,
                              sounds=with_sound({}, openClip="sounds/sfx/drawer_open.ogg",
                                                closeClip="sounds/sfx/drawer_close.ogg"))


def grid_device():
    targets = {int(t) for t in plan.GRID_TARGETS.split("-")}
    kit.write_png(os.path.join(OUT, "ui", "grid_hint.png"), *kit.grid_hint(targets))
    y = plan.UPPER
    grid = with_sound({"type": "KidKeySystem", "content": "/World HUD/Grid Panel/Content",
                       "returnBtn": "/World HUD/Grid Panel/Close",
                       "targetIndices": plan.GRID_TARGETS, "kidPanel": "/World HUD/Grid Panel",
                       "Data": item("grid", "grid", "دستگاه کلید"),
                       "solvedEvent": [
                           call(W + "Code Board", "SceneObject.SetActive", True),
                           call(door_path("study"), "Door.SetLocked", False),
                           call("/World HUD/Grid Panel", "SceneObject.SetActive", False),
                           call("/Story/Dialogs", "DialogSystem.PlayDialog", "Code"),
                           call("/Story/Tasks", "TaskSystem.CompleteTask", "grid"),
                           *play("Grid Solved")]},
                      tapSFX="sounds/sfx/keygrid_tile.ogg", batteryInSFX="sounds/sfx/battery_insert.ogg")
    device = kit.grid_device([-9.88, y + 1.35, -3.2], [0, 90, 0], 0.12, grid)
    drawing = mesh("Child's Drawing", [-9.885, y + 1.45, -1.9], [0.01, 0.45, 0.45],
                   mat([1, 1, 1], texture="ui/grid_hint.png"))
    board = {"name": "Code Board", "active": False, "position": [-9.87, y + 1.5, -4.6], "rotation": [0, -90, 0],
             "scale": [0.004, 0.004, 0.004],
             "components": [{"type": "Canvas", "worldSpace": True, "worldSize": [300, 120]}],
             "children": [{"name": "Back", "components": [kit.full(), {"type": "UiImage", "color": [0.05, 0.12, 0.06, 0.9]}]},
                          kit.label("Digits", plan.LAB_CODE, 90, color=[0.5, 1.0, 0.6, 1])]}
    return [device, drawing, board]


def lock_pad():
    return {"name": "Lock Pad", "position": [8.1, 1.3, 1.86],
            "components": [{"type": "BoxCollider", "size": [0.2, 0.28, 0.06]},
                           {"type": "InteractableObject", "Data": item("lockpad", "lockpad", "قفل رمزدار"),
                            "intract": [call("/World HUD/Lock Panel", "SceneObject.SetActive", True)]},
                           {"type": "MeshRenderer", "primitive": "Box", "material": mat([0.15, 0.15, 0.16], specular=0.8)}],
            "children": [mesh("Screen", [0, 0.05, -0.035], [0.14, 0.08, 0.01],
                              mat([0.1, 0.2, 0.1], emission=[0.1, 0.35, 0.15]))]}


CASSETTE_VIEW = ([0.5, plan.UPPER + 1.8, -3.2], [20, 143, 0])


def cassette(message_length):
    y = plan.UPPER
    cam_at, cam_rot = CASSETTE_VIEW
    # A slow push in on the desk while the professor speaks, then a turn to the
    # study's door as his message ends.
    timeline = {"duration": round(message_length, 2), "tracks": [
        {"kind": "active", "target": "/Story/Cassette Camera",
         "keys": [{"time": 0, "active": True}, {"time": round(message_length - 0.1, 2), "active": False}]},
        {"kind": "transform", "target": "/Story/Cassette Camera", "keys": [
            {"time": 0, "position": cam_at, "rotation": cam_rot, "ease": "InOutSine"},
            {"time": round(message_length * 0.75, 2), "position": [1.5, y + 1.5, -4.2], "rotation": [26, 151, 0],
             "ease": "InOutSine"},
            {"time": round(message_length * 0.95, 2), "position": [1.2, y + 1.6, -4.0], "rotation": [5, 294, 0]}]},
        # The desk lamp comes on with the tape and stays on.
        {"kind": "active", "target": W + "Desk Lamp", "keys": [{"time": 0, "active": True}]},
        {"kind": "active", "target": W + "Cassette/Play Light", "keys": [{"time": 0, "active": True},
                                                                        {"time": round(message_length, 2), "active": False}]},
    ]}
    player = {"name": "Cassette", "position": [1.9, y + 0.81, -5.45], "rotation": [0, 180, 0],
              "components": [{"type": "BoxCollider", "size": [0.36, 0.12, 0.2]},
                             {"type": "Caset", "Data": item("cassette", "cassette", "ضبط صوت"),
                              "envSound": "./Ambient", "professorSound": "./Speaker", "director": "../Cassette Cutscene"}],
              "children": [mesh("Body", [0, 0, 0], [0.36, 0.12, 0.2], mat([0.12, 0.11, 0.1], specular=0.5)),
                           mesh("Handle", [0, 0.075, -0.05], [0.3, 0.02, 0.03], METAL),
                           mesh("Left Reel", [-0.07, 0.02, 0.101], [0.06, 0.06, 0.005], mat([0.8, 0.78, 0.7]), "Cylinder",
                                rot=[90, 0, 0]),
                           mesh("Right Reel", [0.07, 0.02, 0.101], [0.06, 0.06, 0.005], mat([0.8, 0.78, 0.7]), "Cylinder",
                                rot=[90, 0, 0]),
                           {"name": "Play Light", "active": False, "position": [0.14, 0.045, 0.101],
                            "children": [mesh("Lamp", [0, 0, 0], [0.02, 0.02, 0.01], mat([1, 0.2, 0.1], emission=[2, 0.3, 0.1])),
                                         {"name": "Glow", "position": [0, 0, 0.05], "components": [
                                             {"type": "Light", "lightType": "Point", "color": [1, 0.3, 0.2],
                                              "intensity": 0.5, "range": 1.2}]}]},
                           {"name": "Ambient", "components": [with_sound(
                               {"type": "AudioSource", "loop": True, "volume": 0.3, "spatialBlend": 1, "minDistance": 1,
                                "maxDistance": 6, "rolloff": "Linear", "playOnEnable": True}, clip="sounds/tones/house.ogg")]},
                           {"name": "Speaker", "components": [with_sound(
                               {"type": "AudioSource", "volume": 1, "spatialBlend": 0.6, "minDistance": 2,
                                "maxDistance": 12}, clip="voice/cassette.ogg")]}]}
    lamp = {"name": "Desk Lamp", "active": False, "position": [2.6, y + 1.25, -5.5], "children": [
        mesh("Shade", [0, 0, 0], [0.22, 0.16, 0.22], mat([0.9, 0.75, 0.5], emission=[0.9, 0.6, 0.3]), "Cylinder"),
        {"name": "Glow", "components": [{"type": "Light", "lightType": "Point", "color": [1.0, 0.68, 0.4],
                                         "intensity": 2.5, "range": 6.0}]}]}
    return [player, lamp,
            {"name": "Cassette Cutscene", "components": [{"type": "CutsceneDirector", "timeline": timeline}]}]


def garage_scare():
    shelf = {"name": "Fallen Shelf", "active": False, "position": [9.0, 0.45, -3.0], "rotation": [0, 20, 72],
             "children": [solid("Frame", [0, 0, 0], [1.8, 0.45, 0.5], mat([0.3, 0.3, 0.31], specular=0.5)),
                          solid("Box A", [0.4, 0.3, 0.6], [0.4, 0.3, 0.35], mat([0.55, 0.45, 0.3])),
                          solid("Box B", [-0.5, 0.25, 0.7], [0.35, 0.3, 0.4], mat([0.5, 0.42, 0.28]))]}
    crash = {"name": "Crash", "position": [9.0, 1.0, -3.0],
             "components": [with_sound({"type": "AudioSource", "volume": 1, "spatialBlend": 0.8, "maxDistance": 20},
                                       clip="sounds/sfx/door_close.ogg")]}
    trigger = {"name": "Garage Trigger", "layer": "IgnoreRay", "position": [4.8, 1.2, -3.5],
               "components": [{"type": "BoxCollider", "isTrigger": True, "size": [0.8, 2.2, 1.2]},
                              {"type": "ObjectCollisionHandler", "onCollide": [
                                  call(W + "Fallen Shelf", "SceneObject.SetActive", True),
                                  *([call(W + "Crash", "AudioSource.Play")] if exists("sounds/sfx/door_close.ogg") else []),
                                  call("/Story/Dialogs", "DialogSystem.PlayDialog", "Garage"),
                                  call(W + "Garage Trigger", "SceneObject.SetActive", False)]}]}
    return [shelf, crash, trigger]


def ingredients():
    y = plan.UPPER
    return [potion("Red Potion", [0.35, y + 0.9, 5.6], item("redpotion", "redpotion", "معجون قرمز"), [0.75, 0.12, 0.1],
                   slot_on_pick_up("Red Slot", W + "Red Potion") + ingredient_found() + play("Potion")),
            potion("Blue Potion", [1.3, 0.9, 5.6], item("bluepotion", "bluepotion", "معجون آبی"), [0.15, 0.3, 0.8],
                   slot_on_pick_up("Blue Slot", W + "Blue Potion") + ingredient_found() + play("Potion")),
            potion("Herb", [9.3, 0.92, -0.6], item("greenpotion", "greenpotion", "گیاه سبز"), [0.15, 0.65, 0.2],
                   slot_on_pick_up("Herb Slot", W + "Herb") + ingredient_found() + play("Potion"))]


EVENT_SOUNDS = {"Click": "sounds/sfx/ui_click.ogg", "Potion": "sounds/sfx/potion_pickup.ogg",
                "Grid Solved": "sounds/sfx/keygrid_solved.ogg", "Lock Open": "sounds/sfx/codelock_open.ogg",
                "Locked": "sounds/sfx/door_locked.ogg", "Hide Exit": "sounds/sfx/hide_exit.ogg",
                "Brew": "sounds/sfx/lab_brew.ogg"}


def play(name):
    """The events that play one of the event sounds (none until the kit made it)."""
    return [call(W + "Event Sounds/" + name, "AudioSource.Play")] if exists(EVENT_SOUNDS[name]) else []


def event_sounds():
    # Sounds of moments whose objects have no sound of their own, played by
    # the event lists of buttons, tasks and puzzles.
    return {"name": "Event Sounds", "children": [
        {"name": n, "components": [{"type": "AudioSource", "clip": c}]} for n, c in EVENT_SOUNDS.items() if exists(c)]}


def world_objects(message_length):
    help_points = [
        kit.help_point("Chest Help", [-7.6, 1.1, -0.6], "صندوق", scale=0.002),
        kit.help_point("Key Help", [-5.5, 1.35, 2.6], "کشوی آشپزخانه", scale=0.002),
        kit.help_point("Grid Help", [-9.6, plan.UPPER + 2.0, -3.2], "دستگاه کلید", scale=0.002),
        kit.help_point("Cassette Help", [1.9, plan.UPPER + 1.4, -5.3], "ضبط صوت", scale=0.002),
        kit.help_point("Hide Help", [-5.8, plan.UPPER + 2.3, 2.0], "کمد: پنهان شو", scale=0.002),
        kit.help_point("Lock Help", [8.1, 1.8, 1.6], "قفل رمزدار", scale=0.002),
        kit.help_point("Lab Help", [7.0, 1.6, 4.4], "جعبه آزمایشگاه", scale=0.002),
        kit.help_point("Pot Help", [9.2, 1.3, 6.2], "دیگ", scale=0.002),
    ]
    return {"name": "World Objects", "children": [
        {"name": "Inventory", "components": [with_sound({"type": "InventorySystem"}, pickupSfx="sounds/sfx/pickup.ogg")]},
        {"name": "Interaction Ray", "components": [{"type": "PlayerInteraction"}]},
        *chest_and_battery(), kitchen_drawers(), *grid_device(), lock_pad(), *cassette(message_length),
        *garage_scare(), *ingredients(), *help_points, event_sounds()]}


def lab():
    x, z = 7.0, 4.4
    box_obj = {"name": "Lab Box", "position": [x, 0, z],
               "components": [{"type": "BoxCollider", "center": [0, 0.45, 0], "size": [1.0, 0.9, 0.6]},
                              {"type": "LabBox", "Data": item("labbox", "labbox", "جعبه آزمایشگاه"),
                               "FinalProduct": "./Product", "Potions": ["./Display/Red", "./Display/Blue", "./Display/Boiled"],
                               "inputPotions": ["items/redpotion.json", "items/bluepotion.json", "items/boiled.json"]}],
               "children": [mesh("Body", [0, 0.45, 0], [1.0, 0.9, 0.6], mat([0.35, 0.36, 0.38], specular=0.6)),
                            mesh("Top", [0, 0.91, 0], [1.04, 0.02, 0.64], mat([0.82, 0.84, 0.86], specular=1.0)),
                            {"name": "Display", "position": [0, 0.92, 0.12], "children": [
                                {"name": n, "position": [px, 0, 0], "active": False, "children": potion_mesh(c)}
                                for n, px, c in (("Red", -0.3, [0.75, 0.12, 0.1]), ("Blue", -0.15, [0.15, 0.3, 0.8]),
                                                 ("Boiled", 0.0, [0.55, 0.7, 0.15]))]},
                            {"name": "Product", "active": False, "position": [0.3, 0.92, -0.1], "children": [
                                potion("Final Potion", [0, 0, 0], item("finalpotion", "finalpotion", "معجون نهایی"),
                                       [0.85, 0.75, 0.2], slot_on_pick_up("Final Slot", "/Lab/Lab Box/Product/Final Potion") +
                                       [call("/Story/Tasks", "TaskSystem.CompleteTask", "potion")])]}]}
    pot = {"name": "Potion Pot", "position": [9.25, 0.9, 6.2],
           "components": [{"type": "BoxCollider", "center": [0, 0.18, 0], "size": [0.5, 0.36, 0.5]},
                          {"type": "PotionPot", "Data": item("potionpot", "potionpot", "دیگ جوشاندن"),
                           "potionOrder": ["items/greenpotion.json"], "successPotion": "./Boiled Potion",
                           "successPotionPosition": "./Rim",
                           "onComplate": [call("/Story/Tasks", "TaskSystem.CompleteTask", "pot"),
                                          *([call("./Steam", "AudioSource.Play")] if exists("sounds/sfx/lab_brew.ogg") else [])]}],
           "children": [mesh("Kettle", [0, 0.15, 0], [0.45, 0.3, 0.45], mat([0.2, 0.2, 0.22], specular=0.8), "Cylinder"),
                        mesh("Brew", [0, 0.3, 0], [0.38, 0.01, 0.38], mat([0.3, 0.6, 0.1], emission=[0.2, 0.5, 0.05]),
                             "Cylinder"),
                        {"name": "Rim", "position": [-0.45, 0.0, 0]},
                        {"name": "Steam", "components": [with_sound({"type": "AudioSource", "spatialBlend": 1},
                                                                    clip="sounds/sfx/lab_brew.ogg")]},
                        potion("Boiled Potion", [0, 0, 0], item("boiled", "boiled", "جوشانده"), [0.55, 0.7, 0.15],
                               [call(HUD_SLOTS + "Boiled Slot", "SceneObject.SetActive", True)] +
                               [call("/Story/Tasks", "TaskSystem.CompleteTask", "boiled")], active=False)]}
    # Beside the final potion, to be taken before the professor comes.
    gun = {"name": "Gun Pick-up", "position": [6.68, 0.93, 4.28], "rotation": [0, 20, 0],
           "components": [{"type": "BoxCollider", "size": [0.34, 0.16, 0.28], "center": [0, 0.05, 0]},
                          {"type": "GunObj", "PlayerGun": GUN, "FireBtn": "/HUD/Fire Button",
                           "Data": item("gun", "gun", "تفنگ")}],
           "children": [mesh("Barrel", [0.03, 0.03, 0], [0.035, 0.04, 0.24], mat([0.08, 0.08, 0.09], specular=0.6),
                             rot=[0, 80, 0]),
                        mesh("Grip", [-0.07, 0.02, 0.02], [0.035, 0.11, 0.05], DARK_WOOD, rot=[90, 80, 0])]}
    jars = [mesh("Jar %d" % i, [6.1 + 0.35 * i, 1.0 + 0.55 * (i % 3), 6.55], [0.12, 0.1, 0.12],
                 mat([0.3 + 0.1 * (i % 4), 0.6 - 0.1 * (i % 3), 0.3, 1], specular=1.0,
                     emission=[0.04 * (i % 3), 0.08, 0.04]), "Cylinder") for i in range(6)]
    return {"name": "Lab", "children": [box_obj, pot, gun, *jars]}


# ---- enemy, hiding places -----------------------------------------------------------------

HIDE_CLIP = "sounds/sfx/hide_enter.ogg"


def hide_place(name, pos, turn, kind, data, help_point="/World Objects/Hide Help"):
    """An upright wardrobe or cupboard (open to the front, its inside a
    "HideBox" volume) or a bed with room under it (a low one)."""
    if kind == "bed":
        hp = with_sound({"type": "HidePlace", "vertical": False, "hidePlace": "./Under", "Data": data,
                         "HelpPointObj": help_point}, hideClip=HIDE_CLIP)
        return {"name": name, "tag": "HideBox", "position": pos, "rotation": [0, turn, 0],
                "components": [{"type": "BoxCollider", "isTrigger": True, "size": [1.5, 0.45, 2.1], "center": [0, 0.23, 0]},
                               hp],
                "children": [{"name": "Under", "position": [0, 0.05, 0]},
                             solid("Mattress", [0, 0.58, 0], [1.5, 0.2, 2.05], mat([0.62, 0.58, 0.55])),
                             solid("Frame", [0, 0.45, 0], [1.6, 0.06, 2.15], DARK_WOOD),
                             solid("Headboard", [0, 0.7, -1.08], [1.6, 1.0, 0.06], DARK_WOOD),
                             mesh("Pillow", [0, 0.72, -0.8], [0.9, 0.1, 0.35], mat([0.8, 0.78, 0.74])),
                             *[mesh("Leg %d" % i, [sx * 0.75, 0.21, sz * 1.02], [0.06, 0.42, 0.06], DARK_WOOD)
                               for i, (sx, sz) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1)))]]}
    width, height = (1.2, 2.1) if kind == "wardrobe" else (0.9, 2.0)
    hp = with_sound({"type": "HidePlace", "vertical": True, "hidePlace": "./Inside", "Data": data,
                     "HelpPointObj": help_point}, hideClip=HIDE_CLIP)
    return {"name": name, "tag": "HideBox", "position": pos, "rotation": [0, turn, 0],
            "components": [{"type": "BoxCollider", "isTrigger": True, "size": [width - 0.1, height - 0.1, 0.75],
                            "center": [0, height / 2, 0]}, hp],
            "children": [{"name": "Inside", "position": [0, 0.95, -0.02]},
                         solid("Back", [0, height / 2, -0.4], [width, height, 0.05], DARK_WOOD),
                         solid("Side L", [-width / 2 + 0.02, height / 2, 0], [0.05, height, 0.8], DARK_WOOD),
                         solid("Side R", [width / 2 - 0.02, height / 2, 0], [0.05, height, 0.8], DARK_WOOD),
                         solid("Top", [0, height + 0.02, 0], [width, 0.05, 0.8], DARK_WOOD),
                         mesh("Door L", [-width / 2 + 0.2, height / 2, 0.55], [width / 2, height - 0.1, 0.03], DARK_WOOD,
                              rot=[0, -65, 0])]}


def enemy():
    model = os.path.join(ROOT, "levels", "testbed", "enemy", "enemy_model.json")
    shutil.copyfile(model, os.path.join(OUT, "enemy", "enemy_model.json"))
    agent = with_sound({"type": "Agent", "eyePosition": "./Eye", "heartBeatAudioSource": ".", "detectionRange": 6,
                        "closeRange": 2.0, "stopDistance": 1.2, "normalSpeed": 1.3, "chaseSpeed": 4.0,
                        "StartPoint": "/Hunt/Enemy Start", "DiePoint": "/Hunt/Enemy Ambush"},
                       hauntSFX="sounds/enemy/haunt.ogg", attackSFX="sounds/enemy/attack.ogg",
                       DieSFX="sounds/enemy/die.ogg")
    steps = {"name": "Steps", "components": [with_sound(
        {"type": "AudioSource", "loop": True, "volume": 0.7, "spatialBlend": 1, "minDistance": 1, "maxDistance": 14,
         "playOnEnable": True}, clip="sounds/steps/wood_1.ogg")]}
    return {"name": "Enemy", "tag": "Enemy", "active": False, "position": plan.ENEMY_SPAWN, "components": [
        {"type": "NavAgent", "speed": 1.3, "acceleration": 20, "angularSpeed": 300, "stoppingDistance": 0.3,
         "radius": 0.3, "height": 1.8},
        {"type": "CapsuleCollider", "radius": 0.25, "height": 1.8, "center": [0, 0.9, 0]},
        {"type": "RigidBody", "isKinematic": True, "useGravity": False, "mass": 70},
        with_sound({"type": "AudioSource", "loop": True}, clip="sounds/enemy/heartbeat.ogg"),
        agent], "children": [{"name": "Figure", "template": "enemy/enemy_model.json"},
                             {"name": "Eye", "position": [0, 1.65, 0.15]}]}


def hunt():
    y = plan.UPPER
    return {"name": "Hunt", "children": [
        {"name": "Enemy Start", "position": plan.ENEMY_START},
        {"name": "Enemy Spawn", "position": plan.ENEMY_SPAWN},
        # The last fight: the enemy is put here (its local position read as a
        # world position) when the final potion is taken.
        {"name": "Enemy Ambush", "position": plan.ENEMY_AMBUSH, "rotation": [0, 0, 0]},
        enemy(),
        hide_place("Wardrobe", [-5.55, y, 2.0], -90, "wardrobe", item("hide_wardrobe", "hide_wardrobe", "پنهان شدن در کمد")),
        hide_place("Bed", [-8.6, y, 4.3], 180, "bed", item("hide_bed", "hide_bed", "پنهان شدن زیر تخت")),
        hide_place("Bathroom Cupboard", [3.5, y, 3.6], -90, "cupboard",
                   item("hide_cupboard", "hide_cupboard", "پنهان شدن در گنجه")),
        hide_place("Pantry", [-9.5, 0, 1.6], 90, "cupboard", item("hide_pantry", "hide_pantry", "پنهان شدن در انباری")),
        hide_place("Garage Locker", [9.55, 0, 1.2], -90, "cupboard",
                   item("hide_locker", "hide_locker", "پنهان شدن در کمد فلزی")),
    ]}


def held_gun():
    return [{"name": "Gun", "active": False, "position": [0.22, -0.2, 0.45],
             "components": [with_sound({"type": "Gun", "reloadTime": 1.0, "GunReloadPosition": "../Gun Reload Pose",
                                        "particleSys": "../Muzzle", "bulletTemplate": "enemy/bullet.json",
                                        "firePoint": "./Fire Point", "Data": "items/gun.json",
                                        "IsInteractionActive": False},
                                       fireClip="sounds/gun/fire.ogg", reloadingClip="sounds/gun/reload.ogg")],
             "children": [{**mesh("Barrel", [0, 0.02, 0.12], [0.035, 0.04, 0.24], mat([0.08, 0.08, 0.09], specular=0.6))},
                          mesh("Grip", [0, -0.05, 0.0], [0.035, 0.11, 0.05], DARK_WOOD, rot=[-15, 0, 0]),
                          {"name": "Fire Point", "position": [0, 0.02, 0.28]}]},
            {"name": "Gun Reload Pose", "position": [0.2, -0.34, 0.35], "rotation": [35, -20, 10]}]


def bullet():
    return {"name": "Bullet", "scale": [0.03, 0.03, 0.03], "components": [
        {"type": "MeshRenderer", "primitive": "Sphere",
         "material": mat([0.8, 0.7, 0.3], emission=[1, 0.8, 0.4], emissionIntensity=2), "castShadows": False},
        {"type": "SphereCollider", "radius": 0.5},
        {"type": "RigidBody", "mass": 0.05, "useGravity": True},
        {"type": "Bullet", "force": 0.6}]}


# ---- screens, story, flow ---------------------------------------------------------------------

EYE = [plan.PLAYER_START[0], plan.PLAYER_START[1] + 0.69, plan.PLAYER_START[2]]
EYE_ROT = [0, 0, 0]
MENU_POSE = [-1.5, 2.3, -1.5]
MENU_ROT = [16, 218, 0]


def story(voices):
    dialogs = [kit.dialog(voices, k, once, folder="voice") for k, once in (
        ("Start", True), ("lockedDoor", False), ("FindKay", False), ("Battery", False), ("Code", True),
        ("Garage", True), ("findpotion", False), ("killprofesor", True), ("Lab", False), ("LabEnd", True),
        ("findDart", True), ("Hide", True), ("End", True))]
    relock = [call("/Game", "GameManager.ToggleDoors", False)] + \
        [call(door_path(o), "Door.SetLocked", True) for o in ("front", "study", "lab")]
    # What a full reset leaves as it was: put back for every start.
    fresh = [call(W + "Code Board", "SceneObject.SetActive", False),
             # The cassette's scene lit the study's lamp.
             call(W + "Desk Lamp", "SceneObject.SetActive", False),
             call(W + "Garage Trigger", "SceneObject.SetActive", True),
             call(W + "Hide Help", "SceneObject.SetActive", True)] + \
        [call(HUD_SLOTS + slot, "SceneObject.SetActive", False) for slot, _, _ in BAG]
    start_cut = kit.start_cutscene(MENU_POSE, MENU_ROT, EYE, EYE_ROT, PLAYER,
                                   [{"kind": "signal", "keys": [{"time": 0, "events": relock + fresh}]}])
    final_from = [7.0, 1.7, 3.0]
    final_cut = {"duration": 7.0, "tracks": [
        {"kind": "active", "target": "~/Final Camera", "keys": [{"time": 0, "active": True}, {"time": 7.0, "active": False}]},
        {"kind": "transform", "target": "~/Final Camera", "keys": [
            {"time": 0, "position": final_from, "rotation": [10, 180, 0], "ease": "InOutSine"},
            {"time": 6.5, "position": [5.0, 1.6, -3.5], "rotation": [6, 260, 0]}]},
        {"kind": "dialog", "keys": [{"time": 1.0, "key": "End"}]},
        {"kind": "signal", "keys": [{"time": 6.9, "events": [call("/Story/Tasks", "TaskSystem.CompleteTask", "kill")]},
                                    {"time": 7.0, "events": [call("/Screens/Win Panel", "SceneObject.SetActive", True)]}]},
    ]}
    tasks = [kit.task(k, msg, on_activate=TASK_EVENTS.get(k, {}).get("activate"),
                      on_complete=TASK_EVENTS.get(k, {}).get("complete")) for k, msg in TASKS]
    return {"name": "Story", "children": [
        {"name": "Dialogs", "components": [
            {"type": "DialogSystem", "dialogText": "/Screens/Subtitle Panel/Subtitle", "dialogAudioSoruce": "~/Dialogs",
             "dialogs": dialogs},
            with_sound({"type": "AudioSource", "loop": True, "volume": 0.35}, clip="voice/typing.ogg")]},
        {"name": "Tasks", "components": [{"type": "TaskSystem", "taskText": "/HUD/Task Panel/Task Label", "tasks": tasks}]},
        kit.camera("Menu Camera", MENU_POSE, MENU_ROT, 1, True),
        kit.camera("Glide Camera", MENU_POSE, MENU_ROT, 2, False),
        kit.camera("Final Camera", final_from, [10, 180, 0], 2, False),
        kit.camera("Cassette Camera", *CASSETTE_VIEW, 2, False),
        {"name": "Start Cutscene", "components": [{"type": "CutsceneDirector", "timeline": start_cut}]},
        {"name": "Ambush", "components": [{"type": "CutsceneDirector", "playOnEnable": False, "timeline": {
            "duration": 4.0, "tracks": [{"kind": "signal", "keys": [{"time": 4.0, "events": [
                call(ENEMY, "SceneObject.SetActive", True), call(ENEMY, "Agent.ResetPos")]}]}]}}]},
        {"name": "Final Cutscene", "components": [{"type": "CutsceneDirector", "timeline": final_cut}]},
    ]}


ENEMY = "/Hunt/Enemy"
TASK_EVENTS = {
    # The lab box used up the red and blue potions and the brew.
    "Exir": {"complete": play("Brew") + [call(HUD_SLOTS + slot, "SceneObject.SetActive", False)
                                         for slot in ("Red Slot", "Blue Slot", "Boiled Slot")]},
    # The grid took the battery when it was powered; its slot goes with it.
    "grid": {"complete": [call(HUD_SLOTS + "Battery Slot", "SceneObject.SetActive", False)]},
    # The first door used while the task is "door" stops offering itself (so
    # it plays its sound once); every door is offered again once it is done,
    # or a door the enemy swings shut could shut the player in.
    "door": {"complete": [call(door_path(o), "Interactable.SetInteractable", True) for o in plan.DOORS]},
    # The cassette's message ends: the enemy walks in.
    "Caset": {"complete": [call(ENEMY, "SceneObject.SetActive", True)]},
    # The final potion is taken: a few seconds later the enemy stands in the
    # lab's doorway for the last fight.
    "potion": {"complete": [call("/Story/Ambush", "CutsceneDirector.Play")]},
}


def route():
    """Empty markers where a player stands to use things: the walkthrough
    walks to them (a goto to a closed door would walk into its leaf), and
    through the middle of each doorway ("<door> Way")."""
    ways = []
    for opening, (name, *_rest) in plan.DOORS.items():
        y, line, at, _width, _height = plan.OPENINGS[opening]
        axis, c = wall_line(line)
        ways.append({"name": name + " Way", "position": [at, y, c] if axis == "z" else [c, y, at]})
    return {"name": "Route", "children": [{"name": n, "position": p} for n, p in plan.ROUTE.items()] + ways}


def services():
    tones = [(n, c, v) for n, c, v in (("House Tone", "sounds/tones/house.ogg", 0.35),) if exists(c)]
    s = kit.services(PLAYER, tones, "/Hunt/Enemy Ambush", nav={"agentRadius": 0.25, "agentHeight": 1.8,
                                                               "agentClimb": 0.3})
    # Room tones of the garage and the lab, heard near them.
    for name, clip, pos in (("Garage Tone", "sounds/tones/garage.ogg", [7, 1.5, -2]),
                            ("Lab Tone", "sounds/tones/lab.ogg", [7, 1.5, 4.5])):
        if exists(clip):
            s["children"].append({"name": name, "position": pos, "components": [
                {"type": "AudioSource", "clip": clip, "loop": True, "volume": 0.6, "spatialBlend": 1, "minDistance": 2,
                 "maxDistance": 9, "rolloff": "Linear", "playOnEnable": True}]})
    return s


def game():
    gm = {"type": "GameManager", "enemySpawnPosition": "/Hunt/Enemy Spawn", "hearttext": "/HUD/Lives/Count",
          "Btns": "/HUD/Run Button", "hand": PLAYER + "/Head/Camera/Hand", "MenuCamera": "/Story/Menu Camera",
          "director": "/Story/Final Cutscene", "blockGarage": W + "Fallen Shelf"}
    music = sounds(*["sounds/music/track_%d.ogg" % i for i in (1, 2, 3)])
    if music:
        gm["musicSource"] = music
    return {"name": "Game", "components": [gm]}


def adverts():
    return {"name": "Adverts", "components": [
        {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortOrder": 20},
        {"type": "RewardedAds", "watchAds": "/Screens/Lose Panel/Watch Advert", "TestAdd": True}],
        "children": [{"name": "Advert Panel", "active": False, "components": [
            kit.full(), {"type": "UiImage", "color": [0.05, 0.12, 0.3, 1]},
            {"type": "AdvertPanel", "countdown": "./Countdown", "closeButton": "./Close", "duration": 5}], "children": [
            kit.text_at("Headline", "تبلیغ", 96, (0, 120), (1400, 200)),
            {"name": "Countdown", "components": [kit.centred((0, -80), (400, 200)),
                                                  {"type": "UiText", "text": "5", "fontSize": 140, "alignment": "Center",
                                                   "verticalAlignment": "Middle", "color": [1, 1, 1, 1],
                                                   "raycastTarget": False}]},
            {"name": "Close", "components": [kit.rect((1, 1), (1, 1), (-40, -40), (120, 120), pivot=(1, 1)),
                                              {"type": "UiImage", "color": [0.85, 0.85, 0.85, 1]},
                                              {"type": "Button", "targetGraphic": "."}],
             "children": [{"name": "Label", "components": [kit.full(), {
                 "type": "UiText", "text": "X", "fontSize": 72, "alignment": "Center", "verticalAlignment": "Middle",
                 "color": [0.1, 0.1, 0.1, 1], "raycastTarget": False}]}]}]}]}


def advert_button():
    return {"name": "Watch Advert", "active": False, "components": [
        kit.centred((0, -300), (640, 110)), {"type": "UiImage", "color": [0.12, 0.32, 0.16, 1]},
        {"type": "Button", "targetGraphic": "."}], "children": [kit.label("Label", "تماشای تبلیغ: ۲ جان", 46)]}


def world_hud(faces):
    tap = sound("sounds/sfx/codelock_turn.ogg")
    lock = kit.lock_panel("/World HUD/Lock Panel", plan.LAB_CODE, faces, tap, [
        call(door_path("lab"), "Door.SetLocked", False),
        call(door_path("lab"), "Door.RotateDoor"),
        call(W + "Lock Pad", "Interactable.SetData", item("lockpad_open", "lockpad", "قفل باز شد")),
        call("/Story/Tasks", "TaskSystem.CompleteTask", "lablock"), *play("Lock Open")], "رمز در آزمایشگاه", "بستن")
    if tap is None:
        del lock["components"][3]["tapSFX"]
    grid = kit.grid_panel("/World HUD/Grid Panel", "ui/tile.png", "چهار خانه را روشن کن", "بستن")
    slots = [kit.bag_slot(name, title, color, i, "ui/tile.png") for i, (name, title, color) in enumerate(BAG)]
    # Above the in-game controls (the joystick's area covers the lower left),
    # under the menus and the lose panel.
    return {"name": "World HUD", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080],
                                                 "matchWidthOrHeight": 0.5, "sortOrder": 1}],
            "children": [kit.bag(slots, width=30 + 145 * len(slots)), lock, grid]}


def part(obj, **placed):
    """obj written as a template file of its own (its "~" paths are its own
    parts) and placed in the level."""
    name = re.sub(r"\W+", "_", obj["name"].lower())
    kit.write_json(os.path.join(OUT, "parts", name + ".json"), obj)
    return {"name": obj["name"], "template": "parts/%s.json" % name, **placed}


def ogg_seconds(path):
    """Length of an Ogg Vorbis file: the last page's granule position (the
    sample count) over the identification header's sample rate."""
    data = open(path, "rb").read()
    ident = data.index(b"\x01vorbis")
    rate = struct.unpack_from("<I", data, ident + 12)[0]
    granule = struct.unpack_from("<q", data, data.rindex(b"OggS") + 6)[0]
    return granule / rate


def message_length():
    clip = os.path.join(OUT, "voice", "cassette.ogg")
    return ogg_seconds(clip) if os.path.exists(clip) else 10.0


def main():
    for d in ("items", "ui", "enemy", "voice", "parts"):
        os.makedirs(os.path.join(OUT, d), exist_ok=True)
    kit.write_json(os.path.join(OUT, "voice", "voices.json"), VOICES)
    faces = []
    for n in range(10):
        kit.write_png(os.path.join(OUT, "ui", "face_%d.png" % n), *kit.digit_face(n))
        faces.append("ui/face_%d.png" % n)
    kit.write_png(os.path.join(OUT, "ui", "tile.png"), *kit.tile())
    kit.write_png(os.path.join(OUT, "ui", "disc.png"), 128, 128, kit.disc(0.03))
    kit.write_png(os.path.join(OUT, "ui", "ring.png"), 128, 128, kit.ring)
    kit.write_json(os.path.join(OUT, "enemy", "bullet.json"), bullet())

    player = kit.player({"wood": "Wood", "tile": "Tile", "carpet": "Carpet", "concrete": "Concrete"},
                        lambda k: sounds(*["sounds/steps/%s_%d.ogg" % (k, i) for i in range(1, 5)]),
                        sound("sounds/player/out_of_breath.ogg"), held_gun())
    if player["components"][1]["afterRunSFX"] is None:
        del player["components"][1]["afterRunSFX"]

    house = {"name": "House", "children": [room(n, s) for n, s in plan.ROOMS.items()] +
             [stairs(), ceilings(), furniture(), lamps()]}
    screens = kit.screens(WORDS, video="video/intro.ogv", lose_extra=[advert_button()], click=play("Click"),
                          exit_click=play("Hide Exit"), title_y=450)
    level = {
        "physics": {"layers": {"Wood": 8, "Tile": 9, "Carpet": 10, "Concrete": 11}},
        "objects": [house, part(player, position=plan.PLAYER_START, rotation=[0, 0, 0]), doors(),
                    world_objects(message_length()), lab(), world_hud(faces), hunt(),
                    kit.hud(PLAYER, GUN, "ui/disc.png", "ui/ring.png", TASKS[0][1]), part(screens), part(story(VOICES)),
                    kit.cover(kit.black_cover()), game(), part(services()), adverts(), route()],
    }
    with open(os.path.join(OUT, "level.json"), "w", encoding="utf-8") as f:
        f.write("// Written by tools/housegen/housegen.py from tools/housegen/plan.py; edit those and run it again.\n")
        json.dump(level, f, ensure_ascii=False, indent=1)
        f.write("\n")


main()
