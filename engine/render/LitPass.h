#pragma once
// The lit pass: every visible renderer shaded with the lights that reach
// it, the shadowed spot light, ambient light and fog. Each combination of
// lights has its own shader variant, built the first time it is needed.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/GlProgram.h"
#include "engine/render/RenderStats.h"
#include "engine/render/SpotFootprint.h"

namespace hush::render {

class GpuCache;
struct SceneView;
struct DrawItem;

class LitPass {
 public:
  explicit LitPass(bool gles) : gles_(gles) {}
  void draw(const SceneView& view, unsigned shadowMap, GpuCache& cache, RenderStats& stats);

 private:
  struct Variant {
    std::unique_ptr<GlProgram> program;
    int model, normalMat, viewProj, shadowMatrix, tiling, baseColor, emission, specular, shininess, tex, ambient,
        cameraPos, fogColor, fogDensity, lightPos, lightDir, lightColor, lightCone, spotPos, spotDir, spotColor,
        spotCone, shadowMap;
    std::uint64_t frameSet = 0;  // frame whose scene-wide uniforms it holds
    std::uint64_t lightsFrame = 0;
    std::vector<int> lights;  // the lights its light uniforms hold in lightsFrame
  };
  Variant& variant(int lights, bool shadow, bool pointsOnly);
  void chooseLights(const SceneView& view, const DrawItem& item);
  void use(Variant& v, const SceneView& view);
  void setSceneUniforms(Variant& v, const SceneView& view);
  void setLightUniforms(const Variant& v, const SceneView& view);
  void drawItem(const Variant& v, const DrawItem& item, GpuCache& cache, RenderStats& stats, bool count);
  // Draws with the spot light only where it may light the object.
  void drawSplit(const SceneView& view, const DrawItem& item, bool pointsOnly, GpuCache& cache, RenderStats& stats);

  bool gles_;
  Variant variants_[2][2][kMaxLitLights + 1];  // [point lights only][shadowed spot][lights]
  std::uint64_t frame_ = 0;
  const Variant* current_ = nullptr;
  std::vector<int> chosen_;
  SpotFootprint footprint_;
};

}  // namespace hush::render
