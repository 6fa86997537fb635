// Text is drawn from a one-channel coverage atlas; on screen it must be
// exactly what the same coverage as white RGBA pixels gave.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/core/World.h"
#include "engine/level/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/text/Font.h"
#include "engine/ui/text/FontSet.h"
#include "engine/ui/text/GlyphAtlas.h"

namespace hush::test {
namespace {

// On desktop GL and on GLES (the phones' API) alike.
class CoverageTextureTest : public ::testing::TestWithParam<bool> {
 protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;

  void SetUp() override {
    render::RenderSystem::Options o;
    o.width = kWidth;
    o.height = kHeight;
    o.gles = GetParam();
    system = &world.addSystem<render::RenderSystem>(o);
    ASSERT_EQ(system->window().gles(), GetParam());
    world.setScreen({kWidth, kHeight, 96});
  }

  // A background of two colours, then the texture's corner of 128 pixels
  // tinted and stretched unevenly over it, so filtering and blending both show.
  std::shared_ptr<Image> drawn(const std::shared_ptr<const Image>& texture) {
    ui::UiDrawList list;
    const Vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    const Vec2 left[4] = {{0, kHeight}, {0, 0}, {kWidth / 2, 0}, {kWidth / 2, kHeight}};
    const Vec2 right[4] = {{kWidth / 2, kHeight}, {kWidth / 2, 0}, {kWidth, 0}, {kWidth, kHeight}};
    list.addQuad(left, uv, {0.1f, 0.3f, 0.8f, 1}, nullptr);
    list.addQuad(right, uv, {0.9f, 0.9f, 0.2f, 0.6f}, nullptr);
    const float u = 128.0f / static_cast<float>(texture->width()), v = 128.0f / static_cast<float>(texture->height());
    const Vec2 corner[4] = {{0, v}, {0, 0}, {u, 0}, {u, v}};
    const Vec2 text[4] = {{3, 117}, {3, 2}, {157, 2}, {157, 117}};
    list.addQuad(text, corner, {1.0f, 0.85f, 0.6f, 0.9f}, texture);
    system->renderer().render(world, kWidth, kHeight, {&list});
    return system->capture();
  }

  World world;
  render::RenderSystem* system = nullptr;
};

TEST_P(CoverageTextureTest, AOneChannelAtlasDrawsExactlyAsWhiteRgbaWithTheSameCoverage) {
  world.step(1 / 60.f);
  ui::GlyphAtlas atlas(256);
  const ui::FontSet& fonts = *ui::FontSet::standard();
  for (char32_t c : std::u32string_view(U"\uFEB3\uFEE0\uFE8E\uFEE1\uFEDB\uFE98\u06F1\u06F2 Hush 123")) {
    const auto choice = fonts.choose(c, false);
    atlas.glyph(*choice.font, choice.font->glyphIndex(c), 27, false);
  }
  const std::shared_ptr<Image> coverage = atlas.image();
  ASSERT_EQ(coverage->channels(), 1);
  ASSERT_EQ(coverage->pixels().size(), static_cast<std::size_t>(coverage->width()) * coverage->height());

  auto rgba = std::make_shared<Image>(coverage->width(), coverage->height());
  int inked = 0;
  for (int y = 0; y < coverage->height(); ++y)
    for (int x = 0; x < coverage->width(); ++x) {
      std::uint8_t* p = rgba->at(x, y);
      p[0] = p[1] = p[2] = 255;
      p[3] = coverage->alphaAt(x, y);
      inked += p[3] > 0 && x < 128 && y < 128;
    }
  ASSERT_GT(inked, 500);

  const auto fromCoverage = drawn(coverage), fromRgba = drawn(rgba);
  ASSERT_EQ(fromCoverage->pixels().size(), fromRgba->pixels().size());
  int differing = 0;
  for (std::size_t i = 0; i < fromRgba->pixels().size(); ++i)
    differing += fromCoverage->pixels()[i] != fromRgba->pixels()[i];
  EXPECT_EQ(differing, 0);
  // And the text is there: the two pictures differ from the bare background.
  const auto bare = drawn(std::make_shared<Image>(256, 256, 1));
  int textPixels = 0;
  for (std::size_t i = 0; i < bare->pixels().size(); ++i) textPixels += bare->pixels()[i] != fromRgba->pixels()[i];
  EXPECT_GT(textPixels, 300);
}

INSTANTIATE_TEST_SUITE_P(Apis, CoverageTextureTest, ::testing::Bool(),
                         [](const auto& api) { return api.param ? std::string("Gles") : std::string("Gl"); });

}  // namespace
}  // namespace hush::test
