/*
 * Keeps an element's layout fields and its transform in step, and answers geometry questions from
 * the result. Layout runs from the topmost rectangle down, because each element's place depends on
 * its parent's size; queries about corners or points lay out first and then go through the
 * transform's matrices. The last written local position is the shared state that tells a move made
 * by other code from the layout's own.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <cstdint>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiGroup.h"

namespace hush::ui {

const RectTransform::Siblings& RectTransform::siblings() {
  const auto& comps = object().components();
  std::size_t key = comps.size();
  // The key mixes the component count, addresses, order and destroyed flags, so marking a
  // component destroyed already changes it, before it leaves the list. Zero stands for a cache not
  // yet built.
  for (const auto& c : comps) key = key * 31u + reinterpret_cast<std::uintptr_t>(c.get()) + (c->destroyed() ? 7u : 0u);
  if (key != siblingsKey_ || siblingsKey_ == 0) {
    siblingsKey_ = key;
    siblings_ = {};
    for (const auto& c : comps) {
      if (c->destroyed()) continue;
      if (auto* g = dynamic_cast<UiGraphic*>(c.get()))
        siblings_.graphics.push_back(g);
      else if (auto* grp = dynamic_cast<UiGroup*>(c.get()))
        siblings_.groups.push_back(grp);
      else if (auto* cv = dynamic_cast<Canvas*>(c.get()))
        siblings_.canvas = cv;
    }
  }
  return siblings_;
}

Canvas* RectTransform::canvas() const { return object().getComponentInParent<Canvas>(true); }

RectTransform* RectTransform::parentRect() const {
  SceneObject* p = object().parent();
  return p ? p->getComponent<RectTransform>() : nullptr;
}

Rect RectTransform::parentRectangle() const {
  SceneObject* p = object().parent();
  if (!p) return {};
  if (auto* pr = p->getComponent<RectTransform>()) return pr->rect();
  if (auto* c = p->getComponent<Canvas>()) {
    const Vec2 size = c->size();
    return {-size * 0.5f, size};
  }
  return {};
}

// The point in the parent that anchoredPosition is measured from. With a parent from -100 to 100,
// anchors 0 and 1 and a pivot of 0.25, x is -100 + 200 * 0.25 = -50.
Vec2 RectTransform::anchorReference(const Rect& parent) const {
  Vec2 lo = parent.min + anchorMin * parent.size;
  Vec2 hi = parent.min + anchorMax * parent.size;
  return lo + (hi - lo) * pivot;
}

// Computed from the fields alone, climbing through the parents' rectangles without touching a
// transform. With anchors 0 to 1, a sizeDelta of -20, a parent 200 wide and a pivot of 0.5, the
// width is 180 and min.x is -90.
Rect RectTransform::rect() {
  if (auto* c = object().getComponent<Canvas>(); c && !parentRect()) {
    const Vec2 size = c->size();
    return {-pivot * size, size};
  }
  Rect pr = parentRectangle();
  Vec2 size = (anchorMax - anchorMin) * pr.size + sizeDelta;
  return {-pivot * size, size};
}

// From here on, a move of the transform is told apart from a change of the
// fields; the level data's fields (applied before creation) win this once.
void RectTransform::onCreate() { refreshLayout(); }

void RectTransform::refreshLayout() {
  // Parents first: their size and placement decide ours.
  std::vector<RectTransform*> chain;
  // The climb ends at the first parent without a rectangle, so elements above such a gap are not
  // refreshed.
  for (RectTransform* r = this; r; r = r->parentRect()) chain.push_back(r);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->refreshSelf();
}

void RectTransform::refreshSelf() { layoutIn(parentRectangle()); }

Rect RectTransform::layoutIn(const Rect& parent) {
  if (auto* c = object().getComponent<Canvas>(); c && !parentRect()) {
    c->fitToScreen();
    return rect();
  }
  Vec2 ref = anchorReference(parent);
  Vec3 local = transform().localPosition();
  // Before the first layout lastLocal_ means nothing, so the fields win. Later a moved transform
  // wins over a changed field: with a reference of 10, moving local x from 15 to 25 turns an
  // anchored 5 into 15.
  if (synced_ && local != lastLocal_) {
    // Code moved the transform itself: the anchored position follows.
    anchoredPosition = Vec2(local) - ref;
  }
  Vec3 wanted{ref + anchoredPosition, local.z};
  if (wanted != local) transform().setLocalPosition(wanted);
  lastLocal_ = wanted;
  lastAnchored_ = anchoredPosition;
  synced_ = true;
  Vec2 size = (anchorMax - anchorMin) * parent.size + sizeDelta;
  return {-pivot * size, size};
}

// The first refresh absorbs a pending move of the transform; without it, refreshSelf would take
// that move as newer and overwrite p.
void RectTransform::setAnchoredPosition(const Vec2& p) {
  refreshLayout();
  anchoredPosition = p;
  refreshSelf();
}

Vec2 RectTransform::getAnchoredPosition() {
  refreshLayout();
  return anchoredPosition;
}

void RectTransform::stretchToParent() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  anchoredPosition = {0, 0};
  // Accepts the current position as the layout's own, so an earlier move does not replace the zero
  // offset. The transform itself moves at the next layout.
  if (synced_) lastLocal_ = transform().localPosition();
}

std::array<Vec2, 4> RectTransform::worldCorners() {
  refreshLayout();
  return cornersOf(rect());
}

// Reads the transform as it stands, so the layout must already be current.
std::array<Vec2, 4> RectTransform::cornersOf(const Rect& r) const {
  const Mat4& m = transform().localToWorld();
  const Vec2 local[4] = {r.min, {r.min.x, r.max().y}, r.max(), {r.max().x, r.min.y}};
  std::array<Vec2, 4> out;
  for (int i = 0; i < 4; ++i) out[i] = Vec2(m * Vec4(local[i], 0.0f, 1.0f));
  return out;
}

Vec2 RectTransform::screenToLocal(const Vec2& p) {
  refreshLayout();
  return Vec2(transform().worldToLocal() * Vec4(p, 0.0f, 1.0f));
}

bool quadContains(const std::array<Vec2, 4>& c, const Vec2& p) {
  // On the corners, not through an inverse matrix: an element scaled to
  // zero (a hidden tile) has none, and must catch nothing.
  auto cross = [](Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; };
  // The cross product of the diagonals is twice the signed area, so its size tests for flatness
  // whichever way the corners wind.
  float area = cross(c[2] - c[0], c[3] - c[1]);
  if (std::abs(area) < 1e-6f) return false;
  bool anyPositive = false, anyNegative = false;
  for (int i = 0; i < 4; ++i) {
    float side = cross(c[(i + 1) % 4] - c[i], p - c[i]);
    anyPositive = anyPositive || side > 0;
    anyNegative = anyNegative || side < 0;
  }
  // Inside, the point lies on the same side of the four edges; a point on an edge gives zero,
  // which counts for neither sign.
  return !(anyPositive && anyNegative);
}

bool RectTransform::containsScreenPoint(const Vec2& p) { return quadContains(worldCorners(), p); }

}  // namespace hush::ui
