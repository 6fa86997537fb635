/*
 * Draws every listed outline in two steps over the same parts: the silhouette goes into the
 * stencil buffer under a number of its own, then the widened hull is drawn wherever the stencil
 * holds another number. The parts are gathered again for each outline into one reused list, which
 * both steps read. Depth, colour, stencil and culling state change between the steps, so their
 * order matters.
 */
#include "engine/render/OutlinePass.h"

#include <epoxy/gl.h>

#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/RenderLists.h"

namespace hush::render {

// The enabled renderers of the outlined object and its children.
bool OutlinePass::gatherParts(const Outline& o, GpuCache& cache) {
  parts_.clear();
  for (const MeshRenderer* r : o.object().getComponentsInChildren<MeshRenderer>()) {
    if (!r->enabled()) continue;
    if (const GpuMesh* g = cache.meshFor(r->drawnMesh())) {
      const Mat4& model = r->transform().localToWorld();
      // The inverse transpose keeps normals perpendicular to surfaces under uneven scale; a
      // negative determinant means the model mirrors.
      parts_.push_back({g, r, model, glm::transpose(glm::inverse(glm::mat3(model))), Vec3(0), 0, 0,
                        glm::determinant(glm::mat3(model)) < 0.0f});
    }
  }
  return !parts_.empty();
}

void OutlinePass::draw(const SceneView& view, const RenderLists& lists, GpuCache& cache, RenderStats& stats) {
  const GLint depthModel = depth_.uniform("uModel");
  const GLint hullModel = hull_.uniform("uModel");
  const GLint hullNormalMat = hull_.uniform("uNormalMat");
  int stencilRef = 0;
  for (const Outline* o : lists.outlines) {
    if (o->width <= 0.0f || !gatherParts(*o, cache)) continue;
    // A number for each outline keeps one object's mark from cutting holes in another's outline.
    // Eight stencil bits end at 255, so the 256th outline clears the buffer and starts again at 1;
    // the clear obeys the stencil mask, hence the full mask first.
    if (++stencilRef > 255) {
      glStencilMask(0xFF);
      glClear(GL_STENCIL_BUFFER_BIT);
      stencilRef = 1;
    }
    glEnable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glStencilMask(0xFF);
    glStencilFunc(GL_ALWAYS, stencilRef, 0xFF);
    glStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    // With no depth test the parts hidden behind other things are marked too, so the hull cannot
    // fill them in.
    glDisable(GL_DEPTH_TEST);
    glUseProgram(depth_.id());
    glUniformMatrix4fv(depth_.uniform("uViewProj"), 1, GL_FALSE, &view.viewProj[0][0]);
    for (const DrawItem& p : parts_) {
      glUniformMatrix4fv(depthModel, 1, GL_FALSE, &p.model[0][0]);
      glBindVertexArray(p.mesh->vao);
      stats.drawCalls += drawSubmeshes(*p.mesh);
    }
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_NOTEQUAL, stencilRef, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glUseProgram(hull_.id());
    glUniformMatrix4fv(hull_.uniform("uViewProj"), 1, GL_FALSE, &view.viewProj[0][0]);
    glUniform2f(hull_.uniform("uViewport"), static_cast<float>(view.width), static_cast<float>(view.height));
    // A width of 4 on a view 2160 pixels high gives 4 * 2160 / 1080 = 8 pixels.
    glUniform1f(hull_.uniform("uWidth"), o->width * static_cast<float>(view.height) / 1080.0f);
    glUniform4f(hull_.uniform("uColor"), o->color.r, o->color.g, o->color.b, 1.0f);
    for (const DrawItem& p : parts_) {
      glUniformMatrix4fv(hullModel, 1, GL_FALSE, &p.model[0][0]);
      glUniformMatrix3fv(hullNormalMat, 1, GL_FALSE, &p.normalMat[0][0]);
      glBindVertexArray(p.mesh->vao);
      stats.drawCalls += drawSubmeshes(*p.mesh);
    }
    // Depth clears obey this mask as well as draws, so it must be on again before either.
    glDepthMask(GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_CULL_FACE);
  }
}

}  // namespace hush::render
