#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiGroup.h"

namespace hush::ui {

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

UiSystem::UiSystem() = default;
UiSystem::~UiSystem() = default;

UiSystem& UiSystem::of(World& world) {
  if (auto* s = world.system<UiSystem>()) return *s;
  return world.addSystem<UiSystem>();
}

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
        UiGeometryContext ctx{drawList_, {}, state.alpha, scale, g->stateTint};
        for (int i = 0; i < 4; ++i) ctx.corners[i] = {corners[i].x, screenH - corners[i].y};
        g->appendGeometry(ctx);
      }
    };
    walk(canvas->object(), WalkState{}, fn);
  }
}

UiGraphic* UiSystem::raycast(World& world, const Vec2& p) const { return raycastIn(rootCanvases(world), p); }

UiGraphic* UiSystem::raycastIn(const std::vector<Canvas*>& canvases, const Vec2& p) {
  UiGraphic* hit = nullptr;
  for (Canvas* canvas : canvases) {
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

bool UiSystem::pointerOverUi(int pointerId) {
  World* w = World::current();
  UiSystem* ui = w ? w->system<UiSystem>() : nullptr;
  return ui && ui->isPointerOverUi(pointerId);
}

bool UiSystem::isPointerOverUi(int pointerId) const {
  auto it = overUi_.find(pointerId);
  return it != overUi_.end() && it->second;
}

namespace {

// The nearest component from the hit object up that takes events of kind I.
template <class I>
Component* findHandler(SceneObject* o) {
  for (; o; o = o->parent()) {
    for (const auto& c : o->components())
      if (dynamic_cast<I*>(c.get()) && c->activeAndEnabled() && !c->destroyed()) return c.get();
  }
  return nullptr;
}

template <class I, class F>
void deliver(const Ref<Component>& target, F fn) {
  if (Component* c = target.get(); c && c->activeAndEnabled() && !c->destroyed())
    if (I* h = dynamic_cast<I*>(c)) fn(*h);
}

}  // namespace

void UiSystem::processPointers(World& world) {
  overUi_.clear();
  InputSystem* input = world.system<InputSystem>();
  if (!input) return;
  std::vector<PointerSample> samples;
  if (input->mousePresent()) {
    PointerSample s;
    s.id = kMousePointer;
    s.position = input->mousePosition();
    s.delta = input->mouseDelta();
    s.pressed = input->mouseButtonDown(MouseButton::Left);
    s.released = input->mouseButtonUp(MouseButton::Left);
    samples.push_back(s);
  }
  for (const Touch& t : input->touches()) {
    PointerSample s;
    s.id = t.fingerId;
    s.position = t.position;
    s.delta = t.deltaPosition;
    s.pressed = input->touchBeganThisFrame(t.fingerId);
    s.cancelled = t.phase == TouchPhase::Cancelled;
    s.released = s.cancelled || t.phase == TouchPhase::Ended;
    samples.push_back(s);
  }
  if (samples.empty() && pointers_.empty()) return;
  const std::vector<Canvas*> canvases = rootCanvases(world);
  for (const PointerSample& s : samples) processPointer(canvases, s);

  // A pointer that went away without a release (the mouse handed over to
  // touch, a finger lost) ends its press and drag.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    bool present =
        std::any_of(samples.begin(), samples.end(), [&](const PointerSample& s) { return s.id == it->first; });
    if (present) {
      ++it;
      continue;
    }
    PointerState& st = it->second;
    PointerEvent e;
    e.pointerId = it->first;
    e.pressPosition = st.pressPosition;
    if (st.active) deliver<PointerUpHandler>(st.down, [&](auto& h) { h.onPointerUp(e); });
    if (st.dragging) deliver<DragHandler>(st.drag, [&](auto& h) { h.onDragEnd(e); });
    it = pointers_.erase(it);
  }
}

void UiSystem::processPointer(const std::vector<Canvas*>& canvases, const PointerSample& p) {
  UiGraphic* hit = raycastIn(canvases, p.position);
  overUi_[p.id] = hit != nullptr;
  SceneObject* hitObject = hit ? &hit->object() : nullptr;
  PointerState& st = pointers_[p.id];

  PointerEvent e;
  e.pointerId = p.id;
  e.position = p.position;
  e.delta = p.delta;
  e.hit = hitObject;

  if (p.pressed) {
    st = {};
    st.active = true;
    st.pressPosition = p.position;
    st.clickEligible = true;
    st.down = findHandler<PointerDownHandler>(hitObject);
    st.click = findHandler<PointerClickHandler>(hitObject);
    st.drag = findHandler<DragHandler>(hitObject);
    e.pressPosition = p.position;
    deliver<PointerDownHandler>(st.down, [&](auto& h) { h.onPointerDown(e); });
  }
  e.pressPosition = st.pressPosition;

  if (st.active && !p.pressed) {
    if (st.drag && !st.dragging && glm::length(p.position - st.pressPosition) >= dragThreshold) {
      st.dragging = true;
      // A drag taken by another element (a list that scrolls) cancels the click.
      if (st.drag.get() != st.click.get()) st.clickEligible = false;
      deliver<DragHandler>(st.drag, [&](auto& h) { h.onDragStart(e); });
    }
    if (st.dragging && (p.delta.x != 0 || p.delta.y != 0)) deliver<DragHandler>(st.drag, [&](auto& h) { h.onDrag(e); });
  }

  if (st.active && p.released) {
    deliver<PointerUpHandler>(st.down, [&](auto& h) { h.onPointerUp(e); });
    if (!p.cancelled && st.clickEligible && st.click && findHandler<PointerClickHandler>(hitObject) == st.click.get())
      deliver<PointerClickHandler>(st.click, [&](auto& h) { h.onPointerClick(e); });
    if (st.dragging) deliver<DragHandler>(st.drag, [&](auto& h) { h.onDragEnd(e); });
    st = {};
  }
  if (!st.active && p.released) pointers_.erase(p.id);
}

}  // namespace hush::ui
