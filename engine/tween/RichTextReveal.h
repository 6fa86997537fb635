#pragma once
// Splits rich text into visible characters and tags, and builds the text
// with only the first n visible characters shown: the tags around them are
// kept, the open ones are closed, so the result is always well formed.
// Characters are UTF-8 code points with any combining marks that follow
// them (Arabic vowel signs stay on their letter). Text such as "a < b" that
// is not a known tag is shown as text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hush {

class RichTextReveal {
 public:
  explicit RichTextReveal(std::string_view text);

  // Marks drawn on the character before them, revealed together with it.
  static bool isCombining(char32_t c);

  std::size_t visibleCount() const { return visibleCount_; }
  // The text with the first n visible characters (n is clamped).
  std::string prefix(std::size_t n) const;
  // All of it, with stray end tags dropped and open ones closed.
  std::string full() const { return prefix(visibleCount_); }

 private:
  struct Token {
    enum Kind { Char, Open, Close } kind;
    std::string text;  // bytes of the character or the whole tag
    std::string name;  // tag name: color, b, i, size
  };
  std::vector<Token> tokens_;
  std::size_t visibleCount_ = 0;
};

}  // namespace hush
