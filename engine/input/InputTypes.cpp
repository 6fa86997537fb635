/*
 * Translates between the input enums and the words used for them in text. Each enum has a table of
 * names indexed by its value, so table and enum must keep the same order. Writing a name takes the
 * value modulo the table size, so even an out-of-range value reads inside the table. Reading a
 * name searches the table without regard to case and gives nullopt for a word it lacks; touch
 * phases are only written, not read back.
 */
#include "engine/input/InputTypes.h"

#include <array>
#include <cctype>

namespace hush {

namespace {

// One name for each Key, in enum order. A missing entry in the middle would still compile: the
// names after it would shift by one key and the last would be empty.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kKeyNames = {
    "Unknown",  "A",         "B",       "C",        "D",   "E",         "F",      "G",         "H",
    "I",        "J",         "K",       "L",        "M",   "N",         "O",      "P",         "Q",
    "R",        "S",         "T",       "U",        "V",   "W",         "X",      "Y",         "Z",
    "0",        "1",         "2",       "3",        "4",   "5",         "6",      "7",         "8",
    "9",        "Space",     "Return",  "Escape",   "Tab", "Backspace", "Delete", "LeftShift", "RightShift",
    "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt", "Up",  "Down",      "Left",   "Right",     "F1",
    "F2",       "F3",        "F4",      "F5",       "F6",  "F7",        "F8",     "F9",        "F10",
    "F11",      "F12"};

constexpr std::array<std::string_view, 3> kMouseNames = {"left", "right", "middle"};
constexpr std::array<std::string_view, static_cast<std::size_t>(GamepadButton::Count)> kPadNames = {
    "south",      "east",         "west",          "north",  "back",     "guide",    "start",    "leftstick",
    "rightstick", "leftshoulder", "rightshoulder", "dpadup", "dpaddown", "dpadleft", "dpadright"};
constexpr std::array<std::string_view, static_cast<std::size_t>(GamepadAxis::Count)> kPadAxisNames = {
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};
constexpr std::array<std::string_view, 5> kPhaseNames = {"began", "moved", "stationary", "ended", "cancelled"};

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The index of the match becomes the enum value. The caller names E, N comes from the table, and
// entries before first are not considered.
template <class E, std::size_t N>
std::optional<E> lookup(const std::array<std::string_view, N>& names, std::string_view name, std::size_t first = 0) {
  for (std::size_t i = first; i < N; ++i)
    if (equalsNoCase(names[i], name)) return static_cast<E>(i);
  return std::nullopt;
}

}  // namespace

// Key::Count itself wraps to index 0 and reads "Unknown".
std::string_view keyName(Key key) { return kKeyNames[static_cast<std::size_t>(key) % kKeyNames.size()]; }
// "Enter" and "Shift" are extra spellings missing from the table, so keyName writes these keys
// back as "Return" and "LeftShift".
std::optional<Key> keyFromName(std::string_view name) {
  if (equalsNoCase(name, "Enter")) return Key::Return;
  if (equalsNoCase(name, "Shift")) return Key::LeftShift;
  // Starting at 1 skips "Unknown", so that word gives nullopt like any other bad name instead of a
  // key.
  return lookup<Key>(kKeyNames, name, 1);
}
std::string_view mouseButtonName(MouseButton b) { return kMouseNames[static_cast<std::size_t>(b) % 3]; }
std::optional<MouseButton> mouseButtonFromName(std::string_view name) { return lookup<MouseButton>(kMouseNames, name); }
std::string_view gamepadButtonName(GamepadButton b) {
  return kPadNames[static_cast<std::size_t>(b) % kPadNames.size()];
}
std::optional<GamepadButton> gamepadButtonFromName(std::string_view name) {
  return lookup<GamepadButton>(kPadNames, name);
}
std::string_view gamepadAxisName(GamepadAxis a) {
  return kPadAxisNames[static_cast<std::size_t>(a) % kPadAxisNames.size()];
}
std::optional<GamepadAxis> gamepadAxisFromName(std::string_view name) {
  return lookup<GamepadAxis>(kPadAxisNames, name);
}
std::string_view touchPhaseName(TouchPhase p) { return kPhaseNames[static_cast<std::size_t>(p) % kPhaseNames.size()]; }

}  // namespace hush
