#pragma once
// A field value's fingerprint, for telling whether two world states hold the
// same thing. Each codec writes what a field holds into a DigestWriter, which
// keeps a 64-bit hash of a canonical form and the start of a readable text of
// it, so a report can say what changed and not only that something did.
//
// Numbers are rounded to a grid of kDigestQuantum before they are hashed: a
// door that tweened shut again, or a placement restored through a world-to-
// local conversion, lands within a few float steps of where it started and
// must compare equal. Two values closer than the quantum can still fall on
// either side of a grid line (about one in a thousand for values 1e-7 apart);
// a difference report then shows both values, equal to four places.
// Rotations are written with their sign made canonical (q and -q are the
// same turn). References are written as the path of what they point at, and
// assets loaded from a level as their path in it, so digests of two runs of a
// level compare too (an asset made by code, a video's picture, is written as
// made at run time, whichever it is).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/Math.h"

namespace hush {
class Object;
}

namespace hush::reflect {

inline constexpr double kDigestQuantum = 1e-4;

// FNV-1a, the hash of digests: mixes bytes into h, which starts at kHashSeed.
inline constexpr std::uint64_t kHashSeed = 0xcbf29ce484222325ull;
void mixHash(std::uint64_t& h, std::string_view bytes);

// Remembers the path a level loaded an asset from, for as long as it lives.
void nameAsset(const std::shared_ptr<void>& asset, const std::string& path);

class DigestWriter {
 public:
  void boolean(bool v);
  void integer(long long v);
  void number(double v);
  void text(std::string_view v);
  void vector(const float* v, int count);
  void rotation(const Quat& q);
  // A scene object or a component by its path; empty when gone.
  void reference(const Object* target);
  // An asset by its path when a level loaded it (nameAsset); one that code
  // made is only "made at run time"; or none.
  void asset(const void* a);
  // Brackets around a list or a record, so [a] [b] and [a b] differ.
  void open(char bracket);
  void close(char bracket);

  std::uint64_t hash() const { return hash_; }
  // The beginning of the value as text, for difference reports.
  const std::string& shown() const { return shown_; }

  static constexpr std::size_t kShownLimit = 160;

 private:
  void token(std::string_view canonical, std::string_view shown);

  std::uint64_t hash_ = kHashSeed;
  std::string shown_;
  bool separate_ = false;
};

}  // namespace hush::reflect
