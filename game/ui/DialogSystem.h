#pragma once
// Plays the game's spoken lines: the voice, and a subtitle typed out letter
// by letter (shaped for right-to-left display) that stays 3 s after typing
// and then hides. One line at a time: a new line cuts the one before.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Sequence.h"
#include "engine/ui/text/UiText.h"
#include "game/core/PersistentSingleton.h"
#include "game/ui/Dialog.h"

class DialogSystem : public PersistentSingleton<DialogSystem> {
 public:
  static constexpr float SecondsPerCharacter = 0.07f;
  static constexpr float HoldSeconds = 3.0f;  // the whole subtitle stays this long after typing

  // Its parent object is the subtitle panel, shown and hidden with each line.
  hush::Ref<hush::ui::UiText> dialogText;
  std::vector<Dialog> dialogs;  // looked up in list order
  // Plays its own clip while a subtitle is being typed.
  hush::Ref<hush::AudioSource> dialogAudioSoruce;
  hush::SequenceHandle currentSequence;

  // Plays the first line with this key unless it is spent; onEnd (may be
  // empty) runs when the line has finished. Unknown keys are ignored.
  void PlayDialogOn(const std::string& key, std::function<void()> onEnd);
  void PlayDialog(const std::string& key) { PlayDialogOn(key, nullptr); }
  // Stops the typing where it is and makes every line playable again.
  void Reset();
  void ResetDialogs();

  // How long a line's subtitle types: SecondsPerCharacter for each 16-bit
  // unit of its logical text (a letter past the Basic Multilingual Plane
  // takes two), or for each byte of text that is not valid UTF-8.
  static float TypingSeconds(std::string_view logicalText);

 protected:
  // Cut-scenes' dialog keys play through the registered service.
  void onFirstFrame() override;

 private:
  hush::Sequence dialogSequence(std::size_t index, std::function<void()> onEnd);
  void setPanelShown(bool shown);

  // The next line, shaped; kept from line to line with the label's text so
  // that typing a line builds no string once both have held one as long.
  std::string shapedLine_;
};
