#pragma once
// The developer overlay (Dear ImGui): frame time, frames per second and the
// renderer's counts, in a corner of the screen. Hidden by default; F1 shows
// and hides it. It draws into its own UI draw list, which the renderer puts
// on top of everything.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/OverlayLines.h"
#include "engine/ui/UiDrawList.h"

namespace hush::render {

class DevOverlay {
 public:
  DevOverlay();
  ~DevOverlay();
  DevOverlay(const DevOverlay&) = delete;
  DevOverlay& operator=(const DevOverlay&) = delete;

  bool visible = false;
  // Lines over the 3D view for the next frame (pixels from the top left).
  std::vector<OverlayLine> sceneLines;

  // Records a frame of `seconds` and, while visible, builds the overlay for a
  // screen of the given size. `details` is shown under the timings.
  void frame(float seconds, int width, int height, const std::string& details);
  const ui::UiDrawList& drawList() const { return list_; }
  float averageFrameSeconds() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  ui::UiDrawList list_;
};

}  // namespace hush::render
