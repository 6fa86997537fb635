/*
 * Draws each emitter that has live particles as one batch of quads built on the processor.
 * Emitters are sorted by distance, then each in turn refills the shared vertex and index arrays,
 * uploads them and draws, so the arrays hold one emitter at a time. Blend mode and texture are
 * chosen per batch; the vertex layout and the other state are set once before the loop.
 */
#include "engine/render/ParticlePass.h"

#include <algorithm>

#include <epoxy/gl.h>

#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderLists.h"
#include "engine/render/SceneView.h"

namespace hush::render {

// Camera-facing quads: position, uv, colour.
void ParticlePass::fill(const ParticleEmitter& e, const SceneView& view) {
  vertices_.clear();
  indices_.clear();
  const Vec3 right = view.right, up = view.up;
  for (const ParticleEmitter::Particle& p : e.particles()) {
    // The floor on the lifetime avoids a division by zero.
    const float t = std::clamp(p.age / std::max(p.lifetime, 1e-4f), 0.0f, 1.0f);
    // Halved because the corners lie this far to either side of the centre.
    const float size = math::lerp(e.startSize, e.endSize, t) * 0.5f;
    const Color c = math::lerp(e.startColor, e.endColor, t);
    // Nine floats make a vertex, so the second particle starts at 36 / 9 = 4 and its indices run
    // from 4 to 7.
    const auto base = static_cast<std::uint32_t>(vertices_.size() / 9);
    const Vec3 corners[4] = {p.position - (right + up) * size, p.position + (right - up) * size,
                             p.position + (right + up) * size, p.position + (up - right) * size};
    // The lower corners take v = 1, so the texture's v runs downwards on screen.
    const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int k = 0; k < 4; ++k) {
      const float v[9] = {corners[k].x, corners[k].y, corners[k].z, uvs[k].x, uvs[k].y, c.r, c.g, c.b, c.a};
      vertices_.insert(vertices_.end(), v, v + 9);
    }
    for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + k);
  }
}

void ParticlePass::draw(const SceneView& view, const RenderLists& lists, GpuCache& cache, RenderStats& stats) {
  struct Batch {
    const ParticleEmitter* emitter;
    float distance;
  };
  std::vector<Batch> batches;
  for (const ParticleEmitter* e : lists.emitters)
    if (!e->particles().empty()) batches.push_back({e, glm::length(e->transform().position() - view.cameraPos)});
  if (batches.empty()) return;
  // Alpha blending depends on order, so far emitters go first. Particles within one emitter stay
  // in list order.
  std::sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) { return a.distance > b.distance; });
  glUseProgram(program_.id());
  glUniformMatrix4fv(program_.uniform("uViewProj"), 1, GL_FALSE, &view.viewProj[0][0]);
  glUniform1i(program_.uniform("uTex"), 0);
  glEnable(GL_BLEND);
  // The quads are still tested against the scene's depth if that test is on, but do not hide one
  // another.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  buffers_.bind();
  // Byte offsets within the 36-byte vertex: position at 0, uv at 12, colour at 20. Each pointer
  // call records the array buffer bound at that moment, so the buffers are bound first.
  const GLsizei stride = 9 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
  for (const Batch& b : batches) {
    const ParticleEmitter& e = *b.emitter;
    fill(e, view);
    StreamBuffers::upload(vertices_.data(), vertices_.size() * sizeof(float), indices_.data(), indices_.size());
    // Additive light sums, whatever the order; the other mode mixes by source alpha and
    // accumulates coverage in the target's alpha.
    if (e.additive)
      glBlendFunc(GL_ONE, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUniform1f(program_.uniform("uSoftSpot"), e.texture ? 0.0f : 1.0f);
    glUniform1f(program_.uniform("uAdditive"), e.additive ? 1.0f : 0.0f);
    glBindTexture(GL_TEXTURE_2D, cache.textureFor(e.texture, false));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace hush::render
