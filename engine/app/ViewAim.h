#pragma once
// Turns the player's real view toward a heading through look input, as a
// player's hand would: mouse motion on a desktop, a finger dragged over open
// screen in touch mode. The look smooths each turn over a short time, so the
// turns asked for but not yet seen are counted before asking for more; and
// how far the view turns for what is asked (the look's sensitivity, which
// only the game knows) is learnt from watching it.

#include <deque>
#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/math/Math.h"

namespace hush {
class Camera;
class World;
}  // namespace hush

namespace hush::app {

// Yaw (degrees, positive to the right) and pitch (positive down) of a view direction.
struct Heading {
  float yaw = 0.0f;
  float pitch = 0.0f;
  static Heading of(const Vec3& direction);
};

class ViewAim {
 public:
  // How long the look takes to carry out a turn; what is older is seen.
  static constexpr double kLookSmoothing = 0.2;

  // Adds this frame's look input toward the heading; returns how far the
  // view is off it now, in degrees (the larger of yaw and pitch).
  float steer(World& world, const Camera& view, Heading target, std::vector<InputEvent>& out);
  // Turns asked for that the view has not shown yet, in degrees.
  float pending(double now) const;
  // Lifts the finger (touch mode) and forgets what was asked; what was
  // learnt of the look stays.
  void release(std::vector<InputEvent>& out);
  // Degrees the view turns per degree asked, as seen so far.
  float scale() const { return scale_; }

 private:
  struct Turn {
    double time;
    float yaw, pitch;
  };
  Heading pendingTurn(double now) const;
  void learn(const Heading& current, double now);
  // The share of the turn given this frame: 1 with the mouse, less for a
  // finger that meets a control or the screen's edge, 0 when it comes down
  // or lifts.
  float look(World& world, float dx, float dy, std::vector<InputEvent>& out);
  bool openScreen(World& world, Vec2 p) const;

  std::deque<Turn> turns_;
  float scale_ = 1.0f;
  // The fit of seen to asked turns; it starts as a few degrees' worth of 1.
  float seenTimesDue_ = 4.0f, dueSquared_ = 4.0f;
  bool watched_ = false;  // last frame's view is known
  Heading last_;
  double lastTime_ = 0.0;
  bool fingerDown_ = false;
  Vec2 finger_{0, 0};
};

// Degrees in -180..180.
float wrapDegrees(float degrees);

}  // namespace hush::app
