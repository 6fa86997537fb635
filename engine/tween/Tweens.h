#pragma once
// The tweens the game asks for, by kind. Each finds the target's world and
// its TweenSystem (adding one if needed) and returns a handle; the tween
// takes its first step in the next frame.
//
// Transform tweens use the transform's scene object as their target
// identity, so kill(object) / isTweening(object) and the Transform overloads
// are the same thing. Generic tweens name their own target: a component
// (an image, a group, a text) or null.

#include <cstddef>
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/tween/TweenHandle.h"

namespace hush {

class World;

enum class RotateMode {
  Shortest,   // slerp to the end rotation the short way round
  FullTurns,  // interpolate the Euler angles as numbers: 0 -> 360 on y is one whole turn
};

enum class ShakeRandomness {
  Full,      // each swing leaves in any direction within the randomness cone
  Harmonic,  // swings alternate sides evenly, with a quarter of the randomness
};

struct ShakeSettings {
  float duration = 1.0f;
  float strength = 1.0f;     // largest offset: metres for position, degrees for rotation
  int vibrato = 10;          // swings per second
  float randomness = 90.0f;  // degrees, 0..180: how far each swing strays from straight back
  bool snapping = false;     // round positions to whole units
  bool fadeOut = true;       // swings shrink towards the end
  ShakeRandomness mode = ShakeRandomness::Full;
};

namespace tween {

// --- transforms -------------------------------------------------------------
TweenHandle moveTo(Transform& t, const Vec3& position, float duration);
TweenHandle localMoveTo(Transform& t, const Vec3& localPosition, float duration);
// One axis (0 x, 1 y, 2 z) of the local position; the other axes stay free
// for other code and tweens.
TweenHandle localMoveAxisTo(Transform& t, int axis, float value, float duration);
inline TweenHandle localMoveXTo(Transform& t, float x, float duration) { return localMoveAxisTo(t, 0, x, duration); }
inline TweenHandle localMoveYTo(Transform& t, float y, float duration) { return localMoveAxisTo(t, 1, y, duration); }
inline TweenHandle localMoveZTo(Transform& t, float z, float duration) { return localMoveAxisTo(t, 2, z, duration); }
// Blendable: adds delta to the local position over the duration, on top of
// whatever else moves it.
TweenHandle localMoveBy(Transform& t, const Vec3& delta, float duration);

// To Euler angles in degrees (Z, then X, then Y).
TweenHandle rotateTo(Transform& t, const Vec3& eulerDegrees, float duration, RotateMode mode = RotateMode::Shortest);
TweenHandle localRotateTo(Transform& t, const Vec3& eulerDegrees, float duration,
                          RotateMode mode = RotateMode::Shortest);
// Blendable relative rotation: turns by degrees about axis (in the object's
// own axes for Space::Local, world axes for Space::World). Each step applies
// only its own share of the turn, so several of these on one object add up
// and every one is applied in full.
TweenHandle rotateBy(Transform& t, const Vec3& axis, float degrees, float duration, Space space = Space::Local);

TweenHandle scaleTo(Transform& t, float uniform, float duration);
TweenHandle scaleTo(Transform& t, const Vec3& scale, float duration);
// One axis (0 x, 1 y, 2 z) of the local scale.
TweenHandle scaleAxisTo(Transform& t, int axis, float value, float duration);
inline TweenHandle scaleXTo(Transform& t, float x, float duration) { return scaleAxisTo(t, 0, x, duration); }
inline TweenHandle scaleYTo(Transform& t, float y, float duration) { return scaleAxisTo(t, 1, y, duration); }
inline TweenHandle scaleZTo(Transform& t, float z, float duration) { return scaleAxisTo(t, 2, z, duration); }

// Shakes around the local position / rotation read at the first step and
// ends exactly there. Offsets never exceed the strength. Uses the world's
// seedable random source. The settings' duration is the tween's duration;
// the curve defaults to Linear (the swings carry their own shape).
TweenHandle shakeLocalPosition(Transform& t, const ShakeSettings& settings);
TweenHandle shakeLocalRotation(Transform& t, const ShakeSettings& settings);

// --- values through a getter and a setter -------------------------------------
// The getter is read at the first step; target is the identity (a component
// such as an image or a group) and picks the world; with a null target the
// current world is used.
TweenHandle to(Object* target, std::function<float()> get, std::function<void(float)> set, float end, float duration);
TweenHandle to(Object* target, std::function<Vec2()> get, std::function<void(const Vec2&)> set, const Vec2& end,
               float duration);
TweenHandle to(Object* target, std::function<Vec3()> get, std::function<void(const Vec3&)> set, const Vec3& end,
               float duration);
TweenHandle to(Object* target, std::function<Color()> get, std::function<void(const Color&)> set, const Color& end,
               float duration);

// Progressive reveal of text from empty to end: visible characters appear one
// by one (UTF-8, never half a character); rich-text tags (<color=..>, <b>,
// <i>, <size=..> and their ends) are never revealed letter by letter, and
// every string set is well formed. The setter runs when the text changes.
TweenHandle text(Object* target, std::function<void(const std::string&)> set, std::string end, float duration);
// How many of a reveal's total steps show at eased progress e (all at 1).
std::size_t revealedCount(float e, std::size_t total);

// --- by target ----------------------------------------------------------------
// See TweenSystem: these resolve the target's world and do nothing when it
// has no tweens.
int kill(Object* target, bool complete = false, bool runCompletions = false);
int kill(Transform& t, bool complete = false, bool runCompletions = false);
int complete(Object* target, bool runCompletions = true);
int complete(Transform& t, bool runCompletions = true);
bool isTweening(Object* target);
bool isTweening(Transform& t);

// The world a target belongs to: its scene object's, or the current world.
World* worldOf(Object* target);

}  // namespace tween
}  // namespace hush
