/*
 * Combines group settings for one object by climbing its parents. Alphas multiply, so 0.5 under
 * 0.5 gives 0.25, while the two switches hold only if no counted group turns them off.
 */
#include "engine/ui/UiGroup.h"

#include "engine/core/SceneObject.h"

namespace hush::ui {

namespace {
template <class F>
void forGroupsUp(const SceneObject& object, F fn) {
  for (const SceneObject* o = &object; o; o = o->parent()) {
    bool stop = false;
    for (UiGroup* g : o->getComponents<UiGroup>()) {
      if (!g->enabled()) continue;
      fn(*g);
      // The stop takes effect after this object's groups are done, so its other enabled groups
      // still count.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) return;
  }
}
}  // namespace

float UiGroup::alphaAt(const SceneObject& object) {
  float a = 1.0f;
  forGroupsUp(object, [&](UiGroup& g) { a *= g.alpha; });
  return a;
}

bool UiGroup::interactableAt(const SceneObject& object) {
  bool v = true;
  forGroupsUp(object, [&](UiGroup& g) { v = v && g.interactable; });
  return v;
}

bool UiGroup::blocksRaycastsAt(const SceneObject& object) {
  bool v = true;
  forGroupsUp(object, [&](UiGroup& g) { v = v && g.blocksRaycasts; });
  return v;
}

}  // namespace hush::ui
