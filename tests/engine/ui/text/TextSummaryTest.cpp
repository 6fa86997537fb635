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
  EXPECT_EQ(a.mayHaveMarks, b.mayHaveMarks) << text;
}

TEST(TextSummary, TellsPlainTextFromTheRest) {
  struct Case {
    std::string text;
    bool plain, tag, marks;
  };
  const std::string persian =
      "نوار کاست را در ضبط صوت Sony بگذار و دکمه پخش را بزن، می‌آید.";
  const Case cases[] = {
      {"", true, false, false},
      {persian, true, false, false},
      {"<b>" + persian + "</b>", true, true, false},
      {"بِسم", true, false, true},  // a vowel sign
      {"a\xE2\x80\x8D"
       "b",
       true, false, true},                        // a zero-width joiner
      {"\xEF\xB8\x8F", true, false, true},        // a variation selector
      {"ﻼ ﺳ", true, false, false},                // presentation forms are letters
      {"\xF0\x9F\x98\x80", false, false, false},  // four bytes: not the simple kind
      {"\xE0\xA4\x85", false, false, false},      // a lead byte that needs its second byte checked
      {"a\xC3", false, false, false},             // cut short at the end
      {"\xC3(", false, false, false},             // a lead without its continuation
      {"a\x80"
       "b",
       false, false, false},              // a stray continuation
      {"\xC0\x80", false, false, false},  // an overlong form
  };
  for (const Case& c : cases) {
    const TextSummary t = TextSummary::ofStepwise(c.text);
    EXPECT_EQ(t.plain, c.plain) << c.text;
    EXPECT_EQ(t.hasTagStart, c.tag) << c.text;
    EXPECT_EQ(t.mayHaveMarks, c.marks) << c.text;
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
