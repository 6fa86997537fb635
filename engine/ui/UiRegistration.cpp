/*
 * Registers the interface's components with their fields and operations under string names, and
 * makes sure the world has a UI system. Registration describes the types; the installer acts on a
 * particular world.
 */
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

namespace hush::ui {

// The strings are separate from the C++ names: renaming a member leaves its registered name alone,
// and changing a string changes the name that users of the registry must look up.
HUSH_REGISTER_TYPES(registerUiTypes) {
  registry.component<Canvas>("Canvas")
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, 0.0f, 1.0f)
      .field("sortOrder", &Canvas::sortOrder)
      .field("worldSpace", &Canvas::worldSpace)
      .field("worldSize", &Canvas::worldSize);
  // Only the five layout inputs are listed. The bookkeeping of the last layout stays private, and
  // the first layout, at creation, places the transform from these fields.
  registry.component<RectTransform>("RectTransform")
      .placesItsObject()
      .field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta);
  // stateTint is left out because controls set it while running; color is the lasting value that
  // it multiplies.
  registry.component<UiGraphic>("UiGraphic")
      .field("color", &UiGraphic::color)
      .field("raycastTarget", &UiGraphic::raycastTarget)
      .op("SetAlpha", &UiGraphic::setAlpha);
  // Names UiGraphic as its second type and lists just the two fields it adds; color and
  // raycastTarget stand in the entry above.
  registry.component<UiImage, UiGraphic>("UiImage")
      .field("sprite", &UiImage::sprite)
      .field("preserveAspect", &UiImage::preserveAspect);
  registry.component<UiGroup>("UiGroup")
      .field("alpha", &UiGroup::alpha, 0.0f, 1.0f)
      .field("interactable", &UiGroup::interactable)
      .field("blocksRaycasts", &UiGroup::blocksRaycasts)
      .field("ignoreParentGroups", &UiGroup::ignoreParentGroups)
      .op("SetAlpha", &UiGroup::setAlpha);
  // interactable is a plain member without a setter, so a small lambda gives the call something to
  // run.
  registry.component<Button>("Button")
      .field("interactable", &Button::interactable)
      .field("onClick", &Button::onClick)
      .field("targetGraphic", &Button::targetGraphic)
      .field("tintTransition", &Button::tintTransition)
      .field("normalColor", &Button::normalColor)
      .field("pressedColor", &Button::pressedColor)
      .field("disabledColor", &Button::disabledColor)
      .op("Press", &Button::press)
      .call<bool>("SetInteractable", [](Button& b, bool v) { b.interactable = v; });
  registry.component<FloatingJoystick>("FloatingJoystick")
      .field("background", &FloatingJoystick::background)
      .field("handle", &FloatingJoystick::handle)
      .field("deadZone", &FloatingJoystick::deadZone, 0.0f, 1.0f)
      .field("handleRange", &FloatingJoystick::handleRange)
      .field("hideWhenReleased", &FloatingJoystick::hideWhenReleased)
      .field("touchOnly", &FloatingJoystick::touchOnly);
}

// UiSystem::of returns a system that is already there, so running this on such a world adds no
// second one.
HUSH_INSTALL_SYSTEMS(installUiSystems, 500) { UiSystem::of(world); }

}  // namespace hush::ui
