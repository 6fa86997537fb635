#!/usr/bin/env python3
"""Writes the testbed's usable objects into levels/testbed/world/:
  world.json  the objects in the showcase room: a drawer cabinet with the main
              key, the battery in the chest, the flashlight on the table, a toy
              on a turntable, a swinging cupboard door, the wardrobe locked by
              the code lock, the key grid device, a ceiling fan, a trigger lamp
              in the corridor, and the inventory and the interaction ray
  hud.json    the inventory bag with a slot per item, the code lock panel and
              the key grid panel
  items/      one item description per object (the prompt's Persian title)
  sprites/    lock faces 0-9, grid tiles, the grid's hint picture
Run from the repository root: python3 tools/worldgen/make_world.py"""
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools", "levelkit"))
import levelkit as kit  # noqa: E402
from levelkit import call, mat, mesh, solid, text  # noqa: E402
OUT = os.path.join(ROOT, "levels", "testbed", "world")
P = "world/"  # asset paths are relative to the level folder


def save_sprite(name, spec):
    w, h, px = spec
    kit.write_png(os.path.join(OUT, "sprites", name), w, h, px)
    return P + "sprites/" + name


def item(name, key, title):
    return kit.write_item(os.path.join(OUT, "items"), P + "items/", name, key, title)


WOOD = mat([0.45, 0.32, 0.22], texture="textures/wood_floor.png", tiling=[0.6, 0.6], specular=0.3)
DARK_WOOD = mat([0.3, 0.2, 0.14], texture="textures/wood_floor.png", tiling=[0.6, 1], specular=0.3)
METAL = mat([0.75, 0.72, 0.66], specular=1.0)
BRASS = mat([0.85, 0.68, 0.3], specular=1.0)
HUD_SLOTS = "/World HUD/Bag/"
W = "/World Objects/"


# The story's tasks (levels/testbed/screens): finding the key and opening a
# door move them on.
def complete_task(key):
    return call("/Story/Tasks", "TaskSystem.CompleteTask", key)


def slot_on_pick_up(slot, obj):
    return [call(HUD_SLOTS + slot, "InventoryItemGui.SetItem", W + obj),
            call(HUD_SLOTS + slot, "SceneObject.SetActive", True)]


def cabinet_with_drawer():
    # Against the right wall, its front facing the room (-X).
    key = kit.main_key(item("mainkey", "mainkey", "کلید اصلی"),
                       slot_on_pick_up("Key Slot", "Drawer Cabinet/Drawer/Main Key") + [complete_task("Find")], BRASS)
    return kit.drawer_cabinet("Drawer Cabinet", [3.72, 0, -1.6], [0, 180, 0], item("drawer", "drawer", "کشو"), [key],
                              WOOD, DARK_WOOD, METAL,
                              sounds={"openClip": P + "sounds/drawer_open.ogg", "closeClip": P + "sounds/drawer_close.ogg"})


def hinged(name, at, width, height, data, locked, extra_on_interact=()):
    """A cabinet door: its hinge turned shut, the leaf (Door, collider,
    outline) hanging under it. Shut, the leaf runs from the hinge to -X."""
    leaf = {"name": "Leaf", "position": [0, height / 2, width / 2],
            "components": [{"type": "BoxCollider", "size": [0.04, height - 0.02, width - 0.02]},
                           {"type": "Door", "doorPivot": "..", "duration": 0.9, "locked": locked,
                            "OpenDoorClip": P + "sounds/door.ogg", "Data": data,
                            "onInteract": [call(".", "Door.RotateDoor"), *extra_on_interact]}],
            "children": [mesh("Panel", [0, 0, 0], [0.035, height - 0.02, width - 0.02], DARK_WOOD),
                         mesh("Knob", [0.04, 0, width - 0.12], [0.05, 0.05, 0.05], BRASS, "Sphere")]}
    return {"name": name, "position": at, "rotation": [0, -90, 0], "children": [leaf]}


def wardrobe(name, pos, width, height, door, inside=()):
    d = 0.5
    return {"name": name, "position": pos,
            "children": [solid("Top", [0, height + 0.02, 0], [width + 0.08, 0.04, d], WOOD),
                         solid("Side L", [-width / 2 - 0.02, height / 2, 0], [0.04, height, d], WOOD),
                         solid("Side R", [width / 2 + 0.02, height / 2, 0], [0.04, height, d], WOOD),
                         solid("Back", [0, height / 2, -d / 2 + 0.02], [width, height, 0.04], WOOD),
                         solid("Floor", [0, 0.02, 0], [width, 0.04, d], WOOD),
                         hinged("Hinge", [width / 2, 0.04, d / 2 + 0.03], width, height - 0.06, *door),
                         *inside]}


def world_objects():
    grid = {"type": "KidKeySystem", "content": "/World HUD/Grid Panel/Content",
            "returnBtn": "/World HUD/Grid Panel/Close", "targetIndices": "1-3-5-7",
            "kidPanel": "/World HUD/Grid Panel", "tapSFX": P + "sounds/tile.ogg",
            "batteryInSFX": P + "sounds/battery_in.ogg",
            "Data": item("grid", "grid", "دستگاه کلید"),
            "solvedEvent": [call("/World HUD/Grid Panel/Code Hint", "SceneObject.SetActive", True)]}
    grid_device = kit.grid_device([-3.95, 1.35, -2.6], [0, 90, 0], 0.1, grid)
    hint = mesh("Grid Drawing", [-3.985, 1.45, -1.75], [0.01, 0.4, 0.4],
                mat([1, 1, 1], texture=save_sprite("grid_hint.png", kit.grid_hint({1, 3, 5, 7}))))
    lock_pad = {"name": "Lock Pad", "position": [-1.72, 1.25, -4.6],
                "components": [{"type": "BoxCollider", "size": [0.16, 0.24, 0.05]},
                               {"type": "InteractableObject", "Data": item("lockpad", "lockpad", "قفل رمزدار"),
                                "intract": [call("/World HUD/Lock Panel", "SceneObject.SetActive", True)]},
                               {"type": "MeshRenderer", "primitive": "Box", "material": mat([0.15, 0.15, 0.16], specular=0.8)}],
                "children": [mesh("Screen", [0, 0.04, 0.03], [0.12, 0.08, 0.01], mat([0.1, 0.2, 0.1], emission=[0.1, 0.35, 0.15]))]}
    prize = {"name": "Prize", "position": [0, 1.1, 0],
             "children": [mesh("Box", [0, 0, 0], [0.3, 0.2, 0.2], mat([0.7, 0.1, 0.1], emission=[0.5, 0.05, 0.05])),
                          {"name": "Glow", "components": [{"type": "Light", "lightType": "Point", "color": [1, 0.3, 0.2],
                                                            "intensity": 0.8, "range": 1.2}]}]}
    turntable = {"name": "Turntable", "tag": "MovingPlatform", "position": [-3.3, 0.55, 0.7],
                 "components": [{"type": "BoxCollider", "size": [0.7, 0.06, 0.7]}, {"type": "Rotate", "Speed": 40},
                                {"type": "MeshRenderer", "primitive": "Cylinder", "material": mat([0.25, 0.25, 0.3], specular=0.5)}]}
    toy = {"name": "Toy", "position": [-3.12, 0.75, 0.7],
           "components": [{"type": "BoxCollider", "size": [0.14, 0.2, 0.14]}, {"type": "RigidBody", "mass": 0.3},
                          {"type": "InventoryItem", "Data": item("toy", "toy", "عروسک"),
                           "onPickedUp": slot_on_pick_up("Toy Slot", "Toy")}],
           "children": [mesh("Body", [0, -0.03, 0], [0.14, 0.14, 0.14], mat([0.85, 0.6, 0.2]), "Sphere"),
                        mesh("Head", [0, 0.07, 0], [0.09, 0.09, 0.09], mat([0.9, 0.75, 0.6]), "Sphere")]}
    fan = {"name": "Ceiling Fan", "position": [0, 2.62, -1.2],
           "components": [{"type": "Rotate", "Speed": 150}],
           "children": [mesh("Hub", [0, 0, 0], [0.16, 0.08, 0.16], METAL, "Cylinder"),
                        mesh("Rod", [0, 0.12, 0], [0.03, 0.18, 0.03], METAL, "Cylinder")] +
                       [mesh("Blade %d" % i, [0.42 * math.sin(math.radians(a)), 0, 0.42 * math.cos(math.radians(a))],
                             [0.12, 0.015, 0.62], DARK_WOOD, rot=[0, a, 0]) for i, a in enumerate((0, 120, 240))]}
    trigger = {"name": "Corridor Trigger", "position": [2, 1, 6.0],
               "components": [{"type": "BoxCollider", "isTrigger": True, "size": [1.8, 2, 0.5]},
                              {"type": "ObjectCollisionHandler",
                               "onCollide": [call("../Corridor Lamp", "SceneObject.SetActive", True),
                                             call("../Corridor Lamp", "AudioSource.Play")]}]}
    lamp = {"name": "Corridor Lamp", "active": False, "position": [2, 2.2, 6.8],
            "components": [{"type": "Light", "lightType": "Point", "color": [1, 0.55, 0.3], "intensity": 1.2, "range": 3.5},
                           {"type": "AudioSource", "clip": P + "sounds/buzz.ogg", "spatialBlend": 1, "volume": 0.6}]}
    return {"name": "World Objects", "children": [
        {"name": "Inventory", "components": [{"type": "InventorySystem", "pickupSfx": P + "sounds/pickup.ogg"}]},
        {"name": "Interaction Ray", "components": [{"type": "PlayerInteraction"}]},
        cabinet_with_drawer(),
        {"name": "Battery", "position": [-1.4, 0.2, 2.3], "rotation": [0, 25, 0],
         "components": [{"type": "BoxCollider", "size": [0.2, 0.1, 0.1]},
                        {"type": "Battery", "Data": item("battery", "Battery", "باتری"),
                         "onPickedUp": slot_on_pick_up("Battery Slot", "Battery")}],
         "children": [mesh("Cell", [0, 0, 0], [0.08, 0.1, 0.08], mat([0.15, 0.3, 0.75], specular=0.7), "Cylinder",
                           rot=[0, 0, 90]),
                      mesh("Tip", [0.11, 0, 0], [0.03, 0.02, 0.03], METAL, "Cylinder", rot=[0, 0, 90])]},
        {"name": "Torch", "position": [0.6, 0.81, 1.25], "rotation": [0, 70, 0],
         "components": [{"type": "BoxCollider", "size": [0.08, 0.08, 0.26]},
                        {"type": "FlashLight", "Data": item("flashlight", "flashlight", "چراغ قوه"),
                         "onPickedUp": slot_on_pick_up("Torch Slot", "Torch")}],
         "children": [mesh("Barrel", [0, 0, 0], [0.06, 0.12, 0.06], mat([0.1, 0.1, 0.1], specular=0.6), "Cylinder",
                           rot=[90, 0, 0]),
                      mesh("Lens", [0, 0, 0.12], [0.07, 0.01, 0.07], mat([1, 0.95, 0.8], emission=[1.2, 1.1, 0.8]),
                           "Cylinder", rot=[90, 0, 0]),
                      {"name": "Beam", "position": [0, 0, 0.14],
                       "components": [{"type": "Light", "lightType": "Spot", "color": [1, 0.92, 0.78], "intensity": 1.5,
                                       "range": 3, "spotAngle": 35}]}]},
        solid("Turntable Stand", [-3.3, 0.26, 0.7], [0.3, 0.52, 0.3], DARK_WOOD, "Cylinder"),
        turntable, toy,
        wardrobe("Cupboard", [2.4, 0, -4.72], 0.8, 1.6,
                 (item("cupboard", "cupboard", "در کابینت"), False, [complete_task("door")])),
        wardrobe("Wardrobe", [-2.6, 0, -4.72], 0.9, 2.0,
                 (item("wardrobe", "wardrobe", "کمد قفل‌دار"), True), [prize]),
        lock_pad, grid_device, hint, fan, trigger, lamp,
        # Developer keys: F7 the code lock, F8 the key grid, F9 every pick-up into the bag.
        {"name": "World Keys", "components": [
            {"type": "KeyBinding", "key": "F7", "onPress": [call("/World HUD/Lock Panel", "SceneObject.SetActive", True)],
             "onSecondPress": [call("/World HUD/Lock Panel", "SceneObject.SetActive", False)]},
            {"type": "KeyBinding", "key": "F8", "onPress": [call("/World HUD/Grid Panel", "SceneObject.SetActive", True)],
             "onSecondPress": [call("/World HUD/Grid Panel", "SceneObject.SetActive", False)]},
            {"type": "KeyBinding", "key": "F9", "onPress": [
                call(W + "Inventory", "InventorySystem.AddItem", W + obj)
                for obj in ("Drawer Cabinet/Drawer/Main Key", "Battery", "Torch", "Toy")]}]},
    ]}


def hud(faces):
    lock = kit.lock_panel("/World HUD/Lock Panel", "2580", faces, P + "sounds/tap.ogg", [
        call(W + "Wardrobe/Hinge/Leaf", "Door.SetLocked", False),
        call(W + "Wardrobe/Hinge/Leaf", "Door.RotateDoor"),
        call(W + "Lock Pad", "Interactable.SetData", item("lockpad_open", "lockpad", "قفل باز شد"))],
        "رمز قفل را بزن", "بستن")
    grid = kit.grid_panel("/World HUD/Grid Panel", P + "sprites/tile.png", "چهار خانه را روشن کن", "بستن",
                          [text("Code Hint", "رمز کمد: 2580", 60, [0, 20], [700, 120], active=False)])
    tile_sprite = P + "sprites/tile.png"
    bag = kit.bag([kit.bag_slot("Key Slot", "کلید", [0.85, 0.68, 0.3, 1], 0, tile_sprite),
                   kit.bag_slot("Battery Slot", "باتری", [0.3, 0.45, 0.85, 1], 1, tile_sprite),
                   kit.bag_slot("Torch Slot", "چراغ", [0.6, 0.6, 0.6, 1], 2, tile_sprite),
                   kit.bag_slot("Toy Slot", "عروسک", [0.85, 0.55, 0.25, 1], 3, tile_sprite)])
    # Above the in-game controls (the joystick's area covers the lower left),
    # under the menus and the lose panel.
    return {"name": "World HUD", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080],
                                                 "matchWidthOrHeight": 0.5, "sortOrder": 1}],
            "children": [bag, lock, grid]}


def dump(name, obj):
    kit.write_json(os.path.join(OUT, name), obj)


def main():
    for d in ("items", "sprites"):
        os.makedirs(os.path.join(OUT, d), exist_ok=True)
    faces = [save_sprite("face_%d.png" % n, kit.digit_face(n)) for n in range(10)]
    save_sprite("tile.png", kit.tile())
    item("chest", "chest", "صندوق")  # the room's chest, placed in level.json
    dump("world.json", world_objects())
    dump("hud.json", hud(faces))


main()
