#pragma once
// One frame's view of the scene from a camera: its matrices, the scene-wide
// lighting, the enabled lights and the renderers it sees (and those the
// shadowed spot light sees), gathered once for every pass to share.

#include <vector>

#include "engine/math/Math.h"
#include "engine/render/GpuCache.h"
#include "engine/render/OcclusionBuffer.h"

namespace hush {
class Camera;
class MeshRenderer;
}  // namespace hush

namespace hush::render {

struct RenderLists;

float srgbToLinear(float c);
Vec3 linearColor(const Color& c);

struct FrameLight {
  enum Kind { Directional = 0, Point = 1, Spot = 2 };
  int type = Point;
  Vec3 position{0};
  Vec3 direction{0, 0, 1};
  float range = 10.0f;
  Vec3 color{1};  // linear, times intensity
  float cosOuter = 0.0f, cosInner = 1.0f;
  float halfAngle = 0.0f;  // of a spot light's cone, radians
};

struct DrawItem {
  const GpuMesh* mesh;
  const MeshRenderer* renderer;
  Mat4 model;
  glm::mat3 normalMat;
  Vec3 center;  // of the bounding sphere, in the world
  float radius;
  float distance;  // from the camera
  bool mirrored;   // the transform flips the winding
};

class Frustum {
 public:
  explicit Frustum(const Mat4& viewProj);
  bool sees(const Vec3& center, float radius) const;

 private:
  Vec4 planes_[6];
};

// A skinned mesh's bounds follow a pose that may be newer or older than the
// copy drawn: nothing may be left out or cut to them.
bool boundsMayLag(const DrawItem& item);

// Distance from a point to the object's bounding box, oriented and scaled
// with it; 0 inside. Transforms with shear (non-orthogonal axes) get 0.
float boxDistance(const DrawItem& item, const Vec3& point);

// Whether a light can add anything to an object: within its range of the
// object's oriented box, and for a spot light within its cone.
bool lightReaches(const FrameLight& light, const DrawItem& item);

struct SceneView {
  int width = 0, height = 0;
  Mat4 viewProj{1.0f};
  Vec3 cameraPos{0};
  Vec3 right{1, 0, 0}, up{0, 1, 0};  // the camera's, for billboards
  Vec3 ambient{0};
  Vec3 fogColor{0};
  float fogDensity = 0.0f;
  // Every enabled light but the shadowed spot light, which is kept apart.
  std::vector<FrameLight> lights;
  bool hasShadowSpot = false;
  FrameLight shadowSpot;
  Mat4 shadowViewProj{1.0f};
  std::vector<DrawItem> visible;  // nearest first, so early depth rejection saves shading
  std::vector<DrawItem> casters;  // seen by the shadowed spot light
  // Whether renderers hidden behind big boxes (walls, floors, doors) are
  // left out of `visible`; `occluded` counts those left out this frame.
  bool occlusionCulling = true;
  int occluded = 0;
  // Whether the lit pass draws an object that a light reaches only in part
  // in scissor rectangles, each with the lights that reach it there; off,
  // each object is drawn whole with all of them (the same picture).
  bool splitByLights = true;
  OcclusionBuffer occlusion;
};

// Fills the view (its vectors keep their storage from frame to frame).
void buildSceneView(SceneView& view, const RenderLists& lists, const Camera& camera, GpuCache& cache, int width,
                    int height);

}  // namespace hush::render
