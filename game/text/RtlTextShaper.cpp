/*
 * Replaces Arabic-script letters with the presentation glyphs that fit their neighbours and, on
 * request, Latin digits with Arabic-Indic ones. One constant row table is the source of the letter
 * data: Tables expands it on first use into maps for the accessors and flat arrays for the UTF-16
 * loop. The UTF-8 overloads size a buffer and leave the shaping to Utf8ShapingLoop, while the
 * UTF-16 overload walks the text itself, carrying one joining flag from letter to letter.
 */
#include "game/text/RtlTextShaper.h"

#include "game/text/Utf8ShapingLoop.h"

#include <cstdint>
#include <cstring>

namespace {

// One letter, whether it can connect to the letter after it, and its glyphs. The order of forms
// must match the slot constants that index it. Letters that do not join onward repeat the isolated
// glyph as initial and the final one as medial.
struct Row {
  char16_t letter;
  bool joinsNext;
  std::array<char16_t, 4> forms;  // isolated, initial, final, medial
};

// Rows 27, 28, 36, 37 and 39 deliberately differ from the standard's forms:
// the game's fonts and texts were made for these glyph choices.
constexpr std::array<Row, RtlTextShaper::LetterCount> kRows{{
    {0x0627, false, {0xFE8D, 0xFE8D, 0xFE8E, 0xFE8E}},  // alef
    {0x0622, false, {0xFE81, 0xFE81, 0xFE82, 0xFE82}},  // alef with madda above
    {0x0623, false, {0xFE83, 0xFE83, 0xFE84, 0xFE84}},  // alef with hamza above
    {0x0625, false, {0xFE87, 0xFE87, 0xFE88, 0xFE88}},  // alef with hamza below
    {0x0628, true, {0xFE8F, 0xFE91, 0xFE90, 0xFE92}},   // beh
    {0x067E, true, {0xFB56, 0xFB58, 0xFB57, 0xFB59}},   // peh
    {0x062A, true, {0xFE95, 0xFE97, 0xFE96, 0xFE98}},   // teh
    {0x062B, true, {0xFE99, 0xFE9B, 0xFE9A, 0xFE9C}},   // theh
    {0x062C, true, {0xFE9D, 0xFE9F, 0xFE9E, 0xFEA0}},   // jeem
    {0x0686, true, {0xFB7A, 0xFB7C, 0xFB7B, 0xFB7D}},   // tcheh
    {0x062D, true, {0xFEA1, 0xFEA3, 0xFEA2, 0xFEA4}},   // hah
    {0x062E, true, {0xFEA5, 0xFEA7, 0xFEA6, 0xFEA8}},   // khah
    {0x062F, false, {0xFEA9, 0xFEA9, 0xFEAA, 0xFEAA}},  // dal
    {0x0630, false, {0xFEAB, 0xFEAB, 0xFEAC, 0xFEAC}},  // thal
    {0x0631, false, {0xFEAD, 0xFEAD, 0xFEAE, 0xFEAE}},  // reh
    {0x0632, false, {0xFEAF, 0xFEAF, 0xFEB0, 0xFEB0}},  // zain
    {0x0698, false, {0xFB8A, 0xFB8A, 0xFB8B, 0xFB8B}},  // jeh
    {0x0633, true, {0xFEB1, 0xFEB3, 0xFEB2, 0xFEB4}},   // seen
    {0x0634, true, {0xFEB5, 0xFEB7, 0xFEB6, 0xFEB8}},   // sheen
    {0x0635, true, {0xFEB9, 0xFEBB, 0xFEBA, 0xFEBC}},   // sad
    {0x0636, true, {0xFEBD, 0xFEBF, 0xFEBE, 0xFEC0}},   // dad
    {0x0637, true, {0xFEC1, 0xFEC3, 0xFEC2, 0xFEC4}},   // tah
    {0x0638, true, {0xFEC5, 0xFEC7, 0xFEC6, 0xFEC8}},   // zah
    {0x0639, true, {0xFEC9, 0xFECB, 0xFECA, 0xFECC}},   // ain
    {0x063A, true, {0xFECD, 0xFECF, 0xFECE, 0xFED0}},   // ghain
    {0x0641, true, {0xFED1, 0xFED3, 0xFED2, 0xFED4}},   // feh
    {0x0642, true, {0xFED5, 0xFED7, 0xFED6, 0xFED8}},   // qaf
    {0x06A9, true, {0x06A9, 0xFEDB, 0xFEDA, 0xFEDC}},   // keheh
    {0x0643, true, {0x0643, 0xFEDB, 0xFEDA, 0xFEDC}},   // kaf
    {0x06AF, true, {0xFB92, 0xFB94, 0xFB93, 0xFB95}},   // gaf
    {0x0644, true, {0xFEDD, 0xFEDF, 0xFEDE, 0xFEE0}},   // lam
    {0x0645, true, {0xFEE1, 0xFEE3, 0xFEE2, 0xFEE4}},   // meem
    {0x0646, true, {0xFEE5, 0xFEE7, 0xFEE6, 0xFEE8}},   // noon
    {0x0648, false, {0xFEED, 0xFEED, 0xFEEE, 0xFEEE}},  // waw
    {0x0624, false, {0xFE85, 0xFE85, 0xFE86, 0xFE86}},  // waw with hamza above
    {0x0647, true, {0xFEE9, 0xFEEB, 0xFEEA, 0xFEEC}},   // heh
    {0x06CC, true, {0xFEEF, 0xFEF3, 0xFEF0, 0xFEF4}},   // Farsi yeh
    {0x064A, true, {0x064A, 0xFEF3, 0xFEF2, 0xFEF4}},   // yeh
    {0x0626, true, {0xFE89, 0xFE8B, 0xFE8A, 0xFE8C}},   // yeh with hamza above
    {0x0621, false, {0xFE80, 0xFE80, 0xFE80, 0xFE80}},  // hamza
}};

constexpr char16_t kLam = 0x0644;
// The UTF-8 loop knows lam and the three alefs of the ligatures by row.
static_assert(kRows[30].letter == kLam && kRows[1].letter == 0x0622 && kRows[2].letter == 0x0623 &&
              kRows[3].letter == 0x0625 && !kRows[1].joinsNext && !kRows[2].joinsNext && !kRows[3].joinsNext);
constexpr char16_t kArabicIndicZero = 0x0660;

// Lam followed by one of these alefs becomes one ligature.
constexpr char16_t ligatureFor(char16_t alef) {
  // Zero means no ligature and is tested as false by the callers. Plain alef U+0627 falls there
  // too, so lam followed by it stays two glyphs.
  switch (alef) {
    case 0x0622:
      return 0xFEF5;
    case 0x0623:
      return 0xFEF7;
    case 0x0625:
      return 0xFEF9;
    default:
      return 0;
  }
}

constexpr int slotFor(bool joinedBefore, bool joinsNext) {
  // Three beh in a row come out as Initial, Medial and Final; a single one is Isolated.
  if (joinedBefore) return joinsNext ? RtlTextShaper::Medial : RtlTextShaper::Final;
  return joinsNext ? RtlTextShaper::Initial : RtlTextShaper::Isolated;
}

// The named tables plus flat lookups derived from them for the hot loops.
struct Tables {
  std::unordered_set<char16_t> joinsForward;
  std::unordered_map<char16_t, int> regularAlphabetIndex;
  std::array<std::array<char16_t, 4>, RtlTextShaper::LetterCount> presentationForms{};
  std::unordered_set<char16_t> latinNumerals;
  std::unordered_map<char16_t, char16_t> latinToArabicIndic;

  // Row of each character U+0600..U+06FF, -1 outside the table.
  std::array<std::int8_t, 256> rowOf{};
  std::array<bool, RtlTextShaper::LetterCount> joins{};

  // The order matters: the maps are filled from kRows and the digits first, because the flat
  // arrays are then derived from them.
  Tables() {
    rowOf.fill(-1);
    for (int row = 0; row < RtlTextShaper::LetterCount; ++row) {
      const Row& r = kRows[row];
      regularAlphabetIndex.emplace(r.letter, row);
      presentationForms[row] = r.forms;
      if (r.joinsNext) joinsForward.insert(r.letter);
    }
    for (int d = 0; d < 10; ++d) {
      const auto digit = static_cast<char16_t>(u'0' + d);
      latinNumerals.insert(digit);
      latinToArabicIndic.emplace(digit, static_cast<char16_t>(kArabicIndicZero + d));
      // Digits share the index map with the letters, with zero placed last: '1' gets 100, '9' gets
      // 108 and '0' gets 109.
      regularAlphabetIndex.emplace(digit, d == 0 ? 109 : 99 + d);
    }
    for (const auto& [c, index] : regularAlphabetIndex) {
      // Digits must not reach the lines below: their codes lie under U+0600, so the subtraction
      // would give an index outside rowOf.
      if (index >= RtlTextShaper::FirstNonLetterIndex) continue;
      rowOf[c - 0x0600] = static_cast<std::int8_t>(index);
      joins[index] = joinsForward.count(c) != 0;
    }
  }

  // The subtraction is unsigned, so a code below U+0600 wraps to a huge value and one comparison
  // rejects both sides of the range. For beh, 0x0628 - 0x0600 is 40, and rowOf[40] is 4.
  int row(char32_t c) const { return c - 0x0600u < 256u ? rowOf[c - 0x0600] : -1; }
};

const Tables& tables() {
  // Built on the first call and kept until the program ends, so references handed out by the
  // accessors stay valid.
  static const Tables t;
  return t;
}

}  // namespace

std::string RtlTextShaper::FixTextForDisplay(const std::string& logicalInput, bool convertNumbersToArabicIndic) {
  if (logicalInput.empty()) return logicalInput;
  // Read as unsigned bytes, because plain char may be signed and would make the bytes of non-ASCII
  // characters negative.
  const auto* s = reinterpret_cast<const unsigned char*>(logicalInput.data());
  const std::size_t n = logicalInput.size();
  // Sized to the loop's bound before it writes through the raw pointer, then cut at the end
  // pointer it returns.
  std::string result(Utf8ShapingLoop::wholeOutputBound(n), '\0');
  const char* end = Utf8ShapingLoop::shapeWhole(s, n, result.data(), convertNumbersToArabicIndic);
  result.resize(static_cast<std::size_t>(end - result.data()));
  return result;
}

void RtlTextShaper::FixTextForDisplay(const std::string& logicalInput, bool convertNumbersToArabicIndic,
                                      std::string& shaped) {
  // With the same string as input and output, the resize below would change or move the text still
  // to be read, so the result is built separately and then assigned.
  if (&shaped == &logicalInput) {
    shaped = FixTextForDisplay(logicalInput, convertNumbersToArabicIndic);
    return;
  }
  if (logicalInput.empty()) {
    shaped.clear();
    return;
  }
  const auto* s = reinterpret_cast<const unsigned char*>(logicalInput.data());
  const std::size_t n = logicalInput.size();
  // The loop's wide stores need room past the end; the string is cut to
  // the shaped text afterwards and keeps its storage for the next one.
  shaped.resize(Utf8ShapingLoop::wholeOutputBound(n));
  const char* end = Utf8ShapingLoop::shapeWhole(s, n, shaped.data(), convertNumbersToArabicIndic);
  shaped.resize(static_cast<std::size_t>(end - shaped.data()));
}

std::u16string RtlTextShaper::FixTextForDisplay(const std::u16string& logicalInput, bool convertNumbersToArabicIndic) {
  if (logicalInput.empty()) return logicalInput;
  const Tables& t = tables();
  const std::size_t n = logicalInput.size();
  const char16_t* s = logicalInput.data();

  // The input length is enough room: each step writes one unit and consumes one, or two for a
  // ligature. Glyphs are written in the input's logical order, with no reversal.
  std::u16string result(n, u'\0');
  char16_t* o = result.data();
  // Looks at the pair starting at i; a lam at the very end has no partner and gives 0.
  auto ligatureAt16 = [&](std::size_t i) -> char16_t { return i + 1 < n && s[i] == kLam ? ligatureFor(s[i + 1]) : 0; };
  bool prevJoins = false;
  std::size_t i = 0;
  while (i < n) {
    const char16_t c = s[i];
    const int row = t.row(c);
    // Anything outside the letter table is copied as it is, surrogate halves included, except
    // digits when conversion is on: '7' becomes U+0667.
    if (row < 0) {
      if (convertNumbersToArabicIndic && static_cast<unsigned>(c - u'0') < 10u) {
        *o++ = static_cast<char16_t>(kArabicIndicZero + (c - u'0'));
      } else {
        *o++ = c;
      }
      // A space or digit breaks the connection, so the next letter starts afresh as isolated or
      // initial.
      prevJoins = false;
      ++i;
      continue;
    }
    if (const char16_t lig = ligatureAt16(i)) {
      *o++ = lig;
      // The ligature ends in an alef, which does not join onward, so the following letter must not
      // take a final or medial form.
      prevJoins = false;
      i += 2;
      continue;
    }
    // A letter does not reach towards a ligature, since ligatureFor has only unconnected glyphs:
    // beh, lam, alef with madda gives isolated beh U+FE8F, then U+FEF5. In beh, alef, beh the
    // first is initial, the alef final and the last beh isolated.
    const bool joinsNext = t.joins[row] && i + 1 < n && t.row(s[i + 1]) >= 0 && !ligatureAt16(i + 1);
    *o++ = t.presentationForms[row][slotFor(prevJoins, joinsNext)];
    // Stores what the letter can do, not joinsNext. The two differ only before a ligature, the end
    // of the text or a character outside the table, and none of these reads the flag before it is
    // reset.
    prevJoins = t.joins[row];
    ++i;
  }
  // Each ligature leaves one unit unused at the end: lam and alef with madda take two units in and
  // one out.
  result.resize(static_cast<std::size_t>(o - result.data()));
  return result;
}

// These accessors give read-only views of the shared tables, without copying; the first use of any
// of them builds the whole set.
const std::unordered_set<char16_t>& RtlTextShaper::JoinsForward() { return tables().joinsForward; }
const std::unordered_map<char16_t, int>& RtlTextShaper::RegularAlphabetIndex() { return tables().regularAlphabetIndex; }
const std::array<std::array<char16_t, 4>, RtlTextShaper::LetterCount>& RtlTextShaper::ArabicPresentationForms() {
  return tables().presentationForms;
}
const std::unordered_set<char16_t>& RtlTextShaper::LatinNumerals() { return tables().latinNumerals; }
const std::unordered_map<char16_t, char16_t>& RtlTextShaper::LatinToArabicIndicMap() {
  return tables().latinToArabicIndic;
}
