/*
 * Tests the shaper in widening circles: its tables against hand-typed rows, its public calls
 * against written cases, then against a slow reference shaper on random text, and finally the
 * piecewise loop against the whole-text calls on random bytes. The reference reads the shaper's
 * own tables, so it can check the joining logic but not a wrong table entry; the hand-typed rows
 * cover that. Expected strings are written in UTF-16 and converted to UTF-8, which lets one case
 * check both encodings. The random tests use fixed seeds, so a failing round comes back on the
 * next run.
 */
#include "game/text/RtlTextShaper.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/Utf8.h"
#include "game/text/Utf8ShapingLoop.h"

namespace {

// value() presumes that the conversion succeeded, so surrogates must come in pairs. The random
// test appends an emoji as one whole string for this reason.
std::string utf8(const std::u16string& s) { return hush::utf8::fromUtf16(s).value(); }

// Failure messages show code units as numbers because the forms of one letter are hard to tell
// apart as glyphs, and a terminal may join or reorder them.
std::string hex(const std::u16string& s) {
  std::string out;
  // A char16_t needs at most four hex digits, so with the space and the terminator six bytes are
  // used.
  char buf[8];
  for (char16_t c : s) {
    std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

// The letter table typed in a second time, independently of the shaper.
struct ExpectedRow {
  char16_t letter;
  // False for letters that connect only to the letter before them. Such a row repeats its isolated
  // form as initial and its final form as medial.
  bool joinsNext;
  // The order here is not the order of the code points: beh has FE8F isolated, FE90 final, FE91
  // initial and FE92 medial, so its row reads FE8F, FE91, FE90, FE92.
  char16_t isolated, initial, final, medial;
};

// A row's position is part of the expectation, because the table test compares it with the
// shaper's index for that letter; moving a row breaks the test. Keheh and kaf share their joined
// forms, and each stands as its own base letter when isolated. Hamza has the same form in all four
// columns.
const ExpectedRow kExpected[] = {
    {0x0627, false, 0xFE8D, 0xFE8D, 0xFE8E, 0xFE8E}, {0x0622, false, 0xFE81, 0xFE81, 0xFE82, 0xFE82},
    {0x0623, false, 0xFE83, 0xFE83, 0xFE84, 0xFE84}, {0x0625, false, 0xFE87, 0xFE87, 0xFE88, 0xFE88},
    {0x0628, true, 0xFE8F, 0xFE91, 0xFE90, 0xFE92},  {0x067E, true, 0xFB56, 0xFB58, 0xFB57, 0xFB59},
    {0x062A, true, 0xFE95, 0xFE97, 0xFE96, 0xFE98},  {0x062B, true, 0xFE99, 0xFE9B, 0xFE9A, 0xFE9C},
    {0x062C, true, 0xFE9D, 0xFE9F, 0xFE9E, 0xFEA0},  {0x0686, true, 0xFB7A, 0xFB7C, 0xFB7B, 0xFB7D},
    {0x062D, true, 0xFEA1, 0xFEA3, 0xFEA2, 0xFEA4},  {0x062E, true, 0xFEA5, 0xFEA7, 0xFEA6, 0xFEA8},
    {0x062F, false, 0xFEA9, 0xFEA9, 0xFEAA, 0xFEAA}, {0x0630, false, 0xFEAB, 0xFEAB, 0xFEAC, 0xFEAC},
    {0x0631, false, 0xFEAD, 0xFEAD, 0xFEAE, 0xFEAE}, {0x0632, false, 0xFEAF, 0xFEAF, 0xFEB0, 0xFEB0},
    {0x0698, false, 0xFB8A, 0xFB8A, 0xFB8B, 0xFB8B}, {0x0633, true, 0xFEB1, 0xFEB3, 0xFEB2, 0xFEB4},
    {0x0634, true, 0xFEB5, 0xFEB7, 0xFEB6, 0xFEB8},  {0x0635, true, 0xFEB9, 0xFEBB, 0xFEBA, 0xFEBC},
    {0x0636, true, 0xFEBD, 0xFEBF, 0xFEBE, 0xFEC0},  {0x0637, true, 0xFEC1, 0xFEC3, 0xFEC2, 0xFEC4},
    {0x0638, true, 0xFEC5, 0xFEC7, 0xFEC6, 0xFEC8},  {0x0639, true, 0xFEC9, 0xFECB, 0xFECA, 0xFECC},
    {0x063A, true, 0xFECD, 0xFECF, 0xFECE, 0xFED0},  {0x0641, true, 0xFED1, 0xFED3, 0xFED2, 0xFED4},
    {0x0642, true, 0xFED5, 0xFED7, 0xFED6, 0xFED8},  {0x06A9, true, 0x06A9, 0xFEDB, 0xFEDA, 0xFEDC},
    {0x0643, true, 0x0643, 0xFEDB, 0xFEDA, 0xFEDC},  {0x06AF, true, 0xFB92, 0xFB94, 0xFB93, 0xFB95},
    {0x0644, true, 0xFEDD, 0xFEDF, 0xFEDE, 0xFEE0},  {0x0645, true, 0xFEE1, 0xFEE3, 0xFEE2, 0xFEE4},
    {0x0646, true, 0xFEE5, 0xFEE7, 0xFEE6, 0xFEE8},  {0x0648, false, 0xFEED, 0xFEED, 0xFEEE, 0xFEEE},
    {0x0624, false, 0xFE85, 0xFE85, 0xFE86, 0xFE86}, {0x0647, true, 0xFEE9, 0xFEEB, 0xFEEA, 0xFEEC},
    {0x06CC, true, 0xFEEF, 0xFEF3, 0xFEF0, 0xFEF4},  {0x064A, true, 0x064A, 0xFEF3, 0xFEF2, 0xFEF4},
    {0x0626, true, 0xFE89, 0xFE8B, 0xFE8A, 0xFE8C},  {0x0621, false, 0xFE80, 0xFE80, 0xFE80, 0xFE80},
};

TEST(RtlTextShaper, TablesHoldExactlyTheFortyLettersTheirJoiningAndFourForms) {
  // Fatal on a mismatch, since the loop below reads rows 0 to 39 without a further bounds check.
  ASSERT_EQ(std::size(kExpected), 40u);
  const auto& index = RtlTextShaper::RegularAlphabetIndex();
  const auto& forms = RtlTextShaper::ArabicPresentationForms();
  const auto& joins = RtlTextShaper::JoinsForward();
  int joiningRows = 0;
  for (int row = 0; row < 40; ++row) {
    const ExpectedRow& e = kExpected[row];
    SCOPED_TRACE(row);
    // Must stop the test when the letter is missing, because the at() call that follows needs the
    // key to exist.
    ASSERT_EQ(index.count(e.letter), 1u);
    EXPECT_EQ(index.at(e.letter), row);
    EXPECT_EQ(joins.count(e.letter) == 1, e.joinsNext);
    EXPECT_EQ(forms[row][RtlTextShaper::Isolated], e.isolated);
    EXPECT_EQ(forms[row][RtlTextShaper::Initial], e.initial);
    EXPECT_EQ(forms[row][RtlTextShaper::Final], e.final);
    EXPECT_EQ(forms[row][RtlTextShaper::Medial], e.medial);
    // Checks the typed rows themselves, so a slip in a repeated column shows up here as well as in
    // the comparison with the shaper.
    if (!e.joinsNext) {
      EXPECT_EQ(e.initial, e.isolated);
      EXPECT_EQ(e.medial, e.final);
    }
    joiningRows += e.joinsNext;
  }
  EXPECT_EQ(joiningRows, 28);
  // The loop proved that the 28 joining letters are present; the equal size proves that the set
  // holds nothing else.
  EXPECT_EQ(joins.size(), 28u);
  // 40 letters plus the ten European digits, which share this index.
  EXPECT_EQ(index.size(), 50u);
}

// Digits sit in the letter index at 100 and above, with 0 placed after 9. That threshold is what
// separates letters from digits in the reference shaper below, so an entry under 100 would make a
// digit join its neighbours.
TEST(RtlTextShaper, DigitTablesMapAsciiDigitsToArabicIndicAndMarkThemNonLetters) {
  const auto& index = RtlTextShaper::RegularAlphabetIndex();
  EXPECT_EQ(index.at(u'1'), 100);
  EXPECT_EQ(index.at(u'9'), 108);
  EXPECT_EQ(index.at(u'0'), 109);
  EXPECT_EQ(RtlTextShaper::LatinNumerals().size(), 10u);
  ASSERT_EQ(RtlTextShaper::LatinToArabicIndicMap().size(), 10u);
  for (char16_t d = u'0'; d <= u'9'; ++d) {
    EXPECT_EQ(RtlTextShaper::LatinNumerals().count(d), 1u);
    // The offset from '0' carries over: '7' gives 0x0660 + 7 = 0x0667.
    EXPECT_EQ(RtlTextShaper::LatinToArabicIndicMap().at(d), 0x0660 + (d - u'0'));
  }
}

// Includes the direct neighbours of both letter ranges: '@' and '[' around A to Z, '`' and '{'
// around a to z. U+0141 and U+0161 have the low bytes of 'A' and 'a', so a check that cut the
// character to one byte would accept them.
TEST(RtlTextShaper, IsLatinLetterAcceptsOnlyBasicLatinLetters) {
  const std::pair<char16_t, bool> cases[] = {
      {u'A', true},    {u'Z', true},    {u'a', true},    {u'z', true},  {u'm', true},    {u'@', false},
      {u'[', false},   {u'`', false},   {u'{', false},   {u'0', false}, {0x00C1, false}, {0x0141, false},
      {0x0161, false}, {0x0628, false}, {0xFF21, false}, {0, false},
  };
  // The unary plus promotes the character to an integer, so the message prints its code.
  for (const auto& [c, latin] : cases) EXPECT_EQ(RtlTextShaper::IsLatinLetter(c), latin) << std::hex << +c;
}

struct ShapeCase {
  const char* what;
  std::u16string input;
  bool digits;
  std::u16string expected;
};

// Input and expected text are both in logical order; shaping swaps characters but does not reverse
// them. Ligatures form before joining is decided, and a ligature is not a table letter: beh, lam,
// alef with madda, beh first becomes beh, FEF5, beh, and both behs then stay isolated as FE8F. In
// the phrase, meem is isolated although it ends a word, because the alef before it does not join
// forward.
const ShapeCase kCases[] = {
    {"empty", u"", true, u""},
    {"lone beh is isolated", u"\u0628", true, u"\uFE8F"},
    {"two behs join", u"\u0628\u0628", true, u"\uFE91\uFE90"},
    {"three behs: initial medial final", u"\u0628\u0628\u0628", true, u"\uFE91\uFE92\uFE90"},
    {"alef never joins forward", u"\u0627\u0628", true, u"\uFE8D\uFE8F"},
    {"beh then alef", u"\u0628\u0627", true, u"\uFE91\uFE8E"},
    {"right-joining letter inside a word", u"\u0628\u062F\u0628", true, u"\uFE91\uFEAA\uFE8F"},
    {"lam plain alef is not a ligature", u"\u0644\u0627", true, u"\uFEDF\uFE8E"},
    {"lam alef madda", u"\u0644\u0622", true, u"\uFEF5"},
    {"lam alef hamza above", u"\u0644\u0623", true, u"\uFEF7"},
    {"lam alef hamza below", u"\u0644\u0625", true, u"\uFEF9"},
    {"letter before a ligature does not join it", u"\u0628\u0644\u0622\u0628", true, u"\uFE8F\uFEF5\uFE8F"},
    {"lam before a ligature stays unjoined", u"\u0644\u0644\u0622", true, u"\uFEDD\uFEF5"},
    {"ligature scan does not overlap", u"\u0644\u0622\u0622", true, u"\uFEF5\uFE81"},
    {"joins to a following hamza", u"\u0628\u0621", true, u"\uFE91\uFE80"},
    {"hamza never joins forward", u"\u0621\u0628", true, u"\uFE80\uFE8F"},
    {"keheh keeps its base letter alone", u"\u06A9", true, u"\u06A9"},
    {"keheh joins with kaf forms", u"\u06A9\u06A9", true, u"\uFEDB\uFEDA"},
    {"kaf alone is its base letter", u"\u0643", true, u"\u0643"},
    {"farsi yeh alone takes alef maksura form", u"\u06CC", true, u"\uFEEF"},
    {"farsi yeh final", u"\u0628\u06CC", true, u"\uFE91\uFEF0"},
    {"yeh alone is its base letter", u"\u064A", true, u"\u064A"},
    {"digits become arabic-indic", u"09", true, u"\u0660\u0669"},
    {"digits kept when asked", u"09", false, u"09"},
    {"digits inside a latin word", u"Room12", true, u"Room\u0661\u0662"},
    {"letter before a digit does not join", u"\u06281\u0628", true, u"\uFE8F\u0661\uFE8F"},
    {"latin letter breaks joining", u"\u0628a\u0628", true, u"\uFE8Fa\uFE8F"},
    {"zero-width non-joiner breaks joining", u"\u0628\u200C\u0628", true, u"\uFE8F\u200C\uFE8F"},
    {"teh marbuta is outside the table", u"\u0628\u0629", true, u"\uFE8F\u0629"},
    {"combining mark is a non-letter", u"\u0628\u064E\u0628", true, u"\uFE8F\u064E\uFE8F"},
    {"tatweel is a non-letter", u"\u0628\u0640\u0628", true, u"\uFE8F\u0640\uFE8F"},
    {"persian digits are left alone", u"\u06F1", true, u"\u06F1"},
    {"two spaces between words", u"\u0628\u0628  \u0628\u0628", true, u"\uFE91\uFE90  \uFE91\uFE90"},
    {"line feeds split lines and empty lines stay", u"\u0628\u0628\n\n\u0628", true, u"\uFE91\uFE90\n\n\uFE8F"},
    {"tab inside a word breaks joining", u"\u0628\t\u0628", true, u"\uFE8F\t\uFE8F"},
    {"surrogate pair breaks joining", u"\u0628\U0001F600\u0628", true, u"\uFE8F\U0001F600\uFE8F"},
    // "salam, 2 khune" - a whole phrase.
    {"phrase", u"\u0633\u0644\u0627\u0645 2 \u062E\u0648\u0646\u0647", true,
     u"\uFEB3\uFEE0\uFE8E\uFEE1 \u0662 \uFEA7\uFEEE\uFEE7\uFEEA"},
};

TEST(RtlTextShaper, ShapesEachCaseInUtf16AndUtf8Alike) {
  for (const ShapeCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::u16string got = RtlTextShaper::FixTextForDisplay(c.input, c.digits);
    EXPECT_EQ(got, c.expected) << hex(got);
    // The UTF-8 overload must give the same text as the UTF-16 one, not merely something valid.
    EXPECT_EQ(RtlTextShaper::FixTextForDisplay(utf8(c.input), c.digits), utf8(c.expected));
  }
}

// One string shaped into over and over, as a label is: each result is the
// new text alone, whatever the string held before (longer, shorter, empty,
// the input itself).
TEST(RtlTextShaper, ShapingIntoAKeptStringLeavesOnlyTheNewText) {
  std::string kept = "a much longer text that was shown before this one, kept in the string's storage";
  for (const ShapeCase& c : kCases) {
    SCOPED_TRACE(c.what);
    RtlTextShaper::FixTextForDisplay(utf8(c.input), c.digits, kept);
    EXPECT_EQ(kept, utf8(c.expected));
  }
  // Input and output are the same string here, and the result is longer: 7 bytes become 11, as
  // each beh grows from two to three bytes and each digit from one to two. Writing straight over
  // the input would destroy bytes not yet read.
  std::string self = utf8(u"\u0628\u0628 12");
  RtlTextShaper::FixTextForDisplay(self, true, self);
  EXPECT_EQ(self, utf8(u"\uFE91\uFE90 \u0661\u0662"));
}

TEST(RtlTextShaper, MissingTextStaysMissingAndEmptyStaysEmpty) {
  EXPECT_EQ(RtlTextShaper::FixTextForDisplay(std::optional<std::string>{}, true), std::nullopt);
  EXPECT_EQ(RtlTextShaper::FixTextForDisplay(std::optional<std::u16string>{}, true), std::nullopt);
  EXPECT_EQ(RtlTextShaper::FixTextForDisplay(std::optional<std::string>{""}, true), std::string{});
  // Shows that the optional overload really shapes a present value instead of handing it back.
  EXPECT_EQ(RtlTextShaper::FixTextForDisplay(std::optional<std::string>{"1"}, true), std::string{"\u0661"});
}

TEST(RtlTextShaper, Utf8PassesCharactersOutsideTheBmpAndBrokenBytesThroughUntouched) {
  // Spelled as bytes because the cases below cut characters apart. D8 A8 is U+0628 and EF BA 8F is
  // U+FE8F.
  const std::string beh = "\xD8\xA8";
  const std::string isolatedBeh = "\xEF\xBA\x8F";
  const std::pair<std::string, std::string> cases[] = {
      {beh + "\xF0\x9F\x98\x80" + beh, isolatedBeh + "\xF0\x9F\x98\x80" + isolatedBeh},
      {beh + "\xFF" + beh, isolatedBeh + "\xFF" + isolatedBeh},
      {beh + "\xD8", isolatedBeh + "\xD8"},  // truncated letter at the end
      {"\xD8" + beh, "\xD8" + isolatedBeh},  // lead byte without its continuation
      {"\xD9\x84\xD8", "\xEF\xBB\x9D\xD8"},  // lam then a truncated alef: no ligature
      {"\x80\x80", "\x80\x80"},              // stray continuation bytes
  };
  for (const auto& [in, expected] : cases) EXPECT_EQ(RtlTextShaper::FixTextForDisplay(in, true), expected);
}

// A literal reading of the rules, step by step, against which the fast paths
// are compared on random text.
std::u16string referenceShape(std::u16string text, bool digits) {
  if (text.empty()) return text;
  // Replacement runs over the whole text before any splitting or joining. Each pair starts with
  // lam and differs in its alef, so the order of the three passes does not matter.
  const std::pair<char16_t, char16_t> ligatures[] = {{0x0622, 0xFEF5}, {0x0623, 0xFEF7}, {0x0625, 0xFEF9}};
  for (const auto& [alef, lig] : ligatures) {
    std::u16string replaced;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == 0x0644 && i + 1 < text.size() && text[i + 1] == alef) {
        replaced += lig;
        // Skips the alef that the ligature has absorbed. In lam, alef, alef the second alef
        // therefore stays a letter of its own.
        ++i;
      } else {
        replaced += text[i];
      }
    }
    text = replaced;
  }
  const auto& index = RtlTextShaper::RegularAlphabetIndex();
  const auto& joins = RtlTextShaper::JoinsForward();
  // Digits are in the index too, at 100 and above, so being found there is not enough to be a
  // letter.
  auto isLetter = [&](char16_t c) { return index.count(c) && index.at(c) < 100; };
  auto shapeWord = [&](const std::u16string& w) {
    std::u16string out;
    for (std::size_t i = 0; i < w.size(); ++i) {
      const char16_t c = w[i];
      if (RtlTextShaper::IsLatinLetter(c)) {
        out += c;
      } else if (isLetter(c)) {
        // The current character is already known to be a letter, so only the previous one's
        // ability to join forward matters. At the start of a word there is no previous one.
        const bool b = i > 0 && joins.count(w[i - 1]);
        // The next character only has to be a letter; it need not join forward itself. Beh before
        // hamza thus takes its initial form, FE91.
        const bool n = i + 1 < w.size() && joins.count(c) && isLetter(w[i + 1]);
        // Three behs in a row have only a next, both, and only a previous neighbour, which gives
        // FE91, FE92, FE90.
        const int slot = b && n ? RtlTextShaper::Medial
                         : n    ? RtlTextShaper::Initial
                         : b    ? RtlTextShaper::Final
                                : RtlTextShaper::Isolated;
        out += RtlTextShaper::ArabicPresentationForms()[index.at(c)][slot];
      } else if (digits && RtlTextShaper::LatinNumerals().count(c)) {
        out += RtlTextShaper::LatinToArabicIndicMap().at(c);
      } else {
        out += c;
      }
    }
    return out;
  };
  std::u16string result;
  std::size_t lineStart = 0;
  // Runs once more after the last line feed, so text ending in one yields a final empty line and
  // keeps the line feed. substr accepts a start equal to the size and returns an empty string.
  while (true) {
    const std::size_t lf = text.find(u'\n', lineStart);
    const std::u16string line = text.substr(lineStart, lf == std::u16string::npos ? lf : lf - lineStart);
    std::size_t pieceStart = 0;
    while (true) {
      const std::size_t sp = line.find(u' ', pieceStart);
      result += shapeWord(line.substr(pieceStart, sp == std::u16string::npos ? sp : sp - pieceStart));
      if (sp == std::u16string::npos) break;
      // Two spaces in a row enclose an empty piece, so both are kept.
      result += u' ';
      pieceStart = sp + 1;
    }
    if (lf == std::u16string::npos) break;
    result += u'\n';
    lineStart = lf + 1;
  }
  return result;
}

TEST(RtlTextShaper, RandomTextMatchesTheStepByStepRulesAndLosesOneUnitPerLigature) {
  // Lam and the three alefs that form ligatures are listed here and come again with the table
  // letters, which makes ligatures more frequent than an even draw would.
  std::u16string alphabet = u"09aZ \n\t.\u0629\u0640\u064E\u200C\u06F1\u0644\u0644\u0622\u0623\u0625";
  for (const ExpectedRow& e : kExpected) alphabet += e.letter;
  const std::u16string emoji = u"\U0001F600";
  std::mt19937 rng(1234);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size());  // one past the end: an emoji
  std::uniform_int_distribution<int> length(1, 24);
  for (int round = 0; round < 3000; ++round) {
    std::u16string text;
    // A few long texts too: they take a different buffer path.
    for (int k = round % 500 == 0 ? 3000 : length(rng); k > 0; --k) {
      const std::size_t p = pick(rng);
      text += p == alphabet.size() ? emoji : std::u16string(1, alphabet[p]);
    }
    const bool digits = round % 2 == 0;
    const std::u16string expected = referenceShape(text, digits);
    const std::u16string got = RtlTextShaper::FixTextForDisplay(text, digits);
    ASSERT_EQ(got, expected) << hex(text);
    ASSERT_EQ(RtlTextShaper::FixTextForDisplay(utf8(text), digits), utf8(expected)) << hex(text);

    std::size_t ligatures = 0;
    for (char16_t c : got) ligatures += c == 0xFEF5 || c == 0xFEF7 || c == 0xFEF9;
    // The alphabet holds no ready-made ligatures, so each one counted came from a pair that lost
    // one unit. All other replacements are one unit for one.
    ASSERT_EQ(got.size(), text.size() - ligatures) << hex(text);
  }
}

// Byte soup, broken sequences included, shaped by the whole-text path (64
// bytes at a step where the processor allows), by the character-at-a-time
// path of other processors and by the step-by-step loop cut at random
// places: all must give the same bytes.
TEST(RtlTextShaper, AnyBytesShapeAlikeWholeAndPieceByPiece) {
  // Bare lead and continuation bytes are pieces of their own, so they may stay broken or meet to
  // form a letter: D8 followed by A8 is beh.
  const std::string pieces[] = {"\xD8\xA8", "\xD9\x84", "\xD8\xA2", "\xD8\xA3",     "\xD8\xA5",
                                "\xD8\xA7", "\xDA\xA9", "\xDB\x8C", "\xD9\x8A",     "\xD8\xA1",
                                "\xD8",     "\xA8",     "\x80",     "\xDB",         "7",
                                " ",        "a",        "\n",       "\xE2\x80\x8C", "\xF0\x9F\x98\x80"};
  std::mt19937 rng(99);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(1, 150);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (int k = length(rng); k > 0; --k) text += pieces[pick(rng)];
    const bool digits = round % 2 == 0;

    std::vector<unsigned char> padded(text.begin(), text.end());
    // Gives the loop kLookahead readable bytes past the text. Zero is not a continuation byte, so
    // a lead byte cut off at the end stays broken.
    padded.resize(text.size() + Utf8ShapingLoop::kLookahead, 0);
    std::string stepwise(Utf8ShapingLoop::outputBound(text.size()), '\0');
    // One loop object serves all the cuts of a text, because a cut can fall inside a word and the
    // joining must still come out as in the whole text.
    Utf8ShapingLoop loop(digits, false);
    Utf8ShapingLoop::Step step{padded.data(), nullptr, stepwise.data()};
    const unsigned char* const end = padded.data() + text.size();
    while (step.stop < end) {
      const auto left = static_cast<std::size_t>(end - step.stop);
      // The limit lies between one byte and all that is left. The next run starts at the stop that
      // was returned, not at the limit asked for, and writes on from the returned output position.
      step = loop.run(step.stop, step.stop + std::uniform_int_distribution<std::size_t>(1, left)(rng), step.out);
    }
    // The buffer was sized to an upper bound, so the unused tail is cut off before comparing.
    stepwise.resize(static_cast<std::size_t>(step.out - stepwise.data()));
    ASSERT_EQ(RtlTextShaper::FixTextForDisplay(text, digits), stepwise) << round;
    std::string whole(Utf8ShapingLoop::wholeOutputBound(text.size()), '\0');
    // The call returns the end of what it wrote; its distance from the start is the real length.
    whole.resize(static_cast<std::size_t>(
        Utf8ShapingLoop::shapeWholeStepwise(padded.data(), text.size(), whole.data(), digits) - whole.data()));
    ASSERT_EQ(whole, stepwise) << round;
  }
}

}  // namespace
