#pragma once
// Shapes Persian and Arabic letters for a renderer that draws one character
// at a time: each covered letter becomes the presentation form for its
// position in the word, three lam-alef pairs become ligatures and European
// digits can become Arabic-Indic digits. Logical order is kept; visual
// reordering is the right-to-left text component's job.

#include <array>
#include <concepts>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

class RtlTextShaper {
 public:
  // Slots of a row of ArabicPresentationForms.
  enum Form { Isolated = 0, Initial = 1, Final = 2, Medial = 3 };
  static constexpr int LetterCount = 40;
  // RegularAlphabetIndex values from here on are never shaped.
  static constexpr int FirstNonLetterIndex = 100;

  // UTF-8 text, the engine's own strings. Characters outside the Basic
  // Multilingual Plane, and any bytes that are not valid UTF-8, pass through
  // byte for byte and never join to a letter.
  static std::string FixTextForDisplay(const std::string& logicalInput, bool convertNumbersToArabicIndic);
  // The same into `shaped`, reusing its storage: no allocation once it has
  // held a text as long (a label shaped anew each time it changes).
  static void FixTextForDisplay(const std::string& logicalInput, bool convertNumbersToArabicIndic, std::string& shaped);
  // The same rules on 16-bit units.
  static std::u16string FixTextForDisplay(const std::u16string& logicalInput, bool convertNumbersToArabicIndic);
  // A missing text stays missing.
  template <class Text>
  requires std::same_as<Text, std::string> || std::same_as<Text, std::u16string>
  static std::optional<Text> FixTextForDisplay(const std::optional<Text>& logicalInput,
                                               bool convertNumbersToArabicIndic) {
    if (!logicalInput) return std::nullopt;
    return FixTextForDisplay(*logicalInput, convertNumbersToArabicIndic);
  }

  // Basic Latin letters A-Z and a-z only.
  static constexpr bool IsLatinLetter(char16_t c) { return static_cast<unsigned>((c & ~0x20) - 0x41) < 26u; }

  // The read-only tables, built on first use.
  static const std::unordered_set<char16_t>& JoinsForward();
  static const std::unordered_map<char16_t, int>& RegularAlphabetIndex();
  static const std::array<std::array<char16_t, 4>, LetterCount>& ArabicPresentationForms();
  static const std::unordered_set<char16_t>& LatinNumerals();
  static const std::unordered_map<char16_t, char16_t>& LatinToArabicIndicMap();
};
