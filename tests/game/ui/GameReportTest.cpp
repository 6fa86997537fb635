/*
 * Reads the "game" section of the run report and checks that it follows the live state of the task
 * list and the three panels under the UI object.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/app/RunReport.h"
#include "game/ui/UIController.h"
#include "tests/game/ui/ScreensRig.h"

using namespace hush;
using namespace screens_testing;

namespace {

TEST(GameReportTest, TheRunReportCarriesTheCurrentTaskAndThePanelsShown) {
  ScreensRig rig;
  SceneObject& root = rig.world.createObject("UI");
  auto& ui = root.addComponent<UIController>();
  for (const char* name : {"Menu", "Lose Panel", "Win Panel"}) rig.world.createObject(name, &root).setActive(false);
  rig.endBuild();
  rig.step();

  // The report is generated and parsed afresh on each call, so the later checks see the changes
  // made in between.
  auto game = [&] { return nlohmann::json::parse(app::RunReport::json(rig.world, 1))["game"]; };
  EXPECT_EQ(game()["task"], "Player");
  // The menu was created inactive; the controller opened it during the first step.
  EXPECT_EQ(game()["panels"], nlohmann::json::parse(R"({"menu":true,"lose":false,"win":false})"));

  ui.OpenLosePanel();
  ui.CloseAllPanels();
  rig.world.find("UI/Win Panel")->setActive(true);
  rig.tasks->CompleteTask("Player");
  // The rig's list holds two tasks, so the second completion moves past its end.
  rig.tasks->CompleteTask("Find");
  EXPECT_EQ(game()["task"], nullptr) << "past the last task";
  EXPECT_EQ(game()["panels"], nlohmann::json::parse(R"({"menu":false,"lose":false,"win":true})"));
}

}  // namespace
