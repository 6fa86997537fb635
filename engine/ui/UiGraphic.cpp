/*
 * Looks up the rectangle on the graphic's own object at each call.
 */
#include "engine/ui/UiGraphic.h"

#include "engine/ui/RectTransform.h"

namespace hush::ui {

RectTransform* UiGraphic::rectTransform() const { return getComponent<RectTransform>(); }

}  // namespace hush::ui
