/*
 * Cuts rich text into tokens once, then rebuilds any prefix from them. The constructor tries each
 * '<' as a tag and takes everything else as a character with its marks; it copies the bytes, so
 * the source text may go away afterwards. prefix() replays the tokens with a stack of open tags.
 */
#include "engine/tween/RichTextReveal.h"

#include <cstdint>

namespace hush {
namespace {

// Length of the UTF-8 sequence starting at s[i], and its code point; a
// broken sequence counts as one byte so nothing is ever cut in two.
std::size_t decode(std::string_view s, std::size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  // The top bits of the first byte give the length: 0xD9 starts two bytes, while a stray
  // continuation byte such as 0x8E gives 0.
  std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    cp = b0;
    return 1;
  }
  cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b >> 6) != 0x2) {
      cp = b0;
      return 1;
    }
    // Each continuation byte adds six bits: 0xD9 0x8E becomes 0x19 << 6 | 0x0E = 0x64E, a mark
    // that isCombining() accepts.
    cp = (cp << 6) | (b & 0x3F);
  }
  return len;
}

}  // namespace

bool RichTextReveal::isCombining(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
         (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8 ||
         (c >= 0x06EA && c <= 0x06ED) || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F);
}

namespace {

// Changes ASCII letters only, so the bytes of longer UTF-8 sequences stay intact.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

// "b", "/b", "color=#ff0000", "/color"... Returns false for anything else.
bool parseTag(std::string_view inner, bool& closing, std::string& name) {
  closing = !inner.empty() && inner[0] == '/';
  if (closing) inner.remove_prefix(1);
  const std::size_t eq = inner.find('=');
  const std::string n = lower(inner.substr(0, eq));
  const bool hasValue = eq != std::string_view::npos;
  // An end tag takes no value, b and i take none either, and color and size must have one that is
  // not empty.
  if (closing) {
    if (hasValue) return false;
    if (n != "b" && n != "i" && n != "color" && n != "size") return false;
  } else if (n == "b" || n == "i") {
    if (hasValue) return false;
  } else if (n == "color" || n == "size") {
    if (!hasValue || eq + 1 >= inner.size()) return false;
  } else {
    return false;
  }
  // Stored in lower case, so "<B>" is matched by "</b>".
  name = n;
  return true;
}

}  // namespace

RichTextReveal::RichTextReveal(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '<') {
      const std::size_t close = s.find('>', i + 1);
      if (close != std::string_view::npos) {
        const std::string_view inner = s.substr(i + 1, close - i - 1);
        bool closing = false;
        std::string name;
        // A '<' inside means this one starts no tag: in "a < <b>x</b>" the first '<' is shown as
        // text and "<b>" is tried in its turn.
        if (inner.find('<') == std::string_view::npos && parseTag(inner, closing, name)) {
          tokens_.push_back({closing ? Token::Close : Token::Open, std::string(s.substr(i, close - i + 1)), name});
          i = close + 1;
          continue;
        }
      }
    }
    char32_t cp = 0;
    std::size_t len = decode(s, i, cp);
    // Marks join the character before them. One at the very start, or right after a tag, has none
    // and becomes a character of its own.
    while (i + len < s.size()) {
      char32_t next = 0;
      const std::size_t l = decode(s, i + len, next);
      if (!isCombining(next)) break;
      len += l;
    }
    tokens_.push_back({Token::Char, std::string(s.substr(i, len)), {}});
    ++visibleCount_;
    i += len;
  }
}

std::string RichTextReveal::prefix(std::size_t n) const {
  if (n > visibleCount_) n = visibleCount_;
  std::string out;
  // Points at names inside tokens_, which does not change during this call.
  std::vector<const std::string*> open;
  std::size_t shown = 0;
  for (const Token& t : tokens_) {
    if (t.kind == Token::Char) {
      // Stops at the next character, not at the count, so end tags right after the last one shown
      // are still copied.
      if (shown == n) break;
      out += t.text;
      ++shown;
    } else if (t.kind == Token::Open) {
      // A tag that would enclose nothing shown yet is left out.
      if (shown == n && n < visibleCount_) break;
      out += t.text;
      open.push_back(&t.name);
    } else {
      // Finds the innermost open tag of this name: "<b><i>x</b>" comes out as "<b><i>x</i></b>".
      std::size_t k = open.size();
      while (k > 0 && *open[k - 1] != t.name) --k;
      if (k == 0) continue;  // an end tag with no start: dropped
      // Inner tags left open are closed first, so nesting stays proper.
      while (open.size() > k) {
        out += "</" + *open.back() + ">";
        open.pop_back();
      }
      out += t.text;
      open.pop_back();
    }
  }
  while (!open.empty()) {
    out += "</" + *open.back() + ">";
    open.pop_back();
  }
  return out;
}

}  // namespace hush
