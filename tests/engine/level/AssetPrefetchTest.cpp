/*
 * Checks that AssetPrefetch hands over an image it has read ahead, and gives null for a file that
 * is broken, missing, of another kind or asked for under the wrong type.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <typeindex>

#include "engine/level/AssetPrefetch.h"
#include "engine/level/Image.h"
#include "tests/support/TempLevel.h"

using namespace hush;
namespace fs = std::filesystem;

TEST(AssetPrefetchTest, ReadsALevelsFilesAheadAndLeavesWhatFailedOrWasNotReadToTheLoader) {
  hush::testing::TempLevel dir;
  Image two(2, 1);
  dir.write("textures/broken.png", "not an image").write("notes.txt", "hello");
  ASSERT_TRUE(two.savePng(dir.folder() / "textures" / "two.png"));
  // The prefetch and the lookups below use the same canonical folder, so both spell a file's path
  // alike.
  const fs::path folder = fs::canonical(dir.folder());

  AssetPrefetch prefetch(folder);
  // take returns a pointer without a type, so the cast has to name the same type as the typeid
  // passed in.
  const auto image = std::static_pointer_cast<Image>(prefetch.take(typeid(Image), folder / "textures/two.png"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 2);
  EXPECT_EQ(image->height(), 1);
  // Null rather than a wait for ever or a half-read asset: the loader reads these itself.
  EXPECT_EQ(prefetch.take(typeid(Image), folder / "textures/broken.png"), nullptr);
  EXPECT_EQ(prefetch.take(typeid(Image), folder / "notes.txt"), nullptr);
  EXPECT_EQ(prefetch.take(typeid(Image), folder / "textures/missing.png"), nullptr);
  EXPECT_EQ(prefetch.take(typeid(int), folder / "textures/two.png"), nullptr);
}
