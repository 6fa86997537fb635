#pragma once
// `hush shape [--keep-digits]`: shapes UTF-8 text from `in` for
// right-to-left display and writes it to `out`.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

// `args` are the words after `hush shape`. Returns the process exit code:
// 0 on success, 1 if reading or writing fails, 2 for invalid UTF-8 input or
// an unknown option.
int runShapeCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// The input is read and written in blocks of this many bytes, so memory
// stays bounded however long a line is.
inline constexpr std::size_t kShapeBlockBytes = std::size_t{1} << 20;

// The streaming part of the command, with the block size open for tests.
int shapeStream(std::istream& in, std::ostream& out, std::ostream& err, bool convertDigits, std::size_t blockBytes);
