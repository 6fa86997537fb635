"""Pieces that every level's generator builds the same way: boxes with
colliders, lights, the player rig and its buttons, the services, the screens
(menu, lose and win panels, prompt title, exit button, subtitles, intro video),
dialog lines and tasks, the start cut-scene, help points, the code lock and key
grid panels, the inventory bag, and the sprites they show.

A generator imports this module and passes its own paths and sounds:

    sys.path.insert(0, os.path.join(ROOT, "tools", "levelkit"))
    import levelkit as kit
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "texgen"))
from texture_kit import write_png  # noqa: E402,F401  (the sprites' PNG writer)
from testbed_textures import disc, ring  # noqa: E402,F401  (round UI sprites)

TEXT = [0.92, 0.9, 0.85, 1]
PANEL = [0.04, 0.035, 0.03, 0.94]


# ---- scene pieces -----------------------------------------------------------

def r(v):
    return [round(x, 4) for x in v]


def box(name, lo, hi, mat, layer=None, tiling=None, shadows=False, rot=None):
    c = [(a + b) / 2 for a, b in zip(lo, hi)]
    s = [b - a for a, b in zip(lo, hi)]
    return boxc(name, c, s, mat, layer, tiling, shadows, rot)


def boxc(name, c, s, mat, layer=None, tiling=None, shadows=False, rot=None):
    m = dict(mat)
    if tiling is None and ('texture' in m or 'file' in m):
        big = sorted(s)[1:]
        tiling = [max(1, round(big[1] / 2, 1)), max(1, round(big[0] / 2, 1))]
    if tiling:
        m['tiling'] = tiling
    o = {"name": name}
    if layer is not None:
        o["layer"] = layer
    o["position"] = r(c)
    if rot:
        o["rotation"] = rot
    o["scale"] = r(s)
    mr = {"type": "MeshRenderer", "primitive": "Box", "material": m}
    if not shadows:
        mr["castShadows"] = False
    o["components"] = [mr, {"type": "BoxCollider"}]
    return o


def light(name, pos, color, intensity, rng):
    return {"name": name, "position": pos, "components": [
        {"type": "Light", "lightType": "Point", "color": color, "intensity": intensity, "range": rng}]}


def mat(color, **extra):
    m = {"baseColor": color}
    m.update(extra)
    return m


def mesh(name, pos, scale, material, primitive="Box", rot=None):
    o = {"name": name, "position": pos, "scale": scale,
         "components": [{"type": "MeshRenderer", "primitive": primitive, "material": material}]}
    if rot:
        o["rotation"] = rot
    return o


def solid(name, pos, scale, material, primitive="Box"):
    o = mesh(name, pos, scale, material, primitive)
    o["components"].insert(0, {"type": "BoxCollider"})
    return o


def grid_device(pos, rot, depth, kid_key_system):
    """The key grid's box on a wall: its first child the power light the
    battery switches on, a keypad on its front (local +Z, depth / 2 out)."""
    return {"name": "Grid Device", "position": pos, "rotation": rot,
            "components": [{"type": "BoxCollider", "size": [0.5, 0.5, depth]}, kid_key_system],
            "children": [
                {"name": "Power Light", "position": [0.18, 0.18, round(depth / 2 + 0.01, 4)],
                 "children": [mesh("Lamp", [0, 0, 0], [0.05, 0.05, 0.02], mat([0.1, 0.9, 0.3], emission=[0.2, 1.6, 0.5])),
                              {"name": "Glow", "position": [0, 0, 0.1],
                               "components": [{"type": "Light", "lightType": "Point", "color": [0.3, 1.0, 0.45],
                                               "intensity": 0.6, "range": 1.5}]}]},
                mesh("Keypad", [0, -0.02, round(depth / 2 + 0.005, 4)], [0.3, 0.3, 0.01], mat([0.08, 0.08, 0.09])),
                mesh("Body", [0, 0, 0], [0.5, 0.5, depth], mat([0.18, 0.2, 0.22], specular=0.6))]}


def main_key(data, on_picked_up, brass):
    return {"name": "Main Key", "position": [0, 0.11, 0],
            "components": [{"type": "BoxCollider", "center": [0, 0.03, 0], "size": [0.24, 0.1, 0.16]},
                           {"type": "MainKey", "Data": data, "onPickedUp": on_picked_up}],
            "children": [mesh("Bow", [-0.05, 0, 0], [0.05, 0.02, 0.06], brass, "Cylinder"),
                         mesh("Blade", [0.03, 0, 0], [0.1, 0.015, 0.02], brass)]}


def drawer_cabinet(name, pos, rot, drawer_data, contents, wood, front, metal, pulled=0.0, sounds=None):
    """A waist-high cabinet with one drawer; local +X points out of its front,
    so the drawer slides out along its own x axis. pulled: how far the drawer
    stands open at the start. sounds: the Drawer's clip fields (openClip,
    closeClip) to set."""
    drawer = {"name": "Drawer", "position": [round(0.02 + pulled, 4), 0.55, 0],
              "components": [{"type": "BoxCollider", "size": [0.46, 0.16, 0.7]},
                             {"type": "Drawer", "distance": 0.38, "duration": 0.6, "Data": drawer_data,
                              **(sounds or {})}],
              "children": [mesh("Tray", [0, 0, 0], [0.44, 0.14, 0.68], wood),
                           mesh("Front", [0.235, 0, 0], [0.03, 0.18, 0.74], front),
                           mesh("Handle", [0.26, 0, 0], [0.02, 0.03, 0.2], metal), *contents]}
    return {"name": name, "position": pos, "rotation": rot,
            "children": [solid("Top", [0, 0.83, 0], [0.54, 0.04, 0.82], wood),
                         solid("Bottom", [0, 0.2, 0], [0.54, 0.4, 0.82], wood),
                         solid("Side L", [0, 0.55, -0.39], [0.54, 0.6, 0.04], wood),
                         solid("Side R", [0, 0.55, 0.39], [0.54, 0.6, 0.04], wood),
                         solid("Back", [-0.25, 0.55, 0], [0.04, 0.6, 0.82], wood), drawer]}


def call(target, op, arg=None):
    c = {"target": target, "call": op}
    if arg is not None:
        c["arg"] = arg
    return c


def write_lines(path, obj):
    """One scene object per line keeps a greybox readable and diffable."""
    def write(o, ind):
        kids = o.get('children')
        if not kids:
            return ind + json.dumps(o, ensure_ascii=False)
        head = {k: v for k, v in o.items() if k != 'children'}
        s = json.dumps(head, ensure_ascii=False)[:-1] + ', "children": [\n'
        s = ind + s + ',\n'.join(write(k, ind + '  ') for k in kids) + '\n' + ind + ']}'
        return s
    with open(path, 'w') as f:
        f.write(write(obj, '') + '\n')


def write_json(path, obj):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(obj, f, ensure_ascii=False, indent=1)
        f.write("\n")


def write_item(folder, prefix, name, key, title):
    """An item description file; returns its path in the level."""
    with open(os.path.join(folder, name + ".json"), "w", encoding="utf-8") as f:
        json.dump({"type": "ItemData", "Key": key, "Title": title}, f, ensure_ascii=False)
        f.write("\n")
    return prefix + name + ".json"


# ---- the player ---------------------------------------------------------------

def player(layers, steps_of, after_run_sfx, extra_camera_children=()):
    """The player rig: capsule, movement, footsteps per floor layer, head bob,
    camera with flashlight and hand. layers maps a floor kind to its physics
    layer name; steps_of(kind) lists that floor's footstep clips."""
    return {"name": "Player", "tag": "Player", "components": [
        # A thin skin keeps the capsule's bottom within the footstep ray's 0.1 m on a 20 degree ramp.
        {"type": "CharacterController", "height": 1.8, "radius": 0.3, "stepOffset": 0.3, "slopeLimit": 45,
         "skinWidth": 0.04},
        {"type": "PlayerMovementController", "floatingJoystick": "/HUD/Joystick Area", "runButton": "/HUD/Run Button",
         "flashlight": "~/Head/Camera/Flashlight", "afterRunSFX": after_run_sfx},
        {"type": "PlayerMovingSfx", "layerSoundMapping": [
            {"Layer": layers[k], "AudioClips": steps_of(k)} for k in ("wood", "tile", "carpet", "concrete")]},
    ], "children": [
        {"name": "Head", "position": [0, 0.65, 0], "components": [{"type": "PlayerCameraHeadBob"}], "children": [
            # The camera's block lets the death camera land on the floor; it keeps out
            # of the game's rays (the ignore-ray layer), which start at the camera.
            {"name": "Camera", "layer": "IgnoreRay", "components": [
                {"type": "Camera", "main": True, "fieldOfView": 60, "nearClip": 0.05, "farClip": 60,
                 "backgroundColor": [0, 0, 0]},
                {"type": "PlayerCameraController"},
                {"type": "BoxCollider", "size": [0.3, 0.3, 0.3]},
                {"type": "RigidBody", "isKinematic": True},
                {"type": "AudioListener"}], "children": [
                {"name": "Flashlight", "position": [0.18, -0.14, 0.05], "rotation": [1, -2, 0], "components": [
                    {"type": "Light", "lightType": "Spot", "color": [1.0, 0.92, 0.78], "intensity": 4.0, "range": 20.0,
                     "spotAngle": 50, "shadows": True, "spotSoftness": 0.45}]},
                {"name": "Hand", "position": [0.26, -0.27, 0.5], "components": [{"type": "Hand"}], "children": [
                    {"name": "Forearm", "position": [0, -0.02, -0.12], "rotation": [80, 0, 0],
                     "scale": [0.07, 0.14, 0.07], "components": [
                        {"type": "MeshRenderer", "primitive": "Capsule",
                         "material": {"baseColor": [0.25, 0.22, 0.2], "specular": 0.05}, "castShadows": False}]},
                    {"name": "Fist", "position": [0, 0, 0.04], "scale": [0.075, 0.07, 0.09], "components": [
                        {"type": "MeshRenderer", "primitive": "Sphere",
                         "material": {"baseColor": [0.62, 0.47, 0.4], "specular": 0.1}, "castShadows": False}]}]},
                {"name": "Muzzle", "position": [0.2, -0.15, 0.7], "components": [{"type": "ParticleEmitter"}]},
                *extra_camera_children,
            ]}]}]}


def hud_rect(amin, amax, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": amin, "anchorMax": amax, "pivot": pivot, "anchoredPosition": pos,
            "sizeDelta": size}


FILL = hud_rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])


def run_button(player_path, disc):
    return {"name": "Run Button", "components": [
        hud_rect([1, 0], [1, 0], [1, 0], [-320, 110], [160, 160]),
        {"type": "UiImage", "sprite": disc, "color": [1, 1, 1, 0.22]},
        {"type": "Button", "targetGraphic": ".",
         "onClick": [{"target": player_path, "call": "PlayerMovementController.StartRunning"}]},
    ], "children": [
        {"name": "Countdown", "active": False, "components": [FILL,
            {"type": "UiText", "fontSize": 40, "alignment": "Center", "verticalAlignment": "Middle",
             "color": [1, 1, 1, 0.9], "raycastTarget": False}]},
        {"name": "Run Icon", "components": [FILL,
            {"type": "UiText", "fontSize": 36, "alignment": "Center", "verticalAlignment": "Middle",
             "rightToLeft": True, "color": [1, 1, 1, 0.9], "raycastTarget": False},
            {"type": "RtlInputHandler", "logicalText": "دویدن"}]},
    ]}


def black_cover():
    return {"name": "Black Cover", "components": [FILL,
        {"type": "UiImage", "color": [0, 0, 0, 1], "raycastTarget": False},
        {"type": "UiGroup", "alpha": 0, "blocksRaycasts": False}]}


def services(player_path, room_tones, teleport_marker, nav=None):
    """The fade service, the sound pool with its mixer and two music sources,
    room tones, the navigation mesh and the player's developer keys (K dies
    and stands up, T teleports, L flickers). room_tones: (name, clip, volume)
    of looping sounds heard everywhere."""
    nav = nav or {"agentRadius": 0.25, "agentHeight": 1.8, "agentClimb": 0.3}
    return {"name": "Services", "children": [
        {"name": "Black Screen", "components": [{"type": "BlackScreen", "canvasGroup": "/Cover/Black Cover"}]},
        {"name": "Sound Manager", "components": [{"type": "SoundManager", "audioMixer": "~/Mixer",
                                                  "sfxAudioSource": "~/SFX Template",
                                                  "musicAudioSourceA": "~/Music A", "musicAudioSourceB": "~/Music B"}]},
        {"name": "SFX Template", "active": False,
         "components": [{"type": "AudioSource", "output": "~/Mixer/Master/SFX/Common"}]},
        # The mixer behind the five volume controls; explosive sounds duck the common ones and the music.
        {"name": "Mixer", "components": [{"type": "AudioMixer", "exposedParameters": [
            {"name": "MasterVolume", "group": "./Master"}, {"name": "MusicVolume", "group": "./Master/Music"},
            {"name": "SFXVolume", "group": "./Master/SFX"}, {"name": "ExplosionSFXVolume", "group": "./Master/SFX/Explosion"},
            {"name": "CommonSFXVolume", "group": "./Master/SFX/Common"}]}],
         "children": [{"name": "Master", "components": [{"type": "AudioMixerGroup"}], "children": [
             {"name": "Music", "components": [{"type": "AudioMixerGroup"}]},
             {"name": "SFX", "components": [{"type": "AudioMixerGroup"}], "children": [
                 {"name": "Explosion", "components": [{"type": "AudioMixerGroup"}]},
                 {"name": "Common", "components": [{"type": "AudioMixerGroup"}]}]}]}]},
        # The game manager's playlist plays on these (one at a time; two for cross-fades).
        {"name": "Music A", "components": [{"type": "AudioSource", "output": "~/Mixer/Master/Music"}]},
        {"name": "Music B", "components": [{"type": "AudioSource", "output": "~/Mixer/Master/Music"}]},
        *[{"name": name, "components": [{"type": "AudioSource", "clip": clip, "loop": True, "volume": volume,
                                         "playOnEnable": True}]} for name, clip, volume in room_tones],
        {"name": "Navigation", "components": [{"type": "NavMeshSurface", **nav}]},
        {"name": "Developer Keys", "components": [
            {"type": "KeyBinding", "key": "K",
             "onPress": [{"target": player_path, "call": "PlayerMovementController.DieAnimation"}],
             "onSecondPress": [{"target": player_path, "call": "PlayerMovementController.ResetCameraPosition"}]},
            {"type": "KeyBinding", "key": "T",
             "onPress": [{"target": player_path, "call": "PlayerMovementController.ChangePlayerPosition",
                          "arg": teleport_marker}]},
            {"type": "KeyBinding", "key": "L",
             "onPress": [{"target": player_path, "call": "PlayerMovementController.TriggerFlicker"}]}]},
    ]}


# ---- screens --------------------------------------------------------------------

def rect(anchor_min, anchor_max, pos, size, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def full():
    return rect((0, 0), (1, 1), (0, 0), (0, 0))


def centred(pos, size):
    return rect((0.5, 0.5), (0.5, 0.5), pos, size)


def label(name, text, size, components=(), color=TEXT):
    return {"name": name, "components": [full(), {"type": "UiText", "fontSize": size, "alignment": "Center",
                                                  "verticalAlignment": "Middle", "rightToLeft": True,
                                                  "color": color, "raycastTarget": False},
                                         {"type": "RtlInputHandler", "logicalText": text}, *components]}


def text_at(name, text, size, pos, box, active=True):
    o = label(name, text, size)
    o["components"][0] = centred(pos, box)
    if not active:
        o["active"] = False
    return o


def button(name, text, pos, size=(420, 120), on_click=None, active=True, color=(0.55, 0.12, 0.1, 1)):
    b = {"type": "Button", "targetGraphic": "."}
    if on_click:
        b["onClick"] = on_click
    o = {"name": name, "components": [centred(pos, size), {"type": "UiImage", "color": list(color)}, b],
         "children": [label("Label", text, 52)]}
    if not active:
        o["active"] = False
    return o


def panel(name, color, children, active=False):
    # The backdrop lets fingers through to the controls under it: only the
    # panel's buttons take touches.
    o = {"name": name, "components": [full(), {"type": "UiImage", "color": color, "raycastTarget": False}],
         "children": children}
    if not active:
        o["active"] = False
    return o


def screens(words, story="/Story", game="/Game", video="video/intro.ogv", lose_extra=(), click=(), exit_click=(),
            title_y=330):
    """The UI controller's screens. words: the Persian texts of the menu
    ("title", "subtitle", "start"), the lose panel ("lost", "reset",
    "continue"), the win panel ("won", "return"), the exit button ("exit")
    and the video's skip button ("skip"). click: events every button runs as
    well (a click sound); exit_click: the exit button's; title_y: the height
    of the prompt's title."""
    menu_camera_on = call(story + "/Menu Camera", "SceneObject.SetActive", True)
    return {
        "name": "Screens",
        "components": [
            {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortOrder": 2},
            {"type": "UIController", "interactionPanel": "/HUD/Use Button", "interactionItemTitle": "~/Item Title",
             "exitBtn": "~/Exit Button", "Startdirector": story + "/Start Cutscene",
             "Finaldirector": story + "/Final Cutscene"},
        ],
        "children": [
            panel("Menu", [0.03, 0.025, 0.02, 0.55], [
                text_at("Title", words["title"], 220, (0, 230), (1200, 300)),
                text_at("Subtitle", words["subtitle"], 56, (0, 70), (1200, 90)),
                button("Start btn", words["start"], (0, -150), on_click=list(click)),
            ], active=True),
            panel("Lose Panel", [0.22, 0.02, 0.02, 0.82], [
                text_at("Title", words["lost"], 110, (0, 220), (1400, 180)),
                # The game manager restarts the level (ending on the menu) or
                # continues from the last checkpoint for one life.
                button("ResetGame", words["reset"], (-260, -120),
                       on_click=[call(game, "GameManager.LoadInitialGameState"), *click]),
                button("StartFromSave", words["continue"], (260, -120),
                       on_click=[call(game, "GameManager.LoadLastState"), *click]),
                *lose_extra,
            ]),
            panel("Win Panel", PANEL, [
                text_at("Title", words["won"], 120, (0, 200), (1400, 200)),
                button("Return", words["return"], (0, -140), active=False, on_click=[menu_camera_on, *click]),
            ]),
            {"name": "Item Title", "active": False,
             "components": [rect((1, 0), (1, 0), (-420, title_y), (520, 80), pivot=(0.5, 0)),
                            {"type": "UiImage", "color": [0, 0, 0, 0.5], "raycastTarget": False}],
             "children": [{"name": "Text", "components": [full(), {"type": "UiText", "fontSize": 44,
                                                                   "alignment": "Center",
                                                                   "verticalAlignment": "Middle",
                                                                   "rightToLeft": True, "color": TEXT,
                                                                   "raycastTarget": False}]}]},
            {"name": "Exit Button", "active": False,
             "components": [rect((0.5, 0), (0.5, 0), (0, 120), (360, 110), pivot=(0.5, 0)),
                            {"type": "UiImage", "color": [0.1, 0.1, 0.1, 0.75]},
                            {"type": "Button", "targetGraphic": ".", **({"onClick": list(exit_click)} if exit_click else {})}],
             "children": [label("Label", words["exit"], 46)]},
            {"name": "Subtitle Panel", "active": False,
             "components": [rect((0.5, 0), (0.5, 0), (0, 260), (1500, 150), pivot=(0.5, 0)),
                            {"type": "UiImage", "color": [0, 0, 0, 0.55], "raycastTarget": False}],
             "children": [{"name": "Subtitle", "components": [rect((0, 0), (1, 1), (0, 0), (-60, -20)),
                                                              {"type": "UiText", "fontSize": 50,
                                                               "alignment": "Center", "verticalAlignment": "Middle",
                                                               "rightToLeft": True, "color": [1, 0.97, 0.88, 1],
                                                               "raycastTarget": False}]}]},
            {"name": "Intro Video",
             "components": [full(), {"type": "UiImage", "color": [1, 1, 1, 1], "raycastTarget": False},
                            {"type": "AudioSource"},
                            {"type": "VideoPlayer", "clip": video, "target": ".", "fullScreen": True},
                            {"type": "VideoControl", "videoPlayer": "."}],
             "children": [{"name": "Skip", "components": [rect((1, 1), (1, 1), (-60, -60), (300, 100), pivot=(1, 1)),
                                                          {"type": "UiImage", "color": [0, 0, 0, 0.45]},
                                                          {"type": "Button", "targetGraphic": ".", "onClick": [
                                                              call("/Screens/Intro Video", "SceneObject.SetActive",
                                                                   False)]}],
                           "children": [label("Label", words["skip"], 44)]}]},
        ],
    }


def cover(black=None):
    """The canvas of the fades, above every other screen; black is the cover
    object itself (by default the testbed's template)."""
    black = black or {"name": "Black Cover", "template": "house/black_cover.json"}
    return {"name": "Cover", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080],
                                              "matchWidthOrHeight": 0.5, "sortOrder": 10}],
            "children": [black]}


def dialog(voices, key, play_once=True, folder="sounds/voice"):
    return {"Key": key, "Sound": f"{folder}/{key}.ogg", "Text": voices[key], "PlayOnce": play_once}


def task(key, message, on_activate=None, on_complete=None):
    t = {"Key": key, "Message": message}
    if on_activate:
        t["OnTaskActivate"] = on_activate
    if on_complete:
        t["OnTaskComplete"] = on_complete
    return t


def camera(name, pos, rot, depth, active, far=60):
    o = {"name": name, "position": pos, "rotation": rot,
         "components": [{"type": "Camera", "fieldOfView": 60, "nearClip": 0.05, "farClip": far, "depth": depth}]}
    if not active:
        o["active"] = False
    return o


def key(k, on_press, on_second=None):
    b = {"type": "KeyBinding", "key": k, "onPress": on_press}
    if on_second:
        b["onSecondPress"] = on_second
    return b


def start_cutscene(menu_pose, menu_rot, eye, eye_rot, player_path, extra_tracks=(), start_events=()):
    """The glide from the menu camera down to the player's eye, ending with
    the UI controller's GameStart (and start_events)."""
    return {"duration": 4.0, "tracks": [
        {"kind": "active", "target": "~/Glide Camera", "keys": [{"time": 0, "active": True}, {"time": 3.95, "active": False}]},
        {"kind": "active", "target": "~/Menu Camera", "keys": [{"time": 0, "active": False}]},
        # A restart switched the player off behind the menu; the glide brings it back.
        {"kind": "active", "target": player_path, "keys": [{"time": 0, "active": True}]},
        {"kind": "transform", "target": "~/Glide Camera", "keys": [
            {"time": 0, "position": menu_pose, "rotation": menu_rot, "ease": "InOutSine"},
            {"time": 3.0, "position": eye, "rotation": eye_rot}]},
        {"kind": "signal", "keys": [{"time": 3.0, "events": [call("/Screens", "UIController.GameStart"),
                                                               *start_events]}]},
        *extra_tracks,
    ]}


def help_point(name, pos, text, size=58, scale=0.0035):
    """A world-space label shown within 5 m of the player, turned to face them."""
    return {"name": name, "position": pos,
            "components": [{"type": "HelpPoint", "UI": "./Label"}],
            "children": [{"name": "Label", "active": False, "scale": [scale, scale, scale],
                          "components": [{"type": "Canvas", "worldSpace": True, "worldSize": [400, 100]}],
                          "children": [{"name": "Back", "components": [full(), {"type": "UiImage",
                                                                             "color": [0, 0, 0, 0.55]}]},
                                       label("Text", text, size)]}]}


# ---- sprites -------------------------------------------------------------------

def rounded(w, h, r, x, y):
    """Coverage 0..1 of a rounded rectangle at pixel (x, y)."""
    dx = max(r - x - 0.5, 0, x + 0.5 - (w - r))
    dy = max(r - y - 0.5, 0, y + 0.5 - (h - r))
    return max(0.0, min(1.0, r - math.hypot(dx, dy) + 0.5))


def _circle(cu, cv, ru, rv, start=0.0, end=360.0, steps=24):
    return [(cu + ru * math.cos(math.radians(start + (end - start) * i / steps)),
             cv + rv * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]


# The Persian digits as strokes in a box (u right, v down, both 0..1), so the
# lock's wheels read as the child's board and the game's texts do.
PERSIAN_DIGITS = {
    0: [_circle(0.5, 0.55, 0.1, 0.06)],
    1: [[(0.56, 0.02), (0.48, 1.0)]],
    2: [[(0.42, 1.0), (0.3, 0.06), (0.42, 0.26), (0.62, 0.24), (0.76, 0.0)]],
    3: [[(0.42, 1.0), (0.24, 0.06), (0.34, 0.26), (0.48, 0.22), (0.52, 0.05), (0.6, 0.26), (0.72, 0.22),
         (0.8, 0.0)]],
    4: [[(0.68, 0.02), (0.22, 0.1), (0.44, 0.3), (0.2, 0.46), (0.64, 0.58)], [(0.68, 0.02), (0.6, 1.0)]],
    5: [_circle(0.5, 0.62, 0.32, 0.36, -60, 240) + [(0.5, 0.42), (0.34, 0.31)]],
    6: [[(0.22, 0.06), (0.34, 0.22), (0.56, 0.22), (0.64, 0.36), (0.6, 1.0)]],
    7: [[(0.14, 0.04), (0.5, 1.0), (0.86, 0.04)]],
    8: [[(0.14, 1.0), (0.5, 0.04), (0.86, 1.0)]],
    9: [_circle(0.44, 0.26, 0.24, 0.2), [(0.68, 0.26), (0.62, 1.0)]],
}


def _distance_to_segment(x, y, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    k = ((x - a[0]) * dx + (y - a[1]) * dy) / (dx * dx + dy * dy or 1.0)
    k = max(0.0, min(1.0, k))
    return math.hypot(x - a[0] - k * dx, y - a[1] - k * dy)


def digit_face(n):
    """A lock wheel's face: Persian digit n lit on a dark rounded tile."""
    w, h = 96, 128
    t = 9  # stroke
    x0, x1, y0, y1 = 26, 70, 20, 108
    segments = []
    for line in PERSIAN_DIGITS[n]:
        pts = [(x0 + u * (x1 - x0), y0 + v * (y1 - y0)) for u, v in line]
        segments += list(zip(pts, pts[1:]))
    dark, lit = (34, 30, 27), (240, 214, 150)

    def px(x, y):
        body = rounded(w, h, 14, x, y)
        d = min(_distance_to_segment(x + 0.5, y + 0.5, a, b) for a, b in segments)
        on = max(0.0, min(1.0, t / 2 - d + 0.5))
        return (*(round(c0 + (c1 - c0) * on) for c0, c1 in zip(dark, lit)), 255 * body)

    return w, h, px


def tile():
    w = h = 64
    return w, h, lambda x, y: (255, 255, 255, 255 * rounded(w, h, 10, x, y))


def grid_hint(targets):
    """A child's drawing of the 3x3 grid with the target cells filled in."""
    s = 96

    def px(x, y):
        cell = (y // 32) * 3 + (x // 32)
        inner = 4 <= x % 32 <= 27 and 4 <= y % 32 <= 27
        if not inner:
            return (60, 52, 44, 255)
        return (220, 60, 40, 255) if cell in targets else (228, 220, 200, 255)

    return s, s, px


# ---- panels of the usable objects -----------------------------------------------

def text(name, logical, size, pos, box, active=True):
    return text_at(name, logical, size, pos, box, active)


def panel_button(name, caption, pos, size, on_click):
    return {"name": name, "components": [centred(pos, size), {"type": "UiImage", "color": [0.45, 0.12, 0.1, 1]},
                                         {"type": "Button", "targetGraphic": ".", "onClick": on_click}],
            "children": [text("Label", caption, 44, [0, 0], size)]}


def bag_slot(name, title, color, i, tile_sprite):
    return {"name": name, "active": False,
            "components": [hud_rect([0, 0.5], [0, 0.5], [0.5, 0.5], [90 + i * 145, 0], [130, 130]),
                           {"type": "UiImage", "sprite": tile_sprite, "color": color},
                           {"type": "UiGroup"}, {"type": "InventoryItemGui"}],
            "children": [text("Title", title, 30, [0, 0], [126, 126])]}


def bag(slots, width=600):
    return {"name": "Bag", "components": [hud_rect([0, 1], [0, 1], [0, 1], [30, -160], [width, 160]),
                                          {"type": "UiImage", "color": [0, 0, 0, 0.35]}],
            "children": slots}


def lock_panel(path, password, faces, tap_sfx, on_correct, title, close):
    """The code lock: four wheels of digit faces under a title."""
    close_lock = [call(path, "SceneObject.SetActive", False)]
    wheels = [{"name": "Wheel %d" % i,
               "components": [centred([-240 + i * 160, 0], [130, 173]),
                              {"type": "UiImage", "sprite": faces[0]}, {"type": "Button", "targetGraphic": "."}]}
              for i in range(4)]
    # The panel fits the free band of the screen (units of the 1920x1080
    # reference): below the bag (top-anchored, down to 320 from the top),
    # above the subtitle box (bottom-anchored, 260 to 410 up) and left of the
    # prompt's title (right-anchored, from 1240 across), so a line spoken or
    # an item held while the lock is open hides neither a wheel nor the close
    # button beside the title.
    return {"name": path.rsplit("/", 1)[1], "active": False,
            "components": [centred([-150, 45], [860, 340]), {"type": "UiImage", "color": [0.05, 0.045, 0.04, 0.94]},
                           {"type": "PointerPanel"},
                           {"type": "LockSystem", "password": password, "sprites": faces, "tapSFX": tap_sfx,
                            "onCorrectPassword": [*on_correct, *close_lock]}],
            "children": [text("Title", title, 54, [90, 118], [580, 80]),
                         {"name": "Wheels", "components": [centred([0, -48], [800, 190])], "children": wheels},
                         panel_button("Close", close, [-320, 118], [180, 80], close_lock)]}


def grid_panel(path, tile_sprite, title, close, extra=()):
    """The key grid: nine faint tiles in a 3x3 grid."""
    cells = []
    for i in range(9):
        x, y = (i % 3 - 1) * 180, (1 - i // 3) * 180
        cells.append({"name": "Cell %d" % i, "components": [centred([x, y - 10], [170, 170])],
                      "children": [{"name": "Tile", "components": [
                          hud_rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-12, -12]),
                          {"type": "UiImage", "sprite": tile_sprite, "color": [1, 1, 1, 0]},
                          {"type": "Button", "targetGraphic": ".", "tintTransition": False}]}]})
    return {"name": path.rsplit("/", 1)[1], "active": False,
            "components": [centred([0, 0], [760, 820]), {"type": "UiImage", "color": [0.05, 0.045, 0.04, 0.94]},
                           {"type": "PointerPanel"}],
            "children": [{"name": "Content", "components": [centred([0, 20], [560, 560])], "children": cells},
                         text("Title", title, 50, [0, 345], [700, 80]),
                         panel_button("Close", close, [0, -335], [300, 100],
                                      [call(path, "SceneObject.SetActive", False)]),
                         *extra]}


# ---- the in-game HUD -------------------------------------------------------------

def hud_text(size, color=(1, 1, 1, 0.9), rtl=True, align="Center"):
    t = {"type": "UiText", "fontSize": size, "alignment": align, "verticalAlignment": "Middle"}
    if rtl:
        t["rightToLeft"] = True
    t.update({"color": list(color), "raycastTarget": False})
    return t


def hud(player_path, gun_path, disc, ring, first_task):
    """The task line, the use button, the joystick, the run and fire buttons
    and the lives counter."""
    def caption(text, size):
        return {"name": "Label", "components": [FILL, hud_text(size), {"type": "RtlInputHandler", "logicalText": text}]}

    fire = {"name": "Fire Button", "active": False, "components": [
        hud_rect([1, 0], [1, 0], [1, 0], [-110, 300], [180, 180]),
        {"type": "UiImage", "sprite": disc, "color": [1, 0.35, 0.3, 0.3]},
        {"type": "Button", "targetGraphic": ".", "onClick": [call(gun_path, "Gun.TryFire")]}],
        "children": [caption("شلیک", 40)]}
    lives = {"name": "Lives", "components": [hud_rect([1, 1], [1, 1], [1, 1], [-40, -30], [240, 70])], "children": [
        {"name": "Label", "components": [hud_rect([0, 0], [1, 1], [0.5, 0.5], [-40, 0], [-80, 0]),
                                         hud_text(34, (1, 1, 1, 0.8), align="Right"),
                                         {"type": "RtlInputHandler", "logicalText": "جان"}]},
        {"name": "Count", "components": [hud_rect([0, 0], [0, 1], [0, 0.5], [0, 0], [70, 0]),
                                         hud_text(40, (1, 0.85, 0.8, 0.9), rtl=False)]}]}
    return {"name": "HUD", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080],
                                           "matchWidthOrHeight": 0.5}], "children": [
        {"name": "Task Panel", "components": [hud_rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -36], [1000, 100]),
                                              {"type": "UiImage", "color": [0, 0, 0, 0.45], "raycastTarget": False}],
         "children": [{"name": "Task Label", "components": [
             hud_rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-40, 0]), hud_text(46, TEXT),
             {"type": "RtlInputHandler", "logicalText": first_task}]}]},
        {"name": "Use Button", "active": False, "components": [
            hud_rect([1, 0], [1, 0], [1, 0], [-90, 90], [200, 200]),
            {"type": "UiImage", "sprite": disc, "color": [1, 1, 1, 0.22]},
            {"type": "Button", "targetGraphic": "."}], "children": [caption("استفاده", 40)]},
        {"name": "Joystick Area", "components": [
            hud_rect([0, 0], [0.4, 0.6], [0, 0], [0, 0], [0, 0]), {"type": "UiImage", "color": [1, 1, 1, 0]},
            {"type": "FloatingJoystick", "background": "./Background", "handle": "./Background/Handle",
             "hideWhenReleased": False}], "children": [
            {"name": "Background", "components": [
                hud_rect([0, 0], [0, 0], [0.5, 0.5], [230, 230], [280, 280]),
                {"type": "UiImage", "sprite": ring, "color": [1, 1, 1, 0.35], "raycastTarget": False}], "children": [
                {"name": "Handle", "components": [
                    hud_rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [120, 120]),
                    {"type": "UiImage", "sprite": disc, "color": [1, 1, 1, 0.4], "raycastTarget": False}]}]}]},
        # Hidden on the first menu; the game manager shows it when play begins.
        {**run_button(player_path, disc), "active": False}, fire, lives]}
