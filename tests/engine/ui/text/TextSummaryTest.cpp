#include <gtest/gtest.h>

#include <string>

#include "engine/core/Utf8.h"
#include "engine/ui/text/TextSummary.h"

using hush::ui::TextSummary;

namespace {

void expectSame(const TextSummary& a, const TextSummary& b, const std::string& text) {
  EXPECT_EQ(a.plain, b.plain) << text;
  EXPECT_EQ(a.codePoints, b.codePoints) << text;
  EXPECT_EQ(a.hasTagStart, b.hasTagStart) << text;
  EXPECT_EQ(a.marks, b.marks) << text;
  EXPECT_EQ(a.startsWithMark, b.startsWithMark) << text;
}

TEST(TextSummary, TellsPlainTextFromTheRest) {
  struct Case {
    std::string text;
    bool plain, tag;
    std::size_t marks;
  };
  const std::string persian =
      "نوار کاست را در ضبط صوت Sony بگذار و دکمه پخش را بزن، می‌آید.";
  const Case cases[] = {
      {"", true, false, 0},
      {persian, true, false, 0},
      {"<b>" + persian + "</b>", true, true, 0},
      {"بِسم", true, false, 1},  // a vowel sign
      // Marks counted exactly: two tanwins and a Quranic mark, not the end
      // of an aya (U+06DD) nor a Greek letter (U+0370) beside them.
      {"ب\u064B\u064C\u06DD\u0370\u06E7", true, false, 3},
      {"a\xE2\x80\x8D"
       "b",
       true, false, 1},                       // a zero-width joiner
      {"\xEF\xB8\x8F", true, false, 1},       // a variation selector
      {"ﻼ ﺳ", true, false, 0},                // presentation forms are letters
      {"\xF0\x9F\x98\x80", false, false, 0},  // four bytes: not the simple kind
      {"\xE0\xA4\x85", false, false, 0},      // a lead byte that needs its second byte checked
      {"a\xC3", false, false, 0},             // cut short at the end
      {"\xC3(", false, false, 0},             // a lead without its continuation
      {"a\x80"
       "b",
       false, false, 0},              // a stray continuation
      {"\xC0\x80", false, false, 0},  // an overlong form
  };
  for (const Case& c : cases) {
    const TextSummary t = TextSummary::ofStepwise(c.text);
    EXPECT_EQ(t.plain, c.plain) << c.text;
    EXPECT_EQ(t.hasTagStart, c.tag) << c.text;
    EXPECT_EQ(t.marks, c.marks) << c.text;
    // Plain text is valid and its count is the decoder's.
    if (t.plain) {
      EXPECT_EQ(hush::utf8::length(c.text), t.codePoints) << c.text;
    }
    expectSame(TextSummary::of(c.text), t, c.text);
  }
}

TEST(TextSummary, TheWidePathAgreesAcrossBlockEdges) {
  // Each special sequence at every offset around the 64-byte blocks, with
  // the text cut at each length, so sequences straddle and overhang them.
  const std::string pieces[] = {"ب", "ﻼ", "\xD9\x8E", "\xE2\x80\x8D", "\xF0\x9F\x98\x80", "\xC3", "\x80", "<"};
  for (const std::string& piece : pieces)
    for (std::size_t at = 56; at < 72; ++at)
      for (std::size_t cut = at; cut <= at + piece.size() + 2; ++cut) {
        std::string text(at, 'a');
        text += piece + "cc";
        text.resize(cut);
        expectSame(TextSummary::of(text), TextSummary::ofStepwise(text), text);
      }
}

}  // namespace
