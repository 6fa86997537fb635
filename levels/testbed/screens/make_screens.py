# Writes the testbed's screens and story templates into this folder:
#   python3 levels/testbed/screens/make_screens.py
# screens.json: the menu, lose and win panels, the item title, the exit button,
#               the subtitle panel and the intro video, with the UI controller.
# story.json:   dialog lines, tasks, the menu camera, the two cut-scenes, the
#               developer keys of the screens and the help point.
# cover.json:   the black cover of the fades, on a canvas above everything.
# The dialog texts are read from voices.json, the voice tool's input, so a
# subtitle always says what its voice says.
import json, os, sys

OUT = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(OUT, "..", "..", "..", "tools", "levelkit"))
import levelkit as kit
from levelkit import call, camera, key, task
VOICES = json.load(open(os.path.join(OUT, "voices.json"), encoding="utf-8"))

# The player's eye at the start: the player template's place plus head and camera.
EYE = [0, 1.63, -3.6]
EYE_ROT = [0, 4, 0]
MENU_POSE = [3.3, 2.35, 4.3]
MENU_ROT = [18, 212, 0]
# The doors that stand unlocked when the level starts.
OPEN_DOORS = ["/World Objects/Cupboard/Hinge/Leaf", "/Hunt/Corridor Door/Pivot/Leaf"]
# The final cut-scene drifts towards the lamp on the side table.
FINAL_FROM = [1.5, 1.9, 0.5]


screens = kit.screens({"title": "هیس", "subtitle": "از این خانه بیرون برو", "start": "شروع",
                       "lost": "او تو را گرفت", "reset": "از نو", "continue": "ادامه",
                       "won": "آزاد شدی", "return": "بازگشت", "exit": "بیرون آمدن", "skip": "رد کردن"})


def dialog(key, play_once=True):
    return kit.dialog(VOICES, key, play_once)


# A restart locks every door; play begins with the testbed's open doors open again.
start_cut = kit.start_cutscene(MENU_POSE, MENU_ROT, EYE, EYE_ROT, "/Testbed/Player",
                               start_events=[call(door, "Door.SetLocked", False) for door in OPEN_DOORS])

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
        kit.help_point("Help Point", [3.55, 1.3, -1.6], "کلید در کشو است"),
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

def dump(name, obj):
    kit.write_json(os.path.join(OUT, name), obj)


dump("screens.json", screens)
dump("story.json", story)
dump("cover.json", kit.cover())
