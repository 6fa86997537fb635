#include "engine/app/ScriptDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/app/ReportFields.h"
#include "engine/app/ScriptControls.h"
#include "engine/app/ViewAim.h"
#include "engine/core/Printable.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiSystem.h"

namespace hush::app {
namespace {

// goto: done this close to the goal (metres, on the ground plane, and within
// a storey's height); a corner of the path counts as passed this close.
constexpr float kArrive = 0.35f;
constexpr float kStoreyHeight = 1.2f;
constexpr float kCornerPassed = 0.3f;
// goto: a walk that made less than kStuckDistance in kStuckTime plans again.
constexpr double kStuckTime = 1.0;
constexpr float kStuckDistance = 0.3f;
// face: done when the view is this close (degrees) and has settled.
constexpr float kFaced = 1.5f;
constexpr float kSettled = 0.5f;
// use in touch mode: how long the interaction button may take to show.
constexpr double kUseLimit = 2.0;
// The finger on the movement stick in touch mode (the mouse is finger 0,
// the look's finger 7).
constexpr int kStickFinger = 8;

std::string metres(float m) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f m", m);
  return text;
}
std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%gs", s);
  return text;
}

float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// The middle of what can be hit of an object (its solid colliders, its
// children's included), or its position when it has none.
Vec3 aimPoint(const SceneObject& o) {
  std::optional<Bounds> all, solid;
  for (Collider* c : o.getComponentsInChildren<Collider>()) {
    if (!c->enabled()) continue;
    const Bounds b = c->bounds();
    auto grow = [&](std::optional<Bounds>& into) {
      if (!into) into = b;
      into->min = glm::min(into->min, b.min);
      into->max = glm::max(into->max, b.max);
    };
    grow(all);
    if (!c->isTrigger) grow(solid);
  }
  if (solid) return solid->center();
  if (all) return all->center();
  return o.transform().position();
}

// Where a walk to the object ends: the navigation mesh's nearest point to
// it, looked for ever farther out.
std::optional<Vec3> goalFor(const NavMesh& mesh, const SceneObject& target) {
  const Vec3 at = aimPoint(target);
  for (float radius : {1.0f, 2.0f, 4.0f})
    if (std::optional<Vec3> goal = mesh.nearestPoint(at, radius)) return goal;
  return std::nullopt;
}

// The player's body: the first object above the main camera that carries a
// character controller.
CharacterController* bodyOf(const Camera& camera) {
  for (SceneObject* o = &camera.object(); o; o = o->parent())
    if (auto* cc = o->getComponent<CharacterController>()) return cc;
  return nullptr;
}

Vec3 feetOf(const CharacterController& cc) { return cc.worldCenter() - Vec3(0, cc.worldHeight() * 0.5f, 0); }

// The object in front of the body on its way (a closed door, furniture), for
// the message of a walk that got stuck; empty when the way looks clear.
std::string inTheWay(World& world, const CharacterController& body, const Vec3& toward) {
  const Vec3 way(toward.x, 0, toward.z);
  if (glm::length(way) < 1e-4f) return {};
  RaycastHit hit;
  const float reach = body.worldRadius() + 0.5f;
  if (!Physics::raycast(world, body.worldCenter(), glm::normalize(way), hit, reach, physics::kDefaultRayLayers,
                        QueryTriggers::Ignore) ||
      !hit.object || hit.object == &body.object())
    return {};
  return hit.object->path();
}

// What the centre of the player's view meets, for the message of a use with
// nothing usable in view.
std::string inView(World& world) {
  constexpr float kLook = 5.0f;
  const Camera* camera = Camera::mainCamera(world);
  if (!camera) return "no player's camera";
  const Transform& eye = camera->object().transform();
  RaycastHit hit;
  if (!Physics::raycast(world, eye.position(), eye.forward(), hit, kLook) || !hit.object)
    return "the view's centre meets nothing within " + metres(kLook);
  return "the view's centre meets " + hit.object->path() + " at " + metres(hit.distance);
}

void holdAxes(float horizontal, float vertical, std::vector<InputEvent>& out) {
  out.push_back(InputEvent::axisValue("Horizontal", horizontal));
  out.push_back(InputEvent::axisValue("Vertical", vertical));
}

// The centre of a user-interface element on the screen.
Vec2 centreOf(ui::RectTransform& rect) {
  const auto corners = rect.worldCorners();
  return (corners[0] + corners[2]) * 0.5f;
}

// The movement input: the keyboard's axes, or in touch mode a finger on the
// on-screen stick, put down in the middle of its area and held off that
// point by the direction times the stick's radius.
class MoveInput {
 public:
  void hold(World& world, float horizontal, float vertical, std::vector<InputEvent>& out) {
    const InputSystem* input = world.system<InputSystem>();
    ui::FloatingJoystick* stick = input && input->isMobile() ? world.findComponent<ui::FloatingJoystick>() : nullptr;
    auto* area = stick ? stick->object().getComponent<ui::RectTransform>() : nullptr;
    if (!area) {
      holdAxes(horizontal, vertical, out);
      return;
    }
    if (!down_) {
      origin_ = centreOf(*area);
      down_ = true;
      out.push_back(InputEvent::touch(InputEvent::Type::TouchDown, kStickFinger, origin_));
      return;
    }
    float radius = 60.0f;
    if (ui::RectTransform* bg = stick->background.get()) {
      const auto c = bg->worldCorners();
      radius = 0.5f * std::min(glm::length(c[3] - c[0]), glm::length(c[1] - c[0]));
    }
    out.push_back(
        InputEvent::touch(InputEvent::Type::TouchMove, kStickFinger, origin_ + Vec2(horizontal, vertical) * radius));
  }
  void release(std::vector<InputEvent>& out) {
    if (down_) out.push_back(InputEvent::touch(InputEvent::Type::TouchUp, kStickFinger, origin_));
    down_ = false;
    holdAxes(0, 0, out);
  }

 private:
  bool down_ = false;
  Vec2 origin_{0, 0};
};

}  // namespace

// What a running verb keeps from frame to frame.
struct ScriptDriver::Verb {
  double started = 0.0;
  int frames = 0;
  // Held weakly: any of them may be destroyed while the verb runs.
  Ref<SceneObject> target;
  Ref<Camera> camera;
  Ref<CharacterController> body;
  MoveInput move;
  // goto
  Vec3 goal{0, 0, 0};
  std::vector<Vec3> path;
  std::size_t corner = 0;
  double lastCheck = 0.0;
  Vec3 lastFeet{0, 0, 0};
  int stuck = 0;
  std::string blocker;  // what stood in the way when the walk last got stuck
  // press, use: the button is down
  bool clicked = false;
};

ScriptDriver::ScriptDriver(World& world) : world_(world) {}
ScriptDriver::~ScriptDriver() = default;

double ScriptDriver::elapsed() const { return verb_ ? world_.time().time - verb_->started : 0.0; }

std::string ScriptDriver::check(const InputScript& script) {
  for (const TimedInputEvent& line : script.events()) {
    if (!line.verb) continue;
    const ScriptVerb& v = *line.verb;
    if (v.kind != ScriptVerb::Kind::WaitUntil && v.kind != ScriptVerb::Kind::Expect) continue;
    if (ReportFields::find(v.target)) continue;
    std::string known;
    for (const std::string& name : ReportFields::names()) known += (known.empty() ? "" : ", ") + name;
    return printable(script.source() + ":" + std::to_string(line.line) + ": unknown report field '" + v.target +
                     "' (the fields: " + (known.empty() ? "none" : known) + ")");
  }
  return {};
}

ScriptVerbRunner::Progress ScriptDriver::fail(const TimedInputEvent& line, const std::string& problem,
                                              std::vector<InputEvent>& out) {
  const InputSystem* input = world_.system<InputSystem>();
  const std::string source = input && input->script() ? input->script()->source() : "<script>";
  const std::string situation = ReportFields::situation(world_);
  failure_ = printable(source + ":" + std::to_string(line.line) + ": " + problem +
                       (situation.empty() ? "" : " (" + situation + ")"));
  aim_.release(out);
  if (verb_) verb_->move.release(out);
  verb_.reset();
  world_.requestQuit();
  return Progress::Failed;
}

void ScriptDriver::runEnded(long long frames) {
  const InputSystem* input = world_.system<InputSystem>();
  const TimedInputEvent* left = input ? input->scriptLine() : nullptr;
  if (!failure_.empty() || !left) return;
  const auto& lines = input->script()->events();
  if (std::none_of(lines.begin(), lines.end(), [](const TimedInputEvent& l) { return l.verb.has_value(); })) return;
  const std::string step = left->verb ? InputScript::format(*left->verb) : InputScript::format(left->event);
  failure_ = printable(input->script()->source() + ":" + std::to_string(left->line) + ": " + step +
                       ": not done when the run's " + std::to_string(frames) + " frames ended");
}

ScriptVerbRunner::Progress ScriptDriver::runVerb(const TimedInputEvent& line, bool first,
                                                 std::vector<InputEvent>& out) {
  const ScriptVerb& v = *line.verb;
  if (first || !verb_) {
    verb_ = std::make_unique<Verb>();
    verb_->started = world_.time().time;
  } else {
    ++verb_->frames;
  }
  if (v.kind == ScriptVerb::Kind::Goto || v.kind == ScriptVerb::Kind::Face || v.kind == ScriptVerb::Kind::Press) {
    if (!verb_->target) verb_->target = world_.find(v.target);
    if (!verb_->target) return fail(line, InputScript::format(v) + ": no object at " + v.target, out);
  }
  Progress progress = Progress::Done;
  switch (v.kind) {
    case ScriptVerb::Kind::Goto:
      progress = walk(line, first, out);
      break;
    case ScriptVerb::Kind::Face:
      progress = face(line, first, out);
      break;
    case ScriptVerb::Kind::Press:
      progress = press(line, out);
      break;
    case ScriptVerb::Kind::Use:
      progress = use(line, out);
      break;
    case ScriptVerb::Kind::WaitUntil:
    case ScriptVerb::Kind::Expect:
      progress = field(line, out);
      break;
  }
  if (progress == Progress::Done) verb_.reset();
  return progress;
}

// --- goto ------------------------------------------------------------------------

ScriptVerbRunner::Progress ScriptDriver::walk(const TimedInputEvent& line, bool first, std::vector<InputEvent>& out) {
  const ScriptVerb& v = *line.verb;
  Verb& w = *verb_;
  NavigationSystem* nav = world_.system<NavigationSystem>();
  NavMesh* mesh = nav ? nav->mesh(world_) : nullptr;
  if (!mesh) return fail(line, InputScript::format(v) + ": the level has no navigation mesh", out);
  if (first) {
    w.camera = Camera::mainCamera(world_);
    w.body = w.camera ? bodyOf(*w.camera) : nullptr;
    if (!w.body)
      return fail(line, InputScript::format(v) + ": no player to walk (no character controller above the main camera)",
                  out);
    const std::optional<Vec3> goal = goalFor(*mesh, *w.target);
    if (!goal) return fail(line, InputScript::format(v) + ": it stands off the navigation mesh", out);
    w.goal = *goal;
    w.lastCheck = world_.time().time;
    w.lastFeet = feetOf(*w.body);
  }
  if (!w.camera || !w.body || !w.camera->object().activeInScene())
    return fail(line, InputScript::format(v) + ": the player's camera is gone", out);
  const Vec3 feet = feetOf(*w.body);
  const float away = flatDistance(feet, w.goal);
  if (away <= kArrive && std::abs(feet.y - w.goal.y) < kStoreyHeight) {
    w.move.release(out);
    aim_.release(out);
    return Progress::Done;
  }
  const double lim = limit(v, kGotoLimit);
  if (elapsed() > lim)
    return fail(line,
                InputScript::format(v) + ": not there within " + seconds(lim) + ", " + metres(away) + " away" +
                    (w.blocker.empty() ? "" : ", stuck at " + w.blocker),
                out);

  // Walls, furniture or a closed door: plan again from here, and step
  // aside every second time.
  bool sidestep = false;
  if (world_.time().time - w.lastCheck >= kStuckTime) {
    const bool stuck = flatDistance(feet, w.lastFeet) < kStuckDistance;
    w.stuck = stuck ? w.stuck + 1 : 0;
    if (stuck && !w.path.empty()) w.blocker = inTheWay(world_, *w.body, w.path[w.corner] - feet);
    if (!stuck) w.blocker.clear();
    if (stuck) w.path.clear();
    sidestep = stuck && w.stuck % 2 == 0;
    w.lastCheck = world_.time().time;
    w.lastFeet = feet;
  }
  if (w.path.empty()) {
    // The target may have moved (a door swung, something carried).
    if (const std::optional<Vec3> goal = goalFor(*mesh, *w.target)) w.goal = *goal;
    w.path = mesh->findPath(feet, w.goal);
    w.corner = 0;
    if (w.path.empty())
      return fail(line, InputScript::format(v) + ": no path there from " + metres(away) + " away", out);
  }
  while (w.corner + 1 < w.path.size() && flatDistance(w.path[w.corner], feet) < kCornerPassed) ++w.corner;

  const Vec3 next = w.path[w.corner];
  Heading toward = Heading::of(Vec3(next.x - feet.x, 0, next.z - feet.z));
  aim_.steer(world_, *w.camera, toward, out);
  // Movement follows the view's flattened axes: split the way to go into
  // forward and sideways parts of the view as it is now.
  const float off = glm::radians(wrapDegrees(toward.yaw - Heading::of(w.camera->object().transform().forward()).yaw));
  const bool last = w.corner + 1 == w.path.size();
  const float speed = last ? std::clamp(away / 0.6f, 0.4f, 1.0f) : 1.0f;
  float horizontal = std::sin(off) * speed, vertical = std::cos(off) * speed;
  if (sidestep) std::swap(horizontal, vertical);
  w.move.hold(world_, horizontal, vertical, out);
  return Progress::Running;
}

// --- face --------------------------------------------------------------------------

ScriptVerbRunner::Progress ScriptDriver::face(const TimedInputEvent& line, bool first, std::vector<InputEvent>& out) {
  const ScriptVerb& v = *line.verb;
  Verb& f = *verb_;
  if (first) f.camera = Camera::mainCamera(world_);
  if (!f.camera || !f.camera->object().activeInScene())
    return fail(line, InputScript::format(v) + ": no player's camera to turn", out);
  const Vec3 eye = f.camera->object().transform().position();
  const float off = aim_.steer(world_, *f.camera, Heading::of(aimPoint(*f.target) - eye), out);
  if (off <= kFaced && aim_.pending(world_.time().time) <= kSettled) {
    aim_.release(out);
    return Progress::Done;
  }
  const double lim = limit(v, kFaceLimit);
  if (elapsed() > lim) {
    char text[64];
    std::snprintf(text, sizeof text, ": the view is still %.0f degrees off it after ", off);
    return fail(line, InputScript::format(v) + text + seconds(lim), out);
  }
  return Progress::Running;
}

// --- press, use --------------------------------------------------------------------

ScriptVerbRunner::Progress ScriptDriver::press(const TimedInputEvent& line, std::vector<InputEvent>& out) {
  return click(line, InputScript::format(*line.verb), *verb_->target, limit(*line.verb, kPressLimit), out);
}

// A click (a tap in touch mode, where the mouse is finger 0) on the
// element's centre, once it is shown and nothing covers it there.
ScriptVerbRunner::Progress ScriptDriver::click(const TimedInputEvent& line, const std::string& what,
                                               SceneObject& target, double lim, std::vector<InputEvent>& out) {
  Verb& p = *verb_;
  if (p.clicked) {
    out.push_back(InputEvent::mouseUp(MouseButton::Left));
    return Progress::Done;
  }
  auto* rect = target.getComponent<ui::RectTransform>();
  std::string problem = "not shown";
  if (!rect) {
    problem = "not a user-interface element";
  } else if (target.activeInScene()) {
    const Vec2 centre = centreOf(*rect);
    ui::UiSystem* ui = world_.system<ui::UiSystem>();
    ui::UiGraphic* hit = ui ? ui->raycast(world_, centre) : nullptr;
    if (hit && (&hit->object() == &target || hit->object().isDescendantOf(target))) {
      out.push_back(InputEvent::mouseMove(centre));
      out.push_back(InputEvent::mouseDown(MouseButton::Left));
      p.clicked = true;
      return Progress::Running;
    }
    problem = hit ? "covered by " + hit->object().path() : "not under the pointer at its centre";
  }
  if (!rect || elapsed() > lim) return fail(line, what + ": " + problem + " after " + seconds(lim), out);
  return Progress::Running;
}

// E on a desktop, once the interaction button shows that something usable
// is in view (E does nothing before); in touch mode a tap on that button.
ScriptVerbRunner::Progress ScriptDriver::use(const TimedInputEvent& line, std::vector<InputEvent>& out) {
  const InputSystem* input = world_.system<InputSystem>();
  SceneObject* button = ScriptControls::interactionButton(world_);
  const std::string what = button ? "use: the interaction button " + button->path() : "use";
  if (input && input->isMobile()) {
    if (!button) return fail(line, "use: the game has no interaction button to tap", out);
    return click(line, what, *button, kUseLimit, out);
  }
  Verb& u = *verb_;
  if (u.clicked) {
    out.push_back(InputEvent::keyUp(Key::E));
    return Progress::Done;
  }
  if (button && !button->activeInScene()) {
    if (elapsed() > kUseLimit)
      return fail(line, what + ": not shown after " + seconds(kUseLimit) + " (" + inView(world_) + ")", out);
    return Progress::Running;
  }
  out.push_back(InputEvent::keyDown(Key::E));
  u.clicked = true;
  return Progress::Running;
}

// --- wait until, expect --------------------------------------------------------------

ScriptVerbRunner::Progress ScriptDriver::field(const TimedInputEvent& line, std::vector<InputEvent>& out) {
  const ScriptVerb& v = *line.verb;
  const ReportFields::Reader* read = ReportFields::find(v.target);
  if (!read) return fail(line, "unknown report field '" + v.target + "'", out);
  const nlohmann::json value = (*read)(world_);
  if (ReportFields::matches(value, v.value)) return Progress::Done;
  if (v.kind == ScriptVerb::Kind::Expect)
    return fail(line, "expected " + v.target + " " + v.value + ", found " + ReportFields::describe(value), out);
  const double lim = limit(v, kWaitLimit);
  if (elapsed() > lim)
    return fail(
        line,
        "expected " + v.target + " " + v.value + " within " + seconds(lim) + ", found " + ReportFields::describe(value),
        out);
  return Progress::Running;
}

// Every world plays the verbs of its scripts; a script naming an unknown
// report field is refused before the first frame.
HUSH_INSTALL_SYSTEMS(installScriptDriver, 60) {
  ScriptDriver& driver = world.addSystem<ScriptDriver>(world);
  InputSystem& input = InputSystem::of(world);
  input.setVerbRunner(&driver);
  if (const InputScript* script = input.script())
    if (std::string problem = ScriptDriver::check(*script); !problem.empty()) throw StartupError(problem);
}

}  // namespace hush::app
