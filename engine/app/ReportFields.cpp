/*
 * Keeps the registered readers and the situation reader in process-wide state, and compares or
 * prints the JSON values that readers return. A caller looks a reader up with find, calls it on
 * the world, then passes the value to matches or describe.
 */
#include "engine/app/ReportFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace hush::app {
namespace {

// std::less<> lets find search by string_view without building a string.
std::map<std::string, ReportFields::Reader, std::less<>>& fields() {
  static std::map<std::string, ReportFields::Reader, std::less<>> all;
  return all;
}

// The whole word must be a finite number: "3x", "inf" and "nan" are refused.
bool readNumber(std::string_view word, double& out) {
  const auto r = std::from_chars(word.data(), word.data() + word.size(), out);
  return r.ec == std::errc() && r.ptr == word.data() + word.size() && std::isfinite(out);
}

ReportFields::Situation& situationReader() {
  static ReportFields::Situation reader;
  return reader;
}

}  // namespace

bool ReportFields::setSituation(Situation situation) {
  situationReader() = std::move(situation);
  return true;
}

std::string ReportFields::situation(const World& world) {
  // Calling an unset std::function would throw, hence the test.
  return situationReader() ? situationReader()(world) : std::string();
}

bool ReportFields::add(std::string name, Reader reader) {
  fields()[std::move(name)] = std::move(reader);
  return true;
}

// The pointer stays good as fields are added; re-adding the name changes the reader behind it.
const ReportFields::Reader* ReportFields::find(std::string_view name) {
  auto it = fields().find(name);
  return it == fields().end() ? nullptr : &it->second;
}

std::vector<std::string> ReportFields::names() {
  std::vector<std::string> out;
  for (const auto& [name, reader] : fields()) out.push_back(name);
  return out;
}

bool ReportFields::matches(const nlohmann::json& value, std::string_view word) {
  if (value.is_array() && value.empty()) return word == "none";
  if (value.is_array())
    return std::any_of(value.begin(), value.end(), [&](const nlohmann::json& e) { return matches(e, word); });
  if (value.is_string()) return value.get_ref<const std::string&>() == word;
  if (value.is_boolean()) return word == (value.get<bool>() ? "true" : "false");
  if (value.is_null()) return word == "none";
  double n = 0;
  // The tolerance grows with the word's size above 1: for "2000" it is 0.000002, for "0.3" it is
  // 1e-9.
  if (value.is_number() && readNumber(word, n))
    return std::abs(value.get<double>() - n) <= 1e-9 * std::max(1.0, std::abs(n));
  return false;
}

std::string ReportFields::describe(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "none";
  if (value.is_array()) {
    std::string out = "[";
    for (std::size_t i = 0; i < value.size(); ++i) out += (i ? ", " : "") + describe(value[i]);
    return out + "]";
  }
  return value.dump();
}

}  // namespace hush::app
