// glTF bytes, as a .gltf (JSON) or .glb (binary) file beside a buffer and an
// image it may name. A model loads or throws with a reason; nothing else.
#include <cstdint>
#include <exception>
#include <filesystem>

#include "engine/level/GltfModel.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hush::fuzz::quietLogs();
  const auto& dir = hush::fuzz::scratchFolder();
  hush::fuzz::writeFile(dir / "buffer.bin", std::string(256, '\x01'));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = hush::fuzz::asText(data, size);
  const bool binary = bytes.substr(0, 4) == "glTF";
  const auto file = hush::fuzz::scratchFolder() / (binary ? "model.glb" : "model.gltf");
  hush::fuzz::writeFile(file, bytes);
  try {
    auto model = hush::GltfModel::load(file);
    if (model) model->flatten();
  } catch (const std::exception&) {
  }
  return 0;
}
