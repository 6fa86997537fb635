// What a window costs in memory before the game puts anything in it: the GL
// driver and its shader compiler loaded, the window's buffers, one flat
// colour drawn, then every variant of the lit shader built and drawn once.
// With a software rasteriser most of a windowed run's peak lies here, so
// the game's own share is bench/peak_memory.sh's figure less these. Prints
// the peak resident set after each step, in MB:
//   DISPLAY=:0 build/ci/bench/bench_window_floor     # a real window
//   build/ci/bench/bench_window_floor                # offscreen (no display)
// Two rasteriser threads unless LP_NUM_THREADS says otherwise, as in the
// other benchmarks.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "engine/render/GlProgram.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/Window.h"

using namespace hush::render;

namespace {

long peakKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

void report(const char* step) { std::printf("%-44s %6.1f MB\n", step, static_cast<double>(peakKb()) / 1024.0); }

// A triangle over the whole view, with the attributes the lit shader reads.
unsigned fullScreenTriangle() {
  const float v[] = {-1, -1, 0.5f, 0, 0, -1, 0, 0, 3, -1, 0.5f, 0, 0, -1, 1, 0, -1, 3, 0.5f, 0, 0, -1, 0, 1};
  unsigned vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STATIC_DRAW);
  const int sizes[3] = {3, 3, 2};
  std::size_t offset = 0;
  for (unsigned a = 0; a < 3; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(offset));
    offset += static_cast<std::size_t>(sizes[a]) * sizeof(float);
  }
  return vao;
}

void drawFrames(Window& window, const GlProgram& program, int frames) {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  glUseProgram(program.id());
  for (const char* m : {"uModel", "uViewProj"})
    if (program.uniform(m) >= 0) glUniformMatrix4fv(program.uniform(m), 1, GL_FALSE, identity);
  for (int i = 0; i < frames; ++i) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    window.present();
  }
  window.finish();
}

const ShaderSource kFlat{"flat",
                         "layout(location = 0) in vec3 aPos;\nvoid main() { gl_Position = vec4(aPos, 1.0); }\n",
                         "layout(location = 0) out vec4 fragColor;\nvoid main() { fragColor = vec4(0.2, 0.1, 0.1, 1.0); }\n",
                         {}};

}  // namespace

int main() {
  setenv("LP_NUM_THREADS", "2", 0);
  report("libraries loaded");
  Window::Options options;
  options.offscreen = !Window::displayAvailable();
  options.vsync = false;
  Window window(options);
  window.makeCurrent();
  std::printf("%s, %s, %dx%d\n", window.videoDriver().c_str(), window.description().c_str(), window.width(),
              window.height());
  report("window and GL context");
  glViewport(0, 0, window.width(), window.height());
  glEnable(GL_DEPTH_TEST);
  fullScreenTriangle();
  const GlProgram flat(kFlat, window.gles());
  drawFrames(window, flat, 120);
  report("120 frames of one flat colour");
  std::vector<std::unique_ptr<GlProgram>> lit;
  for (const std::string& variant : shaderSource("lit").variants) {
    lit.push_back(std::make_unique<GlProgram>(shaderSource("lit"), window.gles(), variant));
    drawFrames(window, *lit.back(), 2);
  }
  const std::string step = "and the " + std::to_string(lit.size()) + " lit shader variants drawn";
  report(step.c_str());
  return 0;
}
