/*
 * Tests UTF-8 checking, decoding and encoding, and conversion to code points and UTF-16. A table
 * of malformed strings must be rejected by every reading function, while the first and last code
 * points of each sequence length must decode and encode back to the same bytes. Conversions of
 * whole strings return nullopt on bad input, so no partial result comes out.
 */
#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

namespace {

using namespace hush;

struct BadCase {
  const char* what;
  std::string bytes;
  // Index of the first byte of the bad sequence, not of the byte where it goes wrong: "x\xE2\x82"
  // gives 1.
  std::size_t offset;
};

const BadCase kBad[] = {
    {"lone continuation byte", "a\x80", 1},
    {"overlong two-byte slash", "\xC0\xAF", 0},
    {"overlong two-byte C1 lead", "\xC1\xBF", 0},
    {"overlong three-byte", "\xE0\x80\xAF", 0},
    {"overlong four-byte", "ab\xF0\x8F\xBF\xBF", 2},
    {"high surrogate", "\xED\xA0\x80", 0},
    {"low surrogate", "\xED\xBF\xBF", 0},
    {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
    {"F5 lead", "\xF5\x80\x80\x80", 0},
    {"FF byte", "ok\xFF", 2},
    {"truncated two-byte at end", "\xD8", 0},
    {"truncated three-byte at end", "x\xE2\x82", 1},
    {"truncated four-byte at end", "\xF0\x9F\x98", 0},
    {"truncated sequence followed by ASCII", "\xE2\x82z", 0},
};

TEST(Utf8, RejectsEveryMalformedFormAtItsOffset) {
  for (const BadCase& c : kBad) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8::findInvalid(c.bytes), c.offset);
    EXPECT_FALSE(utf8::isValid(c.bytes));
    EXPECT_EQ(utf8::toCodePoints(c.bytes), std::nullopt);
    EXPECT_EQ(utf8::toUtf16(c.bytes), std::nullopt);
    EXPECT_EQ(utf8::length(c.bytes), std::nullopt);
    const utf8::Decoded d = utf8::decodeAt(c.bytes, c.offset);
    EXPECT_FALSE(d.ok);
    // Even a failed decode reports at least one byte, so a loop that advances by length cannot get
    // stuck.
    EXPECT_GE(d.length, 1);
  }
}

TEST(Utf8, DecodesTheBoundariesOfEachSequenceLength) {
  // U+D7FF and U+E000 lie on either side of the surrogate range. The zero byte is built with a
  // count because the literal "\0" would convert to an empty string.
  const std::pair<std::string, char32_t> cases[] = {
      {std::string(1, '\0'), 0x0},
      {"\x7F", 0x7F},
      {"\xC2\x80", 0x80},
      {"\xDF\xBF", 0x7FF},
      {"\xE0\xA0\x80", 0x800},
      {"\xED\x9F\xBF", 0xD7FF},
      {"\xEE\x80\x80", 0xE000},
      {"\xEF\xBF\xBF", 0xFFFF},
      {"\xF0\x90\x80\x80", 0x10000},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF},
      {"\xD8\xA8", 0x0628},
  };
  for (const auto& [bytes, cp] : cases) {
    SCOPED_TRACE(static_cast<unsigned>(cp));
    const utf8::Decoded d = utf8::decodeAt(bytes, 0);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.codePoint, cp);
    EXPECT_EQ(d.length, bytes.size());
    std::string encoded;
    EXPECT_TRUE(utf8::append(encoded, cp));
    EXPECT_EQ(encoded, bytes);
  }
}

TEST(Utf8, RoundTripsThroughCodePointsAndUtf16) {
  // Each hex escape takes all the hex digits that follow, so the space before 12 also ends the
  // last escape of the emoji.
  const std::string text = "salam \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xF0\x9F\x98\x80 12\n\xE2\x82\xAC";
  ASSERT_TRUE(utf8::isValid(text));
  const auto cps = utf8::toCodePoints(text);
  ASSERT_TRUE(cps);
  EXPECT_EQ(utf8::length(text), cps->size());
  EXPECT_EQ(utf8::fromCodePoints(*cps), text);
  const auto u16 = utf8::toUtf16(text);
  ASSERT_TRUE(u16);
  EXPECT_EQ(u16->size(), cps->size() + 1);  // the emoji is a surrogate pair
  // Six units for "salam ", four Arabic letters and a space come before it: 6 + 4 + 1 = 11.
  EXPECT_EQ(u16->find(u"\U0001F600"), 11u);
  EXPECT_EQ(utf8::fromUtf16(*u16), text);
}

TEST(Utf8, EncodingRefusesSurrogatesAndValuesAboveTheLastCodePoint) {
  for (char32_t cp : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
    std::string out = "x";
    EXPECT_FALSE(utf8::append(out, cp));
    // A refused code point leaves the output as it was, with nothing half written.
    EXPECT_EQ(out, "x");
    EXPECT_EQ(utf8::fromCodePoints(std::u32string(1, cp)), std::nullopt);
  }
  // A high surrogate at the end, a low one alone, and a high one followed by an ordinary letter.
  for (const std::u16string& bad : {std::u16string{u'a', char16_t{0xD800}}, std::u16string{char16_t{0xDC00}},
                                    std::u16string{char16_t{0xD800}, u'a'}}) {
    EXPECT_EQ(utf8::fromUtf16(bad), std::nullopt);
  }
}

}  // namespace
