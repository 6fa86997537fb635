/*
 * Turns JSON values into checked numbers, colours and records, and words the errors for whoever
 * edits the level data. readRecord matches each JSON key to a registered field and lets that
 * field's read function convert the value. Number lists, including colours written as lists, go
 * through readFloats, which hands each element to readNumber. Failures are thrown as LoadError,
 * and readRecord adds the key to the message through within() as the error passes.
 */
#include "engine/reflect/Codec.h"

#include <cctype>
#include <cmath>
#include <sstream>
#include <unordered_set>

#include "engine/core/Printable.h"
#include "engine/reflect/Value.h"

namespace hush::reflect {

const char* toString(ArgKind kind) {
  switch (kind) {
    case ArgKind::None: return "nothing";
    case ArgKind::Bool: return "true or false";
    case ArgKind::Int: return "a whole number";
    case ArgKind::Float: return "a number";
    case ArgKind::String: return "a text";
    case ArgKind::Object: return "an object path";
    case ArgKind::Component: return "the path of an object with that component";
    case ArgKind::Asset: return "an asset path";
  }
  return "?";
}

// Called from the innermost level outwards, so each call prepends its part: "expected a number"
// becomes ".Speed: expected a number" after within(".Speed"), then "[2].Speed: expected a number"
// after within("[2]").
LoadError LoadError::within(const std::string& part) const {
  // Messages read "[2].Key: expected ..."; join location parts without a gap.
  std::string w = what();
  if (!w.empty() && (w[0] == '[' || w[0] == '.'))
    return LoadError(part + w);
  return LoadError(part + ": " + w);
}

std::string describeJson(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    case Json::value_t::string: {
      std::string s = j.get<std::string>();
      if (s.size() > 40) s = s.substr(0, 40) + "...";
      return "the text \"" + printable(s) + "\"";
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "the number " + j.dump();
    case Json::value_t::array: return "a list of " + std::to_string(j.size());
    case Json::value_t::object: return "an object";
    default: return "an unreadable value";
  }
}

void readFloats(const Json& j, float* out, int minCount, int maxCount, const char* what) {
  if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > maxCount)
    throw LoadError(std::string("expected ") + what + ", got " + describeJson(j));
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number())
      throw LoadError(std::string("expected ") + what + ", got " + describeJson(j[i]) + " at [" + std::to_string(i) + "]");
    try {
      // Elements are stored as they are checked, so a throw at [2] leaves out[0] and out[1]
      // already overwritten.
      out[i] = static_cast<float>(readNumber(j[i], std::numeric_limits<float>::max()));
    } catch (const LoadError& e) {
      throw LoadError(std::string(e.what()) + " at [" + std::to_string(i) + "]");
    }
  }
}

double readNumber(const Json& j, double limit) {
  if (!j.is_number()) throw LoadError("expected a number, got " + describeJson(j));
  const double v = j.get<double>();
  // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
  if (!(std::abs(v) <= limit)) throw LoadError("expected a number within a float's range, got " + describeJson(j));
  return v;
}

namespace {
std::string shortNumber(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}
}  // namespace

void checkRange(const Json& j, float min, float max) {
  if (!j.is_number()) return;  // the field's own codec says what it expects
  const double v = j.get<double>();
  if (!(v >= min && v <= max))
    throw LoadError("expected a number from " + shortNumber(min) + " to " + shortNumber(max) + ", got " +
                    describeJson(j));
}

void Codec<Color>::read(Color& v, const Json& j, ReadContext&) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    // Reads two hex digits starting at the given index, in either case: "F8" gives 15 * 16 + 8 =
    // 248. A character that is no hex digit gives -1.
    auto hex = [&](std::size_t at) -> int {
      int value = 0;
      for (std::size_t k = at; k < at + 2; ++k) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[k])));
        if (c >= '0' && c <= '9') value = value * 16 + (c - '0');
        else if (c >= 'a' && c <= 'f') value = value * 16 + (c - 'a' + 10);
        else return -1;
      }
      return value;
    };
    if (s.size() == 7 || s.size() == 9) {
      if (s[0] == '#') {
        // The length test above keeps every index inside the text. "#FF8000" gives 255, 128, 0 and
        // the default alpha 255, stored as about (1, 0.502, 0, 1).
        int parts[4] = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 255};
        bool ok = true;
        for (int p : parts) ok = ok && p >= 0;
        if (ok) {
          v = Color(parts[0] / 255.0f, parts[1] / 255.0f, parts[2] / 255.0f, parts[3] / 255.0f);
          return;
        }
      }
    }
    throw LoadError("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + describeJson(j));
  }
  // Alpha starts at 1, so a list of three numbers gives an opaque colour.
  float c[4] = {1, 1, 1, 1};
  readFloats(j, c, 3, 4, "a colour [r, g, b] or [r, g, b, a]");
  v = Color(c[0], c[1], c[2], c[3]);
}

// Walks the JSON keys rather than the fields, so a field the data does not mention keeps the value
// self already had. An unknown key is an error, which catches misspelt names; its message starts
// with '.', so outer locations join on without a colon.
void readRecord(void* self, const std::vector<FieldInfo>& fields, const std::string& typeName, const Json& j,
                ReadContext& ctx) {
  if (!j.is_object()) throw LoadError("expected a " + typeName + " record, got " + describeJson(j));
  for (auto it = j.begin(); it != j.end(); ++it) {
    const FieldInfo* f = nullptr;
    for (const auto& fi : fields)
      if (fi.name == it.key()) {
        f = &fi;
        break;
      }
    if (!f) throw LoadError("." + it.key() + ": " + typeName + " has no field '" + it.key() + "'");
    try {
      f->read(self, it.value(), ctx);
    } catch (const LoadError& e) {
      throw e.within("." + it.key());
    }
  }
}

// Fields go out in the order they were registered, so reordering the field() calls changes the
// sequence the writer receives.
void digestRecord(const void* self, const std::vector<FieldInfo>& fields, DigestWriter& w) {
  w.open('{');
  for (const auto& f : fields) {
    w.text(f.name);
    f.digest(self, w);
  }
  w.close('}');
}

}  // namespace hush::reflect
