// Renderers share material files by path and change only what differs.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/render/MeshRenderer.h"
#include "support/TempLevel.h"

namespace hush {
namespace {

std::string fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class SharedMaterialTest : public ::testing::Test {
 protected:
  // Both files must be in the folder before a load names them. The texture is a real PNG from the
  // source tree, so that it can be decoded.
  SharedMaterialTest() {
    level.write("textures/wall.png",
                fileBytes(std::filesystem::path(HUSH_SOURCE_DIR) / "levels/testbed/textures/plaster.png"));
    level.write("materials/wall.json", R"({ // shared by every wall
      "baseColor": [0.6, 0.5, 0.4], "texture": "textures/wall.png", "specular": 0.1 })");
  }
  // Takes the level's objects as JSON text, joined by commas. Each call overwrites level.json and
  // loads into the same world.
  LevelLoadResult load(const std::string& renderers) {
    level.write("level.json", R"({"objects": [)" + renderers + "]}");
    return LevelLoader::load(world, level.folder());
  }
  // Nothing is checked for null here, so call it only after a successful load, with the path of an
  // object that has a MeshRenderer.
  const Material& material(const char* path) { return world.find(path)->getComponent<MeshRenderer>()->material; }

  testing::TempLevel level;
  World world;
};

// The material is pasted in as raw JSON: a file path must bring its own quotes, and a bare 7 gives
// a number where a material belongs.
std::string renderer(const char* name, const char* material) {
  return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "MeshRenderer", "material": )" + material +
         "}]}";
}

TEST_F(SharedMaterialTest, RenderersNameAFileOrAFileWithChangesOrWriteTheirOwn) {
  const LevelLoadResult r =
      load(renderer("A", R"("materials/wall.json")") + "," +
           renderer("B", R"({"file": "materials/wall.json", "tiling": [4, 2], "specular": 0.5})") + "," +
           renderer("C", R"({"baseColor": [1, 0, 0]})"));
  ASSERT_TRUE(r) << r.error;
  const Material& a = material("/A");
  const Material& b = material("/B");
  EXPECT_FLOAT_EQ(a.baseColor.r, 0.6f);
  EXPECT_FLOAT_EQ(a.specular, 0.1f);
  // The file sets no tiling, so A has the default. This also shows that B's changes did not leak
  // into the material A uses.
  EXPECT_EQ(a.tiling, Vec2(1, 1));
  ASSERT_TRUE(a.texture);
  EXPECT_EQ(a.texture, b.texture);  // the texture is loaded once
  // B does not write a base colour, so the 0.5 comes from the file, while its own specular of 0.5
  // replaces the file's 0.1.
  EXPECT_FLOAT_EQ(b.baseColor.g, 0.5f);
  EXPECT_EQ(b.tiling, Vec2(4, 2));
  EXPECT_FLOAT_EQ(b.specular, 0.5f);
  EXPECT_FLOAT_EQ(material("/C").baseColor.r, 1.0f);
  EXPECT_FALSE(material("/C").texture);
}

TEST_F(SharedMaterialTest, BadMaterialFilesAreRefusedNamingTheFileAndField) {
  level.write("materials/bad_field.json", R"({"shine": 1})");
  level.write("materials/bad_texture.json", R"({"texture": "textures/none.png"})");
  level.write("materials/chain.json", R"({"file": "materials/wall.json"})");
  level.write("materials/broken.json", "{\"baseColor\": [1, 1, 1],\n}");
  // An error inside a material file names that file and then the field, while an error in the
  // level's own JSON extends the field path, as in MeshRenderer.material.shine.
  const std::pair<const char*, const char*> cases[] = {
      {R"("materials/none.json")",
       "MeshRenderer.material: asset 'materials/none.json' does not exist in the level folder"},
      {R"("materials/bad_field.json")",
       "MeshRenderer.material: materials/bad_field.json: shine: Material has no field 'shine'"},
      {R"("materials/bad_texture.json")",
       "MeshRenderer.material: materials/bad_texture.json: texture: asset 'textures/none.png' does not exist in the "
       "level "
       "folder"},
      {R"("materials/chain.json")", "MeshRenderer.material: materials/chain.json: a material file cannot name another"},
      {R"({"file": "materials/wall.json", "shine": 1})", "MeshRenderer.material.shine: Material has no field 'shine'"},
      {R"({"file": 3})", "MeshRenderer.material.file: expected the path of a material file, got the number 3"},
      {"7", "MeshRenderer.material: expected a material's fields or the path of a material file, got the number 7"},
  };
  for (const auto& [written, error] : cases) {
    const LevelLoadResult r = load(renderer("A", written));
    EXPECT_FALSE(r) << written;
    // The whole message is compared, so the level file's path and the object's path must come
    // before the field.
    EXPECT_EQ(r.error, (level.folder() / "level.json").string() + ": /A: " + error) << written;
  }
  // Kept out of the table because only part of this message is compared; the parser's own wording
  // may follow it.
  const LevelLoadResult broken = load(renderer("A", R"("materials/broken.json")"));
  EXPECT_NE(broken.error.find("cannot load 'materials/broken.json': 2:1: syntax error"), std::string::npos)
      << broken.error;
}

}  // namespace
}  // namespace hush
