#include "engine/render/ShaderLibrary.h"

#include <cstring>
#include <stdexcept>

#include "engine/render/GlProgram.h"

namespace hush::render {
namespace {

// Lit surfaces: up to kMaxLights lights per draw, one spot light with a
// shadow map, ambient, exponential fog, linear lighting written out as sRGB.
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
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorldPos = world.xyz;
  vNormal = uNormalMat * aNormal;
  vUv = aUv * uTiling;
  vShadowPos = uShadowMatrix * world;
  gl_Position = uViewProj * world;
}
)";

const char* kLitFragment = R"(
#define MAX_LIGHTS 8
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadowPos;
uniform vec4 uBaseColor;
uniform vec3 uEmission;
uniform float uSpecular;
uniform float uShininess;
uniform sampler2D uTex;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform int uLightCount;
uniform vec4 uLightPos[MAX_LIGHTS];    // xyz position, w: 0 directional, 1 point, 2 spot
uniform vec4 uLightDir[MAX_LIGHTS];    // xyz direction the light shines, w range
uniform vec3 uLightColor[MAX_LIGHTS];  // linear colour times intensity
uniform vec2 uLightCone[MAX_LIGHTS];   // cosines of the outer and inner cone
uniform int uShadowLight;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
layout(location = 0) out vec4 fragColor;

vec3 toSrgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

float shadowAt(vec4 p) {
  if (p.w <= 0.0) return 1.0;
  vec3 c = p.xyz / p.w;
  if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  float s = texture(uShadowMap, c);
  s += texture(uShadowMap, c + vec3(uShadowTexel.x, 0.0, 0.0));
  s += texture(uShadowMap, c + vec3(0.0, uShadowTexel.y, 0.0));
  s += texture(uShadowMap, c - vec3(uShadowTexel, 0.0));
  return s * 0.25;
}

void main() {
  vec4 albedo = uBaseColor * texture(uTex, vUv);
  vec3 n = normalize(vNormal);
  vec3 toCam = uCameraPos - vWorldPos;
  float camDist = length(toCam);
  vec3 v = toCam / max(camDist, 1e-4);
  if (!gl_FrontFacing) n = -n;
  vec3 diffuse = uAmbient;
  vec3 spec = vec3(0.0);
  for (int i = 0; i < MAX_LIGHTS; ++i) {
    if (i >= uLightCount) break;
    vec3 l;
    float atten = 1.0;
    if (uLightPos[i].w < 0.5) {
      l = -uLightDir[i].xyz;
    } else {
      vec3 d = uLightPos[i].xyz - vWorldPos;
      float dist = length(d);
      l = d / max(dist, 1e-4);
      float x = dist / uLightDir[i].w;
      float window = clamp(1.0 - x * x * x * x, 0.0, 1.0);
      atten = window * window / (1.0 + 25.0 * x * x);
      if (uLightPos[i].w > 1.5) {
        float cd = dot(-l, uLightDir[i].xyz);
        atten *= smoothstep(uLightCone[i].x, uLightCone[i].y, cd);
      }
    }
    float ndl = max(dot(n, l), 0.0);
    if (ndl <= 0.0 || atten <= 0.0) continue;
    if (i == uShadowLight) atten *= shadowAt(vShadowPos);
    vec3 radiance = uLightColor[i] * atten;
    diffuse += radiance * ndl;
    vec3 h = normalize(l + v);
    spec += radiance * (uSpecular * pow(max(dot(n, h), 0.0), uShininess) * ndl);
  }
  vec3 color = albedo.rgb * diffuse + spec + uEmission;
  color = mix(uFogColor, color, exp(-uFogDensity * camDist));
  fragColor = vec4(toSrgb(color), albedo.a);
}
)";

const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPos, 1.0); }
)";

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

const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";

}  // namespace

const std::vector<ShaderSource>& shaderSources() {
  static const std::vector<ShaderSource> list{
      {"lit", kLitVertex, kLitFragment},
      {"depth", kDepthVertex, kDepthFragment},
      {"outline", kOutlineVertex, kOutlineFragment},
      {"particle", kParticleVertex, kParticleFragment},
      {"ui", kUiVertex, kUiFragment},
  };
  return list;
}

const ShaderSource& shaderSource(const char* name) {
  for (const ShaderSource& s : shaderSources())
    if (std::strcmp(s.name, name) == 0) return s;
  throw std::logic_error(std::string("no shader named ") + name);
}

std::string shaderPrelude(bool gles) {
  if (gles) return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
  return "#version 330 core\n";
}

std::vector<std::string> compileAllShaders(bool gles) {
  std::vector<std::string> failures;
  for (const ShaderSource& s : shaderSources()) {
    std::string log;
    const unsigned program = GlProgram::build(s, gles, &log);
    if (!program)
      failures.push_back(std::string(s.name) + ": " + log);
    else
      GlProgram::destroy(program);
  }
  return failures;
}

}  // namespace hush::render
