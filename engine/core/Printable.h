#pragma once
// Messages are one line each: text that came from a file or a command line
// is shown with its control characters written out ("\n", "\x00").

#include <string>
#include <string_view>

namespace hush {

std::string printable(std::string_view text);

}  // namespace hush
