/*
 * Drives the interface in two stages of a frame: Input runs posted functions and then turns mouse
 * and touch samples into handler events, and Render rebuilds the draw lists. Both rely on
 * rootCanvases for the order and on walk, which lays out active objects from the top down and
 * hands enabled graphics to a callback. Pointer state is kept between frames by pointer id, so a
 * drag or release goes to the components found at the press. Canvases report themselves as they
 * are enabled or disabled, which spares a search per frame.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <limits>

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

// Passed by value down the tree, so what a group changes reaches its own subtree and not its
// siblings.
struct WalkState {
  float alpha = 1.0f;
  bool blocks = true;
  bool interactable = true;
  Rect parentRect{};
};

// Lays out and visits active objects depth first, parents before children,
// with the group state combined on the way down.
template <class F>
void walk(SceneObject& o, WalkState state, F& fn) {
  if (!o.activeInScene()) return;
  RectTransform* r = o.getComponent<RectTransform>();
  if (!r) {
    // A plain object: its children are laid out in an empty rectangle.
    state.parentRect = {};
    for (SceneObject* c : o.children()) walk(*c, state, fn);
    return;
  }
  const RectTransform::Siblings& sib = r->siblings();
  for (UiGroup* g : sib.groups) {
    if (!g->enabled()) continue;
    // The reset comes before this group's own values are applied: under a parent alpha of 0.5, a
    // group with alpha 0.8 that ignores parents gives 0.8, not 0.4.
    if (g->ignoreParentGroups) state.alpha = 1.0f, state.blocks = true, state.interactable = true;
    state.alpha *= g->alpha;
    state.blocks = state.blocks && g->blocksRaycasts;
    state.interactable = state.interactable && g->interactable;
  }
  r->setGroupsInteractable(state.interactable);
  Rect own;
  // Only a canvas without a parent rectangle is fitted to the screen; one nested below a rectangle
  // is laid out like any other element.
  if (sib.canvas && !r->parentRect()) {
    sib.canvas->fitToScreen();
    own = r->rect();
  } else {
    own = r->layoutIn(state.parentRect);
  }
  // An object's own graphics come before its children's, so children draw on top and win hit
  // tests.
  for (UiGraphic* g : sib.graphics)
    if (g->enabled()) fn(*g, *r, own, state);
  state.parentRect = own;
  for (SceneObject* c : o.children()) walk(*c, state, fn);
}

}  // namespace

UiSystem::UiSystem() = default;
UiSystem::~UiSystem() = default;

void UiSystem::canvasEnabled(Canvas& canvas, bool live) {
  // Removing the canvas before adding it back prevents duplicates when it is enabled twice, and
  // clears references that have gone dead.
  std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; });
  if (live) canvases_.emplace_back(&canvas);
}

// Live canvases that are not inside another canvas, in drawing order.
std::vector<Canvas*> UiSystem::rootCanvases(World& world) {
  // A canvas enabled before this system existed had nobody to report to; this single scan picks it
  // up. Inactive ones are filtered out below.
  if (!scanned_) {
    scanned_ = true;
    for (Canvas* c : world.findComponents<Canvas>()) canvasEnabled(*c, true);
  }
  std::vector<Canvas*> out;
  for (const Ref<Canvas>& ref : canvases_) {
    Canvas* c = ref.get();
    if (!c || c->destroyed() || !c->activeAndEnabled()) continue;
    SceneObject* p = c->object().parent();
    // The outer canvas's walk already reaches this one, so listing it too would draw it twice.
    if (p && p->getComponentInParent<Canvas>()) continue;
    out.push_back(c);
  }
  if (out.size() < 2) return out;
  // By sort order, then in tree order, as the scene lists them.
  std::vector<std::pair<std::vector<std::size_t>, Canvas*>> keyed;
  for (Canvas* c : out) {
    // The key starts with sortOrder shifted to be non-negative, widened first so the subtraction
    // cannot overflow: -1 becomes 2147483647 and 0 becomes 2147483648. Sibling indices from the
    // root down follow, so at equal sortOrder the path 0, 2 comes before 1.
    std::vector<std::size_t> path{
        static_cast<std::size_t>(static_cast<long long>(c->sortOrder) - std::numeric_limits<int>::min())};
    std::vector<std::size_t> tree;
    for (SceneObject* o = &c->object(); o; o = o->parent()) tree.push_back(o->siblingIndex());
    path.insert(path.end(), tree.rbegin(), tree.rend());
    keyed.emplace_back(std::move(path), c);
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) out[i] = keyed[i].second;
  return out;
}

UiSystem& UiSystem::of(World& world) {
  if (auto* s = world.system<UiSystem>()) return *s;
  return world.addSystem<UiSystem>();
}

void UiSystem::run(FrameStage stage, World& world) {
  if (stage == FrameStage::Input) {
    // Tried again each Input stage until an input system exists, then installed once. The test
    // looks the UI system up at each call instead of holding a pointer to it.
    if (!controlTestSet_) {
      if (auto* input = world.system<InputSystem>()) {
        World* w = &world;
        input->setControlTest([w](Vec2 p) {
          UiSystem* ui = w->system<UiSystem>();
          return ui && ui->raycast(*w, p) != nullptr;
        });
        controlTestSet_ = true;
      }
    }
    // Posted functions run before the hit tests, so what they change is already in place for this
    // frame's pointers.
    runPosted();
    processPointers(world);
  } else if (stage == FrameStage::Render) {
    buildDrawList(world);
  }
}

void UiSystem::post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

void UiSystem::runPosted() {
  // Taking the batch out first lets a function post another without disturbing the loop; the new
  // one waits for the next Input stage.
  auto batch = std::move(posted_);
  posted_.clear();
  for (auto& fn : batch)
    if (fn) fn();
}

void UiSystem::buildDrawList(World& world) {
  drawList_.clear();
  worldLists_.clear();
  const float screenH = static_cast<float>(world.screen().height);
  for (Canvas* canvas : rootCanvases(world)) {
    if (canvas->worldSpace) {
      buildWorldList(*canvas);
      continue;
    }
    const float scale = canvas->scaleFactor();
    auto fn = [&](UiGraphic& g, RectTransform& r, const Rect& rect, const WalkState& state) {
      auto corners = r.cornersOf(rect);
      UiGeometryContext ctx{drawList_, {}, state.alpha, scale, g.stateTint};
      // Flips from a bottom-left to a top-left origin: on a screen 1080 high, y 100 becomes 980.
      for (int i = 0; i < 4; ++i) ctx.corners[i] = {corners[i].x, screenH - corners[i].y};
      g.appendGeometry(ctx);
    };
    walk(canvas->object(), WalkState{}, fn);
  }
}

void UiSystem::buildWorldList(Canvas& canvas) {
  WorldUiList& out = worldLists_.emplace_back();
  out.localToWorld = canvas.transform().localToWorld();
  // Read once before the walk, which holds because fitting a world-space canvas leaves its
  // transform alone.
  const Mat4 toCanvas = canvas.transform().worldToLocal();
  auto fn = [&](UiGraphic& g, RectTransform& r, const Rect& rect, const WalkState& state) {
    // Going to the world and back into the canvas cancels the canvas's placement in the scene,
    // leaving canvas units; the renderer applies localToWorld later. Only y changes sign, since
    // the origin is the pivot and not a screen edge.
    const Mat4 m = toCanvas * r.transform().localToWorld();
    const Vec2 local[4] = {rect.min, {rect.min.x, rect.max().y}, rect.max(), {rect.max().x, rect.min.y}};
    UiGeometryContext ctx{out.list, {}, state.alpha, 1.0f, g.stateTint};
    for (int i = 0; i < 4; ++i) {
      const Vec4 p = m * Vec4(local[i], 0.0f, 1.0f);
      ctx.corners[i] = {p.x, -p.y};
    }
    g.appendGeometry(ctx);
  };
  walk(canvas.object(), WalkState{}, fn);
}

// Lays out the canvases again for each call; code testing several points can gather the targets
// once and use raycastIn.
UiGraphic* UiSystem::raycast(World& world, const Vec2& p) { return raycastIn(gatherTargets(rootCanvases(world)), p); }

// Targets are stored in drawing order with their corners copied, so an element moved by a handler
// is still hit at its old place until the next gathering.
std::vector<UiSystem::Target> UiSystem::gatherTargets(const std::vector<Canvas*>& canvases) {
  std::vector<Target> out;
  for (Canvas* canvas : canvases) {
    if (canvas->worldSpace) continue;  // labels in the scene take no pointers
    auto fn = [&](UiGraphic& g, RectTransform& r, const Rect& rect, const WalkState& state) {
      if (state.blocks && g.raycastTarget) out.push_back({&g, r.cornersOf(rect)});
    };
    walk(canvas->object(), WalkState{}, fn);
  }
  return out;
}

UiGraphic* UiSystem::raycastIn(const std::vector<Target>& targets, const Vec2& p) {
  // Later elements draw on top: the last one that contains the point wins.
  for (auto it = targets.rbegin(); it != targets.rend(); ++it)
    if (quadContains(it->corners, p)) return it->graphic;
  return nullptr;
}

bool UiSystem::pointerOverUi(int pointerId) {
  World* w = World::current();
  UiSystem* ui = w ? w->system<UiSystem>() : nullptr;
  return ui && ui->isPointerOverUi(pointerId);
}

// A pointer without a sample in the last pointer pass has no entry and counts as not over the
// interface.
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

// The target was found at the press and may have been destroyed or disabled since, so it is
// checked at each delivery; an empty reference delivers nothing.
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
  // Began, ended and cancelled touches become the same flags as the mouse button, so one routine
  // serves both. A cancel also counts as a release, which ends the press.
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
  // With no samples but remembered pointers the pass must go on, or the clean-up below would never
  // end their presses.
  if (samples.empty() && pointers_.empty()) return;
  // Handlers may change the interface; the hit tests of one frame share one
  // layout pass all the same.
  const std::vector<Target> targets = gatherTargets(rootCanvases(world));
  for (const PointerSample& s : samples) processPointer(targets, s);

  // A pointer that went away without a release (the mouse handed over to
  // touch, a finger lost) ends its press and drag.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    bool present =
        std::any_of(samples.begin(), samples.end(), [&](const PointerSample& s) { return s.id == it->first; });
    if (present) {
      ++it;
      continue;
    }
    // There is no current sample, so the event carries only the id and the press position; its
    // position, delta and hit keep their defaults. No click is sent.
    PointerState& st = it->second;
    PointerEvent e;
    e.pointerId = it->first;
    e.pressPosition = st.pressPosition;
    if (st.active) deliver<PointerUpHandler>(st.down, [&](auto& h) { h.onPointerUp(e); });
    if (st.dragging) deliver<DragHandler>(st.drag, [&](auto& h) { h.onDragEnd(e); });
    it = pointers_.erase(it);
  }
}

void UiSystem::processPointer(const std::vector<Target>& targets, const PointerSample& p) {
  UiGraphic* hit = raycastIn(targets, p.position);
  if (hit && (hit->destroyed() || !hit->activeAndEnabled())) hit = nullptr;  // changed by a handler
  overUi_[p.id] = hit != nullptr;
  SceneObject* hitObject = hit ? &hit->object() : nullptr;
  PointerState& st = pointers_[p.id];

  PointerEvent e;
  e.pointerId = p.id;
  e.position = p.position;
  e.delta = p.delta;
  e.hit = hitObject;

  if (p.pressed) {
    if (st.active) {
      // The pointer's id came back before its release was seen: end the old press.
      PointerEvent end = e;
      end.pressPosition = st.pressPosition;
      deliver<PointerUpHandler>(st.down, [&](auto& h) { h.onPointerUp(end); });
      if (st.dragging) deliver<DragHandler>(st.drag, [&](auto& h) { h.onDragEnd(end); });
    }
    st = {};
    st.active = true;
    st.pressPosition = p.position;
    st.clickEligible = true;
    // The three handlers are searched separately and may sit on different objects: a press on a
    // button inside a scrolling list can give the click to the button and the drag to the list.
    st.down = findHandler<PointerDownHandler>(hitObject);
    st.click = findHandler<PointerClickHandler>(hitObject);
    st.drag = findHandler<DragHandler>(hitObject);
    e.pressPosition = p.position;
    deliver<PointerDownHandler>(st.down, [&](auto& h) { h.onPointerDown(e); });
  }
  e.pressPosition = st.pressPosition;

  if (st.active && !p.pressed) {
    // Distance is measured from the press and not from the last frame, so a slow movement still
    // adds up to a drag. The frame of the press itself never starts one.
    if (st.drag && !st.dragging && glm::length(p.position - st.pressPosition) >= dragThreshold) {
      st.dragging = true;
      // A drag taken by another element (a list that scrolls) cancels the click.
      if (st.drag.get() != st.click.get()) st.clickEligible = false;
      deliver<DragHandler>(st.drag, [&](auto& h) { h.onDragStart(e); });
    }
    // Follows the start in the same frame if the pointer moved; a finger held still sends no drag
    // events.
    if (st.dragging && (p.delta.x != 0 || p.delta.y != 0)) deliver<DragHandler>(st.drag, [&](auto& h) { h.onDrag(e); });
  }

  // Not an else branch: a press and release within one frame gives down, up and possibly click at
  // once.
  if (st.active && p.released) {
    deliver<PointerUpHandler>(st.down, [&](auto& h) { h.onPointerUp(e); });
    // Handlers are compared, not graphics, so pressing a button's label and releasing on its
    // background still clicks.
    if (!p.cancelled && st.clickEligible && st.click && findHandler<PointerClickHandler>(hitObject) == st.click.get())
      deliver<PointerClickHandler>(st.click, [&](auto& h) { h.onPointerClick(e); });
    if (st.dragging) deliver<DragHandler>(st.drag, [&](auto& h) { h.onDragEnd(e); });
    st = {};
  }
  // A finger's entry goes with its release, so a later touch with the same id starts from a fresh
  // state.
  if (!st.active && p.released) pointers_.erase(p.id);
}

}  // namespace hush::ui
