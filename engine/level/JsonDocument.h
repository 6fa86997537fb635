#pragma once
// A JSON file that level data names by path (a shared material, a template
// for copies made at run time). Comments are allowed, as in level files; a
// key written twice is refused.

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/reflect/Codec.h"

namespace hush {

struct JsonDocument {
  std::filesystem::path file;
  nlohmann::json json;

  // Throws std::runtime_error "line:column: reason" when the text is not JSON.
  static std::shared_ptr<JsonDocument> load(const std::filesystem::path& file);
  static std::shared_ptr<JsonDocument> parse(const std::string& text, std::filesystem::path file = {});
};

}  // namespace hush

HUSH_REFLECT_ASSET(hush::JsonDocument)
