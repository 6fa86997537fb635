/*
 * Builds a scene from level.json, or one object from a template file, in two passes between the
 * world's beginBuild and endBuild. The first pass creates objects and attaches components, storing
 * field values as pointers into the parsed JSON; the second reads them, so a field can refer to an
 * object written later. Loader holds the state of one load, while its files and assets sit in a
 * cache that several template builds may share. Faults travel as exceptions to run, which discards
 * the built roots and restores the physics settings. The static entry points return the outcome
 * with a printable message.
 */
#include "engine/level/LevelLoader.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Printable.h"
#include "engine/core/World.h"
#include "engine/level/AssetLoaders.h"
#include "engine/level/AssetPrefetch.h"
#include "engine/level/GltfModel.h"
#include "engine/level/GltfScene.h"
#include "engine/level/PhysicsSettingsReader.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/DataAsset.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/JsonText.h"
#include "engine/reflect/TypeRegistry.h"

namespace hush {
namespace {

namespace fs = std::filesystem;
using reflect::Json;
using reflect::LoadError;

// A refused level; the message is complete.
struct LevelFault {
  // The struct is not a std::exception, so the handlers that add an object or field to other
  // errors let it pass to run unchanged.
  std::string message;
};

// A parsed file with its shown name. Field writes and template lookups point to it and into its
// JSON, so neither may move or go away before readFields has finished.
struct SourceFile {
  std::string display;  // as shown in messages
  Json json;
};

// One field value waiting for the second pass, with where it was written.
struct FieldWrite {
  const reflect::FieldInfo* field = nullptr;
  std::string name;
  // Points into the JSON of file; no copy is made.
  const Json* value = nullptr;
  const SourceFile* file = nullptr;
  SceneObject* scope = nullptr;  // template instance the text belongs to
};

// A component attached in the first pass, with the field values that readFields will give it.
// Until then overrides can still find it through byObject_ and change its writes.
struct PendingComponent {
  Component* component = nullptr;
  const reflect::TypeInfo* type = nullptr;
  SceneObject* object = nullptr;
  std::vector<FieldWrite> writes;

  // A later write of the same field takes the place of the earlier one, with its own file and
  // scope. If a template gives openAngle 90 and an override gives 120, only 120 is read, and a
  // fault in it is blamed on the file that holds the override.
  void set(FieldWrite w) {
    for (auto& e : writes)
      if (e.name == w.name) {
        e = w;
        return;
      }
    writes.push_back(w);
  }
};

const char* const kObjectKeys[] = {"name",     "tag",   "layer",      "active",   "position",
                                   "rotation", "scale", "components", "children", "model"};
// Leaves out "name" and "model": applyOverride refuses the first with a message of its own and
// looks up other unlisted keys as component types.
const char* const kOverrideKeys[] = {"tag",      "layer", "active",     "position",
                                     "rotation", "scale", "components", "children"};

template <std::size_t N>
bool oneOf(const std::string& key, const char* const (&keys)[N]) {
  for (const char* k : keys)
    if (key == k) return true;
  return false;
}

std::string describe(const Json& j) { return reflect::describeJson(j); }

class Loader;

// What a field reader works with while it reads one value: relative object paths start at the
// component's own object, '~' means scope, and assets come through the loader and its cache.
class LevelReadContext : public reflect::ReadContext {
 public:
  LevelReadContext(Loader& loader, SceneObject& object, SceneObject* scope)
      : loader_(loader), object_(object), scope_(scope) {}
  SceneObject& resolveObject(const std::string& path) override;
  std::shared_ptr<void> loadAsset(std::type_index type, const std::string& path) override;
  World& world() override { return object_.world(); }
  std::filesystem::path levelFolder() const override;

 private:
  Loader& loader_;
  SceneObject& object_;
  SceneObject* scope_;
};

// Reads a data asset file: its nested assets load from the level folder; it
// cannot refer to scene objects, which belong to one level.
class DataAssetReadContext : public reflect::ReadContext {
 public:
  DataAssetReadContext(Loader& loader, World& world) : loader_(loader), world_(world) {}
  SceneObject& resolveObject(const std::string&) override {
    throw LoadError("a data asset cannot refer to scene objects");
  }
  std::shared_ptr<void> loadAsset(std::type_index type, const std::string& path) override;
  World& world() override { return world_; }
  std::filesystem::path levelFolder() const override;

 private:
  Loader& loader_;
  World& world_;
};

}  // namespace

// Files and assets read once and kept for later copies of one template.
struct LevelLoader::Cache {
  // JSON files are keyed by their full path; definitions made from a glTF model by "model:" and
  // that path.
  std::map<std::string, std::unique_ptr<SourceFile>> files;
  // The type is part of the key, so one file loaded as two asset types gives two entries. A part
  // such as a mesh has its '#' text appended to the path.
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> assets;
};

namespace {

// Serves a single run: the object count, roots and pending components are not reset for another.
// What should outlive the run belongs in the cache.
class Loader {
 public:
  Loader(World& world, fs::path folder, const LevelLimits& limits, std::shared_ptr<LevelLoader::Cache> cache = nullptr)
      : world_(world),
        folder_(std::move(folder)),
        limits_(limits),
        cache_(cache ? std::move(cache) : std::make_shared<LevelLoader::Cache>()),
        files_(cache_->files),
        assets_(cache_->assets) {}

  LevelLoadResult run() {
    mainFile_ = levelFile();
    return run([this] { loadLevel(); }, true);
  }

  // A template file built as one object at run time (keep) or only checked
  // and discarded (!keep). Paths from '/' start at the world's roots.
  LevelLoadResult runTemplate(const std::string& rel, SceneObject* parent, const Vec3& position, const Quat& rotation,
                              bool keep) {
    runtime_ = true;
    mainFile_ = (folder_ / fs::path(rel).lexically_normal()).string();
    return run(
        [&] {
          std::error_code ec;
          folderCanonical_ = fs::canonical(folder_, ec);
          if (ec) throw LevelFault{folder_.string() + ": " + ec.message()};
          // findTemplate looks names up in level_, so an empty object stands there. With no names
          // to find, rel itself has to end in ".json".
          noLevel_.display = mainFile_;
          noLevel_.json = Json::object();
          level_ = &noLevel_;
          // A definition with just this key sends the file through the same path as a template
          // placed in a level, so '~' in its text means the new object.
          instanceDef_ = Json{{"template", rel}};
          SceneObject& o = build(instanceDef_, noLevel_, parent, nullptr, "template");
          // create records only objects without a parent, so one built below a parent is added
          // here for discard and for the result.
          if (parent) roots_.push_back(&o);
          // Set after the template's own keys, so these replace a position and rotation written at
          // its root, while its scale stays.
          o.transform().setPosition(position);
          o.transform().setRotation(rotation);
        },
        keep);
  }

  // Runs the steps in the order they depend on each other: objects and components first, then the
  // required components, and fields last, because a field may refer to any of those. With keep
  // false the objects are removed again and the result reports success without roots.
  LevelLoadResult run(const std::function<void()>& buildAll, bool keep) {
    LevelLoadResult result;
    world_.beginBuild();
    try {
      buildAll();
      addRequiredComponents();
      readFields();
    } catch (const LevelFault& f) {
      result.error = f.message;
    } catch (const std::exception& e) {
      result.error = mainFile_ + ": " + e.what();
    } catch (...) {
      result.error = mainFile_ + ": unexpected failure";
    }
    // A check removes its objects before endBuild, so they are gone when the creation steps would
    // run.
    if (!keep && result.error.empty()) {
      discard();
      world_.endBuild();
      result.ok = true;
      return result;
    }
    // After a fault the objects also go before the build ends, and the physics settings that the
    // level had put in place are taken back.
    if (!result.error.empty()) {
      discard();
      restoreSettings();
      world_.endBuild();
      return result;
    }
    // The creation steps run game code; a throw there must not leave half a
    // level behind nor reach the caller.
    try {
      world_.endBuild();
    } catch (const std::exception& e) {
      discard();
      restoreSettings();
      result.error = mainFile_ + ": a component failed while the level started: " + e.what();
      return result;
    } catch (...) {
      discard();
      restoreSettings();
      result.error = mainFile_ + ": a component failed while the level started";
      return result;
    }
    result.ok = true;
    result.roots = roots_;
    return result;
  }

  void discard() {
    // Last first: the world finds a root it frees from the back.
    std::vector<Ref<SceneObject>> roots(roots_.rbegin(), roots_.rend());
    // Each root is held as a Ref and tested, since it may be gone already by the time its turn
    // comes.
    for (auto& r : roots)
      if (SceneObject* o = r.get()) world_.destroyImmediately(*o);
    roots_.clear();
  }

  const fs::path& folder() const { return folder_; }

  // Does nothing unless this load replaced the settings, and nothing on a second call.
  void restoreSettings() {
    if (previousSettings_) world_.setPhysicsSettings(*previousSettings_);
    previousSettings_.reset();
  }

  // Walks a path from the roots ('/'), from the object the text belongs to ('.' or '..') or from
  // the template instance ('~'). Given "../Frame/Hinge" written on Door, the walk goes up to
  // Door's parent, down to its child Frame and then to Hinge. Each name has to match exactly one
  // object at its step, so duplicates are a fault and not a silent choice.
  SceneObject& resolve(const std::string& path, SceneObject& from, SceneObject* scope) {
    if (path.empty()) throw LoadError("an empty object path");
    std::vector<std::string> parts;
    {
      std::string part;
      std::istringstream in(path);
      while (std::getline(in, part, '/')) parts.push_back(part);
      // getline yields no empty last part for "/A/", so one is added; the walk then refuses it
      // like the empty name in "/A//B".
      if (!path.empty() && path.back() == '/') parts.push_back("");
    }
    SceneObject* at = nullptr;
    std::size_t i = 1;
    if (path.front() == '/') {
      // The leading '/' makes parts[0] empty, so the root's name is parts[1] and the walk goes on
      // at index 2.
      if (parts.size() < 2 || parts[1].empty()) throw LoadError("the path '" + path + "' names no object");
      at = uniqueByName(nullptr, parts[1], path);
      i = 2;
    } else if (parts[0] == "." || parts[0] == "..") {
      at = &from;
      // Starting at 0 lets the loop below handle the leading '.' or '..' itself.
      i = 0;
    } else if (parts[0] == "~") {
      if (!scope) throw LoadError("the path '" + path + "' starts with '~' outside a template");
      at = scope;
    } else {
      throw LoadError("the path '" + path + "' must start with '/', './', '../' or '~/'");
    }
    for (; i < parts.size(); ++i) {
      const std::string& p = parts[i];
      if (p == ".") continue;
      if (p == "..") {
        if (!at->parent()) throw LoadError("the path '" + path + "' climbs above the level's roots");
        at = at->parent();
        continue;
      }
      if (p.empty()) throw LoadError("the path '" + path + "' has an empty name in it");
      at = uniqueByName(at, p, path);
    }
    return *at;
  }

  // Returns the asset of that type and path, from the cache if it was read before, so fields
  // naming the same file share one object. A '#' sends the request to loadAssetPart; otherwise a
  // registered loader is used, and without one the type must be a data asset read from JSON. What
  // a loader throws becomes a LoadError, to which callers add the object and field.
  std::shared_ptr<void> loadAsset(std::type_index type, const std::string& rel) {
    if (auto hash = rel.rfind('#'); hash != std::string::npos) return loadAssetPart(type, rel, hash);
    const fs::path file = checkedPath(rel, "asset");
    const auto key = std::make_pair(type, file.string());
    if (auto it = assets_.find(key); it != assets_.end()) return it->second;
    const AssetLoaders::Loader* loader = AssetLoaders::find(type);
    if (!loader) {
      if (const reflect::DataAssetType* data = reflect::DataAssets::find(type)) {
        // The set holds the files whose reading has begun but not ended. If a.json names b.json
        // and b.json names a.json, the second request for a.json finds its key here and is
        // refused, where it would otherwise recurse without end.
        if (!readingData_.insert(key).second) throw LoadError("'" + rel + "' refers back to itself");
        std::shared_ptr<void> asset = readDataAsset(*data, file, rel);
        readingData_.erase(key);
        return keep(key, asset, rel);
      }
      throw LoadError("no loader is registered for the asset type of '" + rel + "'");
    }
    std::shared_ptr<void> asset;
    try {
      // Only loadLevel sets prefetch_, so template builds go straight to the loader. The loader
      // also steps in when the read-ahead has nothing to give.
      if (prefetch_) asset = prefetch_->take(type, file);
      if (!asset) asset = (*loader)(file);
    } catch (const std::exception& e) {
      throw LoadError("cannot load '" + rel + "': " + e.what());
    }
    if (!asset) throw LoadError("cannot load '" + rel + "'");
    return keep(key, asset, rel);
  }

 private:
  std::string levelFile() const { return (folder_ / "level.json").string(); }

  // A data asset file is refused with its own name, as a level file is.
  std::shared_ptr<void> readDataAsset(const reflect::DataAssetType& type, const fs::path& file,
                                      const std::string& rel) {
    const SourceFile& src = readJsonFile(file, (folder_ / fs::path(rel).lexically_normal()).string());
    DataAssetReadContext ctx(*this, world_);
    try {
      return reflect::DataAssets::read(type, src.json, ctx);
    } catch (const LoadError& e) {
      std::string what = e.what();
      // A leading '.' would have no name in front of it to join, so it is dropped.
      if (!what.empty() && what[0] == '.') what.erase(0, 1);
      throw LevelFault{src.display + ": " + what};
    }
  }

  // Components that a placed type requires are added where the level left
  // them out, as the level editor does when the type is placed.
  void addRequiredComponents() {
    reflect::TypeRegistry& reg = reflect::TypeRegistry::global();
    // Goes by index and reads the size afresh, because the loop itself appends to pending_, which
    // would invalidate a deque's iterators. Added components get their turn too: if A requires B
    // and B requires C, the turn of A adds B and the later turn of B makes sure of C.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      for (const std::type_index& need : pending_[i].type->allRequired()) {
        const reflect::TypeInfo* required = reg.find(need);
        // A required type that is not registered, or has no create function, is passed over
        // without a fault.
        if (!required || !required->create) continue;
        SceneObject& o = *pending_[i].object;
        if (reflect::findComponentOfType(o, *required)) continue;
        Component& c = o.attach(required->create());
        // Has no writes, so readFields leaves the component as it was created.
        pending_.push_back({&c, required, &o, {}});
        byObject_[&o].push_back(&pending_.back());
        log::info("Level: added " + required->name + " to " + o.path() + ", which " + pending_[i].type->name +
                  " requires");
      }
    }
  }

  // Ends the load with "file: where: what", leaving out the middle when where is empty. As it does
  // not return, functions with a result may end in a call to it.
  [[noreturn]] void fail(const SourceFile& file, const std::string& where, const std::string& what) const {
    throw LevelFault{file.display + ": " + (where.empty() ? "" : where + ": ") + what};
  }

  // "file#part": a part of a whole asset, which loads once.
  std::shared_ptr<void> loadAssetPart(std::type_index type, const std::string& rel, std::size_t hash) {
    const AssetLoaders::PartLoader* part = AssetLoaders::findPart(type);
    if (!part) throw LoadError("'" + rel + "': assets of this type have no parts to name after '#'");
    // Goes through loadAsset, so "a.glb#0" and "a.glb#1" share one cached model and differ only in
    // the part taken from it.
    const std::shared_ptr<void> whole = loadAsset(part->whole, rel.substr(0, hash));
    // Joins the checked path with the '#' text as written, so "./a.glb#0" and "a.glb#0" lead to
    // the same entry.
    const auto key = std::make_pair(type, checkedPath(rel.substr(0, hash), "asset").string() + rel.substr(hash));
    if (auto it = assets_.find(key); it != assets_.end()) return it->second;
    std::shared_ptr<void> asset;
    try {
      asset = part->read(whole, rel.substr(hash + 1));
    } catch (const std::exception& e) {
      throw LoadError("cannot load '" + rel + "': " + e.what());
    }
    return keep(key, asset, rel);
  }

  // Cached for the rest of the load, and named for world digests by its path.
  std::shared_ptr<void> keep(const std::pair<std::type_index, std::string>& key, std::shared_ptr<void> asset,
                             const std::string& rel) {
    reflect::nameAsset(asset, rel);
    assets_.emplace(key, asset);
    return asset;
  }

  // The objects of a glTF model's default scene below o, one per node; their
  // extras are level data written in the model file, where '~' is o.
  void buildModel(SceneObject& o, const Json& value, const SourceFile& file) {
    if (!value.is_string())
      fail(file, o.path(), "model: expected the path of a .gltf or .glb file, got " + describe(value));
    const std::string rel = value.get<std::string>();
    std::shared_ptr<GltfModel> model;
    try {
      // A shared_ptr<void> carries no type to check, so the type asked for and the type cast to
      // must be the same.
      model = std::static_pointer_cast<GltfModel>(loadAsset(std::type_index(typeid(GltfModel)), rel));
    } catch (const LoadError& e) {
      fail(file, o.path(), std::string("model: ") + e.what());
    }
    const fs::path full = checkedPath(rel, "model");
    // The definitions live in the cache because field writes point into them until readFields. It
    // also lets a second copy of the model skip the conversion.
    const std::string key = "model:" + full.string();
    auto it = files_.find(key);
    if (it == files_.end()) {
      auto src = std::make_unique<SourceFile>();
      src->display = (folder_ / fs::path(rel).lexically_normal()).string();
      try {
        src->json = gltfSceneDefinitions(*model, rel);
      } catch (const std::exception& e) {
        throw LevelFault{src->display + ": " + e.what()};
      }
      it = files_.emplace(key, std::move(src)).first;
    }
    const SourceFile& src = *it->second;
    // Holds the object of entry i at index i. Parents come first in the list, so the parent an
    // entry names is already there; -1 puts a top node directly under o.
    std::vector<SceneObject*> built;
    built.reserve(src.json.size());
    for (const Json& entry : src.json) {
      const int parent = entry["parent"].get<int>();
      SceneObject* under = parent < 0 ? &o : built[static_cast<std::size_t>(parent)];
      SceneObject& child =
          build(entry["definition"], src, under, &o, "nodes[" + std::to_string(entry["node"].get<int>()) + "]");
      const Json& q = entry["rotation"];
      // The list is in x, y, z, w order but Quat takes w first: [0, 0, 0, 1] becomes Quat(1, 0, 0,
      // 0), no rotation. It is set apart from the definition because "rotation" there means Euler
      // angles.
      child.transform().setLocalRotation(
          Quat(q[3].get<float>(), q[0].get<float>(), q[1].get<float>(), q[2].get<float>()));
      built.push_back(&child);
    }
  }

  // The unique object of that name among the children of parent (the
  // level's roots when parent is null).
  SceneObject* uniqueByName(const SceneObject* parent, const std::string& name, const std::string& path) const {
    // A level searches only the roots it has created itself, so objects already in the world are
    // not found; a template built at run time searches all of the world's roots.
    const std::vector<SceneObject*>& candidates = parent ? parent->children() : runtime_ ? world_.roots() : roots_;
    auto below = [&] { return parent ? "'" + parent->path() + "'" : std::string("the level's roots"); };
    SceneObject* found = nullptr;
    int count = 0;
    for (SceneObject* c : candidates)
      if (!c->destroyed() && c->name() == name) {
        found = c;
        // Counting goes on after the first match, so that duplicates are noticed and the message
        // can say how many there are.
        ++count;
      }
    if (count == 0) throw LoadError("the path '" + path + "' finds no object '" + name + "' in " + below());
    if (count > 1)
      throw LoadError("the path '" + path + "' is ambiguous: " + std::to_string(count) + " objects named '" + name +
                      "' in " + below());
    return found;
  }

  // A path inside the level folder, checked; LoadError tells what is wrong.
  fs::path checkedPath(const std::string& rel, const char* what) {
    // A path named by thousands of renderers is checked on the disk once.
    const std::string memoKey = std::string(what) + '\n' + rel;
    if (auto it = checkedPaths_.find(memoKey); it != checkedPaths_.end()) return it->second;
    fs::path checked = checkPath(rel, what);
    // Reached only by paths that passed; a refused one has thrown and is not remembered.
    checkedPaths_.emplace(memoKey, checked);
    return checked;
  }

  // Checks the text first, then the disk. An absolute path is refused, as is one that starts with
  // ".." once normalised: "a/../../b" becomes "../b". After that links are followed, and the file
  // they lead to must still lie in folderCanonical_, which has to be set before the call. The
  // result is canonical, so different spellings of one file give one cache key.
  fs::path checkPath(const std::string& rel, const char* what) {
    if (rel.empty()) throw LoadError(std::string("an empty ") + what + " path");
    const fs::path p(rel);
    if (p.is_absolute() || p.has_root_directory() || p.has_root_name())
      throw LoadError(std::string(what) + " path '" + rel + "' must be relative to the level folder");
    const fs::path normal = p.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..")
      throw LoadError(std::string(what) + " path '" + rel + "' leads outside the level folder");
    std::error_code ec;
    const fs::path full = folderCanonical_ / normal;
    if (!fs::exists(full, ec)) throw LoadError(std::string(what) + " '" + rel + "' does not exist in the level folder");
    const fs::path canon = fs::canonical(full, ec);
    if (ec) throw LoadError(std::string("cannot resolve ") + what + " path '" + rel + "': " + ec.message());
    // Compare whole components: "/lv/a" is not inside "/lv/ab".
    auto [endFolder, endFile] =
        std::mismatch(folderCanonical_.begin(), folderCanonical_.end(), canon.begin(), canon.end());
    // mismatch reaches the end of the folder's components only if all of them begin canon. For the
    // folder /lv and the file /other/x it stops at "lv", and the path is refused.
    if (endFolder != folderCanonical_.end())
      throw LoadError(std::string(what) + " path '" + rel + "' leads outside the level folder (through a link)");
    if (!fs::is_regular_file(canon, ec)) throw LoadError(std::string(what) + " '" + rel + "' is not a file");
    return canon;
  }

  // Reads and parses a file once per cache. Entries are not removed, so the reference holds as
  // long as the cache does. A fault here names the file itself and not the object that referred to
  // it.
  const SourceFile& readJsonFile(const fs::path& file, const std::string& display) {
    const std::string key = file.string();
    if (auto it = files_.find(key); it != files_.end()) return *it->second;
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LevelFault{display + ": cannot be read"};
    std::ostringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    auto src = std::make_unique<SourceFile>();
    src->display = display;
    try {
      src->json = reflect::parseJsonText(s);
    } catch (const reflect::JsonTextError& e) {
      const std::string what = e.what();
      // Faults with a place read "file:line:column: ...".
      const bool placed = !what.empty() && what[0] >= '0' && what[0] <= '9';
      throw LevelFault{display + (placed ? ":" : ": ") + what};
    }
    // Taken before the move, which leaves src empty.
    const SourceFile& ref = *src;
    files_.emplace(key, std::move(src));
    return ref;
  }

  void loadLevel() {
    std::error_code ec;
    if (!fs::is_directory(folder_, ec)) throw LevelFault{folder_.string() + ": no such level folder"};
    folderCanonical_ = fs::canonical(folder_, ec);
    if (ec) throw LevelFault{folder_.string() + ": " + ec.message()};
    const fs::path levelJson = folderCanonical_ / "level.json";
    if (!fs::is_regular_file(levelJson, ec)) throw LevelFault{levelFile() + ": no such file"};
    prefetch_ = std::make_unique<AssetPrefetch>(folderCanonical_);
    const SourceFile& level = readJsonFile(levelJson, levelFile());
    // Has to be set before the first build, since findTemplate looks up names through it.
    level_ = &level;
    const Json& j = level.json;
    if (!j.is_object()) fail(level, "", "a level file holds an object with \"objects\", got " + describe(j));
    // A misspelt key is refused here instead of having no effect unnoticed.
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "objects" && it.key() != "templates" && it.key() != "physics")
        fail(level, "", "unknown key '" + it.key() + "' (a level has \"objects\", \"templates\" and \"physics\")");
    // Layer names are in use from the first object on.
    if (j.contains("physics")) {
      PhysicsSettings settings;
      try {
        settings = readPhysicsSettings(j["physics"]);
      } catch (const LoadError& e) {
        fail(level, "", e.within("physics").what());
      }
      // Saved before the change; run puts these back if anything later in the load fails.
      previousSettings_ = world_.physicsSettings();
      world_.setPhysicsSettings(settings);
    }
    if (j.contains("templates")) {
      const Json& t = j["templates"];
      if (!t.is_object()) fail(level, "templates", "expected a map from names to templates, got " + describe(t));
      // Only the kind of each entry is checked here. What a template holds is checked when an
      // instance places it.
      for (auto it = t.begin(); it != t.end(); ++it)
        if (!it.value().is_object() && !it.value().is_string())
          fail(level, "templates." + it.key(),
               "expected an object or a template file path, got " + describe(it.value()));
    }
    if (!j.contains("objects") || !j["objects"].is_array())
      fail(level, "", "a level needs a list \"objects\" of its root objects");
    const Json& objects = j["objects"];
    // Root objects are built in file order and without a scope, so a '~' path in their own text is
    // refused.
    for (std::size_t i = 0; i < objects.size(); ++i)
      build(objects[i], level, nullptr, nullptr, "objects[" + std::to_string(i) + "]");
  }

  // The definition and file of a named template, or of a template file path.
  using Where = std::function<std::string()>;  // a message's location, built on failure only

  std::pair<const Json*, const SourceFile*> findTemplate(const std::string& name, const SourceFile& from,
                                                         const Where& where) {
    const Json& table = level_->json;
    // Names in the level's table come before files, so an entry called "a.json" hides a file of
    // that name. An entry may be the definition itself or the path of a file that holds it; in the
    // second case a bad path is blamed on the entry in the level file.
    if (table.contains("templates") && table["templates"].contains(name)) {
      const Json& t = table["templates"][name];
      if (t.is_object()) return {&t, level_};
      return templateFile(t.get<std::string>(), *level_, [&] { return "templates." + name; });
    }
    // The length test keeps a bare ".json" from counting as a file path.
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) return templateFile(name, from, where);
    fail(from, where(), "unknown template '" + name + "'");
  }

  std::pair<const Json*, const SourceFile*> templateFile(const std::string& rel, const SourceFile& from,
                                                         const Where& where) {
    if (auto it = templateFiles_.find(rel); it != templateFiles_.end()) return it->second;
    fs::path file;
    try {
      file = checkedPath(rel, "template");
    } catch (const LoadError& e) {
      fail(from, where(), e.what());
    }
    const SourceFile& src = readJsonFile(file, (folder_ / fs::path(rel).lexically_normal()).string());
    if (!src.json.is_object()) fail(src, "", "a template file holds one object definition, got " + describe(src.json));
    // Both pointers stay good because the SourceFile is owned by the cache and not by this map.
    templateFiles_.emplace(rel, std::make_pair(&src.json, &src));
    return {&src.json, &src};
  }

  // Builds one object definition (plain or template instance) below parent.
  SceneObject& build(const Json& def, const SourceFile& file, SceneObject* parent, SceneObject* scope,
                     const std::string& where) {
    // Built only for a message: paths cost a walk up the tree.
    auto at = [&] { return parent ? parent->path() + ": " + where : where; };
    if (!def.is_object()) fail(file, at(), "expected an object definition, got " + describe(def));
    // Without "template" the definition is the whole object: its keys and children first, then the
    // model's nodes. With it, the template's text is applied to the new object first and the
    // instance's text on top.
    if (!def.contains("template")) {
      for (auto it = def.begin(); it != def.end(); ++it)
        if (!oneOf(it.key(), kObjectKeys)) fail(file, at(), "unknown key '" + it.key() + "' in an object definition");
      if (!def.contains("name")) fail(file, at(), "an object needs a \"name\"");
      SceneObject& o = create(def["name"], file, parent, at);
      applyObjectKeys(o, def, file, scope);
      if (def.contains("model")) buildModel(o, def["model"], file);
      return o;
    }

    for (auto it = def.begin(); it != def.end(); ++it)
      if (!oneOf(it.key(), kObjectKeys) && it.key() != "template" && it.key() != "overrides")
        fail(file, at(), "unknown key '" + it.key() + "' in a template instance");
    const Json& tname = def["template"];
    if (!tname.is_string()) fail(file, at(), "\"template\" expects a template name, got " + describe(tname));
    const std::string name = tname.get<std::string>();
    // The stack holds the templates whose text is being applied right now, outermost first. If a
    // child inside "Lamp" places "Lamp", the name is found here and refused, where the copies
    // would otherwise nest until they reach maxDepth.
    for (const auto& open : templateStack_)
      if (open == name) fail(file, at(), "template '" + name + "' places itself");
    auto [tdef, tfile] = findTemplate(name, file, at);
    if (tdef->contains("template")) fail(*tfile, "", "a template's root object cannot itself be a template instance");
    // Checked even when the instance brings a name of its own and this one goes unused.
    if (tdef->contains("name")) checkName((*tdef)["name"], *tfile, "");
    for (auto it = tdef->begin(); it != tdef->end(); ++it)
      if (!oneOf(it.key(), kObjectKeys)) fail(*tfile, "", "unknown key '" + it.key() + "' in an object definition");

    templateStack_.push_back(name);
    // The first one present wins: the instance's name, the template's, then the reference itself.
    // The last fails checkName for a path such as "props/lamp.json" because of the '/', so such a
    // template needs a name from one of the other two.
    const Json& nameJson = def.contains("name") ? def["name"] : (tdef->contains("name") ? (*tdef)["name"] : tname);
    SceneObject& o = create(nameJson, def.contains("name") ? file : *tfile, parent, at);
    // The template's own text refers to this instance through '~'.
    applyObjectKeys(o, *tdef, *tfile, &o);
    if (tdef->contains("model")) buildModel(o, (*tdef)["model"], *tfile);
    // Closed before the instance's own keys are applied. Children written on an instance of "Lamp"
    // are not part of the template, so they may place "Lamp" again.
    templateStack_.pop_back();
    // The instance's keys are written in the outer file, in the outer scope.
    applyObjectKeys(o, def, file, scope);
    if (def.contains("model")) buildModel(o, def["model"], file);
    if (def.contains("overrides")) {
      const Json& ov = def["overrides"];
      if (!ov.is_object())
        fail(file, o.path(), "\"overrides\" expects a map from paths to changes, got " + describe(ov));
      // Overrides come last, so their paths can reach what the template made as well as the
      // children, components and model nodes that the instance added.
      for (auto it = ov.begin(); it != ov.end(); ++it) applyOverride(o, it.key(), it.value(), file, scope);
    }
    return o;
  }

  void checkName(const Json& name, const SourceFile& file, const std::string& at) const {
    if (!name.is_string() || name.get<std::string>().empty())
      fail(file, at, "\"name\" expects a non-empty text, got " + describe(name));
    const std::string& n = name.get_ref<const std::string&>();
    if (n.find('/') != std::string::npos || n == "." || n == ".." || n == "~")
      fail(file, at, "the name '" + n + "' cannot be used in paths (no '/', '.', '..' or '~')");
  }

  SceneObject& create(const Json& name, const SourceFile& file, SceneObject* parent, const Where& at) {
    checkName(name, file, at());
    // Counts the new object itself, so a root has depth 1. With maxDepth 2, a parent that is
    // itself a child gives 3, and the object is refused. The walk ends once the limit is passed,
    // and for a template built below a parent it counts that parent's ancestors in the world too.
    int depth = 1;
    for (const SceneObject* p = parent; p && depth <= limits_.maxDepth; p = p->parent()) ++depth;
    if (depth > limits_.maxDepth)
      fail(file, at(), "objects nest deeper than " + std::to_string(limits_.maxDepth) + " levels");
    // Counts what this load creates, not what the world already holds. With a limit of 100 the
    // 101st object is refused before it is made.
    if (++created_ > limits_.maxObjects)
      fail(file, at(),
           "the level has more than " + std::to_string(limits_.maxObjects) + " objects (template copies included)");
    SceneObject& o = world_.createObject(name.get<std::string>(), parent);
    // Only objects without a parent are recorded; the others are reached through theirs.
    if (!parent) roots_.push_back(&o);
    return o;
  }

  // tag, layer, active, placement, components and children of a definition
  // or override; "name" and the template keys are handled by the caller.
  void applyObjectKeys(SceneObject& o, const Json& def, const SourceFile& file, SceneObject* scope) {
    // Only keys that are present have an effect, so a second call on the same object leaves the
    // rest as it was. build relies on this to lay an instance over its template, and applyOverride
    // to change single values.
    auto fault = [&](const std::string& key, const std::string& what) { fail(file, o.path(), key + ": " + what); };
    if (def.contains("tag")) {
      const Json& v = def["tag"];
      if (!v.is_string()) fault("tag", "expected a text, got " + describe(v));
      o.setTag(v.get<std::string>());
    }
    if (def.contains("layer")) {
      try {
        o.setLayer(readObjectLayer(def["layer"], world_.physicsSettings()));
      } catch (const LoadError& e) {
        fault("layer", e.what());
      }
    }
    if (def.contains("active")) {
      const Json& v = def["active"];
      if (!v.is_boolean()) fault("active", "expected true or false, got " + describe(v));
      o.setActive(v.get<bool>());
    }
    auto vec3 = [&](const char* key) {
      Vec3 out;
      try {
        // Writes three numbers starting at out.x, which relies on x, y and z lying one after the
        // other in Vec3.
        reflect::readFloats(def[key], &out.x, 3, 3, "[x, y, z]");
      } catch (const LoadError& e) {
        fault(key, e.what());
      }
      return out;
    };
    if (def.contains("position")) o.transform().setLocalPosition(vec3("position"));
    if (def.contains("rotation")) o.transform().setLocalEulerAngles(vec3("rotation"));
    if (def.contains("scale")) o.transform().setLocalScale(vec3("scale"));
    if (def.contains("components")) {
      const Json& list = def["components"];
      if (!list.is_array()) fault("components", "expected a list of components, got " + describe(list));
      for (std::size_t i = 0; i < list.size(); ++i) addComponent(o, list[i], file, scope, i);
    }
    if (def.contains("children")) {
      const Json& list = def["children"];
      if (!list.is_array()) fault("children", "expected a list of objects, got " + describe(list));
      // Children keep the file and scope of the text they are written in, so '~' in a template's
      // child still means the template instance and not the child.
      for (std::size_t i = 0; i < list.size(); ++i)
        build(list[i], file, &o, scope, "children[" + std::to_string(i) + "]");
    }
  }

  // Attaches the component at once but only queues its field values, because objects they name may
  // not exist yet. An unknown type or field is refused here; a bad value comes to light in
  // readFields.
  void addComponent(SceneObject& o, const Json& def, const SourceFile& file, SceneObject* scope, std::size_t index) {
    const std::string at = "components[" + std::to_string(index) + "]";
    if (!def.is_object()) fail(file, o.path(), at + ": expected {\"type\": ..., fields}, got " + describe(def));
    if (!def.contains("type") || !def["type"].is_string())
      fail(file, o.path(), at + ": a component needs a \"type\" naming its registered type");
    const std::string typeName = def["type"].get<std::string>();
    reflect::TypeRegistry& reg = reflect::TypeRegistry::global();
    const reflect::TypeInfo* type = reg.find(typeName);
    if (!type || type == &reg.objectType()) fail(file, o.path(), at + ": unknown component type '" + typeName + "'");
    if (!type->create) fail(file, o.path(), at + ": the type '" + typeName + "' cannot be placed on its own");
    Component& c = o.attach(type->create());
    pending_.push_back({&c, type, &o, {}});
    byObject_[&o].push_back(&pending_.back());
    setFields(pending_.back(), def, file, scope, /*skipType=*/true);
  }

  // "enabled" and field values of one component, from a definition or an override.
  void setFields(PendingComponent& pc, const Json& def, const SourceFile& file, SceneObject* scope, bool skipType) {
    const std::string& typeName = pc.type->name;
    for (auto it = def.begin(); it != def.end(); ++it) {
      const std::string& key = it.key();
      // In a definition "type" chose the component; in an override it is looked up as a field like
      // other keys.
      if (skipType && key == "type") continue;
      if (key == "enabled") {
        if (!it.value().is_boolean())
          fail(file, pc.object->path(), typeName + ".enabled: expected true or false, got " + describe(it.value()));
        pc.component->setEnabled(it.value().get<bool>());
        continue;
      }
      const reflect::FieldInfo* f = pc.type->findField(key);
      if (!f) fail(file, pc.object->path(), typeName + ": the type has no field '" + key + "'");
      // Keeps the address of the value, so def has to be part of a SourceFile's JSON and not a
      // temporary. File and scope go with each write, since one component can get fields from a
      // template and from an override in another file.
      pc.set({f, key, &it.value(), &file, scope});
    }
  }

  // Applies one entry of "overrides" to the part of the instance that path names. Keys such as
  // "layer" change the object, and the others select one of its components, whose queued fields
  // are then replaced or extended. For that reason it must run before readFields.
  void applyOverride(SceneObject& instance, const std::string& path, const Json& change, const SourceFile& file,
                     SceneObject* scope) {
    const std::string at = instance.path() + ": overrides." + path;
    SceneObject* target = nullptr;
    try {
      // The leading "./" may be left out: "Lid/Handle" is looked up as "./Lid/Handle", and "." is
      // the instance itself. A path such as "../Lid" also gets the prefix and climbs out of the
      // instance, which the check below refuses.
      target = path == "." ? &instance : &resolve(path.rfind("./", 0) == 0 ? path : "./" + path, instance, nullptr);
    } catch (const LoadError& e) {
      fail(file, at, e.what());
    }
    if (!target->isDescendantOf(instance) && target != &instance)
      fail(file, at, "the path leads outside the template instance");
    if (!change.is_object()) fail(file, at, "expected a map of changes, got " + describe(change));
    Json objectKeys = Json::object();
    for (auto it = change.begin(); it != change.end(); ++it) {
      const std::string& key = it.key();
      // Left for applyObjectKeys after the loop. Components that this change adds therefore do not
      // exist yet when its selectors are looked up.
      if (oneOf(key, kOverrideKeys)) continue;
      if (key == "name") fail(file, at, "the parts of a template instance cannot be renamed");
      PendingComponent& pc = componentBySelector(*target, key, file, at);
      if (!it.value().is_object()) fail(file, at, key + ": expected a map of fields, got " + describe(it.value()));
      setFields(pc, it.value(), file, scope, false);
    }
    // Object keys are applied through the same path as definitions; they are
    // read from the change itself so that pointers into it stay valid.
    applyObjectKeys(*target, change, file, scope);
  }

  // "Door" is the first component of type Door (or derived), "Door[1]" the second.
  PendingComponent& componentBySelector(SceneObject& o, const std::string& selector, const SourceFile& file,
                                        const std::string& at) {
    std::string typeName = selector;
    std::size_t wanted = 0;
    // In "Door[1]" the bracket opens at 4 and closes at 6, the last position, so typeName is
    // "Door" and wanted is 1. Without brackets wanted stays 0, the first match.
    if (auto open = selector.find('['); open != std::string::npos) {
      const auto close = selector.find(']', open);
      const std::string digits = selector.substr(open + 1, close == std::string::npos ? 0 : close - open - 1);
      // A missing ']' gives npos, which differs from the last position, so it fails the same test
      // as text after the bracket.
      if (close != selector.size() - 1 || digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        fail(file, at, "'" + selector + "' must read \"Type\" or \"Type[n]\"");
      typeName = selector.substr(0, open);
      // An index past every component (however long) finds none below.
      if (std::from_chars(digits.data(), digits.data() + digits.size(), wanted).ec != std::errc())
        wanted = std::numeric_limits<std::size_t>::max();
    }
    reflect::TypeRegistry& reg = reflect::TypeRegistry::global();
    const reflect::TypeInfo* type = reg.find(typeName);
    if (!type || type == &reg.objectType()) fail(file, at, "unknown key or component type '" + typeName + "'");
    std::size_t seen = 0;
    // The list is in the order of attachment, so the template's components count before those that
    // the instance's keys add. With wanted 1 the first match is passed at seen 0 and the second is
    // returned.
    for (PendingComponent* pc : byObject_[&o]) {
      if (!pc->type->derivesFrom(*type)) continue;
      if (seen++ == wanted) return *pc;
    }
    fail(file, at,
         "the object has no " + (wanted ? "component " + selector : typeName + " component") + " to override");
  }

  // The second pass. All objects and components of the load exist by now, so a value may refer to
  // any of them, whatever the order in the file.
  void readFields() {
    for (auto& pc : pending_) {
      for (const auto& w : pc.writes) {
        // Made anew for each write, because '~' can mean different objects for two fields of one
        // component.
        LevelReadContext ctx(*this, *pc.object, w.scope);
        const std::string label = pc.type->name + "." + w.name;
        try {
          w.field->read(static_cast<Component*>(pc.component), *w.value, ctx);
        } catch (const LoadError& e) {
          fail(*w.file, pc.object->path(), e.within(label).what());
        } catch (const std::exception& e) {
          fail(*w.file, pc.object->path(), label + ": " + e.what());
        }
      }
    }
  }

  World& world_;
  fs::path folder_;
  LevelLimits limits_;
  std::size_t created_ = 0;
  // Set by loadLevel or runTemplate before the first path is checked. folder_ stays as it was
  // given and serves for messages.
  fs::path folderCanonical_;
  std::unique_ptr<AssetPrefetch> prefetch_;  // a level's own files, read ahead while it builds
  const SourceFile* level_ = nullptr;
  std::optional<PhysicsSettings> previousSettings_;  // the world's, while this level's are tried
  // What discard removes and what a successful run returns.
  std::vector<SceneObject*> roots_;
  // A deque, because appending leaves its elements where they are and byObject_ points to them; a
  // vector could move them.
  std::deque<PendingComponent> pending_;
  std::unordered_map<SceneObject*, std::vector<PendingComponent*>>
      byObject_;  // stable addresses while overrides refer to entries
  std::vector<std::string> templateStack_;
  // Declared before files_ and assets_, which refer into it: members are initialised in the order
  // of declaration.
  std::shared_ptr<LevelLoader::Cache> cache_;
  std::map<std::string, std::unique_ptr<SourceFile>>& files_;
  std::map<std::string, std::pair<const Json*, const SourceFile*>> templateFiles_;  // by path as written
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& assets_;
  std::set<std::pair<std::type_index, std::string>> readingData_;  // data asset files being read
  std::unordered_map<std::string, fs::path> checkedPaths_;
  bool runtime_ = false;
  std::string mainFile_;  // blamed for faults that name no file of their own
  SourceFile noLevel_;    // stands for level.json when a template is built alone
  Json instanceDef_;
};

SceneObject& LevelReadContext::resolveObject(const std::string& path) { return loader_.resolve(path, object_, scope_); }

std::filesystem::path LevelReadContext::levelFolder() const { return loader_.folder(); }

std::shared_ptr<void> LevelReadContext::loadAsset(std::type_index type, const std::string& path) {
  return loader_.loadAsset(type, path);
}

std::filesystem::path DataAssetReadContext::levelFolder() const { return loader_.folder(); }

std::shared_ptr<void> DataAssetReadContext::loadAsset(std::type_index type, const std::string& path) {
  return loader_.loadAsset(type, path);
}

}  // namespace

// Builds one object from a template file while the world is running. Calls that pass the same
// cache share parsed files and loaded assets; with a null cache the call reads its own. The object
// and nesting limits are the defaults and count for this call alone.
LevelLoadResult LevelLoader::instantiate(World& world, const std::filesystem::path& folder,
                                         const std::string& templatePath, const Vec3& position, const Quat& rotation,
                                         SceneObject* parent, const std::shared_ptr<Cache>& cache) {
  LevelLoadResult r;
  try {
    r = Loader(world, folder, LevelLimits{}, cache).runTemplate(templatePath, parent, position, rotation, true);
  } catch (const std::exception& e) {
    r = {false, folder.string() + ": " + e.what(), {}};
  }
  r.error = printable(r.error);
  return r;
}

// Tries a template out: it is built at the root, its fields are read and its assets loaded, and
// then the objects are discarded. Success comes back with no roots. With a shared cache, the files
// and assets read here are ready for a later instantiate.
LevelLoadResult LevelLoader::checkTemplate(World& world, const std::filesystem::path& folder,
                                           const std::string& templatePath, const std::shared_ptr<Cache>& cache) {
  LevelLoadResult r;
  try {
    r = Loader(world, folder, LevelLimits{}, cache).runTemplate(templatePath, nullptr, Vec3(0), Quat(1, 0, 0, 0), false);
  } catch (const std::exception& e) {
    r = {false, folder.string() + ": " + e.what(), {}};
  }
  r.error = printable(r.error);
  return r;
}

// Cache is defined in this source file, so code that sees only its name gets one here and passes
// it on to instantiate or checkTemplate.
std::shared_ptr<LevelLoader::Cache> LevelLoader::makeCache() { return std::make_shared<Cache>(); }

// Loads a whole level with a cache of its own, since none is passed to the Loader. The result
// holds either the roots or a message, and what the load throws, whatever its type, is turned into
// such a message.
LevelLoadResult LevelLoader::load(World& world, const std::filesystem::path& folder, const LevelLimits& limits) {
  LevelLoadResult r;
  try {
    r = Loader(world, folder, limits).run();
  } catch (const std::exception& e) {
    r = {false, folder.string() + ": " + e.what(), {}};
  } catch (...) {
    r = {false, folder.string() + ": unexpected failure", {}};
  }
  // Names and texts from the files may hold line breaks; the message is one line.
  r.error = printable(r.error);
  return r;
}

}  // namespace hush
