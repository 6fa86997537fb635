#pragma once
// Types a text into a UiText, for dialog subtitles: the tween library's
// progressive reveal drives the timing (duration, easing, completion, kill
// and complete by target), while the label holds the whole text from the
// start and only its visible-character count grows. So the lines are laid
// out once and words never jump to the next line halfway through, and
// shaped Persian letters keep their joined forms as they appear.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/tween/TweenHandle.h"
#include "engine/ui/text/RichText.h"

namespace hush::ui {

class UiText;

// The typing steps of a text, counted as a label counts its characters: a
// step is one character with the combining marks right after it (a vowel
// sign comes with its letter); the rich-text tags a label hides are no
// step. It reads the text where it lies and keeps only a position in it, so
// typing a line builds no string.
class RevealSteps {
 public:
  RevealSteps() = default;
  RevealSteps(std::string_view text, bool richText) { start(text, richText); }

  void start(std::string_view text, bool richText);
  std::size_t total() const { return total_; }
  // The label characters in the first n steps of the text given to start
  // (n is clamped to total). Going forward it goes on from the last call.
  int charactersIn(std::string_view text, std::size_t n) {
    return oneEach_ ? static_cast<int>(n < total_ ? n : total_) : scanTo(text, n);
  }

 private:
  struct Scan {
    std::size_t pos = 0, steps = 0;
    int characters = 0;
    bool afterCharacter = false;  // a combining mark here joins the step before
    RichText::OpenTags open;
  };
  // Moves past the tags at the scan's position; false at a character.
  bool skipTag(std::string_view text, Scan& s) const;
  // Moves past one character unless it would begin a step past
  // `stopAtStep`; false when it stopped there.
  static bool takeCharacter(std::string_view text, Scan& s, std::size_t stopAtStep);
  static constexpr std::size_t kNoStop = static_cast<std::size_t>(-1);

  int scanTo(std::string_view text, std::size_t n);

  bool richText_ = true;
  // No tags, no marks, well formed: every character is a step of its own.
  bool oneEach_ = false;
  std::size_t total_ = 0;
  Scan scan_;
};

// The tween's target is the label: tween::kill(&label) stops the typing,
// tween::complete(&label) shows it all. The label's text must stay as it is
// while it types.
TweenHandle revealText(UiText& label, float duration);
// Sets the label's text, then types it.
TweenHandle revealText(UiText& label, std::string text, float duration);

}  // namespace hush::ui
