#pragma once
// The fixed argument of a bound operation (event lists, buttons, signals).

#include <memory>
#include <string>
#include <variant>

#include "engine/core/Object.h"

namespace hush {
class SceneObject;
class Component;
}  // namespace hush

namespace hush::reflect {

// Component: a component of the operation's argument type, found on an
// object. Asset: an asset of the argument type, named by path.
enum class ArgKind { None, Bool, Int, Float, String, Object, Component, Asset };

using Value = std::variant<std::monostate, bool, int, float, std::string, Ref<SceneObject>, Ref<Component>,
                           std::shared_ptr<void>>;

const char* toString(ArgKind kind);

}  // namespace hush::reflect
