#pragma once
// The GPU copies of the meshes and images the renderer has drawn, made on
// first use, updated when an image changes and dropped when their source is
// gone. Needs the GL context current.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/level/Image.h"
#include "engine/level/Mesh.h"
#include "engine/math/Math.h"

namespace hush::render {

struct GpuMesh {
  unsigned vao = 0, vbo = 0, ibo = 0;
  std::weak_ptr<const Mesh> source;
  std::uint64_t meshId = 0;  // the source's id: a new pose is a new mesh
  std::vector<Submesh> parts;
  std::vector<MeshMaterial> materials;
  Vec3 center{0};
  float radius = 0.0f;
  Vec3 halfSize{0};  // of the local bounding box, around center
  int triangles = 0;
};

class GpuCache {
 public:
  GpuCache();
  ~GpuCache();
  GpuCache(const GpuCache&) = delete;
  GpuCache& operator=(const GpuCache&) = delete;

  // Null for a mesh with nothing to draw. Vertex attributes: 0 position,
  // 1 normal, 2 uv, 3 normal smoothed across hard edges (for outlines).
  const GpuMesh* meshFor(const std::shared_ptr<const Mesh>& mesh);
  // Material textures (sRGB images) repeat and mipmap, and hold the square
  // root of their linear colour, which the lit shader squares; interface
  // images clamp and are sampled as they are.
  // One-channel images sample as white with the channel as alpha.
  // A missing or malformed image gives a white texture.
  unsigned textureFor(const std::shared_ptr<const Image>& image, bool srgb);
  // Drops copies whose mesh or image is gone.
  void collectGarbage();

 private:
  struct GpuTexture {
    unsigned tex = 0;
    std::uint64_t version = 0;
    int width = 0, height = 0, channels = 4;
    std::weak_ptr<const Image> source;
  };
  static void release(GpuMesh& m);

  std::unordered_map<std::uint64_t, GpuMesh> meshes_;
  std::unordered_map<std::uint64_t, GpuTexture> textures_;
  unsigned white_ = 0;  // for a missing image, of either kind
};

// A vertex array whose buffers are refilled for every draw (particles, the
// interface). bind() binds all three; the caller sets the attributes.
class StreamBuffers {
 public:
  StreamBuffers();
  ~StreamBuffers();
  StreamBuffers(const StreamBuffers&) = delete;
  StreamBuffers& operator=(const StreamBuffers&) = delete;
  void bind() const;
  // Fills the bound buffers.
  static void upload(const void* vertices, std::size_t vertexBytes, const std::uint32_t* indices,
                     std::size_t indexCount);

 private:
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
};

// Issues one draw per submesh of a bound mesh; returns the draws made.
int drawSubmeshes(const GpuMesh& mesh);

}  // namespace hush::render
