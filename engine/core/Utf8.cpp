/*
 * Converts between UTF-8, UTF-16 and code points, and checks UTF-8 strictly. Everything that reads
 * UTF-8 steps through it with decodeAt, which reports a code point, the bytes used and whether
 * they were valid; fromCodePoints builds its output with append. The conversions are all or
 * nothing: the first malformed sequence gives nullopt instead of a replacement character.
 */
#include "engine/core/Utf8.h"

namespace hush::utf8 {

namespace {

constexpr bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

// Needs pos < text.size(), as the first byte is read unchecked. On failure `length` is the number
// of bytes that still formed a valid beginning, at least 1, so a caller that skips them always
// moves on.
Decoded decodeAt(std::string_view text, std::size_t pos) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  const unsigned char b0 = s[pos];
  if (b0 < 0x80) return {b0, 1, true};

  // Lead byte ranges and the allowed range of the second byte (Unicode
  // Table 3-7): this excludes overlong forms, surrogates and > U+10FFFF.
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t cp;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    // For example E0 9F BF would decode to 0x7FF, which already fits in two bytes.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {0, 1, false};
  }

  std::uint8_t len = 1;
  for (std::size_t k = 0; k < need; ++k) {
    // Text that ends inside a sequence: E2 82 at the very end gives length 2 and ok false.
    if (pos + len >= n) return {0, len, false};
    const unsigned char b = s[pos + len];
    const bool inRange = k == 0 ? (b >= lo && b <= hi) : isContinuation(b);
    if (!inRange) return {0, len, false};
    // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
    ++len;
  }
  return {cp, len, true};
}

// Returns the offset where the bad sequence starts, not that of the byte that broke it; nullopt
// means the whole text is valid, as for empty text.
std::optional<std::size_t> findInvalid(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // ASCII runs are the common case in mixed text.
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const Decoded d = decodeAt(text, pos);
    if (!d.ok) return pos;
    pos += d.length;
  }
  return std::nullopt;
}

std::optional<std::u32string> toCodePoints(std::string_view text) {
  std::u32string out;
  // Each code point takes at least one byte, so the byte count is an upper bound and the string
  // does not grow again.
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Decoded d = decodeAt(text, pos);
    if (!d.ok) return std::nullopt;
    out.push_back(d.codePoint);
    pos += d.length;
  }
  return out;
}

std::optional<std::u16string> toUtf16(std::string_view text) {
  // Never more units than bytes; written through a pointer and trimmed once.
  std::u16string out(text.size(), u'\0');
  char16_t* o = out.data();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (s[pos] < 0x80) {
      *o++ = s[pos++];
      continue;
    }
    const Decoded d = decodeAt(text, pos);
    if (!d.ok) return std::nullopt;
    if (d.codePoint < 0x10000) {
      *o++ = static_cast<char16_t>(d.codePoint);
    } else {
      // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200, give
      // DE00.
      const char32_t v = d.codePoint - 0x10000;
      *o++ = static_cast<char16_t>(0xD800 + (v >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    }
    pos += d.length;
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

// Leaves `out` untouched when it returns false. The branch picks the shortest form: U+20AC is
// below 0x10000 and becomes E2 82 AC.
bool append(std::string& out, char32_t cp) {
  if (!isScalarValue(cp)) return false;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return true;
}

std::optional<std::string> fromCodePoints(std::u32string_view codePoints) {
  std::string out;
  out.reserve(codePoints.size());
  for (const char32_t cp : codePoints) {
    if (!append(out, cp)) return std::nullopt;
  }
  return out;
}

std::optional<std::string> fromUtf16(std::u16string_view text) {
  // At most three bytes per unit (a surrogate pair gives four for two).
  std::string out(3 * text.size(), '\0');
  char* o = out.data();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u < 0x80) {
      *o++ = static_cast<char>(u);
    } else if (u < 0x800) {
      *o++ = static_cast<char>(0xC0 | (u >> 6));
      *o++ = static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0xD800 || u > 0xDFFF) {
      *o++ = static_cast<char>(0xE0 | (u >> 12));
      *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (u & 0x3F));
    } else {
      // Here u is a surrogate; a low one in first place, or a high one at the end of the text, has
      // no partner.
      if (u > 0xDBFF || i + 1 >= text.size()) return std::nullopt;
      const char16_t low = text[i + 1];
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // Undoes the split made in toUtf16: D83D DE00 gives 0x10000 + (0xF400 | 0x200) = 0x1F600.
      const char32_t cp = 0x10000 + ((static_cast<char32_t>(u - 0xD800) << 10) | (low - 0xDC00));
      *o++ = static_cast<char>(0xF0 | (cp >> 18));
      *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
      // The low half has been used as well, so step over it in addition to the loop's own step.
      ++i;
    }
  }
  // Cuts off the unused part of the worst-case buffer.
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

// Counts code points, not bytes or visible characters: a letter followed by a combining accent
// counts as two.
std::optional<std::size_t> length(std::string_view text) {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Decoded d = decodeAt(text, pos);
    if (!d.ok) return std::nullopt;
    pos += d.length;
    ++count;
  }
  return count;
}

}  // namespace hush::utf8
