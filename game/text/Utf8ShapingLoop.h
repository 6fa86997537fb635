#pragma once
// The UTF-8 loop behind RtlTextShaper::FixTextForDisplay, for callers that
// shape a long text piece by piece: each call shapes the characters that
// start before a limit and remembers the joining state at the point where it
// stopped, so the pieces join up exactly as one whole text would.

#include <cstddef>

class Utf8ShapingLoop {
 public:
  // Bytes past the limit that a call may read to see a letter's neighbours.
  // They must be readable; past the real end of the text they must be zero.
  static constexpr std::size_t kLookahead = 8;
  // Output room a call needs for `inputBytes` bytes from its start to its
  // limit (a digit doubles, a letter grows by half; the rest is slack for
  // the loop's 4-byte stores and for a character that crosses the limit).
  static constexpr std::size_t outputBound(std::size_t inputBytes) { return 2 * (inputBytes + kLookahead) + 4; }

  // With `validate`, the first byte that does not start well-formed UTF-8
  // stops the loop; without it such bytes pass through one by one.
  Utf8ShapingLoop(bool convertDigits, bool validate) : convertDigits_(convertDigits), validate_(validate) {}

  struct Step {
    const unsigned char* stop;     // first character not shaped (at or past the limit)
    const unsigned char* invalid;  // the ill-formed sequence that stopped the loop, or null
    char* out;                     // one past the last byte written
  };
  // Shapes the characters that start in [p, limit) into `out`. The next
  // call must start at the returned `stop`.
  Step run(const unsigned char* p, const unsigned char* limit, char* out);

  // A whole text in one call, without validation and without readable bytes
  // past its end; on processors with 512-bit byte permutes it takes 64 bytes
  // at a step. `out` needs wholeOutputBound(n) bytes. Returns the end of the
  // output.
  static constexpr std::size_t wholeOutputBound(std::size_t n) { return outputBound(n) + 64; }
  static char* shapeWhole(const unsigned char* s, std::size_t n, char* out, bool convertDigits);
  // The same one character at a time, the path of other processors.
  static char* shapeWholeStepwise(const unsigned char* s, std::size_t n, char* out, bool convertDigits);

 private:
  bool convertDigits_;
  bool validate_;
  unsigned joinedBefore_ = 0;  // the character before the next one is a letter that joins forward
};
