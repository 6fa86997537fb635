/*
 * Collects quads as vertices and indices and groups neighbouring ones into draw commands. The clip
 * state set last is stamped on later quads, and a quad joins the last command only when texture,
 * clip and index range line up, which keeps the drawing order.
 */
#include "engine/ui/UiDrawList.h"

namespace hush::ui {

void UiDrawList::clear() {
  vertices.clear();
  indices.clear();
  commands.clear();
  clip_ = false;
  clipRect_ = {};
}

void UiDrawList::setClip(bool clip, const Vec4& rect) {
  clip_ = clip && rect.z > 0 && rect.w > 0;
  // Zeroed when off, so that unclipped quads compare equal and still merge.
  clipRect_ = clip_ ? rect : Vec4{};
}

void UiDrawList::addQuad(const Vec2 corners[4], const Vec2 uvs[4], const Color& color,
                         const std::shared_ptr<const hush::Image>& texture) {
  auto base = static_cast<std::uint32_t>(vertices.size());
  for (int i = 0; i < 4; ++i) vertices.push_back({corners[i], uvs[i], color});
  const std::uint32_t first = static_cast<std::uint32_t>(indices.size());
  // Two triangles sharing the diagonal from corner 0 to corner 2.
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);

  if (!commands.empty()) {
    UiDrawCommand& last = commands.back();
    if (last.texture == texture && last.clip == clip_ && last.clipRect == clipRect_ &&
        last.firstIndex + last.indexCount == first) {
      last.indexCount += 6;
      return;
    }
  }
  UiDrawCommand cmd;
  cmd.texture = texture;
  cmd.firstIndex = first;
  cmd.indexCount = 6;
  cmd.clip = clip_;
  cmd.clipRect = clipRect_;
  commands.push_back(std::move(cmd));
}

}  // namespace hush::ui
