#pragma once
// `hush shape [--keep-digits]`: shapes UTF-8 text from `in` for
// right-to-left display and writes it to `out`.

#include <iosfwd>
#include <string>
#include <vector>

// `args` are the words after `hush shape`. Returns the process exit code:
// 0 on success, 2 for invalid UTF-8 input or an unknown option.
int runShapeCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
