// The run report's "game" object: the current task's key and the panels
// shown; input scripts read the same as the fields "task" and "panel", and
// tap the interaction prompt's button for `use` in touch mode.
#include <nlohmann/json.hpp>

#include "engine/app/ReportFields.h"
#include "engine/app/RunReport.h"
#include "engine/app/ScriptControls.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/ui/TaskSystem.h"
#include "game/ui/UIController.h"

namespace {

nlohmann::json taskKey(const hush::World& world) {
  const TaskSystem* tasks = world.findComponent<TaskSystem>(true);
  if (tasks && tasks->currentTask) return tasks->currentTask->Key;
  return nullptr;
}

nlohmann::ordered_json panels(const hush::World& world) {
  const UIController* ui = world.findComponent<UIController>(true);
  return {{"menu", ui && ui->menuShown()}, {"lose", ui && ui->loseShown()}, {"win", ui && ui->winShown()}};
}

// The names of the panels shown: "panel lose" holds while the lose panel is up.
nlohmann::json panelsShown(const hush::World& world) {
  const UIController* ui = world.findComponent<UIController>(true);
  nlohmann::json shown = nlohmann::json::array();
  if (ui && ui->menuShown()) shown.push_back("menu");
  if (ui && ui->loseShown()) shown.push_back("lose");
  if (ui && ui->winShown()) shown.push_back("win");
  return shown;
}

// A failed walkthrough step says so when a panel stands over play.
std::string situation(const hush::World& world) {
  const UIController* ui = world.findComponent<UIController>(true);
  if (!ui) return {};
  if (ui->loseShown()) return "the player was caught: the lose panel is shown";
  if (ui->winShown()) return "the game is won: the win panel is shown";
  if (ui->menuShown()) return "the menu is shown";
  return {};
}

hush::SceneObject* interactionButton(const hush::World& world) {
  const UIController* ui = world.findComponent<UIController>(true);
  hush::SceneObject* panel = ui ? ui->interactionPanel.get() : nullptr;
  hush::ui::Button* button = panel ? panel->getComponentInChildren<hush::ui::Button>(true) : nullptr;
  return button ? &button->object() : panel;
}

std::string gameReport(const hush::World& world) {
  nlohmann::ordered_json game;
  game["task"] = taskKey(world);
  game["panels"] = panels(world);
  return game.dump();
}

[[maybe_unused]] const bool kReported =
    hush::app::RunReport::contribute("game", gameReport) && hush::app::ReportFields::add("task", taskKey) &&
    hush::app::ReportFields::add("panel", panelsShown) && hush::app::ReportFields::setSituation(situation) &&
    hush::app::ScriptControls::setInteractionButton(interactionButton);

}  // namespace
