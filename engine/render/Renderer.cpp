#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include <epoxy/gl.h>

#include "engine/render/Camera.h"
#include "engine/render/GpuCache.h"
#include "engine/render/LitPass.h"
#include "engine/render/OutlinePass.h"
#include "engine/render/ParticlePass.h"
#include "engine/render/RenderLists.h"
#include "engine/render/SceneView.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/ShadowPass.h"
#include "engine/render/UiPass.h"

namespace hush::render {
namespace {

// Below full scale the 3D view is drawn into a corner of this offscreen
// target and stretched over the screen; the interface stays sharp. It is
// sized for the view in steps (so that small changes of scale need no new
// storage) and let go once the view is back at full size for a while.
class ScaledTarget {
 public:
  ScaledTarget() = default;
  ~ScaledTarget() { release(); }
  ScaledTarget(const ScaledTarget&) = delete;
  ScaledTarget& operator=(const ScaledTarget&) = delete;

  void ensure(int viewWidth, int viewHeight) {
    unused_ = 0;
    const bool fits = fbo_ && viewWidth <= width_ && viewHeight <= height_;
    const bool wasteful = viewWidth + 2 * kStep < width_ || viewHeight + 2 * kStep < height_;
    if (fits && !wasteful) return;
    const int width = (viewWidth + kStep - 1) / kStep * kStep, height = (viewHeight + kStep - 1) / kStep * kStep;
    if (!fbo_) {
      glGenFramebuffers(1, &fbo_);
      glGenTextures(1, &color_);
      glGenRenderbuffers(1, &depth_);
    }
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    width_ = width;
    height_ = height;
  }
  // Called for every frame drawn at full size.
  void idle() {
    if (fbo_ && ++unused_ > kIdleFrames) release();
  }
  unsigned fbo() const { return fbo_; }
  unsigned color() const { return color_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  static constexpr int kStep = 64;
  static constexpr int kIdleFrames = 120;
  void release() {
    if (!fbo_) return;
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &color_);
    glDeleteRenderbuffers(1, &depth_);
    fbo_ = color_ = depth_ = 0;
    width_ = height_ = 0;
  }

  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  int unused_ = 0;
};

}  // namespace

struct Renderer::Impl {
  GpuCache cache;
  GlProgram depth;
  ShadowPass shadow;
  LitPass lit;
  OutlinePass outlines;
  ParticlePass particles;
  UiPass ui;
  ScaledTarget scaled;
  SceneView view;
  Stats stats;
  std::uint64_t frame = 0;
  static constexpr int kDrawHiddenEvery = 30;
  int hiddenFrames = 0;

  explicit Impl(bool gles)
      : depth(shaderSource("depth"), gles),
        shadow(depth),
        lit(gles),
        outlines(depth, gles),
        particles(gles),
        ui(gles) {}

  void render(const World& world, const RenderLists& lists, int width, int height,
              const std::vector<const ui::UiDrawList*>& uiLists, float renderScale, int shadowMapSize);
  const std::vector<ui::WorldUiList>* worldUi = nullptr;
  const std::function<void()>* beforeWindowDraws = nullptr;
  std::vector<const ui::WorldUiList*> farFirst;
  void drawCanvasesInScene();
  void clear(const Camera* camera, unsigned target, int sw, int sh);
  void prepareScene(const RenderLists& lists, const Camera& camera, int width, int height, int shadowMapSize);
  void drawScene(const RenderLists& lists);
};

void Renderer::Impl::clear(const Camera* camera, unsigned target, int sw, int sh) {
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, sw, sh);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  const Color bg = camera ? camera->backgroundColor : Color{0, 0, 0, 1};
  glClearColor(bg.r, bg.g, bg.b, 1.0f);
  glClearStencil(0);
  if (target) {
    // Only the corner in use.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, sw, sh);
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

void Renderer::Impl::render(const World& world, const RenderLists& lists, int width, int height,
                            const std::vector<const ui::UiDrawList*>& uiLists, float renderScale, int shadowMapSize) {
  stats = {};
  if (++frame % 120 == 0) cache.collectGarbage();
  const float scale = std::clamp(renderScale, 0.25f, 1.0f);
  int sw = width, sh = height;
  unsigned target = 0;
  if (scale < 0.999f) {
    sw = std::max(1, static_cast<int>(std::lround(width * scale)));
    sh = std::max(1, static_cast<int>(std::lround(height * scale)));
    scaled.ensure(sw, sh);
    target = scaled.fbo();
  } else {
    scaled.idle();
  }
  stats.sceneWidth = sw;
  stats.sceneHeight = sh;
  const Camera* camera = Camera::viewCamera(world);
  // The shadow map shrinks with the 3D view, keeping its texels about as big on screen.
  const int mapSize = static_cast<int>(static_cast<float>(shadowMapSize) * std::min(1.0f, renderScale) + 0.5f);
  // Behind a full-screen video or cover the view is not drawn (the program's
  // first frame, under the intro, waits for no scene shader to be built);
  // now and then it is even so, so that its shaders are ready when it shows.
  const bool hidden = ui.coversScreen(uiLists, width, height);
  hiddenFrames = hidden ? hiddenFrames + 1 : 0;
  const bool scene = camera && (!hidden || hiddenFrames % kDrawHiddenEvery == 0);
  // Not later, even at a reduced scale when the window is first drawn into
  // by the stretch: showing a frame waits for every call made before it,
  // and the scene drawn there would hold the main thread as long.
  if (scene) prepareScene(lists, *camera, sw, sh, mapSize);
  if (beforeWindowDraws && *beforeWindowDraws) (*beforeWindowDraws)();
  clear(camera, target, sw, sh);
  if (scene) drawScene(lists);
  if (target) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    ui.stretch(scaled.color(), static_cast<float>(sw) / static_cast<float>(scaled.width()),
               static_cast<float>(sh) / static_cast<float>(scaled.height()), width, height);
  }
  for (const ui::UiDrawList* list : uiLists)
    if (list) ui.draw(*list, width, height, cache, stats);
  glBindVertexArray(0);
}

// What comes before the window's framebuffer is drawn into: the view's
// lists and the shadow map.
void Renderer::Impl::prepareScene(const RenderLists& lists, const Camera& camera, int width, int height,
                                  int shadowMapSize) {
  buildSceneView(view, lists, camera, cache, width, height);
  stats.occluded = view.occluded;
  stats.lights = static_cast<int>(view.lights.size()) + (view.hasShadowSpot ? 1 : 0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  shadow.draw(view, shadowMapSize, stats);
}

// Into the cleared target, with the state prepareScene left.
void Renderer::Impl::drawScene(const RenderLists& lists) {
  lit.draw(view, shadow.texture(), cache, stats);
  outlines.draw(view, lists, cache, stats);
  particles.draw(view, lists, cache, stats);
  if (worldUi) drawCanvasesInScene();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  lit.buildPending();
  stats.litVariants = lit.variantsBuilt();
}

// Far ones first, so a label seen through a nearer one's translucent back blends right.
void Renderer::Impl::drawCanvasesInScene() {
  farFirst.clear();
  for (const ui::WorldUiList& w : *worldUi) farFirst.push_back(&w);
  const auto distance = [&](const ui::WorldUiList* w) {
    return glm::length(Vec3(w->localToWorld[3]) - view.cameraPos);
  };
  std::stable_sort(farFirst.begin(), farFirst.end(),
                   [&](const ui::WorldUiList* a, const ui::WorldUiList* b) { return distance(a) > distance(b); });
  for (const ui::WorldUiList* w : farFirst) ui.drawInScene(*w, view.viewProj, cache, stats);
}

namespace {
// Mesa's llvmpipe and softpipe, and SwiftShader: rasterisers on the processor.
bool softwareRasteriser() {
  const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string name = r ? r : "";
  const char* const kinds[] = {"llvmpipe", "softpipe", "SwiftShader"};
  return std::any_of(std::begin(kinds), std::end(kinds),
                     [&](const char* k) { return name.find(k) != std::string::npos; });
}

// A software rasteriser that takes the lit shader's constants as flat inputs.
bool flatConstantsPay(bool software) {
  GLint out = 0, in = 0;
  glGetIntegerv(GL_MAX_VERTEX_OUTPUT_COMPONENTS, &out);
  glGetIntegerv(GL_MAX_FRAGMENT_INPUT_COMPONENTS, &in);
  return software && std::min(out, in) >= 4 * litFlatInputVectors();
}

constexpr int kSoftwareRenderersPerFlush = 8;
}  // namespace

Renderer::Renderer(bool gles) : impl_(std::make_unique<Impl>(gles)) {
  const bool software = softwareRasteriser();
  flatLitConstants = flatConstantsPay(software);
  litRenderersPerFlush = software ? kSoftwareRenderersPerFlush : 0;
}
Renderer::~Renderer() = default;

void Renderer::render(const World& world, int width, int height, const std::vector<const ui::UiDrawList*>& uiLists) {
  static const RenderLists kNothing;
  const RenderLists* lists = RenderLists::of(world);
  impl_->worldUi = worldUi;
  impl_->beforeWindowDraws = &beforeWindowDraws;
  impl_->view.occlusionCulling = occlusionCulling;
  impl_->view.splitByLights = splitByLights;
  impl_->lit.setFlatConstants(flatLitConstants);
  impl_->lit.setRenderersPerFlush(litRenderersPerFlush);
  impl_->shadow.keepWhenStill = keepStillShadowMap;
  impl_->render(world, lists ? *lists : kNothing, width, height, uiLists, renderScale, shadowMapSize);
}

std::shared_ptr<Image> Renderer::readPixels(int width, int height) const {
  auto img = std::make_shared<Image>(width, height);
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(img->pixels().data() + static_cast<std::size_t>(y) * stride,
                rows.data() + static_cast<std::size_t>(height - 1 - y) * stride, stride);
  // What is seen is opaque, whatever the UI blending left in alpha.
  for (std::size_t i = 3; i < img->pixels().size(); i += 4) img->pixels()[i] = 255;
  img->markChanged();
  return img;
}

const Renderer::Stats& Renderer::stats() const { return impl_->stats; }

}  // namespace hush::render
