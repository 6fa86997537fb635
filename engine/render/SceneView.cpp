/*
 * buildSceneView fills the view in a set order: size and camera first, then settings, lights and
 * renderers. Renderers come last because culling and sorting read viewProj, cameraPos and the
 * shadow light's matrix. Each renderer becomes a DrawItem that is tested separately against the
 * light's frustum and the camera's, so something behind the camera can still cast a shadow into
 * view. The visible list is then sorted and thinned by occlusion. lightReaches and boxDistance
 * work on the finished items to tell which lights matter to each.
 */
#include "engine/render/SceneView.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/BoxAxes.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderLists.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace hush::render {
namespace {

FrameLight frameLight(const Light& l) {
  FrameLight f;
  f.type = l.type == LightType::Directional ? FrameLight::Directional
           : l.type == LightType::Point     ? FrameLight::Point
                                            : FrameLight::Spot;
  f.position = l.transform().position();
  f.direction = glm::normalize(l.transform().forward());
  f.range = std::max(l.range, 0.01f);
  f.color = linearColor(l.color) * l.intensity;
  // spotAngle is the full cone in degrees, so 60 becomes a half angle of 30 degrees, about 0.524
  // radians.
  const float half = 0.5f * std::clamp(l.spotAngle, 1.0f, 179.0f) * math::kDegToRad;
  f.cosOuter = std::cos(half);
  // Softness is the share of the half angle that fades: 0.5 on a 60 degree cone starts the fade at
  // 15 degrees. The 0.01 floor keeps the two cosines apart, as the shader's smoothstep is
  // undefined for equal edges.
  f.cosInner = std::cos(half * (1.0f - std::clamp(l.spotSoftness, 0.01f, 1.0f)));
  f.halfAngle = half;
  return f;
}

void gatherSettings(SceneView& v, const RenderLists& lists) {
  v.ambient = linearColor({0.1f, 0.1f, 0.1f, 1});
  v.fogColor = Vec3(0);
  v.fogDensity = 0.0f;
  // The first settings object wins; with none, the dim grey ambient (about 0.01 linear) and zero
  // fog set above remain.
  if (const RenderSettings* s = lists.settings.items().empty() ? nullptr : lists.settings.items().front()) {
    v.ambient = linearColor(s->ambientColor) * s->ambientIntensity;
    if (s->fog) {
      v.fogColor = linearColor(s->fogColor);
      v.fogDensity = std::max(0.0f, s->fogDensity);
    }
  }
}

// The first enabled spot light with shadows gets the shadow map.
void gatherLights(SceneView& v, const RenderLists& lists) {
  v.lights.clear();
  v.hasShadowSpot = false;
  // gatherRenderers builds a frustum from this matrix even when no light has shadows, so it is
  // reset to one whose planes can be normalised.
  v.shadowViewProj = Mat4(1.0f);
  for (const Light* l : lists.lights) {
    if (l->intensity <= 0.0f) continue;
    const FrameLight f = frameLight(*l);
    if (f.type == FrameLight::Spot && l->shadows && !v.hasShadowSpot) {
      v.hasShadowSpot = true;
      v.shadowSpot = f;
      // Scale is fixed at one, so a scaled light object does not stretch the distances its map is
      // drawn with.
      const Mat4 lview = glm::inverse(math::trs(f.position, l->transform().rotation(), Vec3(1)));
      v.shadowViewProj = glm::perspectiveLH_NO(2.0f * f.halfAngle + 0.05f, 1.0f, 0.05f, f.range) * lview;
      // Kept out of the list so it is not counted twice; later spot lights with shadows fall
      // through and light without them.
      continue;
    }
    v.lights.push_back(f);
  }
}

// Boxes smaller than this (in the world) hide too little to be worth drawing
// into the occlusion grid.
constexpr float kMinOccluderRadius = 0.4f;

// A primitive box is drawn exactly as its bounds, opaque (the lit pass never
// blends): every cell it covers it hides.
bool isOccluder(const DrawItem& it) {
  return it.renderer->drawsPrimitive(primitives::Shape::Box) && it.radius >= kMinOccluderRadius;
}

// Leaves out what the visible boxes hide. Removing keeps the others' order,
// so that what is drawn is drawn exactly as without it (even ties of depth).
void dropHidden(SceneView& v) {
  // Reset before the early return, so the count reads 0 when culling is off.
  v.occluded = 0;
  if (!v.occlusionCulling) return;
  v.occlusion.begin(v.viewProj, v.cameraPos, v.width, v.height);
  for (const DrawItem& it : v.visible)
    if (isOccluder(it)) v.occlusion.addOccluder(it.model, it.mesh->center, it.mesh->halfSize);
  // Runs only after every occluder is in the grid. Casters are left alone: an object hidden from
  // the camera may still throw a visible shadow.
  v.occluded = static_cast<int>(std::erase_if(v.visible, [&](const DrawItem& it) {
    return !boundsMayLag(it) && v.occlusion.hides(it.model, it.mesh->center, it.mesh->halfSize);
  }));
}

void gatherRenderers(SceneView& v, const RenderLists& lists, GpuCache& cache) {
  v.visible.clear();
  v.casters.clear();
  const Frustum frustum(v.viewProj);
  const Frustum shadowFrustum(v.shadowViewProj);
  for (const MeshRenderer* r : lists.renderers) {
    const GpuMesh* g = cache.meshFor(r->drawnMesh());
    if (!g) continue;
    const Mat4& model = r->transform().localToWorld();
    const Vec3 c = Vec3(model * Vec4(g->center, 1.0f));
    // The longest axis scales the sphere so that it still encloses the mesh under uneven scale:
    // axes of 1, 3 and 2 turn radius 0.5 into 1.5.
    const float scale =
        std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    const float radius = g->radius * scale;
    const glm::mat3 m3(model);
    // The inverse transpose keeps normals perpendicular to their surfaces under uneven scale; a
    // negative determinant means the transform mirrors.
    const DrawItem item{g,
                        r,
                        model,
                        glm::transpose(glm::inverse(m3)),
                        c,
                        radius,
                        glm::length(c - v.cameraPos),
                        glm::determinant(m3) < 0.0f};
    // Casters stay in list order, unaffected by the camera; ShadowPass compares them in order to
    // decide whether its map still holds.
    if (v.hasShadowSpot && r->castShadows && shadowFrustum.sees(c, radius)) v.casters.push_back(item);
    if (frustum.sees(c, radius)) v.visible.push_back(item);
  }
  std::sort(v.visible.begin(), v.visible.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.distance < b.distance; });
  // Must follow the sort: std::sort is not stable, so sorting a shorter list could order equal
  // distances differently.
  dropHidden(v);
}

}  // namespace

bool boundsMayLag(const DrawItem& it) { return dynamic_cast<const SkinnedMeshRenderer*>(it.renderer) != nullptr; }

// Sums the squared excess beyond the box on each axis: half sizes 2, 1, 1 and offsets 5, 0, 5
// leave 3 and 4, so the distance is 5.
float boxDistance(const DrawItem& it, const Vec3& p) {
  const BoxAxes box(it.model);
  // Zero makes lightReaches keep the light, since a FrameLight built here has a range of at least
  // 0.01.
  if (!box.ok) return 0.0f;
  const Vec3 along = box.along(p - it.center);
  float outside2 = 0.0f;
  for (int k = 0; k < 3; ++k) {
    const float a = std::abs(along[k]);
    const float half = it.mesh->halfSize[k] * box.length[k];
    if (a > half) outside2 += (a - half) * (a - half);
  }
  return std::sqrt(outside2);
}

float srgbToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
Vec3 linearColor(const Color& c) { return {srgbToLinear(c.r), srgbToLinear(c.g), srgbToLinear(c.b)}; }

// A point is inside when -w <= x, y, z <= w in clip space, so each plane is the w row plus or
// minus another row. The near plane relies on the -1 to 1 depth range of perspectiveLH_NO.
Frustum::Frustum(const Mat4& m) {
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  planes_[0] = r3 + r0;
  planes_[1] = r3 - r0;
  planes_[2] = r3 + r1;
  planes_[3] = r3 - r1;
  planes_[4] = r3 + r2;
  planes_[5] = r3 - r2;
  // Unit normals make the plane result a true distance, which sees() compares with a radius.
  for (Vec4& p : planes_) p /= glm::length(Vec3(p));
}

// Rejects only a sphere wholly behind one plane, so one just outside a corner may pass. With
// radius 2, a distance of -1.5 is kept and -2.5 is not.
bool Frustum::sees(const Vec3& c, float r) const {
  for (const Vec4& p : planes_)
    if (glm::dot(Vec3(p), c) + p.w < -r) return false;
  return true;
}

bool lightReaches(const FrameLight& l, const DrawItem& it) {
  if (l.type == FrameLight::Directional) return true;
  const Vec3 d = it.center - l.position;
  const float dist = glm::length(d);
  // The cheap sphere test goes first and spares most far objects the box's axes.
  if (dist > l.range + it.radius) return false;
  // Long walls and floors have bounding spheres far bigger than they are:
  // measure to the oriented box instead, so each pays only for the lights
  // that reach it (a light adds nothing beyond its range).
  if (boxDistance(it, l.position) > l.range) return false;
  // Inside the sphere the cone test has no meaning, and skipping it also avoids dividing by a zero
  // distance.
  if (l.type == FrameLight::Spot && dist > it.radius) {
    const float angleToCenter = std::acos(std::clamp(glm::dot(d / dist, l.direction), -1.0f, 1.0f));
    // The angle the sphere covers as seen from the light: radius 1 at distance 2 gives 30 degrees,
    // so a 20 degree half angle reaches centres up to 50 degrees off axis.
    const float slack = std::asin(std::clamp(it.radius / dist, 0.0f, 1.0f));
    if (angleToCenter - slack > std::acos(l.cosOuter)) return false;
  }
  return true;
}

void buildSceneView(SceneView& v, const RenderLists& lists, const Camera& camera, GpuCache& cache, int width,
                    int height) {
  v.width = width;
  v.height = height;
  // The camera's own aspect reads the world's screen; the target size wins here.
  const Mat4 proj = glm::perspectiveLH_NO(camera.fieldOfView * math::kDegToRad,
                                          static_cast<float>(width) / static_cast<float>(std::max(height, 1)),
                                          camera.nearClip, camera.farClip);
  v.viewProj = proj * camera.viewMatrix();
  v.cameraPos = camera.transform().position();
  v.right = camera.transform().right();
  v.up = camera.transform().up();
  gatherSettings(v, lists);
  gatherLights(v, lists);
  gatherRenderers(v, lists, cache);
}

}  // namespace hush::render
