// The run report's account of the play-through: lives, what is carried, what
// the enemy is doing, whether the player hides, and how the run went.
#include <nlohmann/json.hpp>

#include "engine/app/RunReport.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/enemy/Agent.h"
#include "game/enemy/HidePlace.h"
#include "game/ui/UIController.h"
#include "game/world/InventorySystem.h"

namespace {

std::string playReport(const hush::World& world) {
  nlohmann::ordered_json game;
  const GameManager* gm = world.findComponent<GameManager>(true);
  game["lives"] = gm ? nlohmann::ordered_json(gm->health) : nlohmann::ordered_json(nullptr);
  nlohmann::ordered_json carried = nlohmann::ordered_json::array();
  if (const InventorySystem* inv = world.findComponent<InventorySystem>(true))
    for (const auto& [key, item] : inv->inventory) carried.push_back(key);  // a map: already sorted
  game["inventory"] = carried;
  const Agent* enemy = world.findComponent<Agent>(true);
  game["enemy"] = enemy ? enemy->stateName() : "inactive";
  bool hidden = false;
  for (const HidePlace* h : world.findComponents<HidePlace>(true)) hidden = hidden || h->isPlayerHide;
  game["hidden"] = hidden;
  const UIController* ui = world.findComponent<UIController>(true);
  game["won"] = ui && ui->Finaldirector && ui->Finaldirector->playCount() > 0;
  game["deaths"] = enemy ? enemy->attacksLanded() : 0;
  return game.dump();
}

[[maybe_unused]] const bool kReported = hush::app::RunReport::contribute("game", playReport);

}  // namespace
