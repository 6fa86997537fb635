#pragma once
// Types a text into a UiText, for dialog subtitles: the tween library's
// progressive reveal drives the timing (duration, easing, completion, kill
// and complete by target), while the label holds the whole text from the
// start and only its visible-character count grows. So the lines are laid
// out once and words never jump to the next line halfway through, and
// shaped Persian letters keep their joined forms as they appear.

#include <string>

#include "engine/tween/TweenHandle.h"

namespace hush::ui {

class UiText;

// The tween's target is the label: tween::kill(&label) stops the typing,
// tween::complete(&label) shows it all.
TweenHandle revealText(UiText& label, std::string text, float duration);

}  // namespace hush::ui
