#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "engine/core/DebugDraw.h"
#include "engine/core/Log.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/DevOverlay.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/UiSystem.h"

namespace hush::render {
namespace {
// Taken while the program's statics are made, before main.
const auto kProgramStart = std::chrono::steady_clock::now();
}  // namespace

RenderSystem::Options RenderSystem::optionsFor(const EngineConfig& config) {
  Options o;
  o.width = config.width;
  o.height = config.height;
  o.fullscreen = config.fullscreen;
  o.gles = InputSystem::isMobilePlatform();  // phones have OpenGL ES 3.0
  switch (config.mode) {
    case RunMode::Windowed:
      o.offscreen = false;
      o.vsync = true;
      o.dynamicResolution = true;
      break;
    case RunMode::Benchmark:
      o.offscreen = !Window::displayAvailable();
      o.vsync = false;
      o.dynamicResolution = true;
      break;
    default:
      o.offscreen = true;
      o.vsync = false;
      break;
  }
  // A scale asked for is held: no adapting.
  if (config.renderScale > 0.0f) {
    o.renderScale = config.renderScale;
    o.dynamicResolution = false;
  }
  if (config.mode == RunMode::Screenshot) {
    o.screenshotPath = config.screenshotPath.empty() ? std::string("screenshot.png") : config.screenshotPath;
    o.screenshotFrame = config.frames;
  }
  return o;
}

RenderSystem::RenderSystem(const Options& options) : options_(options) {
  Window::Options w;
  w.title = options.title;
  w.width = options.width;
  w.height = options.height;
  w.offscreen = options.offscreen;
  w.fullscreen = options.fullscreen;
  w.vsync = options.vsync;
  w.gles = options.gles;
  window_ = std::make_unique<Window>(w);
  renderer_ = std::make_unique<Renderer>(window_->gles());
  // The frame before is shown once this one's shadow map is on its way.
  renderer_->beforeWindowDraws = [this] {
    cost_.waitBegan(std::chrono::steady_clock::now());
    completeFrame();
    cost_.waitEnded(std::chrono::steady_clock::now());
  };
  overlay_ = std::make_unique<DevOverlay>();
  renderer_->renderScale =
      std::clamp(options.renderScale, options.dynamicResolution ? options.minRenderScale : 0.25f, 1.0f);
  lastFrame_ = std::chrono::steady_clock::now();
}

RenderSystem::~RenderSystem() {
  // GL objects go while their context is still current, and the last frame
  // is finished and shown first.
  window_->makeCurrent();
  completeFrame();
  renderer_.reset();
}

bool RenderSystem::overlayVisible() const { return overlay_->visible; }
void RenderSystem::setOverlayVisible(bool visible) { overlay_->visible = visible; }

void RenderSystem::updateScreen(World& world) {
  World::Screen s = world.screen();
  s.width = window_->width();
  s.height = window_->height();
  s.dpi = window_->dpi();
  if (s.width != world.screen().width || s.height != world.screen().height || s.dpi != world.screen().dpi)
    world.setScreen(s);
}

// The input system owns SDL's event queue (quit included); the overlay's key
// is read from it.
void RenderSystem::readInput(World& world) {
  const InputSystem* input = world.system<InputSystem>();
  if (input && input->keyDown(Key::F1)) overlay_->visible = !overlay_->visible;
  // F10, with the overlay shown: the navigation mesh as a wireframe.
  if (input && input->keyDown(Key::F10) && overlay_->visible) showNavMesh_ = !showNavMesh_;
  // Game code draws its debug lines only while someone looks at them.
  if (auto* dd = world.system<DebugDraw>()) dd->collecting = overlay_->visible;
}

void RenderSystem::run(FrameStage stage, World& world) {
  if (stage == FrameStage::Input) {
    cost_.updateBegan(std::chrono::steady_clock::now());
    readInput(world);
    updateScreen(world);
    return;
  }
  const auto updated = std::chrono::steady_clock::now();
  cost_.updateEnded(updated);
  cost_.drawBegan(updated);
  draw(world);  // shows the frame before from within (beforeWindowDraws)
  completeFrame();  // in case nothing was drawn into the window
  window_->submit();
  cost_.submitted(std::chrono::steady_clock::now());
  inFlight_ = true;
  if (!options_.screenshotPath.empty() && !screenshotWritten_ &&
      (static_cast<long long>(world.time().frame) == options_.screenshotFrame || world.quitRequested())) {
    screenshotWritten_ = true;
    if (capture()->savePng(options_.screenshotPath)) log::info("Screenshot written to " + options_.screenshotPath);
  }
  // The time to the first frame means a finished, shown one.
  if (firstFrameSeconds_ < 0.0) completeFrame();
}

bool RenderSystem::showFrameIfDone(double seconds) {
  if (!inFlight_) return true;
  window_->makeCurrent();
  if (!window_->submittedDone(0.0)) {
    cost_.seenUnfinished();
    if (seconds == 0.0 || !window_->submittedDone(seconds)) return false;
  }
  // Taken before the present: a wait for the display is not the frame's work.
  if (options_.dynamicResolution) adaptResolution(cost_.done(std::chrono::steady_clock::now()));
  window_->present();
  inFlight_ = false;
  if (firstFrameSeconds_ < 0.0)
    firstFrameSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - kProgramStart).count();
  return true;
}

void RenderSystem::completeFrame() { showFrameIfDone(-1.0); }

void RenderSystem::idleUntil(std::chrono::steady_clock::time_point deadline) {
  const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
  if (left > 0.0) showFrameIfDone(left);
  std::this_thread::sleep_until(deadline);
}

void RenderSystem::draw(World& world) {
  window_->makeCurrent();
  // Components enabled before this system was added did not enlist.
  if (!listsCollected_) {
    lists_.collect(world);
    listsCollected_ = true;
  }
  const auto now = std::chrono::steady_clock::now();
  const float seconds = std::chrono::duration<float>(now - lastFrame_).count();
  lastFrame_ = now;
  const int w = window_->width(), h = window_->height();
  const Renderer::Stats& st = renderer_->stats();
  overlay_->sceneLines.clear();
  if (overlay_->visible) {
    if (const Camera* cam = Camera::viewCamera(world)) {
      if (showNavMesh_ && navEdges_.empty())
        if (auto* nav = world.system<NavigationSystem>())
          if (NavMesh* mesh = nav->mesh(world)) navEdges_ = mesh->edges();
      overlay_->sceneLines =
          projectOverlayLines(*cam, world.system<DebugDraw>(), showNavMesh_ ? &navEdges_ : nullptr, w, h);
    }
  }
  // The stats line is made only while it shows (not a dozen strings a frame for nothing).
  overlay_->frame(seconds, w, h,
                  !overlay_->visible
                      ? std::string()
                      : std::to_string(st.drawCalls) + " draws, " + std::to_string(st.triangles) + " triangles, " +
                            std::to_string(st.lights) + " lights" +
                            (!st.shadowMap      ? ""
                             : st.shadowMapKept ? ", shadow map kept"
                                                : ", shadow map") +
                            "\n3D view " + std::to_string(st.sceneWidth) + "x" + std::to_string(st.sceneHeight) + ", " +
                            std::to_string(st.occluded) + " hidden behind walls");
  std::vector<const ui::UiDrawList*> uiLists;
  renderer_->worldUi = nullptr;
  if (const auto* uiSystem = world.system<ui::UiSystem>()) {
    uiLists.push_back(&uiSystem->drawList());
    renderer_->worldUi = &uiSystem->worldLists();
  }
  uiLists.push_back(&overlay_->drawList());
  renderer_->render(world, w, h, uiLists);
  scaleSum_ += std::min(1.0, static_cast<double>(renderer_->renderScale));
  ++scaleFrames_;
  ++framesDrawn_;
}

// Lowers the 3D view's resolution while frames run over budget and raises it
// again while they keep well within it, so it does not swing straight back;
// steps are small and spaced so it settles. A frame's cost is its own work
// (see FrameCost), not the wait for the frame-rate cap or the display, which
// would keep a frame that holds 60 looking as long as its budget.
void RenderSystem::adaptResolution(float frameSeconds) {
  // The first frames build shaders and upload the level: no load to adapt to.
  if (framesDrawn_ <= 2 || frameSeconds <= 0.0f || frameSeconds > 0.5f) return;
  // Nor is one long frame among short ones (a shader variant built); a run
  // of them is.
  const bool spike = averageFrame_ > 0.0f && frameSeconds > 3.0f * averageFrame_;
  if (spike && !lastWasSpike_) {
    lastWasSpike_ = true;
    return;
  }
  lastWasSpike_ = false;
  averageFrame_ = averageFrame_ <= 0.0f ? frameSeconds : averageFrame_ * 0.9f + frameSeconds * 0.1f;
  if (++framesSinceChange_ < 15) return;
  float& scale = renderer_->renderScale;
  const float budget = options_.frameBudgetSeconds;
  float next = scale;
  if (averageFrame_ > budget * 1.08f)
    next = std::max(options_.minRenderScale, scale * std::sqrt(budget / averageFrame_));
  else if (averageFrame_ < budget * 0.85f && scale < 1.0f)
    next = std::min(1.0f, scale + 0.05f);
  if (next != scale) {
    scale = next;
    framesSinceChange_ = 0;
  }
}

double RenderSystem::meanRenderScale() const {
  return scaleFrames_ ? scaleSum_ / static_cast<double>(scaleFrames_) : 1.0;
}

void RenderSystem::resetMeanRenderScale() {
  scaleSum_ = 0.0;
  scaleFrames_ = 0;
}

std::shared_ptr<Image> RenderSystem::capture() {
  window_->makeCurrent();
  return renderer_->readPixels(window_->width(), window_->height());
}

HUSH_INSTALL_SYSTEMS(installRenderSystems, 800) {
  if (!config.wantsGraphics()) return;
  try {
    auto& rs = world.addSystem<RenderSystem>(RenderSystem::optionsFor(config));
    rs.run(FrameStage::Input, world);  // the screen size is known before the first frame
  } catch (const std::exception& e) {
    log::error(std::string("Renderer: ") + e.what());
  }
}

}  // namespace hush::render
