#pragma once
// Reads JSON text that designers write (levels, templates): comments are
// allowed, a key written twice in one object is an error, and a number too
// large for a double is an error, never infinity. Nesting costs heap, not
// stack, so no text can overflow the stack while it is read.

#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace hush::reflect {

// what() reads "<line>:<column>: <problem>" for faults with a place, or just
// "<problem>"; the caller puts the file name in front.
class JsonTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

nlohmann::json parseJsonText(std::string_view text);

}  // namespace hush::reflect
