#include "game/ui/DialogSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/media/CutsceneDirector.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/text/TextReveal.h"
#include "engine/ui/text/TextSummary.h"
#include "game/audio/SoundManager.h"
#include "game/text/RtlTextShaper.h"

using namespace hush;

void DialogSystem::onFirstFrame() {
  if (instance.get() != this) return;
  Ref<DialogSystem> self(this);
  media::CutsceneDirector::setDialogHandler(world(), [self](const std::string& key) {
    if (self) self->PlayDialog(key);
  });
}

void DialogSystem::PlayDialogOn(const std::string& key, std::function<void()> onEnd) {
  std::size_t index = 0;
  while (index < dialogs.size() && dialogs[index].Key != key) ++index;
  if (index == dialogs.size() || !dialogs[index].Active) return;
  // The cut line's end action never runs; its voice goes on.
  currentSequence.stop();
  currentSequence = startSequence(dialogSequence(index, std::move(onEnd)));
}

void DialogSystem::Reset() {
  if (dialogText) tween::kill(dialogText.get());
  // The typing sound loops and only the typing's end stops it, which the
  // kill above cancels; and a restart must not leave the old play-through's
  // subtitle frozen over the menu. The line itself waits out its time and
  // runs its end action.
  if (dialogAudioSoruce) dialogAudioSoruce->stop();
  setPanelShown(false);
  ResetDialogs();
}

float DialogSystem::TypingSeconds(std::string_view text) {
  if (const ui::TextSummary t = ui::TextSummary::of(text); t.plain)
    return static_cast<float>(t.codePoints) * SecondsPerCharacter;
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decodeAt(text, i);
    if (!d.ok) return static_cast<float>(text.size()) * SecondsPerCharacter;
    units += d.codePoint > 0xFFFF ? 2 : 1;
    i += d.length;
  }
  return static_cast<float>(units) * SecondsPerCharacter;
}

void DialogSystem::ResetDialogs() {
  for (Dialog& d : dialogs) d.Active = true;
}

Sequence DialogSystem::dialogSequence(std::size_t index, std::function<void()> onEnd) {
  // Shaped now: the list may be edited while the line plays.
  const std::string& text = dialogs[index].Text;
  const bool typed = !text.empty();
  const float typing = TypingSeconds(text);
  RtlTextShaper::FixTextForDisplay(text, true, shapedLine_);
  if (auto* sound = AudioSystem::SoundManager::TryGetInstance())
    sound->PlaySFX(dialogs[index].Sound, nullptr, 1.0f, false, 1.0f, false, 0.0f, 20.0f, false);
  else
    log::warning("DialogSystem: no SoundManager; the voice of '" + dialogs[index].Key + "' is not played.");
  if (typed) co_await nextFrame();

  if (dialogText) {
    tween::kill(dialogText.get());
    // The label takes the shaped line and hands back its old storage for
    // the next one.
    dialogText->text.swap(shapedLine_);
  }
  if (dialogAudioSoruce) dialogAudioSoruce->play();
  if (index < dialogs.size()) dialogs[index].Active = !dialogs[index].PlayOnce;
  setPanelShown(true);

  if (dialogText) {
    Ref<AudioSource> typingSound = dialogAudioSoruce;
    ui::revealText(*dialogText, typing).onComplete([typingSound] {
      if (typingSound) typingSound->stop();
    });
  }
  co_await seconds(typing + HoldSeconds);
  if (onEnd) onEnd();
  setPanelShown(false);
}

void DialogSystem::setPanelShown(bool shown) {
  if (!dialogText) return;
  if (SceneObject* panel = dialogText->object().parent()) panel->setActive(shown);
}

HUSH_REGISTER_TYPES(registerDialogSystem) {
  reflect::record<Dialog>("Dialog")
      .field("Key", &Dialog::Key)
      .field("Sound", &Dialog::Sound)
      .field("Text", &Dialog::Text)
      .field("PlayOnce", &Dialog::PlayOnce)
      .field("Active", &Dialog::Active);
  auto d = registry.component<DialogSystem>("DialogSystem");
  registerSingletonFields(d);
  d.field("dialogText", &DialogSystem::dialogText)
      .field("dialogs", &DialogSystem::dialogs)
      .field("dialogAudioSoruce", &DialogSystem::dialogAudioSoruce)
      .op("PlayDialog", &DialogSystem::PlayDialog)
      .op("Reset", &DialogSystem::Reset)
      .op("ResetDialogs", &DialogSystem::ResetDialogs);
}
