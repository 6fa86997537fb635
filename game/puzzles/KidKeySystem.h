#pragma once
// The battery-powered key grid device. Carrying the battery to it powers it
// (its first child lights up) and opens the grid panel; tapping tiles selects
// and deselects them, and four selected tiles covering the target cells solve
// it: they turn green one by one, the grid hides, solvedEvent runs, and the
// device is no longer offered.
//
// `content` holds one child per cell; each cell's first child is the tile,
// with an image and a button.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Sequence.h"
#include "engine/reflect/EventList.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"
#include "game/world/Interactable.h"

class KidKeySystem : public Interactable {
 public:
  KidKeySystem() : targetIndices("0-1-2-3") { IsInteractionActive = true; }

  hush::Ref<hush::SceneObject> content;
  hush::Ref<hush::ui::Button> returnBtn;
  std::string targetIndices;  // cell indices joined by "-"
  hush::Ref<hush::SceneObject> kidPanel;
  std::shared_ptr<hush::AudioClip> tapSFX;
  // Played as the battery goes into the device; may be empty.
  std::shared_ptr<hush::AudioClip> batteryInSFX;
  hush::reflect::EventList solvedEvent;
  bool active = false;   // the tiles are shown
  bool loading = false;  // nothing reads it
  std::vector<hush::Ref<hush::ui::UiImage>> allTiles;
  std::vector<hush::Ref<hush::ui::UiImage>> Selected;
  std::set<int> targetSet;
  std::vector<std::string> split;
  bool isActive = false;  // powered
  bool completed = false;

  void Interact() override;
  // Unpowered and unsolved, its grid shown faint with nothing selected.
  void LoadInitialSavedState() override;
  void SystemSetop();
  void SelectGrid(hush::ui::UiImage& Grid);
  void CheckComplate();
  void OpenTween(hush::ui::UiImage& Target);
  void CloseTween(hush::ui::UiImage& Target);

 protected:
  void onFirstFrame() override;

 private:
  hush::Sequence showHide();
  hush::Sequence ComplateTween();
  void setIndicator(bool shown);
  int cellIndexOf(const hush::ui::UiImage& tile) const;
};
