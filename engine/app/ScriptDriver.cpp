#include "engine/app/ScriptDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/app/ReportFields.h"
#include "engine/app/ViewAim.h"
#include "engine/core/Printable.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"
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

// The player's body: the first object above the main camera that carries a
// character controller.
CharacterController* bodyOf(const Camera& camera) {
  for (SceneObject* o = &camera.object(); o; o = o->parent())
    if (auto* cc = o->getComponent<CharacterController>()) return cc;
  return nullptr;
}

Vec3 feetOf(const CharacterController& cc) { return cc.worldCenter() - Vec3(0, cc.worldHeight() * 0.5f, 0); }

void holdAxes(float horizontal, float vertical, std::vector<InputEvent>& out) {
  out.push_back(InputEvent::axisValue("Horizontal", horizontal));
  out.push_back(InputEvent::axisValue("Vertical", vertical));
}

}  // namespace

// What a running verb keeps from frame to frame.
struct ScriptDriver::Verb {
  double started = 0.0;
  int frames = 0;
  SceneObject* target = nullptr;
  Camera* camera = nullptr;
  CharacterController* body = nullptr;
  ViewAim aim;
  // goto
  Vec3 goal{0, 0, 0};
  std::vector<Vec3> path;
  std::size_t corner = 0;
  double lastCheck = 0.0;
  Vec3 lastFeet{0, 0, 0};
  int stuck = 0;
  // press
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
  failure_ = printable(source + ":" + std::to_string(line.line) + ": " + problem);
  if (verb_) verb_->aim.release(out);
  holdAxes(0, 0, out);
  verb_.reset();
  world_.requestQuit();
  return Progress::Failed;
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
      progress = use(out);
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
  if (first) {
    w.camera = Camera::mainCamera(world_);
    w.body = w.camera ? bodyOf(*w.camera) : nullptr;
    if (!w.body) return fail(line, "goto: no player to walk (no character controller above the main camera)", out);
    if (!mesh) return fail(line, "goto: the level has no navigation mesh", out);
    const Vec3 at = aimPoint(*w.target);
    std::optional<Vec3> goal;
    for (float radius : {1.0f, 2.0f, 4.0f})
      if (!goal) goal = mesh->nearestPoint(at, radius);
    if (!goal) return fail(line, InputScript::format(v) + ": it stands off the navigation mesh", out);
    w.goal = *goal;
    w.lastCheck = world_.time().time;
    w.lastFeet = feetOf(*w.body);
  }
  if (!w.camera || !w.camera->object().activeInScene())
    return fail(line, InputScript::format(v) + ": the player's camera is gone", out);
  const Vec3 feet = feetOf(*w.body);
  const float away = flatDistance(feet, w.goal);
  if (away <= kArrive && std::abs(feet.y - w.goal.y) < kStoreyHeight) {
    holdAxes(0, 0, out);
    w.aim.release(out);
    return Progress::Done;
  }
  const double lim = limit(v, kGotoLimit);
  if (elapsed() > lim)
    return fail(line, InputScript::format(v) + ": not there within " + seconds(lim) + ", " + metres(away) + " away",
                out);

  // Walls, furniture or a closed door: plan again from here, and step
  // aside every second time.
  bool sidestep = false;
  if (world_.time().time - w.lastCheck >= kStuckTime) {
    const bool stuck = flatDistance(feet, w.lastFeet) < kStuckDistance;
    w.stuck = stuck ? w.stuck + 1 : 0;
    if (stuck) w.path.clear();
    sidestep = stuck && w.stuck % 2 == 0;
    w.lastCheck = world_.time().time;
    w.lastFeet = feet;
  }
  if (w.path.empty()) {
    w.path = mesh->findPath(feet, w.goal);
    w.corner = 0;
    if (w.path.empty())
      return fail(line, InputScript::format(v) + ": no path there from " + metres(away) + " away", out);
  }
  while (w.corner + 1 < w.path.size() && flatDistance(w.path[w.corner], feet) < kCornerPassed) ++w.corner;

  const Vec3 next = w.path[w.corner];
  Heading toward = Heading::of(Vec3(next.x - feet.x, 0, next.z - feet.z));
  w.aim.steer(world_, *w.camera, toward, out);
  // Movement follows the view's flattened axes: split the way to go into
  // forward and sideways parts of the view as it is now.
  const float off = glm::radians(wrapDegrees(toward.yaw - Heading::of(w.camera->object().transform().forward()).yaw));
  const bool last = w.corner + 1 == w.path.size();
  const float speed = last ? std::clamp(away / 0.6f, 0.4f, 1.0f) : 1.0f;
  float horizontal = std::sin(off) * speed, vertical = std::cos(off) * speed;
  if (sidestep) std::swap(horizontal, vertical);
  holdAxes(horizontal, vertical, out);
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
  const float off = f.aim.steer(world_, *f.camera, Heading::of(aimPoint(*f.target) - eye), out);
  if (off <= kFaced && f.aim.pending(world_.time().time) <= kSettled) {
    f.aim.release(out);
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
  const ScriptVerb& v = *line.verb;
  Verb& p = *verb_;
  if (p.clicked) {
    out.push_back(InputEvent::mouseUp(MouseButton::Left));
    return Progress::Done;
  }
  // Clicked once it is shown and nothing covers its centre.
  auto* rect = p.target->getComponent<ui::RectTransform>();
  std::string problem = "not shown";
  if (!rect) {
    problem = "not a user-interface element";
  } else if (p.target->activeInScene()) {
    const auto corners = rect->worldCorners();
    const Vec2 centre = (corners[0] + corners[2]) * 0.5f;
    ui::UiSystem* ui = world_.system<ui::UiSystem>();
    ui::UiGraphic* hit = ui ? ui->raycast(world_, centre) : nullptr;
    if (hit && (&hit->object() == p.target || hit->object().isDescendantOf(*p.target))) {
      out.push_back(InputEvent::mouseMove(centre));
      out.push_back(InputEvent::mouseDown(MouseButton::Left));
      p.clicked = true;
      return Progress::Running;
    }
    problem = hit ? "covered by " + hit->object().path() : "not under the pointer at its centre";
  }
  const double lim = limit(v, kPressLimit);
  if (!rect || elapsed() > lim)
    return fail(line, InputScript::format(v) + ": " + problem + " after " + seconds(lim), out);
  return Progress::Running;
}

ScriptVerbRunner::Progress ScriptDriver::use(std::vector<InputEvent>& out) {
  if (verb_->frames == 0) {
    out.push_back(InputEvent::keyDown(Key::E));
    return Progress::Running;
  }
  out.push_back(InputEvent::keyUp(Key::E));
  return Progress::Done;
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
