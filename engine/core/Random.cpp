/*
 * Produces repeatable random numbers from 256 bits of state. Each draw, whether integer, float or
 * point, comes from next(), which advances that state, so the results depend on the seed and on
 * the order of all calls made since.
 */
#include "engine/core/Random.h"

namespace hush {
namespace {
std::uint64_t splitmix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

Random::Random(std::uint64_t s) { seed(s); }

void Random::seed(std::uint64_t s) {
  // The state must not be all zero, or next() would return 0 forever; splitmix yields different
  // words for successive steps, so at most one of the four is zero.
  for (auto& v : s_) v = splitmix(s);
}

std::uint64_t Random::next() {
  const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened first, since the distance between two ints can overflow an int.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Rejection keeps the draw unbiased.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t r;
  do {
    r = next();
  } while (r >= limit);
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(r % span));
}

float Random::value() {
  // 24 random bits over 2^24 - 1 so both 0 and 1 can come out.
  return static_cast<float>(next() >> 40) / 16777215.0f;
}

float Random::range(float min, float max) { return min + (max - min) * value(); }

// Draws from the enclosing cube until a point falls inside, which keeps the density even but uses
// a varying number of draws.
Vec3 Random::insideUnitSphere() {
  for (;;) {
    const Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec2 Random::insideUnitCircle() {
  for (;;) {
    const Vec2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace hush
