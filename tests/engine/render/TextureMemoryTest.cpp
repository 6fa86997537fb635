// Material textures read from files live on the GPU only once drawn.

#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/level/Image.h"
#include "support/TempLevel.h"

namespace hush::test {
namespace {

class TextureMemoryTest : public RenderFixture {};

// Pixels are four bytes each, red, green, blue and alpha, so the loop steps by 4 and makes every
// pixel opaque.
std::shared_ptr<Image> solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  auto img = std::make_shared<Image>(w, h);
  for (std::size_t i = 0; i < img->pixels().size(); i += 4) {
    img->pixels()[i] = r;
    img->pixels()[i + 1] = g;
    img->pixels()[i + 2] = b;
    img->pixels()[i + 3] = 255;
  }
  return img;
}

TEST_F(TextureMemoryTest, AFileTextureIsDrawnFromTheGpuAndReadAgainFromItsFileWhenAsked) {
  testing::TempLevel dir;
  ASSERT_TRUE(solid(8, 8, 230, 20, 20)->savePng(dir.folder() / "red.png"));
  const auto fromFile = Image::loadFile(dir.folder() / "red.png");
  const auto inMemory = solid(8, 8, 20, 20, 230);
  addSettings({1, 1, 1});
  addCamera({0, 0, -3});
  // The base colour is white so that the texture alone decides whether a box looks red or blue.
  addBox("Red", {-0.6f, 0, 0}, {1, 1, 1}, {1, 1, 1, 1}).material.texture = fromFile;
  addBox("Blue", {0.6f, 0, 0}, {1, 1, 1}, {1, 1, 1, 1}).material.texture = inMemory;

  // The first frame lets the file texture give up its pixels; the second shows that it is still
  // drawn without them.
  for (int drawn = 0; drawn < 2; ++drawn) {
    SCOPED_TRACE(drawn);
    const auto shot = frame();
    const Color left = pixel(*shot, kWidth / 2 - 25, kHeight / 2), right = pixel(*shot, kWidth / 2 + 25, kHeight / 2);
    EXPECT_GT(left.r, 2 * left.b);
    EXPECT_GT(right.b, 2 * right.r);
    EXPECT_FALSE(fromFile->holdsPixels());
    EXPECT_TRUE(inMemory->holdsPixels());  // nothing to read it again from
  }
  const std::shared_ptr<const Image> asked = fromFile;
  // Asking for the pixels brings them back after holdsPixels() was false: 8 * 8 * 4 = 256 bytes.
  // PNG is lossless, so the red is exactly 230 again.
  ASSERT_EQ(asked->pixels().size(), 8u * 8u * 4u);
  EXPECT_EQ(asked->pixels()[0], 230);
  EXPECT_EQ(asked->pixels()[2], 20);
}

}  // namespace
}  // namespace hush::test
