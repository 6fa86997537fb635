#pragma once
// The platform's open-link service: hands an address to the system's
// browser or store (SDL's URL opener). A run without a window (headless,
// tests) logs the address instead of opening it.

#include <string>

namespace hush {
class World;
}

namespace hush::media {

// Only http, https and market (store) addresses without spaces or control
// characters are handed on; anything else is refused with a warning, so a
// level cannot have the system open files or programs. Returns whether the
// address was opened or, headless, logged.
bool openLink(World& world, const std::string& address);

}  // namespace hush::media
