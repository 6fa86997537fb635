#include "engine/reflect/Digest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hush::reflect {

namespace {

// Grid steps fit a long long up to about 9e14; beyond that (no placement or
// designer value is that large) nine significant digits stand in.
constexpr double kGridLimit = 1e14;

std::string gridText(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  if (std::abs(v) >= kGridLimit) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
  }
  return std::to_string(std::llround(v / kDigestQuantum));
}

std::string shortText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.5g", v);
  return buf;
}

// "Door" for an object's first Door, "Door[1]" for its second.
std::string componentName(const Component& c) {
  const TypeRegistry& reg = TypeRegistry::global();
  const TypeInfo* type = reg.typeOf(c);
  if (!type) return "?";
  std::size_t index = 0;
  for (const auto& other : c.object().components()) {
    if (other.get() == &c) break;
    if (reg.typeOf(*other) == type) ++index;
  }
  return index == 0 ? type->name : type->name + "[" + std::to_string(index) + "]";
}

struct AssetName {
  std::weak_ptr<void> asset;
  std::string path;
};

std::unordered_map<const void*, AssetName>& assetNames() {
  static std::unordered_map<const void*, AssetName> names;
  return names;
}

const std::string* nameOf(const void* a) {
  auto& names = assetNames();
  auto it = names.find(a);
  // A freed asset's address may be reused by another: only a live one counts.
  if (it == names.end() || it->second.asset.expired() || it->second.asset.lock().get() != a) return nullptr;
  return &it->second.path;
}

}  // namespace

void nameAsset(const std::shared_ptr<void>& asset, const std::string& path) {
  if (!asset) return;
  auto& names = assetNames();
  // Levels load again and again (tests, fuzzing): drop the names of freed
  // assets whenever the table has doubled.
  static std::size_t pruneAt = 1024;
  if (names.size() >= pruneAt) {
    std::erase_if(names, [](const auto& entry) { return entry.second.asset.expired(); });
    pruneAt = std::max<std::size_t>(1024, 2 * names.size());
  }
  names[asset.get()] = {asset, path};
}

void mixHash(std::uint64_t& h, std::string_view bytes) {
  for (unsigned char b : bytes) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
}

void DigestWriter::token(std::string_view canonical, std::string_view shown) {
  // The length goes in first, so no two token sequences hash the same bytes.
  const std::string length = std::to_string(canonical.size()) + ":";
  mixHash(hash_, length);
  mixHash(hash_, canonical);
  if (shown_.size() < kShownLimit) {
    if (separate_) shown_ += ' ';
    shown_ += shown;
    if (shown_.size() > kShownLimit) shown_ = shown_.substr(0, kShownLimit) + "...";
  }
  separate_ = true;
}

void DigestWriter::boolean(bool v) { token(v ? "t" : "f", v ? "true" : "false"); }

void DigestWriter::integer(long long v) {
  const std::string s = std::to_string(v);
  token("i" + s, s);
}

void DigestWriter::number(double v) { token("n" + gridText(v), shortText(v)); }

void DigestWriter::text(std::string_view v) {
  std::string canonical = "s";
  canonical += v;
  std::string shown = "\"";
  shown += v.substr(0, kShownLimit);
  shown += "\"";
  token(canonical, shown);
}

void DigestWriter::vector(const float* v, int count) {
  open('[');
  for (int i = 0; i < count; ++i) number(v[i]);
  close(']');
}

void DigestWriter::rotation(const Quat& q) {
  // w >= 0 (or, when w is zero on the grid, the first component that is not
  // zero positive) picks one of the two quaternions of a rotation.
  const float parts[4] = {q.w, q.x, q.y, q.z};
  float sign = 1.0f;
  for (float p : parts)
    if (std::llround(p / kDigestQuantum) != 0) {
      sign = p < 0 ? -1.0f : 1.0f;
      break;
    }
  const float out[4] = {q.x * sign, q.y * sign, q.z * sign, q.w * sign};
  vector(out, 4);
}

void DigestWriter::reference(const Object* target) {
  if (!target) {
    token("null", "null");
    return;
  }
  if (const auto* o = dynamic_cast<const SceneObject*>(target)) {
    const std::string p = o->path();
    token("o" + p, p);
  } else if (const auto* c = dynamic_cast<const Component*>(target)) {
    const std::string p = c->object().path() + ":" + componentName(*c);
    token("c" + p, p);
  } else {
    token("?", "?");
  }
}

void DigestWriter::asset(const void* a) {
  if (!a) {
    token("null", "null");
    return;
  }
  if (const std::string* path = nameOf(a)) {
    token("a" + *path, *path);
    return;
  }
  // Made by code (a video's current picture): its address would differ from
  // run to run, and its content is not level data.
  token("made", "(made at run time)");
}

void DigestWriter::open(char bracket) {
  const char s[2] = {bracket, 0};
  token(s, s);
  separate_ = false;
}

void DigestWriter::close(char bracket) {
  const char s[2] = {bracket, 0};
  separate_ = false;
  token(s, s);
}

}  // namespace hush::reflect
