/*
 * Draws user interface lists, on the screen or on a canvas in the scene, and answers whether an
 * interface hides everything behind it. draw() and drawInScene() set up state and program, upload
 * a whole list once and leave the loop over its commands to drawCommands(). stretch() sends a
 * single quad through the same screen program. coversScreen() touches no GL state; it looks for
 * one opaque quad over the full screen and asks opaque() about its image, which remembers its
 * answers by image id and version.
 */
#include "engine/render/UiPass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <epoxy/gl.h>

namespace hush::render {
namespace {

// Fully transparent elements (touch areas) cost fill and show nothing.
bool showsAnything(const ui::UiDrawList& list, const ui::UiDrawCommand& cmd) {
  // Only vertex alpha counts, not the texture's. Below half a step of 8 bits, about 0.002, it
  // rounds to nothing, and interpolation between such corners cannot exceed them.
  for (std::uint32_t i = cmd.firstIndex; i < cmd.firstIndex + cmd.indexCount; ++i) {
    const std::uint32_t v = list.indices[i];
    if (v < list.vertices.size() && list.vertices[v].color.a > 0.5f / 255.0f) return true;
  }
  return false;
}

void clipTo(const ui::UiDrawCommand& cmd, int height) {
  if (!cmd.clip || cmd.clipRect.z <= 0 || cmd.clipRect.w <= 0) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  const int x = static_cast<int>(std::floor(cmd.clipRect.x));
  const int y = static_cast<int>(std::floor(cmd.clipRect.y));
  const int w = static_cast<int>(std::ceil(cmd.clipRect.z));
  const int h = static_cast<int>(std::ceil(cmd.clipRect.w));
  // GL counts scissor rows from the bottom, the interface from the top: in a window 600 high, a
  // clip at y 100 with height 50 starts at row 450.
  glScissor(x, height - (y + h), std::max(w, 0), std::max(h, 0));
}

}  // namespace

// Depth test and culling are left off afterwards, so a later pass that needs them has to turn them
// on itself.
void UiPass::bind(const ui::UiVertex* verts, std::size_t vertexCount, const std::uint32_t* indices,
                  std::size_t indexCount, int width, int height) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glUseProgram(program_.id());
  glUniform2f(program_.uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
  glUniform1i(program_.uniform("uTex"), 0);
  upload(verts, vertexCount, indices, indexCount);
}

void UiPass::upload(const ui::UiVertex* verts, std::size_t vertexCount, const std::uint32_t* indices,
                    std::size_t indexCount) {
  // Must come before the attribute pointers, which record the array buffer bound at that moment.
  // The data can follow, as the pointers refer to the buffer and not its contents.
  buffers_.bind();
  // Guards the layout the pointers below describe: two floats of position, two of uv, four of
  // colour.
  static_assert(sizeof(ui::UiVertex) == 8 * sizeof(float));
  const GLsizei stride = sizeof(ui::UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ui::UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ui::UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ui::UiVertex, color)));
  StreamBuffers::upload(verts, vertexCount * sizeof(ui::UiVertex), indices, indexCount);
}

void UiPass::draw(const ui::UiDrawList& list, int width, int height, GpuCache& cache, RenderStats& stats) {
  if (list.commands.empty() || list.vertices.empty() || list.indices.empty()) return;
  glEnable(GL_BLEND);
  // Straight alpha colours; the framebuffer's alpha keeps coverage.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  bind(list.vertices.data(), list.vertices.size(), list.indices.data(), list.indices.size(), width, height);
  drawCommands(list, height, cache, stats);
  glDisable(GL_BLEND);
}

void UiPass::drawInScene(const ui::WorldUiList& canvas, const Mat4& viewProj, GpuCache& cache, RenderStats& stats) {
  const ui::UiDrawList& list = canvas.list;
  if (list.commands.empty() || list.vertices.empty() || list.indices.empty()) return;
  // Labels are seen from both sides and never hide one another's edges.
  glEnable(GL_DEPTH_TEST);
  // Labels are tested against the scene's depth but write none. The mask is restored at the end,
  // since a later depth clear would otherwise do nothing.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(sceneProgram_.id());
  const Mat4 mvp = viewProj * canvas.localToWorld;
  glUniformMatrix4fv(sceneProgram_.uniform("uMvp"), 1, GL_FALSE, &mvp[0][0]);
  glUniform1i(sceneProgram_.uniform("uTex"), 0);
  upload(list.vertices.data(), list.vertices.size(), list.indices.data(), list.indices.size());
  // A height of 0 turns clipping off: clip rectangles are in canvas units, which don't map to a
  // scissor box once the canvas is placed in the scene.
  drawCommands(list, 0, cache, stats);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void UiPass::drawCommands(const ui::UiDrawList& list, int clipHeight, GpuCache& cache, RenderStats& stats) {
  for (const ui::UiDrawCommand& cmd : list.commands) {
    // A command reaching past the index list is dropped whole, which keeps GL from reading beyond
    // the buffer.
    if (cmd.indexCount == 0 || cmd.firstIndex + cmd.indexCount > list.indices.size()) continue;
    if (!showsAnything(list, cmd)) continue;
    if (clipHeight > 0)
      clipTo(cmd, clipHeight);
    else
      glDisable(GL_SCISSOR_TEST);
    // Binds to the active texture unit, which has to be 0 because uTex is set to sample that one.
    glBindTexture(GL_TEXTURE_2D, cache.textureFor(cmd.texture, false));
    // The last argument is a byte offset into the bound index buffer: first index 6 gives 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::size_t>(cmd.firstIndex) * 4));
    ++stats.drawCalls;
  }
  glDisable(GL_SCISSOR_TEST);
}

// A textured quad: software GL scales a blit far more slowly.
void UiPass::stretch(unsigned texture, float u, float v, int width, int height) {
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  // u and v are the used share of the texture, 0.75 each for 960 by 540 pixels in a 1280 by 720
  // one. The top corners take v and the bottom ones 0, because a rendered texture's first row is
  // its bottom.
  const ui::UiVertex quad[4] = {{{0, 0}, {0, v}, {1, 1, 1, 1}},
                                {{w, 0}, {u, v}, {1, 1, 1, 1}},
                                {{w, h}, {u, 0}, {1, 1, 1, 1}},
                                {{0, h}, {0, 0}, {1, 1, 1, 1}}};
  const std::uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
  glDisable(GL_BLEND);
  bind(quad, 4, idx, 6, width, height);
  glBindTexture(GL_TEXTURE_2D, texture);
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
}

bool UiPass::opaque(const std::shared_ptr<const Image>& image) {
  if (!image) return true;  // drawn plain white
  Opacity& known = opacity_[image->id()];
  // Pixels are scanned again only when the image's version changes.
  if (known.version == image->version()) return known.opaque;
  const std::vector<std::uint8_t>& px = image->pixels();
  const auto n = static_cast<std::size_t>(image->channels());
  bool all = px.size() >= static_cast<std::size_t>(image->width()) * image->height() * n && !px.empty();
  // Starts at the first pixel's last channel and steps by whole pixels: 3, 7, 11 with four
  // channels. It stops at the first value below 255.
  for (std::size_t i = n - 1; all && i < px.size(); i += n) all = px[i] == 255;
  // `known` refers into the table, so it is written before the table may be cleared, and the local
  // result is what gets returned.
  known = {image->version(), all};
  // Images come and go (one per video, one per glyph atlas); keep the table small.
  if (opacity_.size() > 256) opacity_.clear();
  return all;
}

// True only when a single quad does the covering; several that cover the screen together count as
// no. Whatever cannot be judged is passed over, so doubt leads to false.
bool UiPass::coversScreen(const std::vector<const ui::UiDrawList*>& lists, int width, int height) {
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  for (const ui::UiDrawList* list : lists) {
    if (!list) continue;
    for (const ui::UiDrawCommand& cmd : list->commands) {
      if (cmd.firstIndex + cmd.indexCount > list->indices.size()) continue;
      // A clip rectangle that leaves out any part of the screen rules the whole command out.
      if (cmd.clip && (cmd.clipRect.x > 0 || cmd.clipRect.y > 0 || cmd.clipRect.x + cmd.clipRect.z < w ||
                       cmd.clipRect.y + cmd.clipRect.w < h))
        continue;
      // Quads of two triangles over four corners: bottom-left, top-left, top-right, bottom-right.
      for (std::uint32_t q = cmd.firstIndex; q + 6 <= cmd.firstIndex + cmd.indexCount; q += 6) {
        // For indices 0, 1, 2, 0, 2, 3 the sixth is the one that brings in the fourth corner.
        const std::uint32_t corner[4] = {list->indices[q], list->indices[q + 1], list->indices[q + 2],
                                         list->indices[q + 5]};
        if (std::any_of(std::begin(corner), std::end(corner),
                        [&](std::uint32_t v) { return v >= list->vertices.size(); }))
          continue;
        const ui::UiVertex* v[4];
        for (int k = 0; k < 4; ++k) v[k] = &list->vertices[corner[k]];
        // Exact equality is meant: a quad turned even slightly could leave a screen corner bare.
        const bool upright = v[0]->position.x == v[1]->position.x && v[2]->position.x == v[3]->position.x &&
                             v[1]->position.y == v[2]->position.y && v[0]->position.y == v[3]->position.y;
        const bool solid =
            std::all_of(std::begin(v), std::end(v), [](const ui::UiVertex* p) { return p->color.a >= 1.0f; });
        if (!upright || !solid) continue;
        // Corners 0 and 2 differ in x, 0 and 1 in y; min and max make mirrored quads work too.
        const float x0 = std::min(v[0]->position.x, v[2]->position.x),
                    x1 = std::max(v[0]->position.x, v[2]->position.x);
        const float y0 = std::min(v[0]->position.y, v[1]->position.y),
                    y1 = std::max(v[0]->position.y, v[1]->position.y);
        // opaque() comes last because it may have to read all of an image's pixels.
        if (x0 <= 0 && y0 <= 0 && x1 >= w && y1 >= h && opaque(cmd.texture)) return true;
      }
    }
  }
  return false;
}

}  // namespace hush::render
