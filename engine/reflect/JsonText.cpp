#include "engine/reflect/JsonText.h"

#include <unordered_set>
#include <utility>
#include <vector>

namespace hush::reflect {
namespace {

using Json = nlohmann::json;

// Line and column (both from 1) of a byte offset.
std::pair<std::size_t, std::size_t> lineColumn(std::string_view text, std::size_t byte) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

// Builds the document with a stack of open containers. The library's own
// builder with a callback rescans the parent of every closed object, which
// makes a list of many objects quadratic; this one checks keys per object
// with a hash set.
class StrictBuilder : public nlohmann::json_sax<Json> {
 public:
  explicit StrictBuilder(Json& root) : root_(root) {}

  bool null() override { return put(nullptr); }
  bool boolean(bool v) override { return put(v); }
  bool number_integer(number_integer_t v) override { return put(v); }
  bool number_unsigned(number_unsigned_t v) override { return put(v); }
  bool number_float(number_float_t v, const string_t&) override { return put(v); }
  bool string(string_t& v) override { return put(std::move(v)); }
  bool binary(binary_t& v) override { return put(Json::binary(std::move(v))); }

  bool start_object(std::size_t) override {
    open_.push_back({place(Json::object()), {}});
    return true;
  }
  bool key(string_t& k) override {
    if (!open_.back().keys.insert(k).second) {
      duplicate_ = k;
      return false;
    }
    key_ = std::move(k);
    return true;
  }
  bool end_object() override {
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    open_.push_back({place(Json::array()), {}});
    return true;
  }
  bool end_array() override {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) override {
    position_ = position;
    token_ = token;
    errorId_ = e.id;
    reason_ = e.what();
    return false;
  }

  const std::string& duplicate() const { return duplicate_; }
  std::size_t position() const { return position_; }
  const std::string& token() const { return token_; }
  int errorId() const { return errorId_; }
  const std::string& reason() const { return reason_; }

 private:
  struct Open {
    Json* value;
    std::unordered_set<std::string> keys;
  };

  template <class V>
  bool put(V&& v) {
    place(Json(std::forward<V>(v)));
    return true;
  }
  // Where a new value goes: the root, the end of the open list, or the
  // open object under the last key. Open containers never move: a list
  // only grows while none of its elements is open.
  Json* place(Json v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json& at = *open_.back().value;
    if (at.is_array()) {
      at.push_back(std::move(v));
      return &at.back();
    }
    Json& slot = at[key_];
    slot = std::move(v);
    return &slot;
  }

  Json& root_;
  std::vector<Open> open_;
  std::string key_;
  std::string duplicate_;
  std::size_t position_ = 0;
  std::string token_;
  int errorId_ = 0;
  std::string reason_;
};

}  // namespace

Json parseJsonText(std::string_view text) {
  Json root;
  StrictBuilder builder(root);
  const bool ok = Json::sax_parse(text, &builder, Json::input_format_t::json, /*strict=*/true,
                                  /*ignore_comments=*/true);
  if (ok) return root;
  if (!builder.duplicate().empty())
    throw JsonTextError("the key '" + builder.duplicate() + "' is written twice in one object");
  // The library counts the bytes read up to the fault, which for a number is
  // its last digit: point at the start of the number instead.
  std::size_t byte = builder.position() > 0 ? builder.position() - 1 : 0;
  if (builder.errorId() == 406 && builder.position() >= builder.token().size())
    byte = builder.position() - builder.token().size();
  const auto [line, column] = lineColumn(text, byte);
  const std::string at = std::to_string(line) + ":" + std::to_string(column) + ": ";
  // 406: a number beyond a double's range; the token is the number as written.
  if (builder.errorId() == 406) throw JsonTextError(at + "the number " + builder.token() + " is too large");
  // Keep the library's reason, drop its own position prefix.
  std::string reason = builder.reason();
  if (auto colon = reason.find(": "); colon != std::string::npos) reason = reason.substr(colon + 2);
  throw JsonTextError(at + reason);
}

}  // namespace hush::reflect
