#include "engine/ui/UiImage.h"

namespace hush::ui {

void UiImage::appendGeometry(UiGeometryContext& ctx) {
  Color c = ctx.tint(color);
  if (c.a <= 0.0f) return;
  std::array<Vec2, 4> q = ctx.corners;
  if (preserveAspect && sprite && sprite->width() > 0 && sprite->height() > 0) {
    // Shrink one axis of the quad about its centre.
    Vec2 across = q[3] - q[0];  // left to right
    Vec2 up = q[1] - q[0];      // bottom to top (on screen)
    float w = glm::length(across), h = glm::length(up);
    float imageAspect = float(sprite->width()) / float(sprite->height());
    if (w > 0 && h > 0) {
      Vec2 centre = (q[0] + q[2]) * 0.5f;
      float sx = 1, sy = 1;
      if (w / h > imageAspect)
        sx = imageAspect * h / w;
      else
        sy = w / (imageAspect * h);
      Vec2 ha = across * 0.5f * sx, hu = up * 0.5f * sy;
      q = {centre - ha - hu, centre - ha + hu, centre + ha + hu, centre + ha - hu};
    }
  }
  // Image row 0 is the top row, so v = 0 at the top.
  const Vec2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  ctx.list.addQuad(q.data(), uvs, c, sprite);
}

}  // namespace hush::ui
