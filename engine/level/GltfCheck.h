#pragma once
// Checks the JSON of a glTF file before anything reads its bytes: every index
// names an element that exists, node trees have no cycles and no node two
// parents, buffer views and accessors keep within what they claim, sizes stay
// far from overflowing. glTF files are outside input.

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace hush::gltf {

// Deepest node tree accepted (a root is depth 1).
inline constexpr int kMaxNodeDepth = 100;  // as deep as a level's object tree may go

// Throws std::runtime_error "<where>: <what is wrong>", e.g.
// "nodes[3] \"Table\": children[0]: node 3 cannot be its own child".
void check(const nlohmann::json& gltf);

// "nodes[3] \"Table\"", or "nodes[3]" for a nameless node.
std::string label(const nlohmann::json& gltf, const char* array, std::size_t index);

}  // namespace hush::gltf
