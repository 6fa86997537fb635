/*
 * Turns tagged text into a flat list of characters that each carry their complete style, so later
 * stages need no knowledge of tags. Parsing is one pass: at each '<' the text up to the next
 * bracket is tried as a tag, and either changes the open state or falls through as ordinary
 * characters. Open colours and sizes are stacks, because an end tag must bring back the previous
 * value, while bold and italic need only a depth. A second entry point applies the same tag rules
 * to bare counters and shares the value parsers, so the two must be changed together.
 */
#include "engine/ui/text/RichText.h"

#include <cmath>
#include <optional>
#include <string>

namespace hush::ui {

namespace {

std::string lowerAscii(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) {
    // The empty result matches no tag name and parses as no value, so a tag with such a character
    // stays visible as text.
    if (c > 0x7F) return {};  // tag names and values are ASCII
    out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  }
  return out;
}

// Expects lower case; the caller has already passed the value through lowerAscii().
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string unquote(std::string v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// Accepts "24", "24px" or "50%"; with current at 36 the last gives 18. Zero, negative and
// non-finite numbers give nullopt, so a size tag cannot produce an unusable size that way.
std::optional<float> parseSize(const std::string& v, float current) {
  std::string s = v;
  bool percent = false;
  if (!s.empty() && s.back() == '%') {
    percent = true;
    s.pop_back();
  } else if (s.size() > 2 && s.ends_with("px")) {
    s.resize(s.size() - 2);
  }
  if (s.empty()) return std::nullopt;
  std::size_t used = 0;
  float n = 0.0f;
  try {
    n = std::stof(s, &used);
  } catch (...) {
    return std::nullopt;
  }
  // stof() stops quietly at the first character it can't use, so "12abc" would pass as 12 without
  // comparing the count used.
  if (used != s.size() || !std::isfinite(n) || n <= 0.0f) return std::nullopt;
  return percent ? current * n / 100.0f : n;
}

}  // namespace

bool RichText::parseColor(std::u32string_view value, Color& out) {
  const std::string v = unquote(lowerAscii(value));
  if (v.empty()) return false;
  if (v[0] == '#') {
    const std::size_t n = v.size() - 1;
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    // Alpha keeps this 1 when the value has only three channels.
    float ch[4] = {1, 1, 1, 1};
    const std::size_t per = (n <= 4) ? 1 : 2;
    for (std::size_t i = 0; i < n / per; ++i) {
      int value8 = 0;
      for (std::size_t k = 0; k < per; ++k) {
        const int d = hexDigit(v[1 + i * per + k]);
        if (d < 0) return false;
        value8 = value8 * 16 + d;
      }
      // Repeats the single digit, as 15 * 17 = 255 and 8 * 17 = 136, which is hex 88; "#f80"
      // therefore equals "#ff8800".
      if (per == 1) value8 *= 17;
      ch[i] = value8 / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
  }
  struct Named {
    const char* name;
    Color color;
  };
  static const Named names[] = {
      {"white", {1, 1, 1}},         {"black", {0, 0, 0}},
      {"red", {1, 0, 0}},           {"green", {0, 1, 0}},
      {"blue", {0, 0, 1}},          {"yellow", {1, 0.92f, 0.016f}},
      {"orange", {1, 0.5f, 0}},     {"purple", {0.63f, 0.125f, 0.94f}},
      {"cyan", {0, 1, 1}},          {"magenta", {1, 0, 1}},
      {"grey", {0.5f, 0.5f, 0.5f}}, {"gray", {0.5f, 0.5f, 0.5f}},
  };
  for (const Named& n : names)
    if (v == n.name) {
      out = n.color;
      return true;
    }
  return false;
}

bool RichText::takeTag(std::u32string_view body, OpenTags& open) {
  if (body.empty()) return false;
  const bool closing = body[0] == '/';
  if (closing) body.remove_prefix(1);
  const std::size_t eq = body.find(U'=');
  const std::string name = lowerAscii(body.substr(0, eq));
  // Refuses when nothing of that kind is open, so the counts never drop below zero and the stray
  // end tag counts as text.
  auto close = [](int& n) { return n > 0 ? (--n, true) : false; };
  if (closing) {
    if (eq != std::u32string_view::npos) return false;
    if (name == "color") return close(open.color);
    if (name == "size") return close(open.size);
    if (name == "b") return close(open.bold);
    if (name == "i") return close(open.italic);
    return false;
  }
  if (eq == std::u32string_view::npos) {
    if (name == "b") return ++open.bold, true;
    if (name == "i") return ++open.italic, true;
    return false;
  }
  const std::u32string_view value = body.substr(eq + 1);
  Color c;
  if (name == "color" && parseColor(value, c)) return ++open.color, true;
  // A percentage of any positive size is positive: the base does not matter.
  if (name == "size" && parseSize(unquote(lowerAscii(value)), 1.0f)) return ++open.size, true;
  return false;
}

std::vector<StyledChar> RichText::plain(std::u32string_view text, const TextStyle& base) {
  std::vector<StyledChar> out;
  out.reserve(text.size());
  for (char32_t c : text) out.push_back({c, base});
  return out;
}

std::vector<StyledChar> RichText::parse(std::u32string_view text, const TextStyle& base) {
  std::vector<StyledChar> out;
  out.reserve(text.size());
  std::vector<Color> colors;
  std::vector<float> sizes;
  int bold = 0, italic = 0;

  // Built afresh for each character from the base and the innermost open tags. A base that is
  // already bold or italic stays so, since tags can only add to it.
  auto current = [&] {
    TextStyle s = base;
    if (!colors.empty()) s.color = {colors.back().r, colors.back().g, colors.back().b, colors.back().a * base.color.a};
    s.colorTag = base.colorTag || !colors.empty();
    if (!sizes.empty()) s.size = sizes.back();
    s.bold = base.bold || bold > 0;
    s.italic = base.italic || italic > 0;
    return s;
  };

  // Applies the tag between the brackets; false when it is not one we know.
  auto applyTag = [&](std::u32string_view body) -> bool {
    if (body.empty()) return false;
    const bool closing = body[0] == '/';
    if (closing) body.remove_prefix(1);
    const std::size_t eq = body.find(U'=');
    const std::string name = lowerAscii(body.substr(0, eq));
    if (closing) {
      if (eq != std::u32string_view::npos) return false;
      if (name == "color" && !colors.empty()) return colors.pop_back(), true;
      if (name == "size" && !sizes.empty()) return sizes.pop_back(), true;
      if (name == "b" && bold > 0) return --bold, true;
      if (name == "i" && italic > 0) return --italic, true;
      return false;
    }
    if (eq == std::u32string_view::npos) {
      if (name == "b") return ++bold, true;
      if (name == "i") return ++italic, true;
      return false;
    }
    const std::u32string_view value = body.substr(eq + 1);
    if (name == "color") {
      Color c;
      if (!parseColor(value, c)) return false;
      colors.push_back(c);
      return true;
    }
    if (name == "size") {
      // Percentages build on the enclosing size: two nested 50% tags on a base of 36 give 18, then
      // 9.
      const auto s = parseSize(unquote(lowerAscii(value)), sizes.empty() ? base.size : sizes.back());
      if (!s) return false;
      sizes.push_back(*s);
      return true;
    }
    return false;
  };

  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'<') {
      // Stopping at either bracket lets a stray '<' stay text without swallowing a later tag: in
      // "<<b>" the first '<' is emitted and the second starts the bold tag.
      const std::size_t close = text.find_first_of(U"<>", i + 1);
      if (close != std::u32string_view::npos && text[close] == U'>' && applyTag(text.substr(i + 1, close - i - 1))) {
        // The loop's increment then steps past the '>'.
        i = close;
        continue;
      }
    }
    out.push_back({text[i], current()});
  }
  return out;
}

}  // namespace hush::ui
