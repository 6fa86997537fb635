// glTF files are outside input: every fault is one line that names the
// element and field, never a crash.

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/World.h"
#include "engine/level/GltfModel.h"
#include "engine/level/LevelLoader.h"
#include "support/GltfBuilder.h"
#include "support/TempLevel.h"

namespace hush {
namespace {

using Json = nlohmann::json;

// One row of the refusal table: mutate damages a copy of the good document, and error is a
// fragment looked up in the message, so a row can leave out text that depends on the exact file
// size, as "view past the buffer" does.
struct BadGltf {
  const char* name;
  std::function<void(Json&)> mutate;
  const char* error;
};

class GltfHardeningTest : public ::testing::Test {
 protected:
  // The sound model that the rows damage by index. Root is nodes[0] and Child, which carries the
  // box mesh, is nodes[1]. The box's positions are accessors[0]: 8 corners of 12 bytes fill the 96
  // bytes of bufferViews[0], which is why a count of 9 runs to byte 108.
  GltfHardeningTest() {
    const int mesh = gltf.box("Box", {0, 0, 0}, {1, 1, 1});
    const int root = gltf.node({{"name", "Root"}});
    gltf.node({{"name", "Child"}, {"mesh", mesh}}, root);
  }
  // The reason GltfModel::load gives for the file, or "" when it loads.
  std::string refusal(const std::string& file, const std::string& bytes) {
    level.write(file, bytes);
    // Only std::runtime_error counts as a refusal. An exception of another type escapes and fails
    // the test, so a fault has to be reported as this kind of error.
    try {
      GltfModel::load(level.folder() / file);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }
  testing::GltfBuilder gltf;
  testing::TempLevel level;
};

TEST_F(GltfHardeningTest, BrokenIndicesSizesTypesAndTreesAreRefusedInOneLine) {
  const BadGltf cases[] = {
      {"view of no buffer", [](Json& d) { d["bufferViews"][0]["buffer"] = 3; },
       "bufferViews[0]: buffer: buffer 3 does not exist (1 buffer)"},
      {"accessor of no view", [](Json& d) { d["accessors"][0]["bufferView"] = 99; },
       "accessors[0]: bufferView: buffer view 99 does not exist (2 buffer views)"},
      {"negative index", [](Json& d) { d["nodes"][1]["mesh"] = -1; },
       "nodes[1] \"Child\": mesh: expected an index, got -1"},
      {"node of no mesh", [](Json& d) { d["nodes"][1]["mesh"] = 5; },
       "nodes[1] \"Child\": mesh: mesh 5 does not exist (1 mesh)"},
      {"scene of no node", [](Json& d) { d["scenes"][0]["nodes"][0] = 7; },
       "scenes[0]: nodes[0]: node 7 does not exist (2 nodes)"},
      {"no such scene", [](Json& d) { d["scene"] = 2; }, "scene: scene: scene 2 does not exist (1 scene)"},
      {"own child", [](Json& d) { d["nodes"][1]["children"] = {1}; },
       "nodes[1] \"Child\": children[0]: node 1 cannot be its own child"},
      {"cycle",
       [](Json& d) {
         // Root already lists Child, so this closes the ring 0 -> 1 -> 0. The scene's roots are
         // emptied because Root is now a child itself, and the row for a root that is a child
         // would otherwise describe this document too.
         d["nodes"][1]["children"] = {0};
         d["scenes"][0]["nodes"] = Json::array();
       },
       "nodes[0] \"Root\": children: the node is its own ancestor (a cycle)"},
      {"two parents",
       [](Json& d) {
         // The new node gets index 2 and claims node 1, which Root already holds.
         d["nodes"].push_back({{"name", "Other"}, {"children", {1}}});
       },
       "nodes[2] \"Other\": children[0]: node 1 is already a child of nodes[0] \"Root\""},
      {"root that is a child", [](Json& d) { d["scenes"][0]["nodes"].push_back(1); },
       "scenes[0]: nodes: nodes[1] \"Child\" is a child of another node, not a root"},
      {"scalar positions", [](Json& d) { d["accessors"][0]["type"] = "SCALAR"; },
       "primitives[0].attributes.POSITION: accessors[0]: cannot be read as POSITION (VEC3 of floats)"},
      {"huge count", [](Json& d) { d["accessors"][0]["count"] = 4611686018427387904LL; },
       "accessors[0]: count: expected a size from 0 to 2^40, got 4611686018427387904"},
      {"count past the view", [](Json& d) { d["accessors"][0]["count"] = 9; },
       "accessors[0]: count 9 runs to byte 108 of a buffer view of 96 bytes"},
      {"view past the buffer", [](Json& d) { d["bufferViews"][1]["byteLength"] = 4096; },
       "bufferViews[1]: runs to byte 4192 of a buffer of"},
      {"index beyond the vertices", [](Json& d) { d["accessors"][0]["count"] = 2; },
       "a triangle names a vertex beyond the 2 positions"},
      {"sparse", [](Json& d) { d["accessors"][0]["sparse"] = Json::object(); },
       "accessors[0]: sparse: sparse accessors are not supported"},
      {"deep extras",
       [](Json& d) {
         // 100 arrays around one number go well past the limit of 64, in a part of the file that
         // accepts free-form values.
         Json deep = 1;
         for (int i = 0; i < 100; ++i) deep = Json::array({deep});
         d["nodes"][0]["extras"] = {{"deep", deep}};
       },
       "glTF: values nested deeper than 64 levels"},
      {"beyond a float", [](Json& d) { d["nodes"][1]["translation"] = {1e39, 0, 0}; },
       "glTF: the number 1e+39 is beyond a float's range"},
      {"newline in a name",
       [](Json& d) {
         // The bad mesh index is there to provoke a message that quotes the name. The line break
         // in the name must come out as a space, or the message would take two lines.
         d["nodes"][1]["name"] = "Chi\nld";
         d["nodes"][1]["mesh"] = 4;
       },
       "nodes[1] \"Chi ld\": mesh: mesh 4 does not exist (1 mesh)"},
  };
  for (const BadGltf& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each row keeps one row's damage out of the next.
    testing::GltfBuilder bad = gltf;
    c.mutate(bad.doc);
    const std::string error = refusal("bad.gltf", bad.gltf());
    // A file that loads gives "", in which no fragment is found, so a fault that goes unnoticed
    // fails here as well.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // The same damaged document packed as a binary file must be refused for the same reason, so a
    // check that covers just one of the two formats shows up.
    const std::string glbError = refusal("bad.glb", bad.glb());
    EXPECT_NE(glbError.find(c.error), std::string::npos) << glbError;
  }
}

TEST_F(GltfHardeningTest, ADeepNodeChainIsRefusedAndAShallowOneLoads) {
  // With 101 nodes the last one is N100, which has 100 ancestors and is the first to break the
  // limit. The chain of 90 stays below it and must load.
  for (int depth : {90, 101}) {
    testing::GltfBuilder chain;
    int parent = -1;
    // Each node becomes the parent of the next one; the -1 before the loop leaves the first node
    // without a parent.
    for (int i = 0; i < depth; ++i) parent = chain.node({{"name", "N" + std::to_string(i)}}, parent);
    const std::string error = refusal("chain.gltf", chain.gltf());
    if (depth <= 100)
      EXPECT_EQ(error, "");
    else
      EXPECT_EQ(error, "nodes[100] \"N100\": nested deeper than 100 nodes");
  }
}

TEST_F(GltfHardeningTest, BuffersAndImagesAreReadOnlyFromTheModelsFolder) {
  // Both files hold the model's real bytes, so the place of the file is all that differs.
  // outside.bin still lies in the level folder: the boundary is the folder of the model, not that
  // of the level.
  level.write("outside.bin", gltf.bin);
  level.write("models/inside.bin", gltf.bin);
  Json doc = gltf.doc;
  doc["buffers"] = Json::array({Json{{"byteLength", gltf.bin.size()}, {"uri", "inside.bin"}}});
  // Loading the document once with a good path shows that the refusals below come from the changed
  // uri and nothing else.
  EXPECT_EQ(refusal("models/ok.gltf", doc.dump()), "");
  // %2E is an encoded dot, so the second spelling decodes to the first. A check made on the raw
  // text would let it through.
  for (const char* uri : {"../outside.bin", "%2E%2E/outside.bin"}) {
    SCOPED_TRACE(uri);
    doc["buffers"][0]["uri"] = uri;
    const std::string error = refusal("models/escape.gltf", doc.dump());
    EXPECT_NE(error.find("/outside.bin' is outside the model's folder or missing"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  // An absolute URI is taken below the model's folder, where nothing is.
  doc["buffers"][0]["uri"] = "/etc/hostname";
  EXPECT_NE(refusal("models/escape.gltf", doc.dump()).find("File not found : /etc/hostname"), std::string::npos);
  // The buffer is made good again so that the image is the one fault left.
  doc["buffers"][0]["uri"] = "inside.bin";
  doc["images"] = Json::array({Json{{"uri", "../outside.png"}}});
  // The file exists but holds no image, so the expected message has to come from where it lies,
  // not from a missing file or a failed decode.
  level.write("outside.png", "not a png");
  EXPECT_NE(refusal("models/image.gltf", doc.dump()).find("outside the model's folder"), std::string::npos);
}

TEST_F(GltfHardeningTest, ABrokenModelRefusesTheLevelNamingTheLevelObjectAndModel) {
  testing::GltfBuilder bad = gltf;
  bad.doc["nodes"][1]["mesh"] = 5;
  level.write("models/bad.glb", bad.glb());
  // Five bytes: the right magic, then an end long before the 12-byte header of a binary glTF is
  // complete.
  level.write("broken.glb", "glTF\x02");
  level.write("level.json", R"({"objects": [{"name": "House", "model": "models/bad.glb"}]})");
  World world;
  const std::string folder = level.folder().string();
  // The whole text is compared here, to pin how the messages nest: level file, object path, field,
  // model path as written, then the model's own reason.
  EXPECT_EQ(LevelLoader::load(world, level.folder()).error,
            folder +
                "/level.json: /House: model: cannot load 'models/bad.glb': nodes[1] \"Child\": mesh: mesh 5 does not "
                "exist (1 mesh)");
  level.write("level.json", R"({"objects": [{"name": "House", "model": "broken.glb"}]})");
  EXPECT_EQ(LevelLoader::load(world, level.folder()).error,
            folder + "/level.json: /House: model: cannot load 'broken.glb': not a binary glTF file");
}

}  // namespace
}  // namespace hush
