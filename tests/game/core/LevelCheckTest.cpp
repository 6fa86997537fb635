/*
 * Runs the level check command over small levels and holds it to its exit code and the text it
 * prints. The fault table pairs a scrap of level JSON with one line the check has to print; a
 * parameterised test writes the scrap into a fresh temporary folder, runs the command and looks
 * for that line. Further tests cover sound levels, which print nothing, and a level the loader
 * refuses. The last test runs no level: it compares the check's own list of required fields with
 * the type registry.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/app/LevelCheck.h"
#include "engine/level/Image.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/core/LevelCheck.h"
#include "support/TempLevel.h"

namespace {

// What one run leaves behind. The exit code starts at -1, which is none of the 0, 1 and 2 the
// tests expect, so a result that was not filled in cannot pass for a real outcome.
struct CheckRun {
  int exit = -1;
  std::string out;
  std::string err;
};

// Calls the command in the same process, with string streams in place of the console, so a test
// can read the two outputs apart: findings are expected on out, the reason for a refused level on
// err. The streams are copied only after the command has returned.
CheckRun check(const std::string& folder) {
  std::ostringstream out, err;
  CheckRun r;
  r.exit = hush::app::runCheckCommand({"--level", folder}, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// Walkable ground for the rules that look at the navigation mesh.
const char* const kFloor = R"(
  {"name": "Floor", "scale": [24, 0.1, 24], "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "primitive": "Box"}]},
  {"name": "Navigation", "components": [{"type": "NavMeshSurface", "useCache": false}]})";

// Something the player can use, at a place.
std::string lever(const std::string& name, const std::string& at) {
  // The name and the position are pasted in as raw JSON, so at has to be a complete array such as
  // "[0, 1, 0]" and name must hold no quotes. The lever has a collider and a mesh because an
  // interactable without them breaks rules of its own, which would spoil the test that expects no
  // findings.
  return R"({"name": ")" + name + R"(", "position": )" + at + R"(, "components": [{"type": "BoxCollider"},
    {"type": "MeshRenderer", "primitive": "Box"},
    {"type": "InteractableObject", "intract": [{"target": ".", "call": "SceneObject.SetActive", "arg": true}]}]})";
}

// A game level's manager, whose presence turns on the story's rules.
const char* const kGame = R"({"name": "Game", "components": [{"type": "GameManager"}]})";

// One row of the fault table. objects is a std::string because several rows are joined at run time
// from kGame, kFloor and lever(); a row with more than one root object puts the commas between
// them itself.
struct Case {
  const char* name;
  std::string objects;  // the level's root objects, written into "objects": [...]
  // Compared from the object's path to the last word, so a change in a message's wording has to be
  // made here too.
  std::string line;     // a line the check must print
};

// Builds the rows of the fault table. A row may break further rules besides its own: three rows
// use the bare game manager, and they look for different lines in what that one level prints (no
// dialog system, no view ray, no navigation mesh). Indices in the expected lines count from zero,
// so the second of two dialogs with the key Hint is reported as dialogs[1] and the first is named
// as dialogs[0].
std::vector<Case> cases() {
  const std::string f = kFloor;
  // Some rows turn on numbers. The leaf's pivot is its parent Hinge, which is given no rotation
  // and so stands 90 degrees from the shut -90. The lock has two wheels of two faces, so the 9 in
  // "19" has no face. The grid has two cells, A and B, which leaves 2 and 7 in "0-1-2-7" without
  // one. The help point stands 8 m along x from the bed, past the 5 m it shows within. The nav
  // agent halts 2 m away, outside the attack's 1.5 m.
  return {
      {"ReferenceLeftEmpty",
       R"({"name": "Door", "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "primitive": "Box"}, {"type": "Door"}]})",
       "/Door: Door.doorPivot: not set: the door never swings"},
      {"PickUpWithoutItemData",
       R"({"name": "Key", "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "primitive": "Box"}, {"type": "MainKey"}]})",
       "/Key: MainKey.Data: not set: a pick-up without item data has no key to be carried by"},
      {"EmptyListLeftEmpty",
       R"({"name": "Lab Box", "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "primitive": "Box"},
           {"type": "LabBox", "FinalProduct": "."}]})",
       "/Lab Box: LabBox.inputPotions: not set: a lab box without ingredients succeeds at the first touch"},
      {"TemplateLeftEmpty",
       R"({"name": "Gun", "components": [{"type": "Gun", "firePoint": ".", "GunReloadPosition": "."}]})",
       "/Gun: Gun.bulletTemplate: not set: the gun has no bullet to fire"},
      {"OutlineWithNothingToDraw",
       R"({"name": "Lever", "components": [{"type": "BoxCollider"},
           {"type": "InteractableObject", "intract": [{"target": ".", "call": "SceneObject.SetActive", "arg": true}]}]})",
       "/Lever: InteractableObject: no mesh on its object or below: its outline draws nothing"},
      {"InteractableTheViewRayCannotFind",
       R"({"name": "Lever", "components": [{"type": "MeshRenderer", "primitive": "Box"},
           {"type": "InteractableObject", "intract": [{"target": ".", "call": "SceneObject.SetActive", "arg": true}]}]})",
       "/Lever: InteractableObject: no collider on its own object, where the view ray looks for it: it is never "
       "targeted"},
      {"TwoPickUpsOfOneKey",
       R"({"name": "Key 1", "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "primitive": "Box"}, {"type": "MainKey", "Data": "items/key.json"}]},
          {"name": "Key 2", "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "primitive": "Box"}, {"type": "MainKey", "Data": "items/key.json"}]})",
       "/Key 2: MainKey.Data: the key \"mainkey\" is also carried by /Key 1: only the first one picked up is kept"},
      {"TwoDialogLinesOfOneKey",
       R"({"name": "Dialogs", "components": [{"type": "DialogSystem", "dialogs": [{"Key": "Hint"}, {"Key": "Hint"}]}]})",
       "/Dialogs: DialogSystem.dialogs[1].Key: \"Hint\" is also dialogs[0]: only the first is used"},
      {"TwoTasksOfOneKey",
       R"({"name": "Tasks", "components": [{"type": "TaskSystem", "tasks": [{"Key": "Player"}, {"Key": "Player"}]}]})",
       "/Tasks: TaskSystem.tasks[1].Key: \"Player\" is also tasks[0]: only the first is used"},
      {"EventListAsksForAMissingLine",
       R"({"name": "Dialogs", "components": [{"type": "DialogSystem", "dialogs": [{"Key": "Hint"}]}]},
          {"name": "Keys", "components": [{"type": "KeyBinding", "key": "F6", "onPress": [{"target": "/Dialogs", "call": "DialogSystem.PlayDialog", "arg": "Hnit"}]}]})",
       "/Keys: KeyBinding.onPress: plays the line \"Hnit\", which the DialogSystem does not have"},
      {"TaskEventsCompleteAMissingTask",
       R"({"name": "Tasks", "components": [{"type": "TaskSystem", "tasks": [{"Key": "Player"},
           {"Key": "Find", "OnTaskActivate": [{"target": "/Tasks", "call": "TaskSystem.CompleteTask", "arg": "Fnid"}]}]}]})",
       "/Tasks: TaskSystem.tasks[1].OnTaskActivate: completes the task \"Fnid\", which the TaskSystem does not have"},
      {"TaskThatNothingCompletes",
       R"({"name": "Tasks", "components": [{"type": "TaskSystem", "tasks": [{"Key": "Player"}, {"Key": "Find"}, {"Key": "End"}]}]})",
       "/Tasks: TaskSystem.tasks[1]: nothing completes \"Find\": the tasks never go past it"},
      {"FixedDialogLineMissing",
       std::string(kGame) +
           R"(, {"name": "Dialogs", "components": [{"type": "DialogSystem", "dialogs": [{"Key": "Hint"}]}]},
          {"name": "Chest", "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "primitive": "Box"}, {"type": "Chest"}]})",
       "/Dialogs: DialogSystem.dialogs: no line \"FindKay\", which Chest asks for"},
      {"FixedTaskMissing",
       std::string(kGame) +
           R"(, {"name": "Tasks", "components": [{"type": "TaskSystem", "tasks": [{"Key": "Player"}, {"Key": "End"}]}]},
          {"name": "Door", "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "primitive": "Box"}, {"type": "Door"}]})",
       "/Tasks: TaskSystem.tasks: no task \"door\", which Door asks for"},
      {"FixedItemNoPickUpCarries",
       std::string(kGame) +
           R"(, {"name": "Chest", "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "primitive": "Box"}, {"type": "Chest"}]})",
       "/Chest: Chest: no pick-up carries the key \"mainkey\", which Chest asks for"},
      {"RecipeWithAnIngredientNobodyCarries",
       R"({"name": "Lab Box", "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "primitive": "Box"},
           {"type": "LabBox", "FinalProduct": ".", "inputPotions": ["items/key.json"]}]})",
       "/Lab Box: LabBox.inputPotions[0]: no pick-up carries \"mainkey\": the recipe can never be made"},
      {"GameLevelWithoutAService", kGame,
       "/Game: no DialogSystem in the level: the code makes an empty one when it asks"},
      {"DoorHungOpen",
       R"({"name": "Door", "children": [{"name": "Hinge", "children": [{"name": "Leaf", "components": [{"type": "BoxCollider"},
           {"type": "MeshRenderer", "primitive": "Box"}, {"type": "Door", "doorPivot": ".."}]}]}]})",
       "/Door/Hinge/Leaf: Door.doorPivot: starts 90 degrees from the shut rotation (0, -90, 0), but the door starts "
       "shut: its first swing opens it there"},
      {"DoorTagWithoutADoor", R"({"name": "Trigger", "tag": "Door"})",
       "/Trigger: tagged \"Door\" but no Door on it or above: the enemy walks into it and nothing opens"},
      {"ScreensWithoutTheirPanels", R"({"name": "Screens", "components": [{"type": "UIController"}]})",
       "/Screens: UIController: no child named \"Lose Panel\", which it shows and hides"},
      {"RestartButtonBoundToNothing",
       R"({"name": "Screens", "components": [{"type": "UIController"}], "children": [
           {"name": "Lose Panel", "children": [{"name": "ResetGame", "components": [{"type": "UiImage"}, {"type": "Button"}]}]}]})",
       "/Screens/Lose Panel/ResetGame: Button.onClick: does not call GameManager.LoadInitialGameState: restart does "
       "nothing"},
      {"NothingStartsPlay", std::string(kGame) + R"(, {"name": "Screens", "components": [{"type": "UIController"}]})",
       "/Screens: UIController.GameStart: nothing in the level calls it (the start cut-scene should): play never "
       "begins"},
      {"HidingPlaceWithoutASightBlocker",
       R"({"name": "Bed", "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "primitive": "Box"}, {"type": "HidePlace", "hidePlace": "."}]})",
       "/Bed: HidePlace: nothing tagged \"HideBox\" on it or below: the enemy sees a hidden player"},
      {"HidingTaskWithoutItsMarker",
       R"({"name": "Tasks", "components": [{"type": "TaskSystem", "tasks": [{"Key": "Player"}, {"Key": "Hide"}]}]},
          {"name": "Bed", "tag": "HideBox", "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "primitive": "Box"},
            {"type": "HidePlace", "hidePlace": "."}]})",
       "/Bed: HidePlace.HelpPointObj: not set: the hiding task's help marker is never taken away"},
      {"EnemyWithoutItsParts", R"({"name": "Enemy", "components": [{"type": "Agent"}]})",
       "/Enemy: Agent: its object is not tagged \"Enemy\": no bullet can kill it"},
      {"PlayerNeverSwitchedBackOn",
       R"({"name": "Game", "components": [{"type": "GameManager", "player": "/Player"}]},
          {"name": "Player", "tag": "Player", "components": [{"type": "PlayerMovementController"}]})",
       "/Player: nothing in the level switches the player on again after a restart (the start cut-scene should)"},
      {"PlayerNotTaggedPlayer",
       R"({"name": "Game", "components": [{"type": "GameManager", "player": "/Player"}]},
          {"name": "Player", "components": [{"type": "PlayerMovementController"}]})",
       "/Game: GameManager.player: /Player is not tagged \"Player\": hiding places, help points and the enemy's sight "
       "look for it so"},
      {"TriggerHandlerWithoutATrigger",
       R"({"name": "Pad", "components": [{"type": "BoxCollider"},
           {"type": "ObjectCollisionHandler", "onCollide": [{"target": ".", "call": "SceneObject.SetActive", "arg": true}]}]})",
       "/Pad: ObjectCollisionHandler: no trigger collider on its object: nothing ever walks into it"},
      {"CassetteWithoutAMessage",
       R"({"name": "Cassette", "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "primitive": "Box"},
           {"type": "AudioSource"}, {"type": "Caset", "professorSound": "."}]})",
       "/Cassette: Caset.professorSound: has no clip: the message is silent and ends at once"},
      {"BulletNeverLaunched",
       R"({"name": "Gun", "components": [{"type": "Gun", "firePoint": ".", "GunReloadPosition": ".", "bulletTemplate": "bullet.json"}]})",
       "/Gun: Gun.bulletTemplate: its Bullet's force is not above 0: a shot is never launched"},
      {"EnemyThatStopsShortOfItsAttack",
       R"({"name": "Enemy", "tag": "Enemy", "components": [{"type": "Agent", "stopDistance": 1.5},
           {"type": "NavAgent", "stoppingDistance": 2}]})",
       "/Enemy: NavAgent.stoppingDistance: the agent stops 2 m short, not nearer than the attack's 1.5 m "
       "(Agent.stopDistance): the enemy never strikes"},
      {"GameLevelWithoutTheViewRay", kGame,
       "/Game: no PlayerInteraction in the level: nothing is ever looked at to be used"},
      {"AttackThatPlaysNoClip",
       R"({"name": "Enemy", "tag": "Enemy", "components": [{"type": "Agent"},
           {"type": "AnimationStateMachine", "states": [{"name": "Attack"}, {"name": "death"}]}]})",
       "/Enemy: AnimationStateMachine.states: the state \"Attack\" plays no clip: it never reaches its middle, so no "
       "attack lands"},
      {"SubtitlesLeftToRight",
       R"({"name": "Panel", "children": [{"name": "Subtitle", "components": [{"type": "UiText"}]}]},
          {"name": "Dialogs", "components": [{"type": "DialogSystem", "dialogText": "/Panel/Subtitle"}]})",
       "/Dialogs: DialogSystem.dialogText: /Panel/Subtitle's UiText is not rightToLeft: its Persian reads backwards"},
      {"HelpPointLabelOnTheScreen",
       R"({"name": "Help", "components": [{"type": "HelpPoint", "UI": "./Label"}], "children": [{"name": "Label"}]})",
       "/Help: HelpPoint.UI: is not on a world-space Canvas: the label does not stand where the help point is"},
      {"KeyGridThatCannotBeSolved",
       R"({"name": "Grid Device", "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "primitive": "Box"},
           {"type": "KidKeySystem", "content": "./Cells", "kidPanel": ".", "targetIndices": "0-1-2-7"}],
           "children": [{"name": "Power"}, {"name": "Cells", "children": [
             {"name": "A", "children": [{"name": "Tile", "components": [{"type": "UiImage"}, {"type": "Button"}]}]},
             {"name": "B", "children": [{"name": "Tile", "components": [{"type": "UiImage"}, {"type": "Button"}]}]}]}]})",
       "/Grid Device: KidKeySystem.targetIndices: \"0-1-2-7\" is not four or fewer cells of the 2: the grid is never "
       "solved"},
      {"CodeLockThatNeverOpens",
       R"({"name": "Lock", "components": [{"type": "LockSystem", "password": "19", "sprites": ["face.png", "face.png"]}],
           "children": [{"name": "Face"}, {"name": "Wheels", "children": [
             {"name": "W0", "components": [{"type": "UiImage"}, {"type": "Button"}]},
             {"name": "W1", "components": [{"type": "UiImage"}, {"type": "Button"}]}]}]})",
       "/Lock: LockSystem.password: \"19\" cannot be shown by 2 wheels of 2 faces: the lock never opens"},
      {"InteractableOffTheMesh", f + ", " + lever("Near", "[0, 1, 0]") + ", " + lever("High", "[0, 4, 0]"),
       "/High: InteractableObject: no walkable point of the navigation mesh within 1.5 m of it on its floor"},
      {"InteractableBeyondTheMeshEdge", f + ", " + lever("Outside", "[15, 0.5, 0]"),
       "/Outside: InteractableObject: no walkable point of the navigation mesh within 1.5 m of it on its floor"},
      {"EnemyStartPointOffTheMesh", f + R"(, {"name": "Far Point", "position": [30, 0, 0]},
          {"name": "Enemy", "tag": "Enemy", "components": [{"type": "Agent", "StartPoint": "/Far Point"}]})",
       "/Enemy: Agent.StartPoint: /Far Point: no walkable point of the navigation mesh within 1.5 m of it on its "
       "floor"},
      {"GameLevelWithoutANavigationMesh", kGame,
       "/Game: no NavMeshSurface in the level: no navigation mesh, so the enemy cannot move"},
      {"HelpPointFarFromEveryGoal",
       f + R"(, {"name": "Tasks", "components": [{"type": "TaskSystem", "tasks": [{"Key": "Player"}, {"Key": "Hide"}]}]},
          {"name": "Bed", "position": [-8, 0.3, 0], "tag": "HideBox", "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "primitive": "Box"},
            {"type": "HidePlace", "hidePlace": "."}]},
          {"name": "Help", "position": [0, 1.5, 0], "components": [{"type": "HelpPoint", "UI": "."}]})",
       "/Help: HelpPoint: more than 5 m (the distance it shows within) from every goal of the tasks: it guides to "
       "nothing"},
  };
}

class LevelCheckFault : public ::testing::TestWithParam<Case> {};

// Writes the row's level together with the extra files some rows refer to, then runs the check.
// The row's line only has to be among those printed, since such a bare level may break other rules
// as well.
TEST_P(LevelCheckFault, IsListedOnItsOwnLineAndFailsTheCheck) {
  const Case& c = GetParam();
  hush::testing::TempLevel level;
  level.write("level.json", "{\"objects\": [" + c.objects + "]}");
  // Written for every row, though only some of them name it. Its key "mainkey" is the one the
  // expected lines quote: two MainKey objects that point to this file count as two pick-ups of one
  // key.
  level.write("items/key.json", R"({"type": "ItemData", "Key": "mainkey", "Title": "key"})");
  // The template leaves the bullet's force unset, which the row about the shot that is not
  // launched relies on. Giving it a force above 0 here would take that finding away.
  level.write(
      "bullet.json",
      R"({"name": "Bullet", "components": [{"type": "BoxCollider"}, {"type": "RigidBody"}, {"type": "Bullet"}]})");
  hush::Image(1, 1).savePng(level.folder() / "face.png");
  const CheckRun r = check(level.folder().string());
  // 1 stands for a level that loaded and has findings. A refused level gives 2, so a row whose
  // JSON no longer loads fails here too, with the loader's message from err.
  EXPECT_EQ(r.exit, 1) << r.err;
  // Line breaks go around both texts so that the match covers a full line, even when it is the
  // first one printed. Without them a longer message that merely contains the expected words would
  // pass.
  EXPECT_NE(("\n" + r.out).find("\n" + c.line + "\n"), std::string::npos) << "expected: " << c.line << "\ngot:\n"
                                                                          << r.out;
}

// The row's name becomes the end of the test's name. GoogleTest needs such names to be unique and,
// to be portable, made of letters and digits, so a new row has to keep to that.
INSTANTIATE_TEST_SUITE_P(LevelCheck, LevelCheckFault, ::testing::ValuesIn(cases()),
                         [](const auto& p) { return std::string(p.param.name); });

// The counterpart of the mesh rows in the table: Near at height 1 and Shelf at 2.1 must not be
// reported, while the table's High at 4 must be. Together they place the limit on height somewhere
// between 2.1 and 4 without fixing it.
TEST(LevelCheck, ObjectsWithinReachAndASoundSceneAreClean) {
  hush::testing::TempLevel level;
  level.write("level.json", std::string("{\"objects\": [") + kFloor + ", " + lever("Near", "[0, 1, 0]") + ", " +
                                lever("Shelf", "[1, 2.1, 1]") + "]}");
  const CheckRun r = check(level.folder().string());
  EXPECT_EQ(r.exit, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
}

// Ties the real levels to the rules: an edit that breaks a rule fails here, and so does a new rule
// that these levels do not meet. EXPECT lets the loop go on, so one bad level does not hide the
// next.
TEST(LevelCheck, BundledLevelsAreClean) {
  for (const char* name : {"house", "testbed", "tiny"}) {
    const CheckRun r = check(std::string(HUSH_SOURCE_DIR) + "/levels/" + name);
    EXPECT_EQ(r.exit, 0) << name << ":\n" << r.out << r.err;
  }
}

TEST(LevelCheck, RefusedLevelIsReportedAsARunReportsIt) {
  // A binding that calls an operation on an object without that component is refused at load.
  hush::testing::TempLevel level;
  // Lamp is given no components, so the Door call bound to F6 has nothing to run on. The binding
  // itself is well formed; only its target is wrong.
  level.write("level.json", R"({"objects": [{"name": "Lamp"}, {"name": "Keys", "components": [
      {"type": "KeyBinding", "key": "F6", "onPress": [{"target": "/Lamp", "call": "Door.RotateDoor"}]}]}]})");
  const CheckRun r = check(level.folder().string());
  EXPECT_EQ(r.exit, 2);
  // The reason for a refusal belongs on err, so nothing on out can be mistaken for a finding.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("/Keys: KeyBinding.onPress[0]: object '/Lamp' has no Door component"), std::string::npos)
      << r.err;
}

// The required fields are listed as text, which the compiler cannot compare with the components.
// If a type or field is renamed in the registry and not in that list, the lookup here fails and
// names the stale entry.
TEST(LevelCheck, EveryRequiredReferenceNamesARegisteredField) {
  auto& reg = hush::reflect::TypeRegistry::global();
  for (const auto& r : levelcheck::requiredFields()) {
    const auto* type = reg.find(r.type);
    // ASSERT because the next line calls through the pointer. It ends the whole test, so entries
    // after an unknown type are not looked at in that run.
    ASSERT_NE(type, nullptr) << r.type;
    EXPECT_NE(type->findField(r.field), nullptr) << r.type << "." << r.field;
    // The exception is optional: null passes, but a name that is given has to be a registered
    // type.
    EXPECT_TRUE(!r.except || reg.find(r.except)) << r.except;
  }
}

}  // namespace
