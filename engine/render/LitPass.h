#pragma once
// The lit pass: every visible renderer shaded with the lights that reach
// it, the shadowed spot light, ambient light and fog. Each combination of
// lights has its own shader variant. Building one costs a software
// rasteriser about a tenth of a second when the driver's shader cache is
// cold, so a variant not built yet is stood in for by the one that takes
// every light and the spot (unused lights get no colour: the same picture),
// and the missing ones are built one a frame.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/DrawRegions.h"
#include "engine/render/GlProgram.h"
#include "engine/render/LightFootprint.h"
#include "engine/render/RenderStats.h"

namespace hush::render {

class GpuCache;
struct SceneView;
struct DrawItem;

class LitPass {
 public:
  explicit LitPass(bool gles) : gles_(gles) {}
  // Whether the shaders take the draw's constants as flat inputs of the
  // fragment stage rather than as its uniforms (see the lit shader); a
  // change drops the variants built so far.
  void setFlatConstants(bool on);
  // Hands the draws made so far to the driver after every this many
  // renderers (0: never; the frame's end does).
  void setRenderersPerFlush(int n) { renderersPerFlush_ = n; }
  void draw(const SceneView& view, unsigned shadowMap, GpuCache& cache, RenderStats& stats);
  // Builds one variant that a draw asked for and had to do without.
  void buildPending();
  // Variants built, the stand-in included.
  int variantsBuilt() const;

 private:
  struct Variant {
    std::unique_ptr<GlProgram> program;
    int model, normalMat, viewProj, shadowMatrix, tiling, baseColor, emission, specular, shininess, tex, ambient,
        cameraPos, fogColor, fogDensity, lightPos, lightDir, lightColor, lightCone, spotPos, spotDir, spotColor,
        spotCone, shadowMap;
    std::uint64_t frameSet = 0;  // frame whose scene-wide uniforms it holds
    std::uint64_t lightsFrame = 0;
    std::vector<int> lights;  // the lights its light uniforms hold in lightsFrame
    int lightCount = 0;       // of its shader
    bool spotOn = false;      // the spot colour it holds, for the stand-in
  };
  // The variant, or the stand-in while it is not built.
  Variant& variant(int lights, bool shadow, bool pointsOnly);
  Variant& slot(int lights, bool shadow, bool pointsOnly);
  void build(Variant& v, int lights, bool shadow, bool pointsOnly);
  bool isStandIn(const Variant& v) const { return &v == &variants_[0][1][kMaxLitLights]; }
  void setSpot(Variant& v, const SceneView& view, bool on);
  void chooseLights(const SceneView& view, const DrawItem& item);
  // Makes the variant for these lights (indices into the view's) current.
  Variant& use(const SceneView& view, const std::vector<int>& lights, bool spot);
  void setSceneUniforms(Variant& v, const SceneView& view);
  void setLightUniforms(const Variant& v, const SceneView& view, const std::vector<int>& lights);
  void drawItem(const Variant& v, const DrawItem& item, GpuCache& cache, RenderStats& stats, bool count);
  // Draws in scissor rectangles, each with only the lights that may reach
  // the object there.
  void drawSplit(const SceneView& view, const DrawItem& item, bool spot, GpuCache& cache, RenderStats& stats);

  bool gles_;
  bool flatConstants_ = false;
  int renderersPerFlush_ = 0;
  Variant variants_[2][2][kMaxLitLights + 1];  // [point lights only][shadowed spot][lights]
  std::uint64_t frame_ = 0;
  const Variant* current_ = nullptr;
  std::vector<int> chosen_;
  std::vector<int> regionLights_;
  LightFootprint footprint_;
  std::vector<DrawRegion> regions_;
  struct Wanted {
    int lights;
    bool shadow, pointsOnly;
  };
  std::vector<Wanted> pending_;
};

}  // namespace hush::render
