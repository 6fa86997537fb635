/*
 * Counts a text's code points and combining marks and notes a tag start, all in one pass that also
 * checks the bytes against the simple forms. The work goes to a 64-byte-block routine when the
 * processor has the needed instructions, and otherwise to a byte loop. Both keep the same rule: a
 * lead byte owes continuation bytes, and the bytes that follow must match that debt exactly. The
 * two must agree on any input, so a change to one belongs in the other.
 */
#include "engine/ui/text/TextSummary.h"

#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define HUSH_WIDE_SUMMARY 1
#include <immintrin.h>
#endif

namespace hush::ui {
namespace {

constexpr bool in(unsigned char b, unsigned char lo, unsigned char hi) { return b >= lo && b <= hi; }

// The marks' UTF-8 forms: a lead byte and the bytes after it.
constexpr bool isMark(unsigned char b, unsigned char b1, unsigned char b2) {
  // 0xCC needs no look at its second byte, as all of U+0300-033F are marks; 0xCD carries them on
  // up to 0xAF, U+036F. U+0651, for example, is D9 91 and falls in 8B-9F.
  return b == 0xCC || (b == 0xCD && in(b1, 0x80, 0xAF)) || (b == 0xD8 && in(b1, 0x90, 0x9A)) ||
         (b == 0xD9 && (in(b1, 0x8B, 0x9F) || b1 == 0xB0)) ||
         (b == 0xDB && (in(b1, 0x96, 0x9C) || in(b1, 0x9F, 0xA4) || in(b1, 0xA7, 0xA8) || in(b1, 0xAA, 0xAD))) ||
         (b == 0xE2 && b1 == 0x80 && b2 == 0x8D) ||
         (b == 0xEF && b1 == 0xB8 && (in(b2, 0x80, 0x8F) || in(b2, 0xA0, 0xAF)));
}

#ifdef HUSH_WIDE_SUMMARY

// Enables the instructions for the marked functions alone, so the rest of the program still runs
// on processors without them.
#define HUSH_WIDE __attribute__((target("avx512f,avx512bw,bmi2,popcnt")))

HUSH_WIDE inline __mmask64 within(__m512i v, unsigned char lo, unsigned char hi) {
  // One unsigned compare does both bounds: a byte below lo wraps to a large value. For 80-BF, 0x7F
  // becomes 0xFF, above 0x3F, and fails.
  return _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8(static_cast<char>(lo))),
                                _mm512_set1_epi8(static_cast<char>(hi - lo)));
}
HUSH_WIDE inline __mmask64 is(__m512i v, unsigned char b) {
  return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(b)));
}
// The first k of 64 positions (k may be negative or past 64).
HUSH_WIDE inline std::uint64_t first(std::ptrdiff_t k) {
  return k <= 0 ? 0 : k >= 64 ? ~0ull : _bzhi_u64(~0ull, static_cast<unsigned>(k));
}

HUSH_WIDE TextSummary summarizeWide(const unsigned char* s, std::size_t n) {
  TextSummary t;
  std::uint64_t carry = 0, wrong = 0, tags = 0;  // carry: continuations owed to the next block
  for (std::size_t i = 0; i < n; i += 64) {
    const auto left = static_cast<std::ptrdiff_t>(n - i);
    const std::uint64_t here = first(left);
    const __m512i v = _mm512_maskz_loadu_epi8(here, s + i);
    // v1 and v2 hold the next byte and the one after for each position, across the block's edge
    // too. Positions past the text load as 0, which matches no mark, and masked-out bytes are not
    // read.
    const __m512i v1 = _mm512_maskz_loadu_epi8(first(left - 1), s + i + 1);
    const __m512i v2 = _mm512_maskz_loadu_epi8(first(left - 2), s + i + 2);
    const std::uint64_t cont = within(v, 0x80, 0xBF);
    const std::uint64_t lead2 = within(v, 0xC2, 0xDF);
    const std::uint64_t lead3 = within(v, 0xE1, 0xEC) | within(v, 0xEE, 0xEF);
    const std::uint64_t owed = (lead2 << 1) | (lead3 << 1) | (lead3 << 2) | carry;
    // A three-byte lead at position 63 owes bits 0 and 1 of the next block; one at 62, or a
    // two-byte lead at 63, owes bit 0.
    carry = (lead2 >> 63) | (lead3 >> 62) | (lead3 >> 63);
    wrong |= (_mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(static_cast<char>(0xC0))) & ~(lead2 | lead3)) | (owed ^ cont) |
             (owed & ~here);
    t.codePoints += static_cast<std::size_t>(_mm_popcnt_u64(here & ~cont));
    tags |= is(v, '<');
    const std::uint64_t marks =
        here & (is(v, 0xCC) | (is(v, 0xCD) & within(v1, 0x80, 0xAF)) | (is(v, 0xD8) & within(v1, 0x90, 0x9A)) |
                (is(v, 0xD9) & (within(v1, 0x8B, 0x9F) | is(v1, 0xB0))) |
                (is(v, 0xDB) &
                 (within(v1, 0x96, 0x9C) | within(v1, 0x9F, 0xA4) | within(v1, 0xA7, 0xA8) | within(v1, 0xAA, 0xAD))) |
                (is(v, 0xE2) & is(v1, 0x80) & is(v2, 0x8D)) |
                (is(v, 0xEF) & is(v1, 0xB8) & (within(v2, 0x80, 0x8F) | within(v2, 0xA0, 0xAF))));
    t.marks += static_cast<std::size_t>(_mm_popcnt_u64(marks));
    if (i == 0) t.startsWithMark = (marks & 1) != 0;
  }
  t.plain = wrong == 0 && carry == 0;
  t.hasTagStart = tags != 0;
  return t;
}

bool hasWideSummary() {
  // Probed once and kept; the wide routine must not run unless this is true.
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  return has;
}

#endif

}  // namespace

TextSummary TextSummary::of(std::string_view text) {
#ifdef HUSH_WIDE_SUMMARY
  if (hasWideSummary()) return summarizeWide(reinterpret_cast<const unsigned char*>(text.data()), text.size());
#endif
  return ofStepwise(text);
}

TextSummary TextSummary::ofStepwise(std::string_view text) {
  TextSummary t;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  unsigned owed = 0;  // bit k: the byte k places ahead must continue a sequence
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char b = s[i];
    const bool cont = in(b, 0x80, 0xBF);
    const bool lead2 = in(b, 0xC2, 0xDF);
    const bool lead3 = in(b, 0xE1, 0xEC) || in(b, 0xEE, 0xEF);
    if (cont != ((owed & 1) != 0) || (b >= 0xC0 && !lead2 && !lead3)) t.plain = false;
    // Bit 0 is the debt of the next byte. For E2 80 8D it goes 3, 1, 0, so the text is plain with
    // one code point.
    owed = (owed >> 1) | (lead2 ? 1u : 0u) | (lead3 ? 3u : 0u);
    if (!cont) ++t.codePoints;
    if (b == '<') t.hasTagStart = true;
    if (isMark(b, i + 1 < n ? s[i + 1] : 0, i + 2 < n ? s[i + 2] : 0)) {
      ++t.marks;
      if (i == 0) t.startsWithMark = true;
    }
  }
  if (owed != 0) t.plain = false;
  return t;
}

}  // namespace hush::ui
