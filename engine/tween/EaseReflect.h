/*
 * Ties each easing curve to the text that stands for it in level data, so that code including this
 * header can use Ease as a reflected enum.
 */
#pragma once
// Level-data names of the easing curves, for components that register an
// Ease field. Header-only so the tween module itself needs no reflection.

#include "engine/reflect/Codec.h"
#include "engine/tween/Ease.h"

// Each text is spelled as name() in Ease.cpp returns it. A new curve needs an entry here, in the
// enum and in that table; here the pair names its enumerator, so order does not decide which text
// belongs to which curve, as it does in the table.
HUSH_REFLECT_ENUM(
    hush::Ease, {"Linear", hush::Ease::Linear}, {"InSine", hush::Ease::InSine}, {"OutSine", hush::Ease::OutSine},
    {"InOutSine", hush::Ease::InOutSine}, {"InQuad", hush::Ease::InQuad}, {"OutQuad", hush::Ease::OutQuad},
    {"InOutQuad", hush::Ease::InOutQuad}, {"InCubic", hush::Ease::InCubic}, {"OutCubic", hush::Ease::OutCubic},
    {"InOutCubic", hush::Ease::InOutCubic}, {"InQuart", hush::Ease::InQuart}, {"OutQuart", hush::Ease::OutQuart},
    {"InOutQuart", hush::Ease::InOutQuart}, {"InQuint", hush::Ease::InQuint}, {"OutQuint", hush::Ease::OutQuint},
    {"InOutQuint", hush::Ease::InOutQuint}, {"InExpo", hush::Ease::InExpo}, {"OutExpo", hush::Ease::OutExpo},
    {"InOutExpo", hush::Ease::InOutExpo}, {"InCirc", hush::Ease::InCirc}, {"OutCirc", hush::Ease::OutCirc},
    {"InOutCirc", hush::Ease::InOutCirc}, {"InBack", hush::Ease::InBack}, {"OutBack", hush::Ease::OutBack},
    {"InOutBack", hush::Ease::InOutBack}, {"InElastic", hush::Ease::InElastic}, {"OutElastic", hush::Ease::OutElastic},
    {"InOutElastic", hush::Ease::InOutElastic}, {"InBounce", hush::Ease::InBounce},
    {"OutBounce", hush::Ease::OutBounce}, {"InOutBounce", hush::Ease::InOutBounce})
