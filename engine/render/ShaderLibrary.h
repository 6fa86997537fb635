#pragma once
// The renderer's shader programs. Sources are written in the common subset
// of GLSL 3.30 and GLSL ES 3.00; the prelude for the context in use is put
// in front of them at compile time, so desktops and phones run the same text.

#include <string>
#include <vector>

namespace hush::render {

struct ShaderSource {
  const char* name;
  const char* vertex;
  const char* fragment;
  // Each entry is a block of #defines giving one variant; none: one plain build.
  std::vector<std::string> variants;
};

// Most lights the lit shader takes per draw, besides the shadowed spot light.
inline constexpr int kMaxLitLights = 4;
// The defines of the lit shader's variant for a light count and shadowed
// spot; pointLightsOnly drops the cone and direction work of the other lights;
// flatConstants has the vertex stage hand the draw's constants to the
// fragment stage as flat inputs (for software rasterisers, see the source).
std::string litVariant(int lights, bool shadowSpot, bool pointLightsOnly, bool flatConstants);
// The four-component inputs of the lit shader's largest variant
// (kMaxLitLights and the spot light) with flat constants.
int litFlatInputVectors();

const std::vector<ShaderSource>& shaderSources();
const ShaderSource& shaderSource(const char* name);

// "#version 330 core" or "#version 300 es" with default precisions.
std::string shaderPrelude(bool gles);

// Compiles and links every program in the current GL context; returns one
// text per failure (name and compiler log), empty when all build.
std::vector<std::string> compileAllShaders(bool gles);

}  // namespace hush::render
