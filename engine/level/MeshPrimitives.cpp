/*
 * Builds primitive shapes as indexed triangles in a fresh mesh. The helpers append to what the
 * mesh already holds, offsetting their indices by its current vertex count, so a shape can be put
 * together from several parts. Flat faces come out wound correctly; the round shapes finish with
 * orientToNormals, which trusts the normals and corrects the winding. computeNormals goes the
 * other way and trusts the winding. Default-sized shapes are built once under a lock and then
 * shared.
 */
#include "engine/level/MeshPrimitives.h"

#include <array>
#include <cmath>
#include <mutex>

namespace hush::primitives {
namespace {

// Counter-clockwise as seen from outside, in our left-handed frame, is the
// winding whose plain cross product (b - a) x (c - a) points inwards.
Vec3 outwardOf(const Vec3& a, const Vec3& b, const Vec3& c) { return glm::cross(c - a, b - a); }

// n and up must be perpendicular unit vectors: r is then a unit vector too, and the two triangles
// face along n without orientToNormals. For the top of a box, n = (0, 1, 0) and up = (0, 0, 1)
// give r = (1, 0, 0).
void addQuadFace(Mesh& m, const Vec3& center, const Vec3& n, const Vec3& up, float halfRight, float halfUp) {
  const Vec3 r = glm::cross(n, up);  // right of a viewer facing the face
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  const Vec3 corners[4] = {center - r * halfRight - up * halfUp, center + r * halfRight - up * halfUp,
                           center + r * halfRight + up * halfUp, center - r * halfRight + up * halfUp};
  const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    m.positions.push_back(corners[i]);
    m.normals.push_back(n);
    m.uvs.push_back(uvs[i]);
  }
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

// A surface of revolution about Y from a profile of (radius, y, normal r, normal y).
void addLathe(Mesh& m, const std::vector<std::array<float, 5>>& profile, int segments) {
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  for (const auto& p : profile) {
    // One vertex more than segments: the last lies on the first but has u = 1, so the texture does
    // not run backwards across the seam.
    for (int s = 0; s <= segments; ++s) {
      const float a = 2.0f * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
      const float cx = std::sin(a), cz = std::cos(a);
      m.positions.push_back({p[0] * cx, p[1], p[0] * cz});
      m.normals.push_back(glm::normalize(Vec3{p[2] * cx, p[3], p[2] * cz} + Vec3(1e-9f)));
      m.uvs.push_back({static_cast<float>(s) / static_cast<float>(segments), p[4]});
    }
  }
  const auto row = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t r = 0; r + 1 < profile.size(); ++r)
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      // With 24 segments a row is 25 vertices, so at r = 1, s = 2 the quad has a = base + 27 and,
      // one profile row on, c = base + 52.
      const std::uint32_t a = base + r * row + s, b = a + 1, c = a + row, d = c + 1;
      for (std::uint32_t i : {a, b, d, a, d, c}) m.indices.push_back(i);
    }
}

// Wound to face down, so a disc with ny = 1 relies on the caller running orientToNormals
// afterwards.
void addDisc(Mesh& m, float radius, float y, float ny, int segments) {
  const auto center = static_cast<std::uint32_t>(m.positions.size());
  m.positions.push_back({0, y, 0});
  m.normals.push_back({0, ny, 0});
  m.uvs.push_back({0.5f, 0.5f});
  for (int s = 0; s <= segments; ++s) {
    const float a = 2.0f * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
    m.positions.push_back({radius * std::sin(a), y, radius * std::cos(a)});
    m.normals.push_back({0, ny, 0});
    m.uvs.push_back({0.5f + 0.5f * std::sin(a), 0.5f - 0.5f * std::cos(a)});
  }
  for (int s = 0; s < segments; ++s) {
    const auto i = static_cast<std::uint32_t>(s);
    for (std::uint32_t k : {center, center + 1 + i, center + 2 + i}) m.indices.push_back(k);
  }
}

}  // namespace

void orientToNormals(Mesh& m) {
  if (m.normals.size() != m.positions.size()) return;
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const std::uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
    const Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
    // Only the sign counts, so n needs no normalizing. Triangles without area, such as those at a
    // sphere's top where a whole row shares one point, give 0 and stay as they are.
    if (glm::dot(outwardOf(m.positions[a], m.positions[b], m.positions[c]), n) < 0.0f)
      std::swap(m.indices[t + 1], m.indices[t + 2]);
  }
}

// Needs the winding to be right already. The cross product's length is twice the triangle's area,
// which gives the weighting. Vertices that share a place but not an index are not merged, so the
// edge between them stays hard.
void computeNormals(Mesh& m) {
  m.normals.assign(m.positions.size(), Vec3(0));
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const std::uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
    const Vec3 n = outwardOf(m.positions[a], m.positions[b], m.positions[c]);
    m.normals[a] += n;
    m.normals[b] += n;
    m.normals[c] += n;
  }
  for (Vec3& n : m.normals) {
    const float len = glm::length(n);
    // Vertices of no triangle, or only of zero-area ones, point straight up instead of dividing by
    // zero.
    n = len > 0.0f ? n / len : Vec3(0, 1, 0);
  }
}

// Each face has its own four corners, 24 in all, so the normals stay flat up to the edges.
std::shared_ptr<Mesh> box(const Vec3& size) {
  auto m = std::make_shared<Mesh>();
  m->name = "Box";
  const Vec3 h = size * 0.5f;
  addQuadFace(*m, {0, h.y, 0}, {0, 1, 0}, {0, 0, 1}, h.x, h.z);
  addQuadFace(*m, {0, -h.y, 0}, {0, -1, 0}, {0, 0, -1}, h.x, h.z);
  addQuadFace(*m, {0, 0, h.z}, {0, 0, 1}, {0, 1, 0}, h.x, h.y);
  addQuadFace(*m, {0, 0, -h.z}, {0, 0, -1}, {0, 1, 0}, h.x, h.y);
  addQuadFace(*m, {h.x, 0, 0}, {1, 0, 0}, {0, 1, 0}, h.z, h.y);
  addQuadFace(*m, {-h.x, 0, 0}, {-1, 0, 0}, {0, 1, 0}, h.z, h.y);
  return m;
}

std::shared_ptr<Mesh> plane(const Vec2& size) {
  auto m = std::make_shared<Mesh>();
  m->name = "Plane";
  addQuadFace(*m, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, size.x * 0.5f, size.y * 0.5f);
  return m;
}

std::shared_ptr<Mesh> sphere(float radius, int segments, int rings) {
  auto m = std::make_shared<Mesh>();
  m->name = "Sphere";
  std::vector<std::array<float, 5>> profile;
  for (int r = 0; r <= rings; ++r) {
    const float phi = math::kPi * static_cast<float>(r) / static_cast<float>(rings);  // 0 at the top
    const float s = std::sin(phi), c = std::cos(phi);
    profile.push_back({radius * s, radius * c, s, c, static_cast<float>(r) / static_cast<float>(rings)});
  }
  addLathe(*m, profile, segments);
  orientToNormals(*m);
  return m;
}

std::shared_ptr<Mesh> cylinder(float radius, float height, int segments) {
  auto m = std::make_shared<Mesh>();
  m->name = "Cylinder";
  const float h = height * 0.5f;
  // The side and the discs keep separate rim vertices, since their normals differ there.
  addLathe(*m, {{radius, h, 1, 0, 0}, {radius, -h, 1, 0, 1}}, segments);
  addDisc(*m, radius, h, 1, segments);
  addDisc(*m, radius, -h, -1, segments);
  orientToNormals(*m);
  return m;
}

std::shared_ptr<Mesh> capsule(float radius, float height, int segments, int capRings) {
  auto m = std::make_shared<Mesh>();
  m->name = "Capsule";
  // Half the straight part: 2 * 0.5 - 0.5 = 0.5 by default. A height below the diameter gives 0,
  // which leaves a plain sphere.
  const float body = std::max(0.0f, height * 0.5f - radius);
  std::vector<std::array<float, 5>> profile;
  const auto v = [&](float y) { return 0.5f - y / std::max(height, 1e-6f); };
  for (int r = 0; r <= capRings; ++r) {
    const float phi = 0.5f * math::kPi * static_cast<float>(r) / static_cast<float>(capRings);
    const float y = body + radius * std::cos(phi);
    profile.push_back({radius * std::sin(phi), y, std::sin(phi), std::cos(phi), v(y)});
  }
  // Both quarter turns include the equator, so the lathe joins the row at +body to the one at
  // -body: that strip is the straight side.
  for (int r = 0; r <= capRings; ++r) {
    const float phi = 0.5f * math::kPi + 0.5f * math::kPi * static_cast<float>(r) / static_cast<float>(capRings);
    const float y = -body + radius * std::cos(phi);
    profile.push_back({radius * std::sin(phi), y, std::sin(phi), std::cos(phi), v(y)});
  }
  addLathe(*m, profile, segments);
  orientToNormals(*m);
  return m;
}

std::shared_ptr<const Mesh> shared(Shape shape) {
  static std::mutex mutex;
  static std::shared_ptr<const Mesh> cache[6];
  std::lock_guard lock(mutex);
  // Indexed by enum value, so the array has to grow with Shape. The slot of None stays empty.
  auto& slot = cache[static_cast<int>(shape)];
  if (!slot) {
    switch (shape) {
      case Shape::None:
        return nullptr;
      case Shape::Box:
        slot = box();
        break;
      case Shape::Plane:
        slot = plane();
        break;
      case Shape::Sphere:
        slot = sphere();
        break;
      case Shape::Cylinder:
        slot = cylinder();
        break;
      case Shape::Capsule:
        slot = capsule();
        break;
    }
  }
  return slot;
}

}  // namespace hush::primitives
