#pragma once
// The user-interface server. In the Input stage (after the input system) it
// hit-tests pointers against the canvases and delivers pointer events; in the
// Render stage (before the renderer) it builds the frame's draw list from
// every canvas in sort order and hierarchy order.

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/WorldSystem.h"
#include "engine/math/Math.h"
#include "engine/ui/UiDrawList.h"

namespace hush {
class SceneObject;
}

namespace hush::ui {

class Canvas;
class UiGraphic;

// Pointer ids: the mouse is kMousePointer; fingers use their finger ids (>= 0).
inline constexpr int kMousePointer = -1;

class UiSystem : public WorldSystem {
 public:
  // One order for both stages: after the input system (-1000) in the Input
  // stage, before the renderer (0 and up) in the Render stage.
  static constexpr int kOrder = -100;

  UiSystem();
  ~UiSystem() override;

  // The world's UI system; one is added if the world has none yet.
  static UiSystem& of(World& world);

  bool runsIn(FrameStage stage) const override { return stage == FrameStage::Input || stage == FrameStage::Render; }
  void run(FrameStage stage, World& world) override;
  int order() const override { return kOrder; }

  const UiDrawList& drawList() const { return drawList_; }
  // One list for each world-space canvas, built with the screen's list.
  const std::vector<WorldUiList>& worldLists() const { return worldLists_; }
  // Builds the draw list now (the Render stage does this every frame).
  void buildDrawList(World& world);

  // Whether the pointer with this id (kMousePointer or a finger id) was over
  // a raycast-target element in this frame's hit test.
  bool isPointerOverUi(int pointerId) const;
  // The same for the world being played (false without one or its UI).
  static bool pointerOverUi(int pointerId);
  // The topmost raycast-target graphic at a screen point (origin
  // bottom-left), or null.
  UiGraphic* raycast(World& world, const Vec2& screenPoint);

  // Calls that must run in a later frame than their cause (button presses)
  // are queued here and run at the start of the next frame's UI step.
  void post(std::function<void()> fn);

  // Called by canvases as they go live and away.
  void canvasEnabled(Canvas& canvas, bool live);

  // Pixels a pointer must move, once down, before a drag starts.
  float dragThreshold = 10.0f;

 private:
  struct PointerState {
    bool active = false;  // pressed and not yet released
    bool dragging = false;
    bool clickEligible = false;
    Vec2 pressPosition{0, 0};
    Ref<Component> down, click, drag;
  };
  struct PointerSample {
    int id = kMousePointer;
    Vec2 position{0, 0};
    Vec2 delta{0, 0};
    bool pressed = false, released = false, cancelled = false;
  };
  void processPointers(World& world);
  struct Target {
    UiGraphic* graphic;
    std::array<Vec2, 4> corners;
  };
  static std::vector<Target> gatherTargets(const std::vector<Canvas*>& canvases);
  static UiGraphic* raycastIn(const std::vector<Target>& targets, const Vec2& screenPoint);
  void processPointer(const std::vector<Target>& targets, const PointerSample& p);
  void runPosted();

  std::vector<Canvas*> rootCanvases(World& world);
  void buildWorldList(Canvas& canvas);

  std::vector<Ref<Canvas>> canvases_;
  bool scanned_ = false;  // canvases made before this system was added
  UiDrawList drawList_;
  std::vector<WorldUiList> worldLists_;
  std::map<int, PointerState> pointers_;
  std::map<int, bool> overUi_;
  bool controlTestSet_ = false;
  std::vector<std::function<void()>> posted_;
};

}  // namespace hush::ui
