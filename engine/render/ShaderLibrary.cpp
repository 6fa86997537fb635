#include "engine/render/ShaderLibrary.h"

#include <cstring>
#include <stdexcept>

#include "engine/render/GlProgram.h"

namespace hush::render {
namespace {

// Lit surfaces: up to kMaxLights lights per draw, one spot light with a
// shadow map, ambient, exponential fog, linear lighting written out as sRGB.
//
// A draw's constants (material, lights, fog) are uniforms. With
// FLAT_CONSTANTS the vertex stage reads them and hands them on as flat
// inputs instead: a software rasteriser reads a uniform in the fragment
// stage once for every pixel, one lane at a time, but a flat input once for
// each block of pixels. On a GPU uniforms cost nothing and extra inputs
// cost memory, so there they stay uniforms. Either way the arithmetic, and
// so the picture, is the same.
const char* kLitConstantUniforms = R"(
uniform vec4 uBaseColor;
uniform vec3 uEmission;
uniform float uSpecular;
uniform float uShininess;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
#if LIGHT_COUNT > 0
uniform vec4 uLightPos[LIGHT_COUNT];    // xyz position (or minus the direction), w 1 (or 0 for directional)
uniform vec4 uLightDir[LIGHT_COUNT];    // xyz direction the light shines, w 1 / range
uniform vec3 uLightColor[LIGHT_COUNT];  // linear colour times intensity
uniform vec2 uLightCone[LIGHT_COUNT];   // cosines of the outer and inner cone
#endif
#if SHADOW_SPOT
uniform vec4 uSpotPos;    // xyz position, w 1 / range
uniform vec3 uSpotDir;
uniform vec3 uSpotColor;
uniform vec2 uSpotCone;
#endif
)";

// The same constants, packed where that is plain; FLAT_IO is "flat out" in the
// vertex stage and "flat in" in the fragment stage.
const char* kLitFlatConstants = R"(
FLAT_IO vec4 fBaseColor;
FLAT_IO vec4 fEmissionSpecular;
FLAT_IO vec4 fAmbientShininess;
FLAT_IO vec4 fCameraFogDensity;
FLAT_IO vec3 fFogColor;
#if LIGHT_COUNT > 0
FLAT_IO vec4 fLightPos[LIGHT_COUNT];
FLAT_IO vec4 fLightDir[LIGHT_COUNT];
FLAT_IO vec3 fLightColor[LIGHT_COUNT];
FLAT_IO vec2 fLightCone[LIGHT_COUNT];
#endif
#if SHADOW_SPOT
FLAT_IO vec4 fSpotPos;
FLAT_IO vec4 fSpotDirOuter;
FLAT_IO vec4 fSpotColorInner;
#endif
)";

const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec2 uTiling;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadowPos;
void main() {
#if FLAT_CONSTANTS
  fBaseColor = uBaseColor;
  fEmissionSpecular = vec4(uEmission, uSpecular);
  fAmbientShininess = vec4(uAmbient, uShininess);
  fCameraFogDensity = vec4(uCameraPos, uFogDensity);
  fFogColor = uFogColor;
#if LIGHT_COUNT > 0
  for (int i = 0; i < LIGHT_COUNT; ++i) {
    fLightPos[i] = uLightPos[i];
    fLightDir[i] = uLightDir[i];
    fLightColor[i] = uLightColor[i];
    fLightCone[i] = uLightCone[i];
  }
#endif
#if SHADOW_SPOT
  fSpotPos = uSpotPos;
  fSpotDirOuter = vec4(uSpotDir, uSpotCone.x);
  fSpotColorInner = vec4(uSpotColor, uSpotCone.y);
#endif
#endif
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorldPos = world.xyz;
  vNormal = uNormalMat * aNormal;
  vUv = aUv * uTiling;
  vShadowPos = uShadowMatrix * world;
  gl_Position = uViewProj * world;
}
)";

// With FLAT_CONSTANTS the fragment stage reads the constants' inputs under
// the uniforms' names.
const char* kLitFlatConstantNames = R"(
#define uBaseColor fBaseColor
#define uEmission fEmissionSpecular.xyz
#define uSpecular fEmissionSpecular.w
#define uAmbient fAmbientShininess.xyz
#define uShininess fAmbientShininess.w
#define uCameraPos fCameraFogDensity.xyz
#define uFogDensity fCameraFogDensity.w
#define uFogColor fFogColor
#if LIGHT_COUNT > 0
#define uLightPos fLightPos
#define uLightDir fLightDir
#define uLightColor fLightColor
#define uLightCone fLightCone
#endif
#if SHADOW_SPOT
#define uSpotPos fSpotPos
#define uSpotDir fSpotDirOuter.xyz
#define uSpotColor fSpotColorInner.xyz
#define uSpotCone vec2(fSpotDirOuter.w, fSpotColorInner.w)
#endif
)";

// Built in variants: LIGHT_COUNT lights (0..4) each light written
// branch-free (directional lights have position w = 0 and an endless range,
// point lights a cone that lets everything through), POINT_LIGHTS_ONLY when
// all of them are point lights (no cone to weigh), plus SHADOW_SPOT, the
// shadowed spot light. Software rasterisers and phone GPUs both pay for
// every instruction of a masked branch, so nothing here loops or branches.
const char* kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadowPos;
uniform sampler2D uTex;
#if SHADOW_SPOT
uniform sampler2DShadow uShadowMap;
#endif
layout(location = 0) out vec4 fragColor;

// Close to the exact sRGB curve (within half a step of 8 bits) without pow.
vec3 toSrgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  vec3 s1 = sqrt(c);
  vec3 s2 = sqrt(s1);
  vec3 s3 = sqrt(s2);
  return 0.585122381 * s1 + 0.783140355 * s2 - 0.368262736 * s3;
}

// Cheap stand-in for pow(x, n) with the same peak and similar spread.
float highlight(float x, float n) { return x / (n - n * x + x); }

void main() {
  // Material textures hold the square root of their linear colour.
  vec4 texel = texture(uTex, vUv);
  vec4 albedo = uBaseColor * vec4(texel.rgb * texel.rgb, texel.a);
  vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
  vec3 toCam = uCameraPos - vWorldPos;
  float camDist = length(toCam);
  vec3 v = toCam / max(camDist, 1e-4);
  vec3 diffuse = uAmbient;
  vec3 spec = vec3(0.0);
#if LIGHT_COUNT > 0
  for (int i = 0; i < LIGHT_COUNT; ++i) {
#if POINT_LIGHTS_ONLY
    vec3 d = uLightPos[i].xyz - vWorldPos;
#else
    vec3 d = uLightPos[i].xyz - vWorldPos * uLightPos[i].w;
#endif
    float dist = length(d);
    vec3 l = d / max(dist, 1e-4);
    float x = dist * uLightDir[i].w;
    float window = clamp(1.0 - x * x * x * x, 0.0, 1.0);
    float atten = window * window / (1.0 + 25.0 * x * x);
#if !POINT_LIGHTS_ONLY
    atten *= smoothstep(uLightCone[i].x, uLightCone[i].y, dot(-l, uLightDir[i].xyz));
#endif
    // Room lights are dim and soft: diffuse only; the flashlight below adds the highlights.
    diffuse += uLightColor[i] * (atten * max(dot(n, l), 0.0));
  }
#endif
#if SHADOW_SPOT
  {
    vec3 d = uSpotPos.xyz - vWorldPos;
    float dist = length(d);
    vec3 l = d / max(dist, 1e-4);
    float x = dist * uSpotPos.w;
    float window = clamp(1.0 - x * x * x * x, 0.0, 1.0);
    float atten = window * window / (1.0 + 25.0 * x * x);
    atten *= smoothstep(uSpotCone.x, uSpotCone.y, dot(-l, uSpotDir));
    // One hardware-filtered lookup: 2x2 percentage-closer filtering.
    atten *= vShadowPos.w > 0.0 ? textureProj(uShadowMap, vShadowPos) : 1.0;
    float ndl = max(dot(n, l), 0.0);
    vec3 radiance = uSpotColor * atten;
    diffuse += radiance * ndl;
    spec += radiance * (uSpecular * highlight(max(dot(n, normalize(l + v)), 0.0), uShininess) * ndl);
  }
#endif
  vec3 color = albedo.rgb * diffuse + spec + uEmission;
  color = mix(uFogColor, color, exp(-uFogDensity * camDist));
  fragColor = vec4(toSrgb(color), albedo.a);
}
)";

// Only the position is read, from location 0 as in the lit shader, so a mesh's vertex array serves
// both. ShadowPass sets the two matrices by these names, with the light's view and projection in
// uViewProj.
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPos, 1.0); }
)";

// The white never lands anywhere in the shadow map, whose framebuffer has no colour buffer to draw
// to; the depth written by the rasteriser is the result.
const char* kDepthFragment = R"(
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// The outline hull: the mesh pushed outwards on screen along its smoothed
// normals by a fixed number of pixels.
const char* kOutlineVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec3 aSmoothNormal;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform vec2 uViewport;
uniform float uWidth;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vec4 clip = uViewProj * world;
  vec3 n = normalize(uNormalMat * aSmoothNormal);
  vec4 clip2 = uViewProj * vec4(world.xyz + n * 0.01, 1.0);
  if (clip.w > 1e-5 && clip2.w > 1e-5) {
    vec2 d = (clip2.xy / clip2.w - clip.xy / clip.w) * uViewport;
    float len = length(d);
    if (len > 1e-6) clip.xy += (d / len) * (2.0 * uWidth / uViewport) * clip.w;
  }
  gl_Position = clip;
}
)";

// The colour goes out as given, without the lit shader's sRGB step, so uColor has to be in the
// encoding of the target already.
const char* kOutlineFragment = R"(
uniform vec4 uColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// Billboards and the user interface: coloured, textured, no lighting.
const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The two floats act as switches, on above 0.5. A soft spot replaces the texel by white whose
// alpha is (1 - r) squared, r being 0 at the middle of the quad and 1 at the middle of an edge:
// halfway out alpha is 0.25, and the corners are empty. The additive case multiplies alpha into
// the colour beforehand, so the blend needs no source alpha to weigh it.
const char* kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform float uSoftSpot;
uniform float uAdditive;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 t = texture(uTex, vUv);
  if (uSoftSpot > 0.5) {
    float r = length(vUv * 2.0 - 1.0);
    t = vec4(1.0, 1.0, 1.0, clamp(1.0 - r, 0.0, 1.0));
    t.a *= t.a;
  }
  vec4 c = vColor * t;
  fragColor = uAdditive > 0.5 ? vec4(c.rgb * c.a, 1.0) : c;
}
)";

// Takes pixels with y down from the top left corner. On an 800 by 600 screen (0, 0) becomes (-1,
// 1), (400, 300) becomes (0, 0) and (800, 600) becomes (1, -1); the sign of y is turned because
// clip space points up.
const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Shared by the screen and the in-scene canvas programs, so both vertex texts must keep writing
// vUv and vColor with these names and types. Alpha stays unmultiplied, which the blend function in
// UiPass relies on.
const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";

// A canvas placed in the scene: canvas units (y down) through its own matrix.
const char* kWorldUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMvp;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uMvp * vec4(aPos.x, -aPos.y, 0.0, 1.0);
}
)";

// The lit stages with the constants' declarations for either way of passing them.
const char* litVertexText() {
  static const std::string text = std::string("#if FLAT_CONSTANTS\n#define FLAT_IO flat out\n") + kLitConstantUniforms +
                                  kLitFlatConstants + "#endif\n" + kLitVertex;
  return text.c_str();
}

const char* litFragmentText() {
  static const std::string text = std::string("#if FLAT_CONSTANTS\n#define FLAT_IO flat in\n") + kLitFlatConstants +
                                  kLitFlatConstantNames + "#else\n" + kLitConstantUniforms + "#endif\n" + kLitFragment;
  return text.c_str();
}

std::vector<std::string> litVariants() {
  std::vector<std::string> v;
  for (int flat = 0; flat < 2; ++flat)
    for (int points = 0; points < 2; ++points)
      for (int shadow = 0; shadow < 2; ++shadow)
        for (int n = points; n <= kMaxLitLights; ++n) v.push_back(litVariant(n, shadow != 0, points != 0, flat != 0));
  return v;
}

}  // namespace

std::string litVariant(int lights, bool shadowSpot, bool pointLightsOnly, bool flatConstants) {
  return "#define LIGHT_COUNT " + std::to_string(lights) + "\n#define SHADOW_SPOT " + (shadowSpot ? "1" : "0") +
         "\n#define POINT_LIGHTS_ONLY " + (pointLightsOnly && lights > 0 ? "1" : "0") + "\n#define FLAT_CONSTANTS " +
         (flatConstants ? "1" : "0") + "\n";
}

int litFlatInputVectors() {
  // World position, normal, texture coordinates and shadow map position,
  // then five of the material and the scene, four a light, three the spot's.
  return 4 + 5 + 4 * kMaxLitLights + 3;
}

const std::vector<ShaderSource>& shaderSources() {
  static const std::vector<ShaderSource> list{
      {"lit", litVertexText(), litFragmentText(), litVariants()},
      {"depth", kDepthVertex, kDepthFragment, {}},
      {"outline", kOutlineVertex, kOutlineFragment, {}},
      {"particle", kParticleVertex, kParticleFragment, {}},
      {"ui", kUiVertex, kUiFragment, {}},
      {"worldui", kWorldUiVertex, kUiFragment, {}},
  };
  return list;
}

// Compares the characters of the name, not its address, so it must not be null. An unknown name
// throws, so callers never have a missing program to test for.
const ShaderSource& shaderSource(const char* name) {
  // The loop variable has to stay a reference: it is returned, and a copy would be gone by then.
  for (const ShaderSource& s : shaderSources())
    if (std::strcmp(s.name, name) == 0) return s;
  throw std::logic_error(std::string("no shader named ") + name);
}

// GLSL accepts a version directive only ahead of all other code, so neither defines nor body may
// precede this text.
std::string shaderPrelude(bool gles) {
  // GLSL ES gives fragment shaders no default precision for float, nor for shadow samplers in
  // either stage; without these lines the lit shader would not compile.
  if (gles) return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
  return "#version 330 core\n";
}

// Needs a current GL context of the kind `gles` names. A failure does not end the loop, so one run
// reports every broken variant.
std::vector<std::string> compileAllShaders(bool gles) {
  std::vector<std::string> failures;
  for (const ShaderSource& s : shaderSources()) {
    // A single empty string stands in for a missing list, so that plain programs pass through the
    // same inner loop once.
    const std::vector<std::string> variants = s.variants.empty() ? std::vector<std::string>{""} : s.variants;
    for (const std::string& defines : variants) {
      // Fresh for each build, so a failure's text holds no messages from earlier ones.
      std::string log;
      const unsigned program = GlProgram::build(s, gles, &log, defines);
      // Zero means the build failed. A program that did build is destroyed at once, as only the
      // outcome is wanted here.
      if (!program)
        failures.push_back(std::string(s.name) + " [" + defines + "]: " + log);
      else
        GlProgram::destroy(program);
    }
  }
  return failures;
}

}  // namespace hush::render
