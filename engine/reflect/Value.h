#pragma once
// The fixed argument of a bound operation (event lists, buttons, signals).

#include <string>
#include <variant>

#include "engine/core/Object.h"

namespace hush {
class SceneObject;
}

namespace hush::reflect {

enum class ArgKind { None, Bool, Int, Float, String, Object };

using Value = std::variant<std::monostate, bool, int, float, std::string, Ref<SceneObject>>;

const char* toString(ArgKind kind);

}  // namespace hush::reflect
