#include "game/text/Utf8ShapingLoop.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "game/text/RtlTextShaper.h"

namespace {

struct Utf8Form {
  char bytes[3];
  std::uint8_t length;
};

Utf8Form encode(char16_t c) {
  Utf8Form f{};
  if (c < 0x800) {
    f.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    f.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    f.length = 2;
  } else {
    f.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    f.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    f.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    f.length = 3;
  }
  return f;
}

// Bytes 0-2: the character in UTF-8 (little-endian); top byte: its length.
std::uint32_t packed(char16_t c) {
  const Utf8Form f = encode(c);
  std::uint32_t v = 0;
  std::memcpy(&v, f.bytes, f.length);
  return v | static_cast<std::uint32_t>(f.length) << 24;
}

constexpr int slotFor(bool joinedBefore, bool joinsNext) {
  if (joinedBefore) return joinsNext ? RtlTextShaper::Medial : RtlTextShaper::Final;
  return joinsNext ? RtlTextShaper::Initial : RtlTextShaper::Isolated;
}

// Ids the loop gives letters: bit 0 marks a letter (0 is "not one"), bit 1 a
// letter that joins forward, the rest is the row. Both flags are then a mask
// away, and id * 4 + (previous id & 2) + (next id & 1) indexes the letter's
// output directly.
constexpr unsigned letterId(int row, bool joinsNext) { return 4u * row + 1u + (joinsNext ? 2u : 0u); }
constexpr bool isLetterId(unsigned id) { return id & 1u; }
constexpr unsigned kIdCount = 4 * RtlTextShaper::LetterCount;

// Row 30 of the letter table is lam.
constexpr unsigned kLamRow = 30;
constexpr unsigned kLamId = letterId(kLamRow, true);
// Rows 1-3: the alefs with madda, hamza above and hamza below, which form a
// ligature after lam (none of them joins forward).
constexpr unsigned kFirstLigatureAlefRow = 1;
constexpr bool isLigatureAlefId(unsigned id) {
  return id == letterId(1, false) || id == letterId(2, false) || id == letterId(3, false);
}
// U+FEF5, U+FEF7, U+FEF9 (EF BB B5/B7/B9), packed like the forms.
constexpr std::uint32_t ligatureById(unsigned alefId) {
  return 0x03B5BBEFu + (((alefId >> 2) - kFirstLigatureAlefRow) * 2u << 16);
}
static_assert(ligatureById(letterId(3, false)) == 0x03B9BBEFu);

// Flat lookups for the loop, derived from the shaper's named tables.
struct Tables {
  // The id of the letter whose two bytes, read as a little-endian 16-bit
  // value, index the table (0 for anything else).
  std::vector<std::uint8_t> idOfPair = std::vector<std::uint8_t>(65536, 0);
  // Every output as one 32-bit store whose top byte is its length (the store
  // may spill into bytes that later stores overwrite).
  std::array<std::uint32_t, kIdCount * 4> formsById{};       // [id][prev joins][next is a letter]
  std::array<std::array<std::uint32_t, 256>, 2> bytesOut{};  // [convert digits][byte]

  Tables() {
    const auto& joinsForward = RtlTextShaper::JoinsForward();
    const auto& forms = RtlTextShaper::ArabicPresentationForms();
    for (const auto& [c, row] : RtlTextShaper::RegularAlphabetIndex()) {
      if (row >= RtlTextShaper::FirstNonLetterIndex) continue;
      const bool joins = joinsForward.count(c) != 0;
      const unsigned id = letterId(row, joins);
      for (int prev = 0; prev < 2; ++prev) {
        for (int next = 0; next < 2; ++next) {
          // Only a letter that joins forward cares whether a letter follows.
          formsById[id * 4 + prev * 2 + next] = packed(forms[row][slotFor(prev, next && joins)]);
        }
      }
      const Utf8Form lead = encode(c);
      idOfPair[static_cast<unsigned char>(lead.bytes[0]) | static_cast<unsigned char>(lead.bytes[1]) << 8] =
          static_cast<std::uint8_t>(id);
    }
    const auto& digits = RtlTextShaper::LatinToArabicIndicMap();
    for (int convert = 0; convert < 2; ++convert) {
      for (int b = 0; b < 256; ++b) {
        const auto it = digits.find(static_cast<char16_t>(b));
        const bool digit = convert && b < 0x80 && it != digits.end();
        bytesOut[convert][b] = digit ? packed(it->second) : (static_cast<std::uint32_t>(b) | 1u << 24);
      }
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

// Letters are read as two-byte sequences with a lead byte D8..DB. A lead
// byte never occurs inside another sequence, so the loop stays in step with
// well-formed text. Pair lookups and packed stores assume a little-endian
// machine.
static_assert(std::endian::native == std::endian::little);

inline std::uint16_t load16(const unsigned char* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

constexpr bool isContinuation(unsigned b) { return (b & 0xC0) == 0x80; }

// Length of the well-formed multi-byte sequence at p, 0 if it is not one
// (overlong forms, surrogates, values above U+10FFFF, cut-off sequences).
inline unsigned sequenceLength(const unsigned char* p) {
  const unsigned b0 = p[0];
  if (b0 < 0xC2) return 0;
  if (b0 < 0xE0) return isContinuation(p[1]) ? 2 : 0;
  if (b0 < 0xF0) {
    const unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const unsigned hi = b0 == 0xED ? 0x9F : 0xBF;
    return p[1] >= lo && p[1] <= hi && isContinuation(p[2]) ? 3 : 0;
  }
  if (b0 < 0xF5) {
    const unsigned lo = b0 == 0xF0 ? 0x90 : 0x80;
    const unsigned hi = b0 == 0xF4 ? 0x8F : 0xBF;
    return p[1] >= lo && p[1] <= hi && isContinuation(p[2]) && isContinuation(p[3]) ? 4 : 0;
  }
  return 0;
}

template <bool Validate>
Utf8ShapingLoop::Step shape(const unsigned char* p, const unsigned char* limit, char* o, const std::uint32_t* bytesOut,
                            unsigned& joinedBefore) {
  const Tables& t = tables();
  const std::uint8_t* const idOfPair = t.idOfPair.data();
  const std::uint32_t* const forms = t.formsById.data();
  const auto idAt = [idOfPair](const unsigned char* q) -> unsigned { return idOfPair[load16(q)]; };
  const auto put = [&o](std::uint32_t packed) {
    std::memcpy(o, &packed, 4);
    o += packed >> 24;
  };

  unsigned prevJoins = joinedBefore;  // 2 when the character before p joins forward
  unsigned id0 = idAt(p);
  while (p < limit) {
    if (!isLetterId(id0)) {
      const unsigned b = *p;
      if (Validate && b >= 0x80) {
        const unsigned length = sequenceLength(p);
        if (length == 0) {
          joinedBefore = 0;
          return {p, p, o};
        }
        std::memcpy(o, p, 4);
        o += length;
        p += length;
      } else {
        put(bytesOut[b]);
        ++p;
      }
      prevJoins = 0;
      id0 = idAt(p);
      continue;
    }
    if (id0 == kLamId && isLigatureAlefId(idAt(p + 2))) {
      put(ligatureById(idAt(p + 2)));
      p += 4;
      prevJoins = 0;
      id0 = idAt(p);
      continue;
    }
    // A run of letters, none of them the lam of a ligature at its start.
    for (;;) {
      const unsigned id1 = idAt(p + 2);
      if (id1 == kLamId) [[unlikely]] {
        if (isLigatureAlefId(idAt(p + 4))) {
          put(forms[id0 * 4 + prevJoins]);
          prevJoins = id0 & 2;
          p += 2;
          id0 = id1;
          break;  // the outer loop writes the ligature
        }
      }
      put(forms[id0 * 4 + prevJoins + (id1 & 1)]);
      prevJoins = id0 & 2;
      p += 2;
      id0 = id1;
      if (!isLetterId(id0) || p >= limit) break;
    }
  }
  joinedBefore = prevJoins;
  return {p, nullptr, o};
}

}  // namespace

Utf8ShapingLoop::Step Utf8ShapingLoop::run(const unsigned char* p, const unsigned char* limit, char* out) {
  const std::uint32_t* bytesOut = tables().bytesOut[convertDigits_ ? 1 : 0].data();
  return validate_ ? shape<true>(p, limit, out, bytesOut, joinedBefore_)
                   : shape<false>(p, limit, out, bytesOut, joinedBefore_);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define HUSH_WIDE_SHAPING 1
#include <immintrin.h>
#endif

namespace {

#ifdef HUSH_WIDE_SHAPING

#define HUSH_WIDE __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi2,popcnt")))

// Every byte position of the text decides its own output from the bytes
// around it, so windows of 64 positions need no state between them; each
// writes the positions whose neighbours it sees. A position writes at most
// two bytes: a letter's lead byte the first two of its presentation form
// and its second byte the last one; of a lam-alef pair, the lam writes
// nothing and the alef the ligature. The joining flags of the neighbours
// are 64-bit masks shifted by a position or two.
constexpr std::string_view kMiddleBytes{"\xAD\xAE\xBA\xBB", 4};

// Bytes the wide path needs in every lane: the constant k<name> of the
// loop is row Splat::<name> of its table (Splat::x03 for k03).
enum class Splat : unsigned {
  D8,
  x03,
  x80,
  x40,
  C0,
  x01,
  x02,
  Lam,
  FirstAlef,
  F3,
  FC,
  LigatureOffset,
  x3F,
  DigitZero,
  x0A,
  D9,
  EF,
  x70,
  Count
};
constexpr unsigned kSplatValue[] = {0xD8, 3,    0x80, 0x40, 0xC0, 1,  2,    kLamId, letterId(1, false),
                                    0xF3, 0xFC, 159,  0x3F, '0',  10, 0xD9, 0xEF,   0x70};
static_assert(std::size(kSplatValue) == static_cast<std::size_t>(Splat::Count));

struct WideTables {
  alignas(64) std::uint8_t idOfCode[256];  // low 8 bits of U+06xx -> letter id
  // The output by form index: 4 * row + (prev joins ? 2 : 0) + (next is a
  // letter), and from 160 on the three ligatures at alef id + 159. Every
  // form is EF, then AD, AE, BA or BB, then a continuation byte; kept as the
  // choice of the middle byte (top two bits) and the last byte's low six
  // bits. 0 stands for the letter itself (the isolated keheh, kaf and yeh).
  alignas(64) std::uint8_t form[256];
  alignas(64) std::uint8_t middleBytes[64];  // by the top six bits of a form: k -> middle byte k / 16
  alignas(64) std::uint8_t previousLane[64];
  alignas(64) std::uint8_t splat[std::size(kSplatValue)][64];

  WideTables() : idOfCode{}, form{}, middleBytes{}, previousLane{}, splat{} {
    for (unsigned k = 0; k < 64; ++k) middleBytes[k] = static_cast<std::uint8_t>(kMiddleBytes[k / 16]);
    const Tables& t = tables();
    for (int code = 0; code < 256; ++code) {
      const unsigned char pair[2] = {static_cast<unsigned char>(0xD8 | code >> 6),
                                     static_cast<unsigned char>(0x80 | (code & 0x3F))};
      idOfCode[code] = t.idOfPair[pair[0] | pair[1] << 8];
    }
    const auto put = [this](unsigned index, std::uint32_t packed) {
      if (packed >> 24 != 3) return;  // the letter itself
      const unsigned middle = (packed >> 8) & 0xFF, last = (packed >> 16) & 0xFF;
      if ((packed & 0xFF) != 0xEF || kMiddleBytes.find(static_cast<char>(middle)) == std::string_view::npos)
        std::abort();
      form[index] = static_cast<std::uint8_t>(kMiddleBytes.find(static_cast<char>(middle)) << 6 | (last & 0x3F));
    };
    for (unsigned id = 1; id < kIdCount; id += 2) {
      if (t.formsById[id * 4] == 0) continue;  // a row has one id, with its joining bit or without
      for (unsigned flags = 0; flags < 4; ++flags) put((id & ~3u) + flags, t.formsById[id * 4 + flags]);
    }
    for (unsigned row = 1; row <= 3; ++row) put(letterId(row, false) + 159, ligatureById(letterId(row, false)));
    for (std::size_t k = 0; k < std::size(kSplatValue); ++k)
      std::memset(splat[k], static_cast<int>(kSplatValue[k]), 64);
    for (unsigned lane = 0; lane < 64; ++lane) previousLane[lane] = static_cast<std::uint8_t>(lane == 0 ? 0 : lane - 1);
  }
};

const WideTables& wideTables() {
  static const WideTables t;
  return t;
}

// A 256-entry byte table looked up in 64 lanes at once. The table stays in
// memory (the loop needs its registers for other things); the empty asm
// keeps the compiler from holding it in registers across blocks.
HUSH_WIDE inline __m512i lookup(const std::uint8_t* table, __m512i index) {
  asm("" : "+r"(table));
  const __m512i low = _mm512_permutex2var_epi8(_mm512_load_si512(table), index, _mm512_load_si512(table + 64));
  const __m512i high = _mm512_permutex2var_epi8(_mm512_load_si512(table + 128), index, _mm512_load_si512(table + 192));
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

// Lanes [0, count) of a 64-bit mask; count may be negative or above 64.
constexpr std::uint64_t lanesBelow(std::ptrdiff_t count) {
  if (count <= 0) return 0;
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// Lanes of a 64-byte window from `first` that lie in a text of `size` bytes
// (the window always reaches into the text).
HUSH_WIDE inline std::uint64_t lanesInText(std::ptrdiff_t first, std::ptrdiff_t size) {
  const std::ptrdiff_t end = std::min<std::ptrdiff_t>(size - first, 64);
  const std::ptrdiff_t start = std::max<std::ptrdiff_t>(-first, 0);
  return _bzhi_u64(~std::uint64_t{0} << start, static_cast<unsigned>(end));
}

HUSH_WIDE char* shapeWide(const unsigned char* s, std::size_t n, char* o, bool convertDigits) {
  const WideTables& w = wideTables();
  const __m512i middleBytes = _mm512_load_si512(w.middleBytes);
  const auto size = static_cast<std::ptrdiff_t>(n);
  const auto base = reinterpret_cast<std::uintptr_t>(s);
  // A window of 64 positions from q - kBefore writes the positions from q
  // to q + kStep, whose neighbours it all sees.
  constexpr std::ptrdiff_t kBefore = 4, kStep = 64 - 2 * kBefore;
  // The constants, each a 64-byte row of the tables (loading one is cheaper
  // than building it).
  const __m512i kD8 = _mm512_load_si512(w.splat[static_cast<unsigned>(Splat::D8)]);
  const __m512i k03 = _mm512_load_si512(w.splat[static_cast<unsigned>(Splat::x03)]);
  const __m512i k80 = _mm512_load_si512(w.splat[static_cast<unsigned>(Splat::x80)]);
  const __m512i k40 = _mm512_load_si512(w.splat[static_cast<unsigned>(Splat::x40)]);
  const __m512i kC0 = _mm512_load_si512(w.splat[static_cast<unsigned>(Splat::C0)]);
  const __m512i k01 = _mm512_load_si512(w.splat[static_cast<unsigned>(Splat::x01)]);
  const __m512i k02 = _mm512_load_si512(w.splat[static_cast<unsigned>(Splat::x02)]);
  const __m512i kLam = _mm512_load_si512(w.splat[static_cast<unsigned>(Splat::Lam)]);
  const __m512i kFirstAlef = _mm512_load_si512(w.splat[static_cast<unsigned>(Splat::FirstAlef)]);
  const __m512i kF3 = _mm512_load_si512(w.splat[static_cast<unsigned>(Splat::F3)]);
  const __m512i kFC = _mm512_load_si512(w.splat[static_cast<unsigned>(Splat::FC)]);
  const __m512i kLigatureOffset = _mm512_load_si512(w.splat[static_cast<unsigned>(Splat::LigatureOffset)]);
  const __m512i k3F = _mm512_load_si512(w.splat[static_cast<unsigned>(Splat::x3F)]);
  const __m512i kDigitZero = _mm512_load_si512(w.splat[static_cast<unsigned>(Splat::DigitZero)]);
  const __m512i k0A = _mm512_load_si512(w.splat[static_cast<unsigned>(Splat::x0A)]);
  const __m512i kD9 = _mm512_load_si512(w.splat[static_cast<unsigned>(Splat::D9)]);
  const __m512i kEF = _mm512_load_si512(w.splat[static_cast<unsigned>(Splat::EF)]);
  const __m512i k70 = _mm512_load_si512(w.splat[static_cast<unsigned>(Splat::x70)]);
  for (std::ptrdiff_t q = 0; q < size; q += kStep) {
    const std::ptrdiff_t r = q - kBefore;
    // The loads leave out the lanes outside the text.
    const std::uint64_t inText = lanesInText(r, size);
    const __m512i b0 =
        _mm512_maskz_loadu_epi8(inText, reinterpret_cast<const void*>(base + static_cast<std::uintptr_t>(r)));
    const __m512i b1 = _mm512_maskz_loadu_epi8(
        lanesInText(r + 1, size), reinterpret_cast<const void*>(base + static_cast<std::uintptr_t>(r + 1)));
    // Letter ids: a lead byte D8..DB, a continuation byte, and a letter there.
    const __mmask64 pairOk =
        _mm512_cmple_epu8_mask(_mm512_sub_epi8(b0, kD8), k03) & _mm512_cmplt_epu8_mask(_mm512_xor_si512(b1, k80), k40);
    const __m512i code = _mm512_ternarylogic_epi32(kC0, _mm512_slli_epi16(b0, 6), b1, 0xCA);
    const __m512i id = _mm512_maskz_mov_epi8(pairOk, lookup(w.idOfCode, code));

    const __mmask64 letter = _mm512_test_epi8_mask(id, k01);
    const __mmask64 joins = _mm512_test_epi8_mask(id, k02);
    const __mmask64 lam = _mm512_cmpeq_epi8_mask(id, kLam);
    // Ids 5, 9 and 13 (17 is no letter's: row 4 joins forward).
    const __mmask64 alef = _mm512_testn_epi8_mask(_mm512_sub_epi8(id, kFirstAlef), kF3);

    const __mmask64 joinedBefore = _kshiftli_mask64(joins, 2);
    const __mmask64 ligatureLam = _kand_mask64(lam, _kshiftri_mask64(alef, 2));   // writes nothing
    const __mmask64 ligatureAlef = _kand_mask64(alef, _kshiftli_mask64(lam, 2));  // writes the ligature
    const __mmask64 nextIsLetter = _kandn_mask64(_kshiftri_mask64(ligatureLam, 2), _kshiftri_mask64(letter, 2));

    __m512i index = _mm512_and_si512(id, kFC);
    index = _mm512_mask_mov_epi8(index, joinedBefore, _mm512_or_si512(index, k02));
    index = _mm512_mask_mov_epi8(index, nextIsLetter, _mm512_or_si512(index, k01));
    index = _mm512_mask_add_epi8(index, ligatureAlef, id, kLigatureOffset);
    const __m512i v = lookup(w.form, index);
    const __mmask64 ownLetter = _mm512_mask_testn_epi8_mask(letter, v, v);
    const __mmask64 presentationForm = _kandn_mask64(ownLetter, letter);
    // The byte permute reads six bits of each index byte: the form's top six.
    const __m512i middle = _mm512_permutex2var_epi8(middleBytes, _mm512_srli_epi16(v, 2), middleBytes);
    const __m512i e2 = _mm512_ternarylogic_epi32(v, k3F, k80, 0xEA);

    // The second byte of a presentation form's letter writes its last byte.
    const __mmask64 formEnd = _kshiftli_mask64(presentationForm, 1);
    const __m512i last = _mm512_permutex2var_epi8(e2, _mm512_load_si512(w.previousLane), e2);
    // Everything else writes its own byte; a digit becomes two.
    const __mmask64 digit =
        _mm512_mask_cmplt_epu8_mask(convertDigits ? ~__mmask64{0} : 0, _mm512_sub_epi8(b0, kDigitZero), k0A);
    __m512i first = _mm512_mask_mov_epi8(b0, digit, kD9);
    first = _mm512_mask_mov_epi8(first, presentationForm, kEF);
    first = _mm512_mask_mov_epi8(first, formEnd, last);
    const __m512i second = _mm512_mask_mov_epi8(_mm512_add_epi8(b0, k70), presentationForm, middle);
    const std::uint64_t written = inText & (lanesBelow(kBefore + kStep) & ~lanesBelow(kBefore));
    static_assert(letterId(2, false) == letterId(1, false) + 4 && letterId(3, false) == letterId(1, false) + 8);
    const std::uint64_t writesOne = _cvtmask64_u64(
        _kandn_mask64(_kor_mask64(ligatureLam, _kshiftli_mask64(ligatureLam, 1)), _cvtu64_mask64(written)));
    const std::uint64_t writesTwo = writesOne & _cvtmask64_u64(_kor_mask64(presentationForm, digit));

    // Interleaved in order: 64-bit quarters 0 4 1 5 2 6 3 7, so that the
    // in-lane unpacking yields positions 0-31, then 32-63.
    const __m512i quarters = _mm512_setr_epi64(0, 4, 1, 5, 2, 6, 3, 7);
    const __m512i a = _mm512_permutex2var_epi64(first, quarters, first);
    const __m512i b = _mm512_permutex2var_epi64(second, quarters, second);
    constexpr std::uint64_t kEven = 0x5555555555555555u;
    const std::uint64_t keepLow = _pdep_u64(writesOne, kEven) | _pdep_u64(writesTwo, kEven << 1);
    const std::uint64_t keepHigh = _pdep_u64(writesOne >> 32, kEven) | _pdep_u64(writesTwo >> 32, kEven << 1);
    _mm512_storeu_si512(o, _mm512_maskz_compress_epi8(keepLow, _mm512_unpacklo_epi8(a, b)));
    o += _mm_popcnt_u64(keepLow);
    _mm512_storeu_si512(o, _mm512_maskz_compress_epi8(keepHigh, _mm512_unpackhi_epi8(a, b)));
    o += _mm_popcnt_u64(keepHigh);
  }
  return o;
}

bool hasWideShaping() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
                          __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  return has;
}

#endif

}  // namespace

char* Utf8ShapingLoop::shapeWhole(const unsigned char* s, std::size_t n, char* out, bool convertDigits) {
#ifdef HUSH_WIDE_SHAPING
  if (hasWideShaping()) return shapeWide(s, n, out, convertDigits);
#endif
  return shapeWholeStepwise(s, n, out, convertDigits);
}

// The text up to where the loop would read past its end, then the rest from a
// copy with zero bytes after it.
char* Utf8ShapingLoop::shapeWholeStepwise(const unsigned char* s, std::size_t n, char* out, bool convertDigits) {
  Utf8ShapingLoop loop(convertDigits, false);
  Step step{s, nullptr, out};
  if (n > kLookahead) step = loop.run(s, s + n - kLookahead, step.out);
  const auto rest = static_cast<std::size_t>(s + n - step.stop);
  unsigned char tail[4 * kLookahead] = {};
  std::memcpy(tail, step.stop, rest);
  return loop.run(tail, tail + rest, step.out).out;
}
