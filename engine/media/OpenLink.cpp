/*
 * Checks an address first, then hands it to SDL or, without an on-screen window, only logs it.
 * Because the check comes before the window test, a headless run refuses the same addresses as a
 * windowed one.
 */
#include "engine/media/OpenLink.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"

namespace hush::media {

namespace {

// The scheme must open the string in lower case and be followed by something: a scheme on its own
// is refused, and so is one in capitals.
bool allowedAddress(const std::string& a) {
  static const char* const kSchemes[] = {"https://", "http://", "market://"};
  bool scheme = false;
  for (const char* s : kSchemes)
    scheme = scheme || (a.rfind(s, 0) == 0 && a.size() > std::char_traits<char>::length(s));
  if (!scheme) return false;
  for (unsigned char c : a)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

// The address as one printable line, for the log.
std::string printable(std::string a) {
  // A refused address may hold line breaks, which would split the log entry.
  for (char& c : a)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return a;
}

bool hasWindow(World& world) {
  auto* r = world.system<render::RenderSystem>();
  return r && !r->window().offscreen();
}

}  // namespace

bool openLink(World& world, const std::string& address) {
  if (!allowedAddress(address)) {
    log::warning("OpenLink: refused the address '" + printable(address) +
                 "': only http, https and market links are opened.");
    return false;
  }
  if (!hasWindow(world)) {
    log::info("OpenLink: " + address);
    return true;
  }
  if (SDL_OpenURL(address.c_str()) != 0) {
    log::warning("OpenLink: could not open '" + address + "': " + SDL_GetError());
    return false;
  }
  log::info("OpenLink: opened " + address);
  return true;
}

}  // namespace hush::media
