/*
 * Renders the casters' depth from the shadowed spot light, and skips the work when nothing has
 * changed. draw() has ensure() provide a texture of the right size, then asks holds() whether its
 * contents still match the view. A new texture clears held_, which forces a redraw. Every method
 * that touches GL, the destructor included, needs the context current.
 */
#include "engine/render/ShadowPass.h"

#include <epoxy/gl.h>

#include "engine/render/SceneView.h"

namespace hush::render {

ShadowPass::~ShadowPass() {
  if (tex_) glDeleteTextures(1, &tex_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
}

void ShadowPass::ensure(int size) {
  if (tex_ && size_ == size) return;
  if (tex_) glDeleteTextures(1, &tex_);
  // The framebuffer outlives size changes; only the texture is replaced.
  if (!fbo_) glGenFramebuffers(1, &fbo_);
  glGenTextures(1, &tex_);
  glBindTexture(GL_TEXTURE_2D, tex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Lookups return the result of a depth comparison, as the lit shader's sampler2DShadow requires.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex_, 0);
  const GLenum none = GL_NONE;
  // There is no colour attachment, so colour drawing and reading are turned off.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  size_ = size;
  held_ = false;
}

// A false answer has already recorded the new state, so the caller must then draw. Caster order
// counts in the comparison.
bool ShadowPass::holds(const SceneView& view) {
  seen_.clear();
  for (const DrawItem& it : view.casters) seen_.push_back({it.mesh->meshId, it.model});
  if (keepWhenStill && held_ && heldViewProj_ == view.shadowViewProj && heldCasters_ == seen_) return true;
  held_ = true;
  heldViewProj_ = view.shadowViewProj;
  heldCasters_.swap(seen_);
  return false;
}

void ShadowPass::draw(const SceneView& view, int size, RenderStats& stats) {
  // 1500 gives 1024; anything below 128 gives 64, the minimum.
  int mapSize = 64;
  while (mapSize * 2 <= size) mapSize *= 2;
  // Made even without a shadowed light: the lit shaders always have a map bound.
  ensure(mapSize);
  if (!view.hasShadowSpot) return;
  stats.shadowMap = true;
  if (holds(view)) {
    stats.shadowMapKept = true;
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, size_, size_);
  // With no casters the cleared map leaves everything lit. glClear obeys the depth mask, so depth
  // writes must be on.
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths away from the light, more on steep slopes, so lit surfaces do not shadow
  // themselves.
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(depth_.id());
  glUniformMatrix4fv(depth_.uniform("uViewProj"), 1, GL_FALSE, &view.shadowViewProj[0][0]);
  const GLint modelLoc = depth_.uniform("uModel");
  // Both faces: thin and open shapes cast from either side.
  glDisable(GL_CULL_FACE);
  for (const DrawItem& it : view.casters) {
    glUniformMatrix4fv(modelLoc, 1, GL_FALSE, &it.model[0][0]);
    glBindVertexArray(it.mesh->vao);
    stats.drawCalls += drawSubmeshes(*it.mesh);
  }
  glEnable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, view.width, view.height);
}

}  // namespace hush::render
