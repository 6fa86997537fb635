/*
 * Draws the view's visible items with the lights that reach them, picking a shader for each draw
 * by light count, spot shadow and whether the lights are all point lights. For each item the
 * lights are chosen first; the item is then drawn whole, or cut into scissor rectangles with their
 * own subsets of those lights. Either way the shader is made current before the item's own
 * uniforms are set, since GL writes uniforms to the current program. A frame counter stamped on
 * each shader tells which scene and light values it already holds, so items sharing a shader don't
 * upload them again.
 */
#include "engine/render/LitPass.h"

#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/GpuCache.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneView.h"
#include "engine/render/SeenFaces.h"

namespace hush::render {

LitPass::Variant& LitPass::slot(int lights, bool shadow, bool pointsOnly) {
  // With no lights the point-only flag is ignored, so both requests share one slot. It matters
  // because use() finds an empty list to be all points.
  return variants_[pointsOnly && lights > 0 ? 1 : 0][shadow ? 1 : 0][lights];
}

LitPass::Variant& LitPass::variant(int lights, bool shadow, bool pointsOnly) {
  Variant& v = slot(lights, shadow, pointsOnly);
  if (v.program) return v;
  Variant& standIn = slot(kMaxLitLights, true, false);
  if (!standIn.program) build(standIn, kMaxLitLights, true, false);
  if (&v != &standIn && std::none_of(pending_.begin(), pending_.end(),
                                     [&](const Wanted& w) { return &slot(w.lights, w.shadow, w.pointsOnly) == &v; }))
    pending_.push_back({lights, shadow, pointsOnly});
  return standIn;
}

void LitPass::buildPending() {
  if (pending_.empty()) return;
  const Wanted w = pending_.front();
  // Taken off the queue before building, so each call handles one request, oldest first.
  pending_.erase(pending_.begin());
  Variant& v = slot(w.lights, w.shadow, w.pointsOnly);
  if (!v.program) build(v, w.lights, w.shadow, w.pointsOnly);
}

void LitPass::setFlatConstants(bool on) {
  if (on == flatConstants_) return;
  flatConstants_ = on;
  for (auto& byShadow : variants_)
    for (auto& byLights : byShadow)
      for (Variant& v : byLights) v = Variant{};
  // Requests still wanted are queued again by the next draw that misses them.
  pending_.clear();
  // It may point to a slot whose program has just been dropped.
  current_ = nullptr;
}

int LitPass::variantsBuilt() const {
  int n = 0;
  for (const auto& byShadow : variants_)
    for (const auto& byLights : byShadow)
      for (const Variant& v : byLights) n += v.program ? 1 : 0;
  return n;
}

void LitPass::build(Variant& v, int lights, bool shadow, bool pointsOnly) {
  // Matches the folding in slot(), so that a shader without lights is the same whichever request
  // builds it.
  pointsOnly = pointsOnly && lights > 0;
  v.program =
      std::make_unique<GlProgram>(shaderSource("lit"), gles_, litVariant(lights, shadow, pointsOnly, flatConstants_));
  v.lightCount = lights;
  const GlProgram& p = *v.program;
  v.model = p.uniform("uModel");
  v.normalMat = p.uniform("uNormalMat");
  v.viewProj = p.uniform("uViewProj");
  v.shadowMatrix = p.uniform("uShadowMatrix");
  v.tiling = p.uniform("uTiling");
  v.baseColor = p.uniform("uBaseColor");
  v.emission = p.uniform("uEmission");
  v.specular = p.uniform("uSpecular");
  v.shininess = p.uniform("uShininess");
  v.tex = p.uniform("uTex");
  v.ambient = p.uniform("uAmbient");
  v.cameraPos = p.uniform("uCameraPos");
  v.fogColor = p.uniform("uFogColor");
  v.fogDensity = p.uniform("uFogDensity");
  v.lightPos = p.uniform("uLightPos");
  v.lightDir = p.uniform("uLightDir");
  v.lightColor = p.uniform("uLightColor");
  v.lightCone = p.uniform("uLightCone");
  v.spotPos = p.uniform("uSpotPos");
  v.spotDir = p.uniform("uSpotDir");
  v.spotColor = p.uniform("uSpotColor");
  v.spotCone = p.uniform("uSpotCone");
  v.shadowMap = p.uniform("uShadowMap");
}

// The lights that can reach the faces of this object the camera sees, the
// strongest first when too many.
void LitPass::chooseLights(const SceneView& view, const DrawItem& item) {
  // Fills chosen_ with indices into view.lights, at most kMaxLitLights of them. They stay in the
  // view's order unless there are too many.
  chosen_.clear();
  const SeenFaces faces(item, view.cameraPos);
  for (int i = 0; i < static_cast<int>(view.lights.size()); ++i) {
    const FrameLight& l = view.lights[static_cast<std::size_t>(i)];
    if (lightReaches(l, item) && faces.lightable(l)) chosen_.push_back(i);
  }
  if (chosen_.size() <= static_cast<std::size_t>(kMaxLitLights)) return;
  auto weight = [&](int i) {
    const FrameLight& l = view.lights[static_cast<std::size_t>(i)];
    if (l.type == FrameLight::Directional) return 1e9f;
    // Distance to the item's centre as a fraction of the range. A light of range 10 that is 2 away
    // has d = 0.2 and weighs its colour sum / (1 + 25 * 0.04), or half; at its full range it
    // weighs 1/26.
    const float d = glm::length(item.center - l.position) / l.range;
    return (l.color.x + l.color.y + l.color.z) / (1.0f + 25.0f * d * d);
  };
  // Stable, so equally strong lights keep the view's order and the choice between them doesn't
  // vary from sort to sort.
  std::stable_sort(chosen_.begin(), chosen_.end(), [&](int a, int b) { return weight(a) > weight(b); });
  chosen_.resize(kMaxLitLights);
}

void LitPass::setSceneUniforms(Variant& v, const SceneView& view) {
  // A program keeps its uniforms while others are in use, so coming back to it within the frame
  // needs no upload.
  if (v.frameSet == frame_) return;
  v.frameSet = frame_;
  // Takes clip coordinates from [-1, 1] to the [0, 1] of texture coordinates and depth: -1 * 0.5 +
  // 0.5 = 0 and 1 * 0.5 + 0.5 = 1.
  const Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
  const Mat4 shadowMatrix = bias * view.shadowViewProj;
  glUniformMatrix4fv(v.viewProj, 1, GL_FALSE, &view.viewProj[0][0]);
  glUniformMatrix4fv(v.shadowMatrix, 1, GL_FALSE, &shadowMatrix[0][0]);
  glUniform3fv(v.ambient, 1, &view.ambient.x);
  glUniform3fv(v.cameraPos, 1, &view.cameraPos.x);
  glUniform3fv(v.fogColor, 1, &view.fogColor.x);
  glUniform1f(v.fogDensity, view.fogDensity);
  glUniform1i(v.tex, 0);
  glUniform1i(v.shadowMap, 1);
  if (view.hasShadowSpot) {
    const FrameLight& spot = view.shadowSpot;
    glUniform4f(v.spotPos, spot.position.x, spot.position.y, spot.position.z, 1.0f / spot.range);
    glUniform3fv(v.spotDir, 1, &spot.direction.x);
    glUniform3fv(v.spotColor, 1, &spot.color.x);
    glUniform2f(v.spotCone, spot.cosOuter, spot.cosInner);
  }
  v.spotOn = true;
}

// The stand-in lights objects out of the spot light's reach with the spot
// light's colour set to nothing.
void LitPass::setSpot(Variant& v, const SceneView& view, bool on) {
  if (!isStandIn(v) || v.spotOn == on) return;
  const Vec3 color = on && view.hasShadowSpot ? view.shadowSpot.color : Vec3(0);
  glUniform3fv(v.spotColor, 1, &color.x);
  v.spotOn = on;
}

void LitPass::setLightUniforms(const Variant& v, const SceneView& view, const std::vector<int>& lights) {
  // Slots beyond the chosen lights (in the stand-in) add nothing.
  Vec4 pos[kMaxLitLights], dir[kMaxLitLights];
  Vec3 col[kMaxLitLights];
  Vec2 cone[kMaxLitLights];
  for (int k = 0; k < kMaxLitLights; ++k) {
    pos[k] = Vec4(0, 0, 0, 1);
    dir[k] = Vec4(0, 0, 1, 1);
    col[k] = Vec3(0);
    // Cosines are never below -1, so both cone limits lie under every possible angle and the cone
    // leaves out no direction.
    cone[k] = Vec2(-3.0f, -2.0f);
  }
  for (std::size_t k = 0; k < lights.size(); ++k) {
    const FrameLight& l = view.lights[static_cast<std::size_t>(lights[k])];
    // Written so the shader needs no branch per kind of light.
    const bool directional = l.type == FrameLight::Directional;
    // The fourth component tells the kinds apart: 0 goes with a direction towards the light, 1
    // with a position.
    pos[k] = directional ? Vec4(-l.direction, 0.0f) : Vec4(l.position, 1.0f);
    dir[k] = Vec4(l.direction, directional ? 0.0f : 1.0f / l.range);
    col[k] = l.color;
    cone[k] = l.type == FrameLight::Spot ? Vec2(l.cosOuter, l.cosInner) : Vec2(-3.0f, -2.0f);
  }
  const auto n = static_cast<GLsizei>(v.lightCount);
  glUniform4fv(v.lightPos, n, &pos[0].x);
  glUniform4fv(v.lightDir, n, &dir[0].x);
  glUniform3fv(v.lightColor, n, &col[0].x);
  glUniform2fv(v.lightCone, n, &cone[0].x);
}

LitPass::Variant& LitPass::use(const SceneView& view, const std::vector<int>& lights, bool spot) {
  const bool pointsOnly = std::all_of(lights.begin(), lights.end(), [&](int i) {
    return view.lights[static_cast<std::size_t>(i)].type == FrameLight::Point;
  });
  Variant& v = variant(static_cast<int>(lights.size()), spot, pointsOnly);
  if (&v != current_) {
    current_ = &v;
    glUseProgram(v.program->id());
    setSceneUniforms(v, view);
  }
  setSpot(v, view, spot);
  if (v.lightCount == 0 || (v.lightsFrame == frame_ && v.lights == lights)) return v;
  setLightUniforms(v, view, lights);
  v.lightsFrame = frame_;
  v.lights = lights;
  return v;
}

void LitPass::drawItem(const Variant& v, const DrawItem& it, GpuCache& cache, RenderStats& stats, bool count) {
  const Material& mat = it.renderer->material;
  glUniformMatrix4fv(v.model, 1, GL_FALSE, &it.model[0][0]);
  glUniformMatrix3fv(v.normalMat, 1, GL_FALSE, &it.normalMat[0][0]);
  glUniform2f(v.tiling, mat.tiling.x, mat.tiling.y);
  glUniform1f(v.specular, std::max(0.0f, mat.specular));
  // Smoothness 0 gives an exponent of 2, 0.5 gives 64 and 1 gives 2048.
  glUniform1f(v.shininess, std::exp2(10.0f * std::clamp(mat.smoothness, 0.0f, 1.0f) + 1.0f));
  // Mirroring reverses the winding of the triangles on screen.
  glFrontFace(it.mirrored ? GL_CW : GL_CCW);
  glBindVertexArray(it.mesh->vao);
  for (const Submesh& s : it.mesh->parts) {
    // An index outside the mesh's materials leaves the submesh with the renderer's material alone.
    const MeshMaterial* own = s.material >= 0 && s.material < static_cast<int>(it.mesh->materials.size())
                                  ? &it.mesh->materials[static_cast<std::size_t>(s.material)]
                                  : nullptr;
    Vec3 base = linearColor(mat.baseColor);
    float alpha = mat.baseColor.a;
    Vec3 emission = linearColor(mat.emission) * mat.emissionIntensity;
    std::shared_ptr<const Image> tex = mat.texture;
    if (own) {
      base *= linearColor(own->baseColor);
      alpha *= own->baseColor.a;
      emission += linearColor(own->emission);
      // The renderer's texture wins over the submesh's; with neither, textureFor gives white and
      // the base colour shows unchanged.
      if (!tex) tex = own->texture;
    }
    glUniform4f(v.baseColor, base.x, base.y, base.z, alpha);
    glUniform3fv(v.emission, 1, &emission.x);
    glBindTexture(GL_TEXTURE_2D, cache.textureFor(tex, true));
    // The last argument is a byte offset into the bound index buffer, at 4 bytes an index:
    // firstIndex 36 starts at byte 144.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::size_t>(s.firstIndex) * 4));
    ++stats.drawCalls;
    if (count) stats.triangles += static_cast<int>(s.indexCount / 3);
  }
}

// Objects split into more rectangles than this are drawn with every light
// that reaches them and split only around the spot light: each draw runs
// the whole mesh through the vertex stage again.
constexpr std::size_t kMaxRegions = 16;
// A light is cut out of part of an object only when that saves at least
// this many pixels' worth of a room light's shading (the spot light with its
// shadow lookup costs about six times as much): a draw costs a software
// rasteriser's caller some microseconds of its own.
constexpr long long kMinSavedPixels = 16384;
constexpr long long kSpotWeight = 6;

namespace {
// Widened before multiplying, so the product is not limited to int.
long long area(const PixelRect& r) { return r.empty() ? 0 : static_cast<long long>(r.x1 - r.x0) * (r.y1 - r.y0); }
}  // namespace

void LitPass::drawSplit(const SceneView& view, const DrawItem& it, bool spot, GpuCache& cache, RenderStats& stats) {
  const PixelRect object = footprint_.objectRect(it);
  // Bit k for chosen_[k]; the spot light's bit after them.
  PixelRect parts[kMaxLitLights + 1];
  const int lights = static_cast<int>(chosen_.size());
  bool whole = true;
  for (int k = 0; k < lights; ++k) {
    parts[k] =
        footprint_.lightRect(it, view.lights[static_cast<std::size_t>(chosen_[static_cast<std::size_t>(k)])], object);
    // An object of fewer than 16384 pixels, such as 120 x 120, can't save enough, so all its room
    // lights cover it whole.
    if (area(object) - area(parts[k]) < kMinSavedPixels) parts[k] = object;
    whole = whole && parts[k].contains(object);
  }
  parts[lights] = spot ? footprint_.spotRect(it, object) : PixelRect{};
  // With the weight of 6, cutting the spot out must save at least 2731 pixels: 2730 * 6 = 16380
  // falls just short.
  if (!parts[lights].empty() && (area(object) - area(parts[lights])) * kSpotWeight < kMinSavedPixels)
    parts[lights] = object;
  whole = whole && (parts[lights].empty() || parts[lights].contains(object));
  // One draw does when each room light covers the object and the spot covers all or none of it. An
  // empty rectangle comes here too, as glScissor rejects negative sizes.
  if (whole || object.empty()) {
    drawItem(use(view, chosen_, !parts[lights].empty()), it, cache, stats, true);
    return;
  }
  splitIntoRegions(object, parts, lights + 1, regions_);
  if (regions_.size() > kMaxRegions) {
    // Only the spot's rectangle is left to cut around, at the price of shading every chosen light
    // over the whole object.
    for (int k = 0; k < lights; ++k) parts[k] = object;
    splitIntoRegions(object, parts, lights + 1, regions_);
  }
  glEnable(GL_SCISSOR_TEST);
  bool first = true;
  for (const DrawRegion& r : regions_) {
    regionLights_.clear();
    for (int k = 0; k < lights; ++k)
      if (r.parts & (1u << k)) regionLights_.push_back(chosen_[static_cast<std::size_t>(k)]);
    // With three room lights, parts = 0b1001 means chosen_[0] and the spot, whose bit is number 3.
    const Variant& v = use(view, regionLights_, (r.parts >> lights) & 1u);
    glScissor(r.rect.x0, r.rect.y0, r.rect.x1 - r.rect.x0, r.rect.y1 - r.rect.y0);
    // Each region draws the whole mesh again, so only the first adds to the triangle count, while
    // every draw call is counted.
    drawItem(v, it, cache, stats, first);
    first = false;
  }
  // Left on, it would clip the items drawn after this one to the last region.
  glDisable(GL_SCISSOR_TEST);
}

void LitPass::draw(const SceneView& view, unsigned shadowMap, GpuCache& cache, RenderStats& stats) {
  // Makes the stamps on all variants out of date. The first frame is 1, so a new variant's 0 never
  // passes for current.
  ++frame_;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowMap);
  // Unit 0 must stay active, because drawItem binds material textures without choosing a unit.
  glActiveTexture(GL_TEXTURE0);
  // Another program may have been made current since the last call, so the first item has to bind
  // its own.
  current_ = nullptr;
  footprint_.build(view.viewProj, view.width, view.height, view.hasShadowSpot ? &view.shadowSpot : nullptr);
  int drawn = 0;
  for (const DrawItem& it : view.visible) {
    // With 3 renderers per flush, this runs before the 4th, the 7th and so on.
    if (renderersPerFlush_ > 0 && drawn > 0 && drawn % renderersPerFlush_ == 0) glFlush();
    ++drawn;
    chooseLights(view, it);
    const bool spot = view.hasShadowSpot && lightReaches(view.shadowSpot, it);
    // Splitting cuts off whatever falls outside the computed rectangles, so items whose bounds may
    // lag are drawn whole.
    if (view.splitByLights && !boundsMayLag(it))
      drawSplit(view, it, spot, cache, stats);
    else
      drawItem(use(view, chosen_, spot), it, cache, stats, true);
  }
  // The last item may have been mirrored; this restores GL's default winding for whatever draws
  // next.
  glFrontFace(GL_CCW);
}

}  // namespace hush::render
