#pragma once
// Drives the screens over the game view: the menu and its start button, the
// lose and win panels, the interaction prompt with the targeted object's
// title, and the exit button of hiding places. It starts the two cut-scenes
// and holds the first half of the start road.

#include <functional>
#include <string>

#include "engine/media/CutsceneDirector.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"
#include "game/core/PersistentSingleton.h"

class UIController : public PersistentSingleton<UIController> {
 public:
  static constexpr float StartButtonFadeSeconds = 1.0f;
  static constexpr float LoseButtonsFadeSeconds = 6.0f;
  static constexpr float StartFadeSeconds = 1.0f;
  static constexpr float WinFadeInSeconds = 2.0f;
  static constexpr float WinFadeOutSeconds = 5.0f;

  // Designer-set. The prompt carries a button that interacts with the target.
  hush::Ref<hush::SceneObject> interactionPanel;
  // Holds, on itself or below, the text that shows the target's title.
  hush::Ref<hush::SceneObject> interactionItemTitle;
  hush::Ref<hush::SceneObject> exitBtn;
  // Direct children "Menu", "Lose Panel" and "Win Panel", found before the first frame.
  hush::Ref<hush::SceneObject> MenuPanel;
  hush::Ref<hush::SceneObject> LosePanel;
  hush::Ref<hush::SceneObject> WinPanel;
  hush::Ref<hush::media::CutsceneDirector> Startdirector;
  hush::Ref<hush::media::CutsceneDirector> Finaldirector;

  // Shows the menu and arms its start button (each call replaces the
  // button's code handler, so one press plays the cut-scene once).
  void OpenMenuPanel();
  // Starts play behind a fade; the level data calls it at the end of the start cut-scene.
  void GameStart();
  void OpenLosePanel();
  // Hides the menu and the lose panel; the win panel is left as it is.
  void CloseAllPanels();
  // Black over 2 s, the final cut-scene, clear over 5 s; arms "Return".
  void OpenWinPanel();
  void FadeInImage(hush::ui::UiImage& Target, float Time);

  void OpenInteractionPanel();
  void SetInteractionOnTouched(std::function<void()> onTouched);
  // Shows the title shaped for right-to-left display, digits in Arabic-Indic forms.
  void OpenInteractionTitlePanel(const std::string& title);
  void CloseInteractionPanel();
  void ClearInteractionOnTouched();
  // Shows the exit button with action as its only code handler.
  void ShowExitButton(std::function<void()> action);
  void TaggleExitButton(bool value);
  void ResetInteractionPanel();

  // For the run report: whether each panel is shown.
  bool menuShown() const { return shown(MenuPanel); }
  bool loseShown() const { return shown(LosePanel); }
  bool winShown() const { return shown(WinPanel); }

 protected:
  void onFirstFrame() override;
  // While a panel with buttons is up, the mouse stays free to press them.
  void onFrame() override;

 private:
  static bool shown(const hush::Ref<hush::SceneObject>& panel) { return panel && panel->activeSelf(); }
  static void setShown(const hush::Ref<hush::SceneObject>& o, bool shown);
  static hush::SceneObject* childOf(const hush::Ref<hush::SceneObject>& panel, const char* name);
  static hush::ui::Button* buttonOf(hush::SceneObject* o);
  void fadeInChildImage(const hush::Ref<hush::SceneObject>& panel, const char* name, float seconds);
  void startPlay();
};
