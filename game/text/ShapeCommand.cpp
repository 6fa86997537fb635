#include "game/text/ShapeCommand.h"

#include <istream>
#include <iterator>
#include <ostream>

#include "engine/core/Utf8.h"
#include "game/text/RtlTextShaper.h"

namespace {

constexpr const char* kHelp =
    "Usage: hush shape [--keep-digits]\n"
    "Reads UTF-8 text on standard input and writes it shaped for right-to-left\n"
    "display on standard output: Arabic-script letters become their joined\n"
    "presentation forms, lam-alef pairs become ligatures, and European digits\n"
    "become Arabic-Indic digits. Characters stay in logical order.\n"
    "\n"
    "Options:\n"
    "  --keep-digits  leave the digits 0-9 as they are\n"
    "  --help         show this text\n"
    "\n"
    "Exit status: 0 on success, 1 if the output cannot be written,\n"
    "2 for an unknown option or input that is not valid UTF-8.\n";

}  // namespace

int runShapeCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  bool convertDigits = true;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      out << kHelp;
      return 0;
    }
    if (arg == "--keep-digits") {
      convertDigits = false;
    } else {
      err << "hush shape: unknown option '" << arg << "' (try 'hush shape --help')\n";
      return 2;
    }
  }

  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    err << "hush shape: cannot read standard input\n";
    return 1;
  }
  if (const auto bad = hush::utf8::findInvalid(text)) {
    err << "hush shape: input is not valid UTF-8 (byte " << *bad << ")\n";
    return 2;
  }
  out << RtlTextShaper::FixTextForDisplay(text, convertDigits);
  out.flush();
  if (!out) {
    err << "hush shape: cannot write standard output\n";
    return 1;
  }
  return 0;
}
