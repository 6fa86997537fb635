# Writes the testbed's screens and story templates into this folder:
#   python3 levels/testbed/screens/make_screens.py
# screens.json: the menu, lose and win panels, the item title, the exit button,
#               the subtitle panel and the intro video, with the UI controller.
# story.json:   dialog lines, tasks, the menu camera, the two cut-scenes, the
#               developer keys of the screens and the help point.
# cover.json:   the black cover of the fades, on a canvas above everything.
# The dialog texts are read from voices.json, the voice tool's input, so a
# subtitle always says what its voice says.
import json, os

OUT = os.path.dirname(os.path.abspath(__file__))
VOICES = json.load(open(os.path.join(OUT, "voices.json"), encoding="utf-8"))

TEXT = [0.92, 0.9, 0.85, 1]
PANEL = [0.04, 0.035, 0.03, 0.94]

# The player's eye at the start: the player template's place plus head and camera.
EYE = [0, 1.63, -3.6]
EYE_ROT = [0, 4, 0]
MENU_POSE = [3.3, 2.35, 4.3]
MENU_ROT = [18, 212, 0]
# The doors that stand unlocked when the level starts.
OPEN_DOORS = ["/World Objects/Cupboard/Hinge/Leaf", "/Hunt/Corridor Door/Pivot/Leaf"]
# The final cut-scene drifts towards the lamp on the side table.
FINAL_FROM = [1.5, 1.9, 0.5]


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


def text_at(name, text, size, pos, box):
    o = label(name, text, size)
    o["components"][0] = centred(pos, box)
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


def call(target, op, arg=None):
    c = {"target": target, "call": op}
    if arg is not None:
        c["arg"] = arg
    return c


MENU_CAMERA_ON = call("/Story/Menu Camera", "SceneObject.SetActive", True)

screens = {
    "name": "Screens",
    "components": [
        {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortOrder": 1},
        {"type": "UIController", "interactionPanel": "/HUD/Use Button", "interactionItemTitle": "~/Item Title",
         "exitBtn": "~/Exit Button", "Startdirector": "/Story/Start Cutscene",
         "Finaldirector": "/Story/Final Cutscene"},
    ],
    "children": [
        panel("Menu", [0.03, 0.025, 0.02, 0.55], [
            text_at("Title", "هیس", 220, (0, 230), (1200, 300)),
            text_at("Subtitle", "از این خانه بیرون برو", 56, (0, 70), (1200, 90)),
            button("Start btn", "شروع", (0, -150)),
        ], active=True),
        panel("Lose Panel", [0.22, 0.02, 0.02, 0.82], [
            text_at("Title", "او تو را گرفت", 110, (0, 220), (1400, 180)),
            # The game manager restarts the level (ending on the menu) or
            # continues from the last checkpoint for one life.
            button("ResetGame", "از نو", (-260, -120), on_click=[call("/Game", "GameManager.LoadInitialGameState")]),
            button("StartFromSave", "ادامه", (260, -120), on_click=[call("/Game", "GameManager.LoadLastState")]),
        ]),
        panel("Win Panel", PANEL, [
            text_at("Title", "آزاد شدی", 120, (0, 200), (1400, 200)),
            button("Return", "بازگشت", (0, -140), active=False, on_click=[MENU_CAMERA_ON]),
        ]),
        {"name": "Item Title", "active": False,
         "components": [rect((1, 0), (1, 0), (-420, 330), (520, 80), pivot=(0.5, 0)),
                        {"type": "UiImage", "color": [0, 0, 0, 0.5], "raycastTarget": False}],
         "children": [{"name": "Text", "components": [full(), {"type": "UiText", "fontSize": 44,
                                                               "alignment": "Center",
                                                               "verticalAlignment": "Middle",
                                                               "rightToLeft": True, "color": TEXT,
                                                               "raycastTarget": False}]}]},
        {"name": "Exit Button", "active": False,
         "components": [rect((0.5, 0), (0.5, 0), (0, 120), (360, 110), pivot=(0.5, 0)),
                        {"type": "UiImage", "color": [0.1, 0.1, 0.1, 0.75]},
                        {"type": "Button", "targetGraphic": "."}],
         "children": [label("Label", "بیرون آمدن", 46)]},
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
                        {"type": "VideoPlayer", "clip": "video/intro.ogv", "target": ".", "fullScreen": True},
                        {"type": "VideoControl", "videoPlayer": "."}],
         "children": [{"name": "Skip", "components": [rect((1, 1), (1, 1), (-60, -60), (300, 100), pivot=(1, 1)),
                                                      {"type": "UiImage", "color": [0, 0, 0, 0.45]},
                                                      {"type": "Button", "targetGraphic": ".", "onClick": [
                                                          call("/Screens/Intro Video", "SceneObject.SetActive",
                                                               False)]}],
                       "children": [label("Label", "رد کردن", 44)]}]},
    ],
}


def dialog(key, play_once=True):
    return {"Key": key, "Sound": f"sounds/voice/{key}.ogg", "Text": VOICES[key], "PlayOnce": play_once}


def task(key, message, on_activate=None):
    t = {"Key": key, "Message": message}
    if on_activate:
        t["OnTaskActivate"] = on_activate
    return t


def camera(name, pos, rot, depth, active):
    o = {"name": name, "position": pos, "rotation": rot,
         "components": [{"type": "Camera", "fieldOfView": 60, "nearClip": 0.05, "farClip": 60, "depth": depth}]}
    if not active:
        o["active"] = False
    return o


def key(k, on_press, on_second=None):
    b = {"type": "KeyBinding", "key": k, "onPress": on_press}
    if on_second:
        b["onSecondPress"] = on_second
    return b


start_cut = {"duration": 4.0, "tracks": [
    {"kind": "active", "target": "~/Glide Camera", "keys": [{"time": 0, "active": True}, {"time": 3.95, "active": False}]},
    {"kind": "active", "target": "~/Menu Camera", "keys": [{"time": 0, "active": False}]},
    # A restart switched the player off behind the menu; the glide brings it back.
    {"kind": "active", "target": "/Testbed/Player", "keys": [{"time": 0, "active": True}]},
    {"kind": "transform", "target": "~/Glide Camera", "keys": [
        {"time": 0, "position": MENU_POSE, "rotation": MENU_ROT, "ease": "InOutSine"},
        {"time": 3.0, "position": EYE, "rotation": EYE_ROT}]},
    # A restart locks every door; play begins with the testbed's open doors open again.
    {"kind": "signal", "keys": [{"time": 3.0, "events": [call("/Screens", "UIController.GameStart")] + [
        call(door, "Door.SetLocked", False) for door in OPEN_DOORS]}]},
]}

final_cut = {"duration": 7.0, "tracks": [
    {"kind": "active", "target": "~/Final Camera", "keys": [{"time": 0, "active": True}, {"time": 7.0, "active": False}]},
    {"kind": "transform", "target": "~/Final Camera", "keys": [
        {"time": 0, "position": FINAL_FROM, "rotation": [14, 25, 0], "ease": "InOutSine"},
        {"time": 6.5, "position": [2.2, 1.4, 2.8], "rotation": [12, 36, 0]}]},
    {"kind": "dialog", "keys": [{"time": 1.0, "key": "End"}]},
    {"kind": "signal", "keys": [{"time": 7.0, "events": [call("/Screens/Win Panel", "SceneObject.SetActive", True)]}]},
]}

story = {
    "name": "Story",
    "children": [
        {"name": "Dialogs", "components": [
            {"type": "DialogSystem", "dialogText": "/Screens/Subtitle Panel/Subtitle",
             "dialogAudioSoruce": "~/Dialogs",
             "dialogs": [dialog("Start"), dialog("Hint", False), dialog("lockedDoor", False),
                         dialog("FindKay", False), dialog("Battery", False), dialog("End"),
                         dialog("findpotion", False), dialog("killprofesor"), dialog("Lab", False),
                         dialog("LabEnd"), dialog("findDart"), dialog("Hide")]},
            {"type": "AudioSource", "clip": "sounds/voice/typing.ogg", "loop": True, "volume": 0.35}]},
        {"name": "Tasks", "components": [
            {"type": "TaskSystem", "taskText": "/HUD/Task Panel/Task Label", "tasks": [
                task("Player", "روی شروع بزن"),
                task("Find", "کلید Exit را در اتاق 3 پیدا کن"),
                task("door", "در را باز کن"),
                # The cassette upstairs plays its cut-scene during this task; its end
                # says the enemy is coming.
                task("Caset", "نوار کاست اتاق خواب را گوش کن"),
                task("Hide", "پنهان شو"),
                # Completed by the lab box when the final potion is made.
                task("Exir", "سه معجون را پیدا کن و اکسیر را بساز"),
                task("Shoot", "با تفنگ کار را تمام کن"),
            ]}]},
        camera("Menu Camera", MENU_POSE, MENU_ROT, 1, True),
        camera("Glide Camera", MENU_POSE, MENU_ROT, 2, False),
        camera("Final Camera", FINAL_FROM, [14, 25, 0], 2, False),
        {"name": "Start Cutscene", "components": [{"type": "CutsceneDirector", "timeline": start_cut}]},
        {"name": "Final Cutscene", "components": [{"type": "CutsceneDirector", "timeline": final_cut}]},
        # Above the drawer that holds the key of the task "Find": shown within 5 m, turned to the player.
        {"name": "Help Point", "position": [3.55, 1.3, -1.6],
         "components": [{"type": "HelpPoint", "UI": "./Label"}],
         "children": [{"name": "Label", "active": False, "scale": [0.0035, 0.0035, 0.0035],
                       "components": [{"type": "Canvas", "worldSpace": True, "worldSize": [400, 100]}],
                       "children": [{"name": "Back", "components": [full(), {"type": "UiImage",
                                                                          "color": [0, 0, 0, 0.55]}]},
                                    label("Text", "کلید در کشو است", 58)]}]},
        {"name": "Screen Keys", "components": [
            key("F2", [call("/Screens", "UIController.OpenLosePanel")]),
            key("F3", [call("/Screens", "UIController.CloseAllPanels"), call("/Screens", "UIController.OpenWinPanel")]),
            key("F4", [call("/Screens", "UIController.TaggleExitButton", True)],
                [call("/Screens", "UIController.TaggleExitButton", False)]),
            key("F5", [call("/Screens", "UIController.OpenInteractionPanel"),
                       call("/Screens", "UIController.OpenInteractionTitlePanel", "کلید اتاق 3")],
                [call("/Screens", "UIController.CloseInteractionPanel")]),
            key("F6", [call("/Story/Dialogs", "DialogSystem.PlayDialog", "Hint")]),
        ]},
    ],
}

cover = {"name": "Cover", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080],
                                          "matchWidthOrHeight": 0.5, "sortOrder": 10}],
         "children": [{"name": "Black Cover", "template": "house/black_cover.json"}]}


def dump(name, obj):
    with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
        json.dump(obj, f, ensure_ascii=False, indent=1)
        f.write("\n")


dump("screens.json", screens)
dump("story.json", story)
dump("cover.json", cover)
