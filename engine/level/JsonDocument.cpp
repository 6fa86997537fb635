/*
 * Parses JSON text that may hold comments, and refuses repeated keys. load reads the whole file
 * and passes it to parse, whose callback follows the open objects while the library builds the
 * document. Syntax faults are turned into a line and column counted from the text.
 */
#include "engine/level/JsonDocument.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "engine/level/AssetLoaders.h"

namespace hush {

std::shared_ptr<JsonDocument> JsonDocument::parse(const std::string& text, std::filesystem::path file) {
  using Json = nlohmann::json;
  // One list of seen keys per open object, innermost last, so {"a": {"a": 1}} passes while {"a":
  // 1, "a": 2} is refused.
  std::vector<std::vector<std::string>> keys;
  std::string duplicate;
  const Json::parser_callback_t checkKeys = [&](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start) {
      keys.emplace_back();
    } else if (event == Json::parse_event_t::object_end) {
      if (!keys.empty()) keys.pop_back();
    } else if (event == Json::parse_event_t::key && !keys.empty() && duplicate.empty()) {
      std::string k = parsed.get<std::string>();
      for (const std::string& seen : keys.back())
        if (seen == k) duplicate = k;
      keys.back().push_back(std::move(k));
    }
    return true;
  };
  auto doc = std::make_shared<JsonDocument>();
  doc->file = std::move(file);
  try {
    doc->json = Json::parse(text, checkKeys, true, /*ignore_comments=*/true);
  } catch (const Json::parse_error& e) {
    std::size_t line = 1, column = 1;
    // e.byte counts from 1, so the loop stops just before the faulty byte: byte 3 of "{", newline,
    // "x" gives 2:1.
    for (std::size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string reason = e.what();
    // Drops the library's own prefix, up to its first ": ".
    if (auto colon = reason.find(": "); colon != std::string::npos) reason = reason.substr(colon + 2);
    throw std::runtime_error(std::to_string(line) + ":" + std::to_string(column) + ": " + reason);
  }
  if (!duplicate.empty()) throw std::runtime_error("the key '" + duplicate + "' is written twice in one object");
  return doc;
}

std::shared_ptr<JsonDocument> JsonDocument::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), file);
}

HUSH_REGISTER_ASSET_LOADER(JsonDocument, JsonDocument::load)

}  // namespace hush
