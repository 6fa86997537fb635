#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiGroup.h"

namespace hush::ui {

struct UiSystem::PointerState {};

namespace {

struct WalkState {
  float alpha = 1.0f;
  bool blocks = true;
};

// Active canvases that are not inside another canvas, in drawing order.
std::vector<Canvas*> rootCanvases(World& world) {
  std::vector<Canvas*> out;
  for (Canvas* c : world.findComponents<Canvas>()) {
    if (!c->enabled()) continue;
    SceneObject* p = c->object().parent();
    if (p && p->getComponentInParent<Canvas>()) continue;
    out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  return out;
}

// Depth-first over active objects, parents before children, with the group
// state combined on the way down.
template <class F>
void walk(SceneObject& o, WalkState state, F& fn) {
  if (!o.activeInScene()) return;
  if (auto* r = o.getComponent<RectTransform>()) r->refreshSelf();
  for (UiGroup* g : o.getComponents<UiGroup>()) {
    if (!g->enabled()) continue;
    if (g->ignoreParentGroups) state = {};
    state.alpha *= g->alpha;
    state.blocks = state.blocks && g->blocksRaycasts;
  }
  fn(o, state);
  for (SceneObject* c : o.children()) walk(*c, state, fn);
}

}  // namespace

UiSystem::UiSystem() : pointers_(new std::map<int, PointerState>()) {}
UiSystem::~UiSystem() { delete pointers_; }

void UiSystem::run(FrameStage stage, World& world) {
  if (stage == FrameStage::Input) {
    runPosted();
    processPointers(world);
  } else if (stage == FrameStage::Render) {
    buildDrawList(world);
  }
}

void UiSystem::post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

void UiSystem::runPosted() {
  auto batch = std::move(posted_);
  posted_.clear();
  for (auto& fn : batch)
    if (fn) fn();
}

void UiSystem::buildDrawList(World& world) {
  drawList_.clear();
  const float screenH = static_cast<float>(world.screen().height);
  for (Canvas* canvas : rootCanvases(world)) {
    const float scale = canvas->scaleFactor();
    auto fn = [&](SceneObject& o, const WalkState& state) {
      for (UiGraphic* g : o.getComponents<UiGraphic>()) {
        if (!g->enabled()) continue;
        RectTransform* r = g->rectTransform();
        if (!r) continue;
        auto corners = r->worldCorners();
        UiGeometryContext ctx{drawList_, {}, state.alpha, scale};
        for (int i = 0; i < 4; ++i) ctx.corners[i] = {corners[i].x, screenH - corners[i].y};
        g->appendGeometry(ctx);
      }
    };
    walk(canvas->object(), WalkState{}, fn);
  }
}

UiGraphic* UiSystem::raycast(World& world, const Vec2& p) const {
  UiGraphic* hit = nullptr;
  for (Canvas* canvas : rootCanvases(world)) {
    // Later elements draw on top, so the last hit wins.
    auto fn = [&](SceneObject& o, const WalkState& state) {
      if (!state.blocks) return;
      for (UiGraphic* g : o.getComponents<UiGraphic>()) {
        if (!g->enabled() || !g->raycastTarget) continue;
        RectTransform* r = g->rectTransform();
        if (r && r->containsScreenPoint(p)) hit = g;
      }
    };
    walk(canvas->object(), WalkState{}, fn);
  }
  return hit;
}

bool UiSystem::isPointerOverUi(int pointerId) const {
  auto it = overUi_.find(pointerId);
  return it != overUi_.end() && it->second;
}

void UiSystem::processPointers(World&) {}

}  // namespace hush::ui
