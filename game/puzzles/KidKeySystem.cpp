/*
 * Runs the tile grid and the device around it. The first frame gathers the tiles, parses the
 * target cells and starts showHide; after that a button tap goes through SelectGrid to
 * CheckComplate, which compares cell positions with targetSet and starts the closing sequence.
 * Interact is the separate path by which the battery gives access to the panel. The sequences
 * share active, Selected and allTiles with the taps, so a reset stops sequences and tweens before
 * it restores the tiles.
 */
#include "game/puzzles/KidKeySystem.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"
#include "game/audio/SoundManager.h"
#include "game/ui/DialogSystem.h"
#include "game/world/InventorySystem.h"

using namespace hush;

namespace {

const Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
// Alpha of a tile that is shown but not selected; a selected tile stands at 1.
constexpr float kFaint = 0.2f;

// The tile's colour without its alpha: the show, hide and selection tweens
// own the alpha, so two tweens never fight over it.
TweenHandle whiten(ui::UiImage& tile, float duration) {
  // The tween outlives this call, so its callbacks hold a Ref and test it instead of keeping the
  // parameter.
  Ref<ui::UiImage> t(&tile);
  return tween::to(
      &tile, [t] { return t ? Vec3(t->color.r, t->color.g, t->color.b) : Vec3(1.0f); },
      [t](const Vec3& c) {
        if (t) t->color = {c.x, c.y, c.z, t->color.a};
      },
      Vec3(1.0f), duration);
}

void playSound(const std::shared_ptr<AudioClip>& clip) {
  AudioSystem::SoundManager::Instance().PlaySFX(clip, nullptr, 1.0f, false, 1.0f, false, 0.0f, 20.0f, false);
}

}  // namespace

void KidKeySystem::onFirstFrame() {
  SystemSetop();
  setIndicator(false);
}

void KidKeySystem::setIndicator(bool shown) {
  if (SceneObject* indicator = object().child(0)) indicator->setActive(shown);
}

void KidKeySystem::SystemSetop() {
  if (content) {
    for (std::size_t i = 0; i < content->childCount(); ++i) {
      SceneObject* tileObject = content->child(i)->child(0);
      ui::UiImage* tile = tileObject ? tileObject->getComponent<ui::UiImage>() : nullptr;
      // Cells without a tile image get no entry, so a position in allTiles can differ from the
      // cell's index; cellIndexOf therefore asks the hierarchy.
      if (!tile) continue;
      allTiles.emplace_back(tile);
      CloseTween(*tile);
      Ref<KidKeySystem> self(this);
      Ref<ui::UiImage> t(tile);
      if (auto* button = tileObject->getComponent<ui::Button>())
        button->addHandler([self, t] {
          if (self && t) self->SelectGrid(*t);
        });
    }
  }
  split.clear();
  // Cuts at each dash and keeps empty pieces: "4--7" gives "4", "" and "7".
  for (std::size_t from = 0;;) {
    const std::size_t dash = targetIndices.find('-', from);
    split.push_back(targetIndices.substr(from, dash == std::string::npos ? std::string::npos : dash - from));
    if (dash == std::string::npos) break;
    from = dash + 1;
  }
  for (const std::string& piece : split) {
    int value = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // Only a piece that is a whole number counts, so "", "3x" and " 3" are dropped, and duplicates
    // merge in the set. No piece holds a dash, so no negative index can get in.
    if (ec == std::errc() && end == piece.data() + piece.size() && !piece.empty()) targetSet.insert(value);
  }
  startSequence(showHide());
}

void KidKeySystem::CloseTween(ui::UiImage& Target) {
  whiten(Target, 0.1f);
  tween::scaleTo(Target.transform(), 0.0f, 0.5f);
  tween::fadeTo(Target, 0.0f, 0.5f);
}

void KidKeySystem::OpenTween(ui::UiImage& Target) {
  whiten(Target, 0.1f);
  // The zero-length pair comes first to give the growth its starting point, alpha 0 and scale 0;
  // the half-second pair then leads to the faint, full-size tile.
  tween::fadeTo(Target, 0.0f, 0.0f);
  tween::scaleTo(Target.transform(), 0.0f, 0.0f);
  tween::scaleTo(Target.transform(), 1.0f, 0.5f);
  tween::fadeTo(Target, kFaint, 0.5f);
}

Sequence KidKeySystem::showHide() {
  loading = false;
  active = !active;
  // Kept in a local because the loop waits between tiles, and another run of showHide would flip
  // active meanwhile.
  const bool show = active;
  for (std::size_t i = 0; content && i < content->childCount() && i < allTiles.size(); ++i) {
    if (ui::UiImage* tile = allTiles[i].get()) show ? OpenTween(*tile) : CloseTween(*tile);
    co_await seconds(0.1f);
  }
  loading = true;
}

void KidKeySystem::SelectGrid(ui::UiImage& Grid) {
  playSound(tapSFX);
  auto it = std::find(Selected.begin(), Selected.end(), Ref<ui::UiImage>(&Grid));
  if (it != Selected.end()) {
    tween::fadeTo(Grid, kFaint, 0.5f);
    Selected.erase(it);
  } else {
    tween::fadeTo(Grid, 1.0f, 0.5f);
    Selected.emplace_back(&Grid);
  }
  CheckComplate();
}

int KidKeySystem::cellIndexOf(const ui::UiImage& tile) const {
  SceneObject* cell = tile.object().parent();
  // A tile that is not directly under a cell of content yields -1, which matches no parsed target.
  return cell && content && cell->parent() == content.get() ? static_cast<int>(cell->siblingIndex()) : -1;
}

void KidKeySystem::CheckComplate() {
  // Solved once: taps after that still select, but never solve again.
  if (completed || Selected.size() != 4) return;
  std::set<int> matched;
  for (const auto& tile : Selected)
    if (tile && targetSet.contains(cellIndexOf(*tile))) matched.insert(cellIndexOf(*tile));
  // Order of tapping does not matter: with targets 0 to 3, tapping 2, 0, 3, 1 solves it, while 0,
  // 1, 2, 5 gives only {0, 1, 2} and does not.
  if (matched != targetSet) return;
  log::info("All target indices matched!");
  loading = false;
  startSequence(ComplateTween());
  IsInteractionActive = false;
  completed = true;
}

Sequence KidKeySystem::ComplateTween() {
  // A copy, since taps during the waits can still add to or erase from Selected while this loop
  // runs.
  const auto tiles = Selected;
  for (const auto& tile : tiles) {
    if (tile) tween::colorTo(*tile, kGreen, 0.5f);
    co_await seconds(0.2f);
  }
  // Active is true while the grid is shown, so this run of showHide flips it and hides the tiles.
  // It is started, not awaited: solvedEvent does not wait for the hiding to end.
  startSequence(showHide());
  solvedEvent.invoke();
}

void KidKeySystem::Interact() {
  if (completed) return;
  Interactable::Interact();
  InventorySystem& inventory = InventorySystem::Instance();
  if (inventory.IsItemExist("Battery")) {
    isActive = true;
    inventory.RemoveItem("Battery");
    setIndicator(true);
    playSound(batteryInSFX);
  }
  // Power stays on in isActive after the battery is used up, so later visits open the panel
  // without one.
  if (isActive) {
    if (kidPanel) kidPanel->setActive(true);
  } else {
    DialogSystem::Instance().PlayDialogOn("Battery", nullptr);
  }
}

void KidKeySystem::LoadInitialSavedState() {
  isActive = false;
  completed = false;
  IsInteractionActive = true;
  setIndicator(false);
  // Solvable again: the grid stands as just after set-up, faint, none selected.
  stopAllSequences();
  Selected.clear();
  for (const auto& tile : allTiles) {
    if (!tile) continue;
    // Colour and fade tweens run on the image, scale tweens on its transform; both are killed, or
    // a running one would overwrite the values set below.
    tween::kill(tile.get());
    tween::kill(tile->transform());
    tile->color = {1.0f, 1.0f, 1.0f, kFaint};
    tile->transform().setLocalScale({1, 1, 1});
  }
  // Must agree with the tiles just made visible, so that the next showHide, after a solve, hides
  // them.
  active = true;
  loading = true;
  // Unpowered: the grid waits for the battery again.
  if (kidPanel) kidPanel->setActive(false);
  Interactable::LoadInitialSavedState();
}

HUSH_REGISTER_TYPES(registerKidKeySystem) {
  registry.component<KidKeySystem, Interactable>("KidKeySystem")
      .field("content", &KidKeySystem::content)
      .field("returnBtn", &KidKeySystem::returnBtn)
      .field("targetIndices", &KidKeySystem::targetIndices)
      .field("kidPanel", &KidKeySystem::kidPanel)
      .field("tapSFX", &KidKeySystem::tapSFX)
      .field("batteryInSFX", &KidKeySystem::batteryInSFX)
      .field("solvedEvent", &KidKeySystem::solvedEvent)
      .op("SystemSetop", &KidKeySystem::SystemSetop)
      .op("CheckComplate", &KidKeySystem::CheckComplate);
}
