#pragma once
// The rendering server: owns the window (or offscreen surface), the GL
// renderer and the developer overlay, and draws the world at the end of
// every frame, with the user interface's draw list on top. In screenshot
// runs it writes the last frame as a PNG.
//
// A frame's commands are sent to the GPU at the end of the frame but waited
// for (and shown) only when the next frame is about to draw, or while the
// program idles for its frame-rate cap: the next frame's update runs while
// the GPU (or a software rasteriser's threads) works on this one.

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/EngineConfig.h"
#include "engine/core/WorldSystem.h"
#include "engine/level/Image.h"
#include "engine/math/Math.h"
#include "engine/render/FrameCost.h"
#include "engine/render/RenderLists.h"

namespace hush::render {

class Window;
class Renderer;
class DevOverlay;

class RenderSystem : public WorldSystem {
 public:
  // After the UI system (-100) has built its draw list in the Render stage.
  static constexpr int kOrder = 100;

  struct Options {
    int width = 1280;
    int height = 720;
    bool offscreen = true;
    bool fullscreen = false;
    bool vsync = false;
    bool gles = false;
    std::string title = "Hush";
    // Fraction of the screen's size the 3D view is drawn at; with dynamic
    // resolution it moves between minRenderScale and 1 to hold the frame
    // budget (the interface stays at full size).
    float renderScale = 1.0f;
    bool dynamicResolution = false;
    float minRenderScale = 0.5f;
    float frameBudgetSeconds = 1.0f / 60.0f;
    std::string screenshotPath;  // written at screenshotFrame (or when the run quits)
    long long screenshotFrame = -1;
  };
  static Options optionsFor(const EngineConfig& config);

  // Throws std::runtime_error when no GL context can be had.
  explicit RenderSystem(const Options& options);
  ~RenderSystem() override;

  bool runsIn(FrameStage stage) const override { return stage == FrameStage::Input || stage == FrameStage::Render; }
  void run(FrameStage stage, World& world) override;
  int order() const override { return kOrder; }

  // Draws the world now (the Render stage does this every frame).
  void draw(World& world);
  // The pixels of the frame last drawn (offscreen surfaces keep them).
  std::shared_ptr<Image> capture();
  // Waits for the frame in flight and shows it: the end of a run, or a
  // measurement that must count finished frames only.
  void completeFrame();
  // Passes the time until `deadline` (the wait for the frame-rate cap),
  // showing the frame in flight as soon as it is done.
  void idleUntil(std::chrono::steady_clock::time_point deadline);

  Window& window() { return *window_; }
  Renderer& renderer() { return *renderer_; }
  DevOverlay& overlay() { return *overlay_; }
  // What the renderer draws; components enlist themselves while enabled.
  RenderLists& lists() { return lists_; }
  // Mean over the frames drawn of the 3D view's scale (1 for full size).
  double meanRenderScale() const;
  // Starts that mean afresh (a benchmark past its unmeasured frames).
  void resetMeanRenderScale();
  // Seconds from the program's start to the first frame shown; -1 before it.
  double firstFrameSeconds() const { return firstFrameSeconds_; }
  bool overlayVisible() const;
  void setOverlayVisible(bool visible);

 private:
  void readInput(World& world);
  void updateScreen(World& world);
  void adaptResolution(float frameSeconds);
  // Shows the frame in flight if it is done within `seconds` (a negative
  // time waits until it is); false while it is still at work.
  bool showFrameIfDone(double seconds);

  Options options_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<DevOverlay> overlay_;
  RenderLists lists_;
  bool listsCollected_ = false;
  std::chrono::steady_clock::time_point lastFrame_;
  FrameCost cost_;
  bool inFlight_ = false;  // submitted, not yet shown
  bool screenshotWritten_ = false;
  bool showNavMesh_ = false;
  std::vector<std::pair<Vec3, Vec3>> navEdges_;  // the baked mesh's outlines, read once
  float averageFrame_ = 0.0f;
  int framesSinceChange_ = 0;
  bool lastWasSpike_ = false;
  double scaleSum_ = 0.0;
  long long scaleFrames_ = 0;
  long long framesDrawn_ = 0;
  double firstFrameSeconds_ = -1.0;
};

}  // namespace hush::render
