#include "engine/render/GpuCache.h"

#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>

namespace hush::render {
namespace {

// Per-position average of the vertex normals, so that an outline hull pushed
// along them stays closed at hard edges.
std::vector<Vec3> smoothNormals(const Mesh& m) {
  struct Key {
    std::int64_t x, y, z;
    bool operator==(const Key&) const = default;
  };
  struct Hash {
    std::size_t operator()(const Key& k) const {
      return static_cast<std::size_t>(k.x * 73856093 ^ k.y * 19349663 ^ k.z * 83492791);
    }
  };
  std::unordered_map<Key, Vec3, Hash> sums;
  auto key = [](const Vec3& p) {
    return Key{std::llround(p.x * 1e4), std::llround(p.y * 1e4), std::llround(p.z * 1e4)};
  };
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    Vec3& s = sums[key(m.positions[i])];
    const Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0);
    // Faces meeting at a corner count once each even when split into many vertices.
    if (glm::dot(s, n) < 0.999f * glm::length(s) || s == Vec3(0)) s += n;
  }
  std::vector<Vec3> out(m.positions.size());
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    const Vec3 s = sums[key(m.positions[i])];
    const float len = glm::length(s);
    out[i] = len > 1e-6f ? s / len : Vec3(0, 1, 0);
  }
  return out;
}

std::vector<float> interleave(const Mesh& mesh) {
  const std::vector<Vec3> smooth = smoothNormals(mesh);
  std::vector<float> data;
  data.reserve(mesh.positions.size() * 11);
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    const Vec3 p = mesh.positions[i];
    const Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3(0, 1, 0);
    const Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0);
    const float v[11] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, smooth[i].x, smooth[i].y, smooth[i].z};
    data.insert(data.end(), v, v + 11);
  }
  return data;
}

// Linear value of each 8-bit sRGB code, and the nearest code of a linear
// value in 16-bit steps, for averaging sRGB texels where light adds up;
// and the code of each sRGB code's linear value under a square-root curve.
struct SrgbTables {
  float toLinear[256];
  std::uint8_t toRoot[256];
  std::vector<std::uint8_t> toSrgb = std::vector<std::uint8_t>(65536);
  SrgbTables() {
    for (int i = 0; i < 256; ++i) {
      const float c = static_cast<float>(i) / 255.0f;
      toLinear[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
      toRoot[i] = static_cast<std::uint8_t>(std::lround(255.0f * std::sqrt(toLinear[i])));
    }
    int code = 0;
    for (int i = 0; i < 65536; ++i) {
      const float v = static_cast<float>(i) / 65535.0f;
      while (code < 255 && v > 0.5f * (toLinear[code] + toLinear[code + 1])) ++code;
      toSrgb[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(code);
    }
  }
};

const SrgbTables& srgbTables() {
  static const SrgbTables t;
  return t;
}

// The next mip level: each texel the mean of the (up to) 2x2 texels under it.
std::vector<std::uint8_t> halve(const std::uint8_t* px, int w, int h, int channels, bool srgb, int& nw, int& nh) {
  nw = std::max(1, w / 2);
  nh = std::max(1, h / 2);
  const SrgbTables& t = srgbTables();
  const auto n = static_cast<std::size_t>(channels);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(nw) * nh * n);
  for (int y = 0; y < nh; ++y)
    for (int x = 0; x < nw; ++x) {
      const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
      const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
      const std::uint8_t* q[4] = {
          px + (static_cast<std::size_t>(y0) * w + x0) * n, px + (static_cast<std::size_t>(y0) * w + x1) * n,
          px + (static_cast<std::size_t>(y1) * w + x0) * n, px + (static_cast<std::size_t>(y1) * w + x1) * n};
      std::uint8_t* o = out.data() + (static_cast<std::size_t>(y) * nw + x) * n;
      for (int c = 0; c < channels; ++c) {
        if (srgb && c < 3 && channels == 4) {
          const float sum = t.toLinear[q[0][c]] + t.toLinear[q[1][c]] + t.toLinear[q[2][c]] + t.toLinear[q[3][c]];
          o[c] = t.toSrgb[static_cast<std::size_t>(std::lround(std::min(sum * 0.25f, 1.0f) * 65535.0f))];
        } else {
          o[c] = static_cast<std::uint8_t>((q[0][c] + q[1][c] + q[2][c] + q[3][c] + 2) / 4);
        }
      }
    }
  return out;
}

// A material level as the GPU keeps it: the square root of each texel's
// linear colour in plain 8-bit channels, alpha as it is. The lit shader
// squares what it samples. A software rasteriser decodes sRGB at each of
// the four texels a filtered sample reads, a few percent of a frame, where
// the square is one multiply; the root curve keeps dark shades at least as
// finely as sRGB does.
const std::uint8_t* rootEncoded(const std::uint8_t* px, int w, int h, std::vector<std::uint8_t>& out) {
  const std::uint8_t* toRoot = srgbTables().toRoot;
  out.assign(px, px + static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < out.size(); i += 4)
    for (std::size_t c = 0; c < 3; ++c) out[i + c] = toRoot[out[i + c]];
  return out.data();
}

// Fills the bound texture with an image and, for materials, its mip levels,
// made here rather than by the driver (a software rasteriser makes levels
// slowly, a tenth of a second for the first texture, and the program's
// first frame waits for it) as means of linear light. A one-channel image
// (coverage) is kept as one channel and read by the shaders as white with
// that alpha.
void upload(const std::uint8_t* px, int w, int h, int channels, bool material, bool sameSize) {
  const bool coverage = channels == 1;
  const GLenum format = coverage ? GL_R8 : GL_RGBA8;
  const GLenum layout = coverage ? GL_RED : GL_RGBA;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> level, encoded;
  for (int i = 0;; ++i) {
    const std::uint8_t* texels = material && channels == 4 ? rootEncoded(px, w, h, encoded) : px;
    if (sameSize)
      glTexSubImage2D(GL_TEXTURE_2D, i, 0, 0, w, h, layout, GL_UNSIGNED_BYTE, texels);
    else
      glTexImage2D(GL_TEXTURE_2D, i, format, w, h, 0, layout, GL_UNSIGNED_BYTE, texels);
    if (!material || (w == 1 && h == 1)) break;
    int nw = 0, nh = 0;
    level = halve(px, w, h, channels, material, nw, nh);
    px = level.data();
    w = nw;
    h = nh;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, material ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, material ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Nearest mip level: trilinear costs a software rasteriser dearly for little gain here.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, material ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  const GLint swizzle[4] = {coverage ? GL_ONE : GL_RED, coverage ? GL_ONE : GL_GREEN, coverage ? GL_ONE : GL_BLUE,
                            coverage ? GL_RED : GL_ALPHA};
  // One at a time: GLES 3.0 has no call that sets all four.
  const GLenum swizzleOf[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A};
  for (int c = 0; c < 4; ++c) glTexParameteri(GL_TEXTURE_2D, swizzleOf[c], swizzle[c]);
}

}  // namespace

GpuCache::GpuCache() {
  // One white texel, sampled nearest: what stands in for a missing image
  // looks the same under any filter and as either kind of texture, and a
  // software rasteriser fetches one texel where a filtered sample weighs
  // four and picks a mip level. That is a twentieth of a frame in rooms of
  // plain painted furniture. It costs the rasteriser one more compiled
  // shader per program drawn with it.
  const std::uint8_t px[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GpuCache::~GpuCache() {
  for (auto& [id, m] : meshes_) release(m);
  for (auto& [id, t] : textures_) glDeleteTextures(1, &t.tex);
  glDeleteTextures(1, &white_);
}

void GpuCache::release(GpuMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
}

const GpuMesh* GpuCache::meshFor(const std::shared_ptr<const Mesh>& mesh) {
  if (!mesh || mesh->positions.empty() || mesh->indices.empty()) return nullptr;
  auto it = meshes_.find(mesh->id());
  if (it != meshes_.end()) return &it->second;
  GpuMesh g;
  g.source = mesh;
  g.meshId = mesh->id();
  const std::vector<float> data = interleave(*mesh);
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &g.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * 4), mesh->indices.data(),
               GL_STATIC_DRAW);
  const GLsizei stride = 11 * sizeof(float);
  const int sizes[4] = {3, 3, 2, 3};
  std::size_t offset = 0;
  for (GLuint a = 0; a < 4; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    offset += static_cast<std::size_t>(sizes[a]) * sizeof(float);
  }
  glBindVertexArray(0);
  g.parts = mesh->submeshes;
  if (g.parts.empty()) g.parts.push_back({0, static_cast<std::uint32_t>(mesh->indices.size()), -1});
  g.materials = mesh->materials;
  const MeshBounds b = mesh->bounds();
  g.center = (b.min + b.max) * 0.5f;
  g.radius = glm::length(b.max - b.min) * 0.5f;
  g.halfSize = (b.max - b.min) * 0.5f;
  g.triangles = static_cast<int>(mesh->triangleCount());
  return &meshes_.emplace(mesh->id(), std::move(g)).first->second;
}

unsigned GpuCache::textureFor(const std::shared_ptr<const Image>& img, bool srgb) {
  if (!img || img->width() <= 0 || img->height() <= 0) return white_;
  const std::uint64_t key = img->id() * 2 + (srgb ? 1 : 0);
  // Before the pixels are looked at: a material image may have let go of them.
  if (auto it = textures_.find(key); it != textures_.end() && it->second.version == img->version())
    return it->second.tex;
  if (img->pixels().size() < static_cast<std::size_t>(img->width()) * img->height() * img->channels())
    return white_;
  GpuTexture& t = textures_[key];
  const bool fresh = !t.tex;
  if (fresh) glGenTextures(1, &t.tex);
  glBindTexture(GL_TEXTURE_2D, t.tex);
  upload(img->pixels().data(), img->width(), img->height(), img->channels(), srgb,
         !fresh && t.width == img->width() && t.height == img->height() && t.channels == img->channels());
  t.version = img->version();
  t.width = img->width();
  t.height = img->height();
  t.channels = img->channels();
  t.source = img;
  // Only the GPU reads a material's texture; its file has the pixels again
  // should another context need them.
  if (srgb) img->releasePixels();
  return t.tex;
}

void GpuCache::collectGarbage() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      release(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.tex);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

StreamBuffers::StreamBuffers() {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
}

StreamBuffers::~StreamBuffers() {
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
}

void StreamBuffers::bind() const {
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
}

void StreamBuffers::upload(const void* vertices, std::size_t vertexBytes, const std::uint32_t* indices,
                           std::size_t indexCount) {
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * 4), indices, GL_STREAM_DRAW);
}

int drawSubmeshes(const GpuMesh& m) {
  for (const Submesh& s : m.parts)
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::size_t>(s.firstIndex) * 4));
  return static_cast<int>(m.parts.size());
}

}  // namespace hush::render
