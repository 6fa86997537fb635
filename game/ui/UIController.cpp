/*
 * Shows and hides the menu, lose and win panels, the interaction prompt and the exit button, and
 * wires their buttons. The three panels are found by child name before the first frame; the other
 * objects are fields set from outside. Starting and winning both go through BlackScreen, with the
 * visible switch made in the fade's completion. Other systems are looked up when needed, and most
 * steps are skipped with a warning when their system is absent.
 */
#include "game/ui/UIController.h"

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/UiTweens.h"
#include "engine/ui/text/UiText.h"
#include "game/text/RtlTextShaper.h"
#include "game/ui/BlackScreen.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/TaskSystem.h"

using namespace hush;

namespace {

// step names the skipped action in the warning; callers must test the result for null.
BlackScreen* blackScreen(const char* step) {
  BlackScreen* s = BlackScreen::TryGetInstance();
  if (!s) log::warning(std::string("UIController: no BlackScreen; ") + step + " is skipped.");
  return s;
}

// The game manager is a service of its own that this code does not link
// against: it is found by its registered type name and asked through its
// bindable operation, so the menu works with or without one in the level.
void callGameManager(World& world, const char* operation) {
  const auto& registry = reflect::TypeRegistry::global();
  const reflect::TypeInfo* type = registry.find("GameManager");
  // Stays null when either the type or the operation is not registered; the scan is then skipped
  // and the same warning covers both cases.
  const reflect::OperationInfo* op = type ? type->findOperation(operation) : nullptr;
  Component* manager = nullptr;
  if (op) {
    world.forEachObject([&](SceneObject& o) {
      for (const auto& c : o.components()) {
        // The first live match wins. The walk itself is not cut short, so later components are
        // passed over once manager is set.
        if (manager || !c->created() || c->destroyed()) continue;
        const reflect::TypeInfo* t = registry.typeOf(*c);
        // Accepts derived types too, so a subclass of the game manager also answers.
        if (t && t->derivesFrom(*type)) manager = c.get();
      }
    });
  }
  if (!manager) {
    log::warning(std::string("UIController: no GameManager; ") + operation + " is skipped.");
    return;
  }
  op->invoke(*manager, reflect::Value{});
}

}  // namespace

void UIController::onFirstFrame() {
  // A name that is not found leaves its reference empty, and setShown ignores empty references.
  auto child = [this](const char* name) { return Ref<SceneObject>(object().findChild(name)); };
  MenuPanel = child("Menu");
  LosePanel = child("Lose Panel");
  WinPanel = child("Win Panel");
  OpenMenuPanel();
}

void UIController::onFrame() {
  // Worked out afresh each frame from what is shown, so code that opens or closes a panel need not
  // touch the mouse. One visible panel is enough to keep the pointer free.
  if (auto* input = world().system<InputSystem>())
    input->setMouseCaptureAllowed(!(menuShown() || loseShown() || winShown()));
}

void UIController::setShown(const Ref<SceneObject>& o, bool shown) {
  if (o) o->setActive(shown);
}

SceneObject* UIController::childOf(const Ref<SceneObject>& panel, const char* name) {
  // An empty panel gives null silently; only a panel that exists but lacks the child is logged.
  SceneObject* c = panel ? panel->findChild(name) : nullptr;
  if (panel && !c) log::error("UIController: '" + panel->path() + "' has no child named '" + name + "'.");
  return c;
}

ui::Button* UIController::buttonOf(SceneObject* o) { return o ? o->getComponent<ui::Button>() : nullptr; }

void UIController::fadeInChildImage(const Ref<SceneObject>& panel, const char* name, float seconds) {
  if (SceneObject* c = childOf(panel, name))
    if (auto* image = c->getComponent<ui::UiImage>()) FadeInImage(*image, seconds);
}

void UIController::OpenMenuPanel() {
  setShown(MenuPanel, true);
  fadeInChildImage(MenuPanel, "Start btn", StartButtonFadeSeconds);
  if (ui::Button* start = buttonOf(childOf(MenuPanel, "Start btn"))) {
    // The menu opens more than once, after a win for example. Without this each opening would add
    // a handler, and one press would play Startdirector several times.
    start->removeAllHandlers();
    Ref<UIController> self(this);
    start->addHandler([self] {
      if (!self) return;
      // The press only plays Startdirector and closes the panels; GameStart is a separate bound
      // operation.
      if (self->Startdirector) self->Startdirector->play();
      self->CloseAllPanels();
    });
  }
}

void UIController::GameStart() {
  if (BlackScreen* fades = blackScreen("the start fade")) {
    Ref<UIController> self(this);
    // startPlay runs as the completion, so the change from menu to play happens behind full black.
    fades->FadeIn(
        [self] {
          if (self) self->startPlay();
        },
        StartFadeSeconds);
  }
}

void UIController::startPlay() {
  // Comes before the fade-out below: BlackScreen has already released isFading, so a fade begun by
  // this call is accepted and holds the screen until it ends.
  callGameManager(world(), "StartGame");
  if (DialogSystem* dialogs = DialogSystem::TryGetInstance())
    dialogs->PlayDialogOn("Start", nullptr);
  else
    log::warning("UIController: no DialogSystem; the \"Start\" line is skipped.");
  setShown(MenuPanel, false);
  // Has an effect only while the task keyed "Player" is current; otherwise CompleteTask ignores
  // it.
  TaskSystem::Instance().CompleteTask("Player");
  // Refused while the game manager's teleport fade runs; that fade clears the screen.
  if (BlackScreen* fades = blackScreen("the start fade-out")) fades->FadeOut(nullptr, StartFadeSeconds);
}

void UIController::OpenLosePanel() {
  setShown(LosePanel, true);
  fadeInChildImage(LosePanel, "ResetGame", LoseButtonsFadeSeconds);
  fadeInChildImage(LosePanel, "StartFromSave", LoseButtonsFadeSeconds);
}

// The win panel is left alone; its Return button hides it.
void UIController::CloseAllPanels() {
  setShown(MenuPanel, false);
  setShown(LosePanel, false);
}

void UIController::OpenWinPanel() {
  Ref<UIController> self(this);
  if (BlackScreen* fades = blackScreen("the ending")) {
    // Finaldirector starts once the screen is black, and the fade-out is asked for from inside the
    // completion, where BlackScreen accepts a new fade.
    fades->FadeIn(
        [self] {
          if (!self) return;
          if (self->Finaldirector) self->Finaldirector->play();
          if (BlackScreen* s = blackScreen("the ending's fade-out")) s->FadeOut(nullptr, WinFadeOutSeconds);
        },
        WinFadeInSeconds);
  }
  // Wired at once, without waiting for the fade or depending on a BlackScreen.
  SceneObject* back = childOf(WinPanel, "Return");
  if (back) back->setActive(true);
  if (ui::Button* b = buttonOf(back)) {
    // Drops the handler left by an earlier win, so one press returns to the menu once.
    b->removeAllHandlers();
    b->addHandler([self] {
      if (!self) return;
      self->OpenMenuPanel();
      setShown(self->WinPanel, false);
    });
  }
}

void UIController::FadeInImage(ui::UiImage& Target, float Time) {
  // Made transparent first, so an image that is already opaque still fades in from nothing.
  Target.setAlpha(0.0f);
  tween::fadeTo(Target, 1.0f, Time);
}

void UIController::OpenInteractionPanel() { setShown(interactionPanel, true); }

void UIController::SetInteractionOnTouched(std::function<void()> onTouched) {
  // Adds to the handlers already there. Two calls make one press run both actions, so call
  // ClearInteractionOnTouched first when the new action should replace the old.
  if (ui::Button* b = buttonOf(interactionPanel.get()))
    b->addHandler([onTouched = std::move(onTouched)] {
      if (onTouched) onTouched();
    });
}

void UIController::OpenInteractionTitlePanel(const std::string& title) {
  setShown(interactionItemTitle, true);
  if (!interactionItemTitle) return;
  if (auto* text = interactionItemTitle->getComponentInChildren<ui::UiText>())
    RtlTextShaper::FixTextForDisplay(title, true, text->text);  // into the label's own storage
}

// Hides only: the prompt's handlers stay and work again when it is reopened.
void UIController::CloseInteractionPanel() {
  setShown(interactionPanel, false);
  setShown(interactionItemTitle, false);
}

void UIController::ClearInteractionOnTouched() {
  if (ui::Button* b = buttonOf(interactionPanel.get())) b->removeAllHandlers();
}

void UIController::ShowExitButton(std::function<void()> action) {
  if (ui::Button* b = buttonOf(exitBtn.get())) {
    // Unlike the interaction prompt, the exit button holds one action: the new one replaces the
    // old.
    b->removeAllHandlers();
    b->addHandler([action = std::move(action)] {
      if (action) action();
    });
  }
  setShown(exitBtn, true);
}

// Changes visibility only; the action given to ShowExitButton is kept.
void UIController::TaggleExitButton(bool value) { setShown(exitBtn, value); }

void UIController::ResetInteractionPanel() {
  CloseInteractionPanel();
  // The exit action is dropped here, while the prompt's handlers remain until
  // ClearInteractionOnTouched.
  if (ui::Button* b = buttonOf(exitBtn.get())) b->removeAllHandlers();
  setShown(exitBtn, false);
}

// Bindings find operations by these strings, as callGameManager does for the game manager, so
// renaming one breaks whatever refers to it by name.
HUSH_REGISTER_TYPES(registerUIController) {
  auto u = registry.component<UIController>("UIController");
  registerSingletonFields(u);
  u.field("interactionPanel", &UIController::interactionPanel)
      .field("interactionItemTitle", &UIController::interactionItemTitle)
      .field("exitBtn", &UIController::exitBtn)
      .field("Startdirector", &UIController::Startdirector)
      .field("Finaldirector", &UIController::Finaldirector)
      .op("OpenMenuPanel", &UIController::OpenMenuPanel)
      .op("GameStart", &UIController::GameStart)
      .op("OpenLosePanel", &UIController::OpenLosePanel)
      .op("CloseAllPanels", &UIController::CloseAllPanels)
      .op("OpenWinPanel", &UIController::OpenWinPanel)
      .op("OpenInteractionPanel", &UIController::OpenInteractionPanel)
      .op("OpenInteractionTitlePanel", &UIController::OpenInteractionTitlePanel)
      .op("CloseInteractionPanel", &UIController::CloseInteractionPanel)
      .op("ClearInteractionOnTouched", &UIController::ClearInteractionOnTouched)
      .op("TaggleExitButton", &UIController::TaggleExitButton)
      .op("ResetInteractionPanel", &UIController::ResetInteractionPanel)
      .call<Ref<SceneObject>>("FadeInImage", [](UIController& ui, Ref<SceneObject> o) {
        // Bindings carry one argument: the image's object; it fades in over a second.
        if (auto* image = o ? o->getComponent<ui::UiImage>() : nullptr) ui.FadeInImage(*image, 1.0f);
      });
}
