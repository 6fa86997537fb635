#include "game/text/Utf8ShapingLoop.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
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
