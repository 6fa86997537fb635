#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/GlProgram.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderSettings.h"

namespace hush::render {
namespace {

float srgbToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
Vec3 linear(const Color& c) { return {srgbToLinear(c.r), srgbToLinear(c.g), srgbToLinear(c.b)}; }

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::weak_ptr<const Mesh> source;
  std::vector<Submesh> parts;
  std::vector<MeshMaterial> materials;
  Vec3 center{0};
  float radius = 0.0f;
  Vec3 halfSize{0};  // of the local bounding box, around center
  int triangles = 0;
};

struct GpuTexture {
  GLuint tex = 0;
  std::uint64_t version = 0;
  int width = 0, height = 0;
  std::weak_ptr<const Image> source;
};

struct FrameLight {
  int type = 1;
  Vec3 position{0};
  Vec3 direction{0, 0, 1};
  float range = 10.0f;
  Vec3 color{1};
  float cosOuter = 0.0f, cosInner = 1.0f;
  bool shadow = false;
};

struct DrawItem {
  const GpuMesh* mesh;
  const MeshRenderer* renderer;
  Mat4 model;
  glm::mat3 normalMat;
  Vec3 center;
  float radius;
  float distance;
  bool mirrored;
};

struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& m) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
    for (Vec4& p : planes) p /= glm::length(Vec3(p));
  }
  bool sees(const Vec3& c, float r) const {
    for (const Vec4& p : planes)
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

// Distance from a point to a drawn mesh's bounding box, oriented and scaled
// with the object; 0 inside. Transforms with shear (non-orthogonal axes) get
// 0, which keeps every light.
float boxDistance(const DrawItem& it, const Vec3& p) {
  const Vec3 d = p - it.center;
  Vec3 axes[3];
  float outside2 = 0.0f;
  for (int k = 0; k < 3; ++k) {
    const Vec3 column(it.model[k]);
    const float len = glm::length(column);
    if (len < 1e-8f) return 0.0f;
    axes[k] = column / len;
    const float along = std::abs(glm::dot(d, axes[k]));
    const float half = it.mesh->halfSize[k] * len;
    if (along > half) outside2 += (along - half) * (along - half);
  }
  for (int k = 0; k < 3; ++k)
    if (std::abs(glm::dot(axes[k], axes[(k + 1) % 3])) > 1e-3f) return 0.0f;
  return std::sqrt(outside2);
}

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

}  // namespace

struct Renderer::Impl {
  bool gles;
  GlProgram depth, outline, particle, ui, worldUi;
  const std::vector<ui::WorldUiList>* worldUiLists = nullptr;
  struct LitProgram {
    std::unique_ptr<GlProgram> program;
    GLint model, normalMat, viewProj, shadowMatrix, tiling, baseColor, emission, specular, shininess, tex, ambient,
        cameraPos, fogColor, fogDensity, lightPos, lightDir, lightColor, lightCone, spotPos, spotDir, spotColor,
        spotCone, shadowMap;
    std::uint64_t frameSet = 0;  // frame whose scene-wide uniforms it holds
  };
  LitProgram lits[2][2][kMaxLitLights + 1];  // [point lights only][shadowed spot][lights]
  std::unordered_map<std::uint64_t, GpuMesh> meshes;
  std::unordered_map<std::uint64_t, GpuTexture> textures;
  GLuint white = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  int shadowMapSizeWanted = 1024;
  float renderScale = 1.0f;
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0, sceneTarget = 0;
  int sceneWidth = 0, sceneHeight = 0;
  GLuint dynVao = 0, dynVbo = 0, dynIbo = 0;  // particles and UI
  Stats stats;
  std::uint64_t frame = 0;

  explicit Impl(bool es)
      : gles(es),
        depth(shaderSource("depth"), es),
        outline(shaderSource("outline"), es),
        particle(shaderSource("particle"), es),
        ui(shaderSource("ui"), es),
        worldUi(shaderSource("worldui"), es) {
    const std::uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenVertexArrays(1, &dynVao);
    glGenBuffers(1, &dynVbo);
    glGenBuffers(1, &dynIbo);
  }

  ~Impl() {
    for (auto& [id, m] : meshes) releaseMesh(m);
    for (auto& [id, t] : textures) glDeleteTextures(1, &t.tex);
    glDeleteTextures(1, &white);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (sceneFbo) {
      glDeleteFramebuffers(1, &sceneFbo);
      glDeleteTextures(1, &sceneColor);
      glDeleteRenderbuffers(1, &sceneDepth);
    }
    glDeleteVertexArrays(1, &dynVao);
    glDeleteBuffers(1, &dynVbo);
    glDeleteBuffers(1, &dynIbo);
  }

  LitProgram& litFor(int lights, bool shadow, bool pointsOnly) {
    pointsOnly = pointsOnly && lights > 0;
    LitProgram& lp = lits[pointsOnly ? 1 : 0][shadow ? 1 : 0][lights];
    if (lp.program) return lp;
    lp.program = std::make_unique<GlProgram>(shaderSource("lit"), gles, litVariant(lights, shadow, pointsOnly));
    const GLuint p = lp.program->id();
    auto loc = [p](const char* name) { return glGetUniformLocation(p, name); };
    lp.model = loc("uModel");
    lp.normalMat = loc("uNormalMat");
    lp.viewProj = loc("uViewProj");
    lp.shadowMatrix = loc("uShadowMatrix");
    lp.tiling = loc("uTiling");
    lp.baseColor = loc("uBaseColor");
    lp.emission = loc("uEmission");
    lp.specular = loc("uSpecular");
    lp.shininess = loc("uShininess");
    lp.tex = loc("uTex");
    lp.ambient = loc("uAmbient");
    lp.cameraPos = loc("uCameraPos");
    lp.fogColor = loc("uFogColor");
    lp.fogDensity = loc("uFogDensity");
    lp.lightPos = loc("uLightPos");
    lp.lightDir = loc("uLightDir");
    lp.lightColor = loc("uLightColor");
    lp.lightCone = loc("uLightCone");
    lp.spotPos = loc("uSpotPos");
    lp.spotDir = loc("uSpotDir");
    lp.spotColor = loc("uSpotColor");
    lp.spotCone = loc("uSpotCone");
    lp.shadowMap = loc("uShadowMap");
    return lp;
  }

  static void releaseMesh(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }

  const GpuMesh* meshFor(const std::shared_ptr<const Mesh>& mesh) {
    if (!mesh || mesh->positions.empty() || mesh->indices.empty()) return nullptr;
    auto it = meshes.find(mesh->id());
    if (it != meshes.end()) return &it->second;
    GpuMesh g;
    g.source = mesh;
    const std::vector<Vec3> smooth = smoothNormals(*mesh);
    std::vector<float> data;
    data.reserve(mesh->positions.size() * 11);
    for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
      const Vec3 p = mesh->positions[i];
      const Vec3 n = i < mesh->normals.size() ? mesh->normals[i] : Vec3(0, 1, 0);
      const Vec2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vec2(0);
      const float v[11] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, smooth[i].x, smooth[i].y, smooth[i].z};
      data.insert(data.end(), v, v + 11);
    }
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
    return &meshes.emplace(mesh->id(), std::move(g)).first->second;
  }

  GLuint textureFor(const std::shared_ptr<const Image>& img, bool srgb) {
    if (!img || img->width() <= 0 || img->height() <= 0 ||
        img->pixels().size() < static_cast<std::size_t>(img->width()) * img->height() * 4)
      return white;
    const std::uint64_t key = img->id() * 2 + (srgb ? 1 : 0);
    GpuTexture& t = textures[key];
    if (t.tex && t.version == img->version()) return t.tex;
    const bool fresh = !t.tex;
    if (fresh) glGenTextures(1, &t.tex);
    glBindTexture(GL_TEXTURE_2D, t.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (fresh || t.width != img->width() || t.height != img->height()) {
      glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, img->width(), img->height(), 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, img->pixels().data());
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, img->width(), img->height(), GL_RGBA, GL_UNSIGNED_BYTE,
                      img->pixels().data());
    }
    // Material textures repeat and mipmap; interface images are drawn near 1:1.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, srgb ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, srgb ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (srgb) {
      glGenerateMipmap(GL_TEXTURE_2D);
      // Nearest mip level: trilinear costs a software rasteriser dearly for little gain here.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    } else {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    t.version = img->version();
    t.width = img->width();
    t.height = img->height();
    t.source = img;
    return t.tex;
  }

  // Drops GPU copies whose mesh or image is gone.
  void collectGarbage() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.source.expired()) {
        releaseMesh(it->second);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (it->second.source.expired()) {
        glDeleteTextures(1, &it->second.tex);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }

  void ensureShadowMap(int size) {
    if (shadowTex && shadowSize == size) return;
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
    shadowSize = size;
  }

  void drawParts(const GpuMesh& m) {
    for (const Submesh& s : m.parts) {
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<std::size_t>(s.firstIndex) * 4));
      ++stats.drawCalls;
    }
  }

  void ensureSceneTarget(int width, int height);
  void drawSceneTexture(int width, int height, int sw, int sh);
  void bindUiVertices(const ui::UiVertex* verts, std::size_t vertexCount, const std::uint32_t* indices,
                      std::size_t indexCount);
  void render(const World& world, int width, int height, const std::vector<const ui::UiDrawList*>& uiLists);
  void renderScene(const World& world, const Camera& camera, int width, int height);
  void drawParticles(const World& world, const Camera& camera, const Mat4& viewProj);
  void drawUi(const ui::UiDrawList& list, int width, int height);
  void drawWorldUi(const Mat4& viewProj);
  void drawUiCommands(const ui::UiDrawList& list, int height);
};

void Renderer::Impl::ensureSceneTarget(int width, int height) {
  if (sceneFbo && sceneWidth == width && sceneHeight == height) return;
  if (!sceneFbo) {
    glGenFramebuffers(1, &sceneFbo);
    glGenTextures(1, &sceneColor);
    glGenRenderbuffers(1, &sceneDepth);
  }
  glBindTexture(GL_TEXTURE_2D, sceneColor);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
  sceneWidth = width;
  sceneHeight = height;
}

// Stretches the corner of the scene texture that holds the 3D view over the
// screen. A textured quad: software GL scales a blit far more slowly.
void Renderer::Impl::drawSceneTexture(int width, int height, int sw, int sh) {
  const float u = static_cast<float>(sw) / static_cast<float>(sceneWidth);
  const float v = static_cast<float>(sh) / static_cast<float>(sceneHeight);
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  const ui::UiVertex quad[4] = {{{0, 0}, {0, v}, {1, 1, 1, 1}},
                                {{w, 0}, {u, v}, {1, 1, 1, 1}},
                                {{w, h}, {u, 0}, {1, 1, 1, 1}},
                                {{0, h}, {0, 0}, {1, 1, 1, 1}}};
  const std::uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glUseProgram(ui.id());
  glUniform2f(ui.uniform("uScreen"), w, h);
  glUniform1i(ui.uniform("uTex"), 0);
  bindUiVertices(quad, 4, idx, 6);
  glBindTexture(GL_TEXTURE_2D, sceneColor);
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
}

void Renderer::Impl::bindUiVertices(const ui::UiVertex* verts, std::size_t vertexCount, const std::uint32_t* indices,
                                    std::size_t indexCount) {
  glBindVertexArray(dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynIbo);
  static_assert(sizeof(ui::UiVertex) == 8 * sizeof(float));
  const GLsizei stride = sizeof(ui::UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ui::UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ui::UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ui::UiVertex, color)));
  glDisableVertexAttribArray(3);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(ui::UiVertex)), verts, GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * 4), indices, GL_STREAM_DRAW);
}

void Renderer::Impl::render(const World& world, int width, int height,
                            const std::vector<const ui::UiDrawList*>& uiLists) {
  stats = {};
  if (++frame % 120 == 0) collectGarbage();
  // Below full scale the 3D view is drawn into a corner of an offscreen
  // target and stretched over the screen; the interface stays sharp.
  const float scale = std::clamp(renderScale, 0.25f, 1.0f);
  int sw = width, sh = height;
  sceneTarget = 0;
  if (scale < 0.999f) {
    ensureSceneTarget(width, height);
    sceneTarget = sceneFbo;
    sw = std::max(1, static_cast<int>(std::lround(width * scale)));
    sh = std::max(1, static_cast<int>(std::lround(height * scale)));
  }
  stats.sceneWidth = sw;
  stats.sceneHeight = sh;
  glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
  glViewport(0, 0, sw, sh);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  const Camera* camera = Camera::viewCamera(world);
  if (camera) {
    const Color bg = camera->backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
  } else {
    glClearColor(0, 0, 0, 1);
  }
  glClearStencil(0);
  if (sceneTarget) {
    // Only the corner in use.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, sw, sh);
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  if (camera) renderScene(world, *camera, sw, sh);
  if (sceneTarget) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    drawSceneTexture(width, height, sw, sh);
  }
  for (const ui::UiDrawList* list : uiLists)
    if (list) drawUi(*list, width, height);
  glBindVertexArray(0);
}

void Renderer::Impl::renderScene(const World& world, const Camera& camera, int width, int height) {
  const Mat4 view = camera.viewMatrix();
  // The camera's own aspect reads the world's screen; the target size wins here.
  const Mat4 proj = glm::perspectiveLH_NO(camera.fieldOfView * math::kDegToRad,
                                          static_cast<float>(width) / static_cast<float>(std::max(height, 1)),
                                          camera.nearClip, camera.farClip);
  const Mat4 viewProj = proj * view;
  const Frustum frustum(viewProj);
  const Vec3 camPos = camera.transform().position();

  // Scene settings.
  Vec3 ambient = linear({0.1f, 0.1f, 0.1f, 1});
  Vec3 fogColor{0};
  float fogDensity = 0.0f;
  if (const RenderSettings* s = world.findComponent<RenderSettings>(); s && s->enabled()) {
    ambient = linear(s->ambientColor) * s->ambientIntensity;
    if (s->fog) {
      fogColor = linear(s->fogColor);
      fogDensity = std::max(0.0f, s->fogDensity);
    }
  }

  // Lights.
  std::vector<FrameLight> lights;
  int shadowIndex = -1;
  Mat4 shadowViewProj(1.0f);
  for (const Light* l : world.findComponents<Light>()) {
    if (!l->enabled() || l->intensity <= 0.0f) continue;
    FrameLight f;
    f.type = l->type == LightType::Directional ? 0 : l->type == LightType::Point ? 1 : 2;
    f.position = l->transform().position();
    f.direction = glm::normalize(l->transform().forward());
    f.range = std::max(l->range, 0.01f);
    f.color = linear(l->color) * l->intensity;
    const float half = 0.5f * std::clamp(l->spotAngle, 1.0f, 179.0f) * math::kDegToRad;
    f.cosOuter = std::cos(half);
    f.cosInner = std::cos(half * (1.0f - std::clamp(l->spotSoftness, 0.01f, 1.0f)));
    if (f.type == 2 && l->shadows && shadowIndex < 0) {
      f.shadow = true;
      shadowIndex = static_cast<int>(lights.size());
      const Mat4 lview = glm::inverse(math::trs(f.position, l->transform().rotation(), Vec3(1)));
      shadowViewProj = glm::perspectiveLH_NO(2.0f * half + 0.05f, 1.0f, 0.05f, f.range) * lview;
    }
    lights.push_back(f);
  }
  stats.lights = static_cast<int>(lights.size());

  // Visible renderers, nearest first so early depth rejection saves shading.
  std::vector<DrawItem> items;
  std::vector<DrawItem> casters;
  const Frustum shadowFrustum(shadowViewProj);
  for (const MeshRenderer* r : world.findComponents<MeshRenderer>()) {
    if (!r->enabled()) continue;
    const GpuMesh* g = meshFor(r->drawnMesh());
    if (!g) continue;
    const Mat4& model = r->transform().localToWorld();
    const Vec3 c = Vec3(model * Vec4(g->center, 1.0f));
    const float scale =
        std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    const float radius = g->radius * scale;
    const glm::mat3 m3(model);
    DrawItem item{
        g, r, model, glm::transpose(glm::inverse(m3)), c, radius, glm::length(c - camPos), glm::determinant(m3) < 0.0f};
    if (shadowIndex >= 0 && r->castShadows && shadowFrustum.sees(c, radius)) casters.push_back(item);
    if (frustum.sees(c, radius)) items.push_back(item);
  }
  std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) { return a.distance < b.distance; });

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);

  // Shadow map of the shadowed spot light.
  // The shadow map shrinks with the 3D view, keeping its texels about as big on screen.
  int mapSize = 64;
  while (mapSize * 2 <= static_cast<int>(static_cast<float>(shadowMapSizeWanted) * std::min(1.0f, renderScale) + 0.5f))
    mapSize *= 2;
  ensureShadowMap(mapSize);
  if (shadowIndex >= 0) {
    stats.shadowMap = true;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(depth.id());
    glUniformMatrix4fv(depth.uniform("uViewProj"), 1, GL_FALSE, &shadowViewProj[0][0]);
    const GLint modelLoc = depth.uniform("uModel");
    glDisable(GL_CULL_FACE);
    for (const DrawItem& it : casters) {
      glUniformMatrix4fv(modelLoc, 1, GL_FALSE, &it.model[0][0]);
      glBindVertexArray(it.mesh->vao);
      drawParts(*it.mesh);
    }
    glEnable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
    glViewport(0, 0, width, height);
  }

  // Lit pass.
  const Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
  const Mat4 shadowMatrix = bias * shadowViewProj;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  glActiveTexture(GL_TEXTURE0);
  const FrameLight* spot = shadowIndex >= 0 ? &lights[static_cast<std::size_t>(shadowIndex)] : nullptr;

  auto reaches = [](const FrameLight& l, const DrawItem& it) {
    if (l.type == 0) return true;
    const Vec3 d = it.center - l.position;
    const float dist = glm::length(d);
    if (dist > l.range + it.radius) return false;
    // Long walls and floors have bounding spheres far bigger than they are:
    // measure to the oriented box instead, so each pays only for the lights
    // that reach it (a light adds nothing beyond its range).
    if (boxDistance(it, l.position) > l.range) return false;
    if (l.type == 2 && dist > it.radius) {
      const float angleToCenter = std::acos(std::clamp(glm::dot(d / dist, l.direction), -1.0f, 1.0f));
      const float slack = std::asin(std::clamp(it.radius / dist, 0.0f, 1.0f));
      if (angleToCenter - slack > std::acos(l.cosOuter)) return false;
    }
    return true;
  };

  LitProgram* current = nullptr;
  std::vector<int> chosen;
  std::vector<int> lastChosen{-1};
  for (const DrawItem& it : items) {
    // The lights that can reach this object, the strongest first when too many.
    chosen.clear();
    for (int i = 0; i < static_cast<int>(lights.size()); ++i)
      if (i != shadowIndex && reaches(lights[static_cast<std::size_t>(i)], it)) chosen.push_back(i);
    if (chosen.size() > static_cast<std::size_t>(kMaxLitLights)) {
      auto weight = [&](int i) {
        const FrameLight& l = lights[static_cast<std::size_t>(i)];
        if (l.type == 0) return 1e9f;
        const float d = glm::length(it.center - l.position) / l.range;
        return (l.color.x + l.color.y + l.color.z) / (1.0f + 25.0f * d * d);
      };
      std::stable_sort(chosen.begin(), chosen.end(), [&](int a, int b) { return weight(a) > weight(b); });
      chosen.resize(kMaxLitLights);
    }
    const bool withSpot = spot && reaches(*spot, it);
    const bool pointsOnly =
        std::all_of(chosen.begin(), chosen.end(), [&](int i) { return lights[static_cast<std::size_t>(i)].type == 1; });
    LitProgram& lp = litFor(static_cast<int>(chosen.size()), withSpot, pointsOnly);
    if (&lp != current) {
      current = &lp;
      glUseProgram(lp.program->id());
      lastChosen = {-1};
      if (lp.frameSet != frame) {
        lp.frameSet = frame;
        glUniformMatrix4fv(lp.viewProj, 1, GL_FALSE, &viewProj[0][0]);
        glUniformMatrix4fv(lp.shadowMatrix, 1, GL_FALSE, &shadowMatrix[0][0]);
        glUniform3fv(lp.ambient, 1, &ambient.x);
        glUniform3fv(lp.cameraPos, 1, &camPos.x);
        glUniform3fv(lp.fogColor, 1, &fogColor.x);
        glUniform1f(lp.fogDensity, fogDensity);
        glUniform1i(lp.tex, 0);
        glUniform1i(lp.shadowMap, 1);
        if (spot) {
          glUniform4f(lp.spotPos, spot->position.x, spot->position.y, spot->position.z, 1.0f / spot->range);
          glUniform3fv(lp.spotDir, 1, &spot->direction.x);
          glUniform3fv(lp.spotColor, 1, &spot->color.x);
          glUniform2f(lp.spotCone, spot->cosOuter, spot->cosInner);
        }
      }
    }
    if (chosen != lastChosen && !chosen.empty()) {
      Vec4 pos[kMaxLitLights], dir[kMaxLitLights];
      Vec3 col[kMaxLitLights];
      Vec2 cone[kMaxLitLights];
      for (std::size_t k = 0; k < chosen.size(); ++k) {
        const FrameLight& l = lights[static_cast<std::size_t>(chosen[k])];
        // Written so the shader needs no branch per kind of light.
        pos[k] = l.type == 0 ? Vec4(-l.direction, 0.0f) : Vec4(l.position, 1.0f);
        dir[k] = Vec4(l.direction, l.type == 0 ? 0.0f : 1.0f / l.range);
        col[k] = l.color;
        cone[k] = l.type == 2 ? Vec2(l.cosOuter, l.cosInner) : Vec2(-3.0f, -2.0f);
      }
      const auto n = static_cast<GLsizei>(chosen.size());
      glUniform4fv(lp.lightPos, n, &pos[0].x);
      glUniform4fv(lp.lightDir, n, &dir[0].x);
      glUniform3fv(lp.lightColor, n, &col[0].x);
      glUniform2fv(lp.lightCone, n, &cone[0].x);
    }
    lastChosen = chosen;

    const Material& mat = it.renderer->material;
    glUniformMatrix4fv(lp.model, 1, GL_FALSE, &it.model[0][0]);
    glUniformMatrix3fv(lp.normalMat, 1, GL_FALSE, &it.normalMat[0][0]);
    glUniform2f(lp.tiling, mat.tiling.x, mat.tiling.y);
    glUniform1f(lp.specular, std::max(0.0f, mat.specular));
    glUniform1f(lp.shininess, std::exp2(10.0f * std::clamp(mat.smoothness, 0.0f, 1.0f) + 1.0f));
    glFrontFace(it.mirrored ? GL_CW : GL_CCW);
    glBindVertexArray(it.mesh->vao);
    for (const Submesh& s : it.mesh->parts) {
      const MeshMaterial* own = s.material >= 0 && s.material < static_cast<int>(it.mesh->materials.size())
                                    ? &it.mesh->materials[static_cast<std::size_t>(s.material)]
                                    : nullptr;
      Vec3 base = linear(mat.baseColor);
      float alpha = mat.baseColor.a;
      Vec3 emission = linear(mat.emission) * mat.emissionIntensity;
      std::shared_ptr<const Image> tex = mat.texture;
      if (own) {
        base *= linear(own->baseColor);
        alpha *= own->baseColor.a;
        emission += linear(own->emission);
        if (!tex) tex = own->texture;
      }
      glUniform4f(lp.baseColor, base.x, base.y, base.z, alpha);
      glUniform3fv(lp.emission, 1, &emission.x);
      glBindTexture(GL_TEXTURE_2D, textureFor(tex, true));
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<std::size_t>(s.firstIndex) * 4));
      ++stats.drawCalls;
      stats.triangles += static_cast<int>(s.indexCount / 3);
    }
  }
  glFrontFace(GL_CCW);

  // Outlines: mark each outlined object's silhouette in the stencil buffer,
  // then draw its hull, pushed out on screen, only outside that silhouette.
  const auto outlines = world.findComponents<Outline>();
  int stencilRef = 0;
  for (const Outline* o : outlines) {
    if (!o->enabled() || o->width <= 0.0f) continue;
    std::vector<DrawItem> parts;
    for (const MeshRenderer* r : o->object().getComponentsInChildren<MeshRenderer>()) {
      if (!r->enabled()) continue;
      if (const GpuMesh* g = meshFor(r->drawnMesh())) {
        const Mat4& model = r->transform().localToWorld();
        parts.push_back({g, r, model, glm::transpose(glm::inverse(glm::mat3(model))), Vec3(0), 0, 0,
                         glm::determinant(glm::mat3(model)) < 0.0f});
      }
    }
    if (parts.empty()) continue;
    if (++stencilRef > 255) {
      glStencilMask(0xFF);
      glClear(GL_STENCIL_BUFFER_BIT);
      stencilRef = 1;
    }
    glEnable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glStencilMask(0xFF);
    glStencilFunc(GL_ALWAYS, stencilRef, 0xFF);
    glStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(depth.id());
    glUniformMatrix4fv(depth.uniform("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
    for (const DrawItem& p : parts) {
      glUniformMatrix4fv(depth.uniform("uModel"), 1, GL_FALSE, &p.model[0][0]);
      glBindVertexArray(p.mesh->vao);
      drawParts(*p.mesh);
    }
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_NOTEQUAL, stencilRef, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glUseProgram(outline.id());
    glUniformMatrix4fv(outline.uniform("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
    glUniform2f(outline.uniform("uViewport"), static_cast<float>(width), static_cast<float>(height));
    glUniform1f(outline.uniform("uWidth"), o->width * static_cast<float>(height) / 1080.0f);
    glUniform4f(outline.uniform("uColor"), o->color.r, o->color.g, o->color.b, 1.0f);
    for (const DrawItem& p : parts) {
      glUniformMatrix4fv(outline.uniform("uModel"), 1, GL_FALSE, &p.model[0][0]);
      glUniformMatrix3fv(outline.uniform("uNormalMat"), 1, GL_FALSE, &p.normalMat[0][0]);
      glBindVertexArray(p.mesh->vao);
      drawParts(*p.mesh);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_CULL_FACE);
  }

  drawParticles(world, camera, viewProj);
  drawWorldUi(viewProj);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
}

void Renderer::Impl::drawParticles(const World& world, const Camera& camera, const Mat4& viewProj) {
  struct Batch {
    const ParticleEmitter* emitter;
    float distance;
  };
  std::vector<Batch> batches;
  const Vec3 camPos = camera.transform().position();
  for (const ParticleEmitter* e : world.findComponents<ParticleEmitter>())
    if (e->enabled() && !e->particles().empty())
      batches.push_back({e, glm::length(e->transform().position() - camPos)});
  if (batches.empty()) return;
  std::sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) { return a.distance > b.distance; });
  const Vec3 right = camera.transform().right(), up = camera.transform().up();
  glUseProgram(particle.id());
  glUniformMatrix4fv(particle.uniform("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
  glUniform1i(particle.uniform("uTex"), 0);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynIbo);
  const GLsizei stride = 9 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
  glDisableVertexAttribArray(3);
  std::vector<float> verts;
  std::vector<std::uint32_t> idx;
  for (const Batch& b : batches) {
    const ParticleEmitter& e = *b.emitter;
    verts.clear();
    idx.clear();
    for (const ParticleEmitter::Particle& p : e.particles()) {
      const float t = std::clamp(p.age / std::max(p.lifetime, 1e-4f), 0.0f, 1.0f);
      const float size = math::lerp(e.startSize, e.endSize, t) * 0.5f;
      const Color c = math::lerp(e.startColor, e.endColor, t);
      const auto base = static_cast<std::uint32_t>(verts.size() / 9);
      const Vec3 corners[4] = {p.position - (right + up) * size, p.position + (right - up) * size,
                               p.position + (right + up) * size, p.position + (up - right) * size};
      const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
      for (int k = 0; k < 4; ++k) {
        const float v[9] = {corners[k].x, corners[k].y, corners[k].z, uvs[k].x, uvs[k].y, c.r, c.g, c.b, c.a};
        verts.insert(verts.end(), v, v + 9);
      }
      for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + k);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(float)), verts.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STREAM_DRAW);
    if (e.additive)
      glBlendFunc(GL_ONE, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUniform1f(particle.uniform("uSoftSpot"), e.texture ? 0.0f : 1.0f);
    glUniform1f(particle.uniform("uAdditive"), e.additive ? 1.0f : 0.0f);
    glBindTexture(GL_TEXTURE_2D, textureFor(e.texture, false));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(idx.size()), GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void Renderer::Impl::drawUi(const ui::UiDrawList& list, int width, int height) {
  if (list.commands.empty() || list.vertices.empty() || list.indices.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Straight alpha colours; the framebuffer's alpha keeps coverage.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(ui.id());
  glUniform2f(ui.uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
  glUniform1i(ui.uniform("uTex"), 0);
  drawUiCommands(list, height);
  glDisable(GL_BLEND);
}

void Renderer::Impl::drawWorldUi(const Mat4& viewProj) {
  if (!worldUiLists) return;
  // Tested against the scene's depth but not written: labels never hide each other's edges.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(worldUi.id());
  glUniform1i(worldUi.uniform("uTex"), 0);
  for (const ui::WorldUiList& w : *worldUiLists) {
    if (w.list.commands.empty() || w.list.vertices.empty() || w.list.indices.empty()) continue;
    const Mat4 mvp = viewProj * w.localToWorld;
    glUniformMatrix4fv(worldUi.uniform("uMvp"), 1, GL_FALSE, &mvp[0][0]);
    drawUiCommands(w.list, 0);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// The list's commands with the current program; clip rectangles are screen
// pixels and only apply when height (the screen's) is given.
void Renderer::Impl::drawUiCommands(const ui::UiDrawList& list, int height) {
  bindUiVertices(list.vertices.data(), list.vertices.size(), list.indices.data(), list.indices.size());
  for (const ui::UiDrawCommand& cmd : list.commands) {
    if (cmd.indexCount == 0 || cmd.firstIndex + cmd.indexCount > list.indices.size()) continue;
    // Fully transparent elements (touch areas) cost fill and show nothing.
    bool visible = false;
    for (std::uint32_t i = cmd.firstIndex; i < cmd.firstIndex + cmd.indexCount && !visible; ++i) {
      const std::uint32_t v = list.indices[i];
      visible = v < list.vertices.size() && list.vertices[v].color.a > 0.5f / 255.0f;
    }
    if (!visible) continue;
    if (height > 0 && cmd.clip && cmd.clipRect.z > 0 && cmd.clipRect.w > 0) {
      glEnable(GL_SCISSOR_TEST);
      const int x = static_cast<int>(std::floor(cmd.clipRect.x));
      const int y = static_cast<int>(std::floor(cmd.clipRect.y));
      const int w = static_cast<int>(std::ceil(cmd.clipRect.z));
      const int h = static_cast<int>(std::ceil(cmd.clipRect.w));
      glScissor(x, height - (y + h), std::max(w, 0), std::max(h, 0));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, textureFor(cmd.texture, false));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::size_t>(cmd.firstIndex) * 4));
    ++stats.drawCalls;
  }
  glDisable(GL_SCISSOR_TEST);
}

Renderer::Renderer(bool gles) : impl_(std::make_unique<Impl>(gles)) {}
Renderer::~Renderer() = default;

void Renderer::render(const World& world, int width, int height, const std::vector<const ui::UiDrawList*>& uiLists) {
  impl_->shadowMapSizeWanted = shadowMapSize;
  impl_->renderScale = renderScale;
  impl_->worldUiLists = worldUi;
  impl_->render(world, width, height, uiLists);
}

std::shared_ptr<Image> Renderer::readPixels(int width, int height) const {
  auto img = std::make_shared<Image>(width, height);
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(img->pixels().data() + static_cast<std::size_t>(y) * stride,
                rows.data() + static_cast<std::size_t>(height - 1 - y) * stride, stride);
  // What is seen is opaque, whatever the UI blending left in alpha.
  for (std::size_t i = 3; i < img->pixels().size(); i += 4) img->pixels()[i] = 255;
  img->markChanged();
  return img;
}

const Renderer::Stats& Renderer::stats() const { return impl_->stats; }

}  // namespace hush::render
