#pragma once
// A textured (or plain) rectangle: the sprite stretched over the element's
// rectangle, tinted by its colour. Without a sprite it draws plain colour.

#include <memory>

#include "engine/level/Image.h"
#include "engine/ui/UiGraphic.h"

namespace hush::ui {

class UiImage : public UiGraphic {
 public:
  std::shared_ptr<hush::Image> sprite;
  // Keep the sprite's aspect ratio, centred in the rectangle.
  bool preserveAspect = false;

  void appendGeometry(UiGeometryContext& ctx) override;
};

}  // namespace hush::ui
