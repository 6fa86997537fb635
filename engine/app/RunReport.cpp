#include "engine/app/RunReport.h"

#include <cmath>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"

namespace hush::app {
namespace {

using Json = nlohmann::ordered_json;

// Rounded so that the line reads well and compares across runs; -0 reads 0.
double tidy(double v, double scale = 1e5) {
  // Dividing by the scale (not multiplying by its inverse) lands on the
  // nearest double, so 3 prints as 3.0 rather than 3.0000000000000004.
  const double r = std::round(v * scale) / scale;
  return r == 0.0 ? 0.0 : r;
}

Json vec(std::initializer_list<float> values) {
  Json a = Json::array();
  for (float v : values) a.push_back(tidy(v));
  return a;
}

// Inactive objects count too: the enemy often starts switched off.
const SceneObject* firstTagged(const World& world, const char* tag) {
  const SceneObject* found = nullptr;
  world.forEachObject([&](SceneObject& o) {
    if (!found && !o.destroyed() && o.compareTag(tag)) found = &o;
  });
  return found;
}

std::vector<std::pair<std::string, RunReport::Contributor>>& contributors() {
  static std::vector<std::pair<std::string, RunReport::Contributor>> list;
  return list;
}

}  // namespace

bool RunReport::contribute(std::string key, Contributor contributor) {
  contributors().emplace_back(std::move(key), std::move(contributor));
  return true;
}

std::string RunReport::json(const World& world, long long frames) {
  Json out;
  out["frames"] = frames;
  out["time"] = tidy(world.time().time, 1e6);
  for (const char* tag : {"Player", "Enemy"}) {
    const SceneObject* o = firstTagged(world, tag);
    if (!o) continue;
    const Transform& t = o->transform();
    const Vec3 p = t.position();
    Quat q = t.rotation();
    if (q.w < 0) q = -q;  // q and -q are one rotation; print the one with w >= 0
    Vec3 e = t.eulerAngles();
    // 359.99999 and 0 are one angle; print it once.
    for (int i = 0; i < 3; ++i)
      if (tidy(e[i]) >= 360.0) e[i] = 0.0f;
    Json entry;
    entry["name"] = o->name();
    entry["active"] = o->activeInScene();
    entry["position"] = vec({p.x, p.y, p.z});
    entry["rotation"] = vec({e.x, e.y, e.z});
    entry["quaternion"] = vec({q.x, q.y, q.z, q.w});
    out[tag] = entry;
  }
  for (const auto& [key, contributor] : contributors()) {
    const std::string text = contributor(world);
    if (text.empty()) continue;
    if (!out.contains(key)) out[key] = Json::object();
    out[key].update(Json::parse(text));
  }
  return out.dump();
}

}  // namespace hush::app
