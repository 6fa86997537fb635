/*
 * Holds a level folder and a template path behind a shared pointer and passes both, with one
 * cache, to LevelLoader for checks and copies. Reading a template from JSON builds it once as a
 * trial, so a faulty one is refused then and not at its first spawn. That trial can come back to
 * the same codec for templates named inside, and a per-thread list of running checks keeps this
 * from recursing without end.
 */
#include "engine/level/ObjectTemplate.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/level/JsonDocument.h"
#include "engine/level/LevelLoader.h"

namespace hush {

struct ObjectTemplate::Data {
  std::filesystem::path folder;
  std::string path;
  std::shared_ptr<LevelLoader::Cache> cache = LevelLoader::makeCache();
};

ObjectTemplate::ObjectTemplate(std::filesystem::path levelFolder, std::string path)
    : data_(std::make_shared<Data>(Data{std::move(levelFolder), std::move(path)})) {}

const std::string& ObjectTemplate::path() const {
  static const std::string none;
  return data_ ? data_->path : none;
}

SceneObject* ObjectTemplate::instantiate(World& world, const Vec3& position, const Quat& rotation, SceneObject* parent,
                                         std::string* error) const {
  if (!data_) {
    if (error) *error = "no template is set";
    return nullptr;
  }
  const LevelLoadResult r =
      LevelLoader::instantiate(world, data_->folder, data_->path, position, rotation, parent, data_->cache);
  if (!r.ok || r.roots.empty()) {
    if (error) *error = r.error;
    log::error(r.error);
    return nullptr;
  }
  return r.roots.front();
}

// An unset template passes, and error is left untouched.
bool ObjectTemplate::check(World& world, std::string& error) const {
  if (!data_) return true;
  const LevelLoadResult r = LevelLoader::checkTemplate(world, data_->folder, data_->path, data_->cache);
  error = r.error;
  return r.ok;
}

}  // namespace hush

namespace hush::reflect {

void Codec<ObjectTemplate>::read(ObjectTemplate& v, const Json& j, ReadContext& ctx) {
  if (j.is_null()) {
    v = ObjectTemplate();
    return;
  }
  if (!j.is_string()) throw LoadError("expected the path of a template file or null, got " + describeJson(j));
  const std::string path = j.get<std::string>();
  // Confined to the level folder and readable, as every asset path.
  ctx.load<JsonDocument>(path);
  ObjectTemplate t(ctx.levelFolder(), path);
  // A template may name itself (a spawner that makes more of its kind): it is
  // checked once, by its outermost use.
  static thread_local std::vector<std::string> checking;
  const std::string key = (ctx.levelFolder() / std::filesystem::path(path).lexically_normal()).string();
  // If A names B and B names A, the list holds A, then A and B; the inner A is found and skipped,
  // while its outer check is still running.
  if (std::find(checking.begin(), checking.end(), key) == checking.end()) {
    checking.push_back(key);
    std::string error;
    const bool ok = t.check(ctx.world(), error);
    // Popped before the throw, or later uses of this path on the thread would go unchecked.
    checking.pop_back();
    if (!ok) throw LoadError("the template '" + path + "' cannot be built: " + error);
  }
  v = std::move(t);
}

}  // namespace hush::reflect
