// The run report's account of the play-through: lives, what is carried, what
// the enemy is doing, whether the player hides, and how the run went. Input
// scripts read each of them as a field of the same name.
#include <nlohmann/json.hpp>

#include "engine/app/ReportFields.h"
#include "engine/app/RunReport.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/enemy/Agent.h"
#include "game/enemy/HidePlace.h"
#include "game/ui/UIController.h"
#include "game/world/InventorySystem.h"

namespace {

using Json = nlohmann::ordered_json;

Json lives(const hush::World& world) {
  const GameManager* gm = world.findComponent<GameManager>(true);
  return gm ? Json(gm->health) : Json(nullptr);
}

Json inventory(const hush::World& world) {
  Json carried = Json::array();
  if (const InventorySystem* inv = world.findComponent<InventorySystem>(true))
    for (const auto& [key, item] : inv->inventory) carried.push_back(key);  // a map: already sorted
  return carried;
}

Json enemy(const hush::World& world) {
  const Agent* agent = world.findComponent<Agent>(true);
  return agent ? agent->stateName() : "inactive";
}

Json hidden(const hush::World& world) {
  bool hides = false;
  for (const HidePlace* h : world.findComponents<HidePlace>(true)) hides = hides || h->isPlayerHide;
  return hides;
}

Json won(const hush::World& world) {
  const UIController* ui = world.findComponent<UIController>(true);
  return ui && ui->Finaldirector && ui->Finaldirector->playCount() > 0;
}

Json deaths(const hush::World& world) {
  const Agent* agent = world.findComponent<Agent>(true);
  return agent ? agent->attacksLanded() : 0;
}

using Reader = Json (*)(const hush::World&);
const std::pair<const char*, Reader> kFields[] = {
    {"lives", lives}, {"inventory", inventory}, {"enemy", enemy}, {"hidden", hidden}, {"won", won}, {"deaths", deaths}};

std::string playReport(const hush::World& world) {
  Json game;
  for (const auto& [name, read] : kFields) game[name] = read(world);
  return game.dump();
}

bool registerFields() {
  for (const auto& [name, read] : kFields)
    hush::app::ReportFields::add(name, [read = read](const hush::World& w) { return nlohmann::json(read(w)); });
  return hush::app::RunReport::contribute("game", playReport);
}

[[maybe_unused]] const bool kReported = registerFields();

}  // namespace
