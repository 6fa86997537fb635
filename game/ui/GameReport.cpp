// The run report's "game" object: the current task's key and the panels shown.
#include <nlohmann/json.hpp>

#include "engine/app/RunReport.h"
#include "engine/core/World.h"
#include "game/ui/TaskSystem.h"
#include "game/ui/UIController.h"

namespace {

std::string gameReport(const hush::World& world) {
  nlohmann::ordered_json game;
  const TaskSystem* tasks = world.findComponent<TaskSystem>(true);
  if (tasks && tasks->currentTask)
    game["task"] = tasks->currentTask->Key;
  else
    game["task"] = nullptr;
  const UIController* ui = world.findComponent<UIController>(true);
  game["panels"] = {{"menu", ui && ui->menuShown()}, {"lose", ui && ui->loseShown()}, {"win", ui && ui->winShown()}};
  return game.dump();
}

[[maybe_unused]] const bool kReported = hush::app::RunReport::contribute("game", gameReport);

}  // namespace
