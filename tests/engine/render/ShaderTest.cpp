/*
 * Opens a small offscreen window for each kind of GL context, desktop and GLES, and compiles the
 * whole shader library in it, reporting each failure separately.
 */
#include <gtest/gtest.h>

#include "engine/render/ShaderLibrary.h"
#include "engine/render/Window.h"

using namespace hush::render;

namespace {

class ShaderTest : public ::testing::TestWithParam<bool> {};

TEST_P(ShaderTest, EveryShaderCompilesAndLinks) {
  Window::Options o;
  o.width = 16;
  o.height = 16;
  o.offscreen = true;
  o.gles = GetParam();
  Window window(o);
  // Stops here on the wrong kind of context, since the results would then be for the other shader
  // dialect.
  ASSERT_EQ(window.gles(), GetParam()) << window.description();
  const auto failures = compileAllShaders(window.gles());
  for (const auto& f : failures) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Contexts, ShaderTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Gles30" : "DesktopCore33"; });

}  // namespace
