#pragma once
// Strict UTF-8: validation, decoding to code points or UTF-16, and encoding
// back. Overlong forms, surrogate code points, values above U+10FFFF and
// truncated sequences are all rejected; nothing is silently replaced.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hush::utf8 {

inline constexpr char32_t kMaxCodePoint = 0x10FFFF;

// True for a Unicode scalar value: at most U+10FFFF and not a surrogate.
constexpr bool isScalarValue(char32_t cp) { return cp <= kMaxCodePoint && (cp < 0xD800 || cp > 0xDFFF); }

// One decoded sequence. On failure `length` is the number of bytes that form
// the broken start (at least 1), so a caller that skips it resynchronises.
struct Decoded {
  char32_t codePoint = 0;
  std::uint8_t length = 0;
  bool ok = false;
};

// Decodes the sequence that starts at byte `pos` (pos < text.size()).
Decoded decodeAt(std::string_view text, std::size_t pos);

// Byte offset of the first invalid sequence, or nullopt for valid text.
std::optional<std::size_t> findInvalid(std::string_view text);
inline bool isValid(std::string_view text) { return !findInvalid(text); }

// Whole-text conversions; nullopt when the input is not valid.
std::optional<std::u32string> toCodePoints(std::string_view text);
std::optional<std::u16string> toUtf16(std::string_view text);
std::optional<std::string> fromCodePoints(std::u32string_view codePoints);
// Unpaired surrogates are invalid UTF-16.
std::optional<std::string> fromUtf16(std::u16string_view text);

// Appends the encoding of one scalar value; false (nothing appended) for a
// surrogate or a value above U+10FFFF.
bool append(std::string& out, char32_t codePoint);

// Number of code points in valid text, or nullopt.
std::optional<std::size_t> length(std::string_view text);

}  // namespace hush::utf8
