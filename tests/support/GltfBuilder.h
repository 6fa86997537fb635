/*
 * Collects glTF JSON in `doc` and raw bytes in `bin`, and joins them only when gltf() or glb() is
 * called. Each adding method returns the index of what it appended, and later calls refer to it by
 * that index: mesh stores accessor indices, and a child node names its parent's. Both writers work
 * on a copy of `doc`, so a test can write, edit or add more, and write again.
 */
#pragma once
// Writes small glTF files for tests: meshes from positions and indices,
// nodes, skins and animations, with the buffer embedded as a data URI
// (.gltf) or as the binary chunk (.glb). `doc` stays editable, so a test can
// break one field.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/Math.h"

namespace hush::testing {

class GltfBuilder {
 public:
  using Json = nlohmann::json;
  Json doc = {{"asset", {{"version", "2.0"}}}, {"scene", 0}, {"scenes", Json::array({Json{{"nodes", Json::array()}}})}};
  // Backs every buffer view as buffer 0; its "buffers" entry is made only on output, when the
  // final size is known.
  std::string bin;

  // Adds the bytes as a buffer view and an accessor over them.
  int accessor(const void* data, std::size_t bytes, int componentType, const char* type, std::size_t count) {
    while (bin.size() % 4) bin.push_back('\0');
    // Taken after the padding, so each view starts on a multiple of 4: with 6 bytes stored, two
    // zeros are added and the offset is 8.
    const std::size_t offset = bin.size();
    bin.append(static_cast<const char*>(data), bytes);
    doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
    doc["accessors"].push_back({{"bufferView", doc["bufferViews"].size() - 1},
                                {"componentType", componentType},
                                {"type", type},
                                {"count", count}});
    return static_cast<int>(doc["accessors"].size()) - 1;
  }
  int floats(const std::vector<float>& v, const char* type, std::size_t perElement) {
    // The count is in elements, not floats: 24 floats with 3 per element give 8.
    return accessor(v.data(), v.size() * 4, 5126, type, v.size() / perElement);
  }

  // A mesh in glTF's own frame (+X to the model's left). joints and weights
  // give four per vertex, or none.
  int mesh(const std::string& name, const std::vector<Vec3>& positions, const std::vector<std::uint16_t>& indices,
           const std::vector<std::uint8_t>& joints = {}, const std::vector<float>& weights = {}) {
    std::vector<float> p;
    // Copied component by component, so the bytes do not depend on how Vec3 is laid out in memory.
    for (const Vec3& v : positions) p.insert(p.end(), {v.x, v.y, v.z});
    Json attrs = {{"POSITION", floats(p, "VEC3", 3)}};
    // Joints alone decide whether the mesh is skinned; weights given without them are ignored.
    // With them, both lists need the same length, 32 entries each for 8 vertices.
    if (!joints.empty()) {
      attrs["JOINTS_0"] = accessor(joints.data(), joints.size(), 5121, "VEC4", joints.size() / 4);
      attrs["WEIGHTS_0"] = floats(weights, "VEC4", 4);
    }
    const int idx = accessor(indices.data(), indices.size() * 2, 5123, "SCALAR", indices.size());
    doc["meshes"].push_back(
        {{"name", name}, {"primitives", Json::array({Json{{"attributes", attrs}, {"indices", idx}}})}});
    return static_cast<int>(doc["meshes"].size()) - 1;
  }
  // An axis-aligned box from lo to hi (12 triangles).
  int box(const std::string& name, const Vec3& lo, const Vec3& hi) {
    std::vector<Vec3> p;
    // The bits of i pick the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is (hi.x,
    // lo.y, hi.z).
    for (int i = 0; i < 8; ++i) p.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    // Two triangles per face, wound counter-clockwise seen from outside as long as lo is below hi
    // on each axis.
    return mesh(name, p, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                          2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
  }

  // A negative parent makes a root of scene 0. Otherwise the parent must have been added before,
  // since its index is used directly.
  int node(Json n, int parent = -1) {
    doc["nodes"].push_back(std::move(n));
    const int i = static_cast<int>(doc["nodes"].size()) - 1;
    if (parent < 0)
      doc["scenes"][0]["nodes"].push_back(i);
    else
      doc["nodes"][static_cast<std::size_t>(parent)]["children"].push_back(i);
    return i;
  }

  std::string gltf() const {
    Json out = doc;
    // With no bytes stored, "buffers" stays as `doc` has it; otherwise it is replaced.
    if (!bin.empty())
      out["buffers"] = Json::array(
          {Json{{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + base64(bin)}}});
    return out.dump();
  }
  std::string glb() const {
    Json out = doc;
    if (!bin.empty()) out["buffers"] = Json::array({Json{{"byteLength", bin.size()}}});
    std::string json = out.dump();
    while (json.size() % 4) json.push_back(' ');
    // Chunks must end on a multiple of 4, so the JSON is padded with spaces and this with zeros,
    // while byteLength above keeps the unpadded size.
    std::string data = bin;
    while (data.size() % 4) data.push_back('\0');
    std::string file = "glTF";
    put(file, 2);
    // File header, then an 8-byte header before each chunk: 100 bytes of JSON and 8 of data give
    // 12 + 8 + 100 + 8 + 8 = 136.
    put(file, static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + data.size()));
    put(file, static_cast<std::uint32_t>(json.size()));
    put(file, 0x4E4F534Au);
    file += json;
    put(file, static_cast<std::uint32_t>(data.size()));
    put(file, 0x004E4942u);
    file += data;
    return file;
  }

  static std::string base64(const std::string& bytes) {
    static const char* b64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string enc;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
      // Packs three bytes into 24 bits, with missing ones as 0. The unsigned casts keep bytes from
      // 0x80 up from spreading their sign bit over the others.
      const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) |
                         (i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0) |
                         (i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0);
      enc += b64[(n >> 18) & 63];
      enc += b64[(n >> 12) & 63];
      // Marks the missing bytes, so the single byte "M" becomes "TQ==".
      enc += i + 1 < bytes.size() ? b64[(n >> 6) & 63] : '=';
      enc += i + 2 < bytes.size() ? b64[n & 63] : '=';
    }
    return enc;
  }

 private:
  static void put(std::string& s, std::uint32_t v) {
    char b[4];
    // Writes the bytes in the host's order, which matches GLB's little-endian fields on a
    // little-endian machine.
    std::memcpy(b, &v, 4);
    s.append(b, 4);
  }
};

}  // namespace hush::testing
