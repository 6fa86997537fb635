/*
 * Parses the options, then pumps text between two streams through fixed buffers. Each round reads
 * a block behind the bytes left from the last one, shapes what has its neighbours in view, writes
 * that and moves the rest to the front. One loop object lasts through all rounds, so letters join
 * across block borders.
 */
#include "game/text/ShapeCommand.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>

#include "game/text/Utf8ShapingLoop.h"

namespace {

// The 1 MiB in this text repeats kShapeBlockBytes; change both together.
constexpr const char* kHelp =
    "Usage: hush shape [--keep-digits]\n"
    "Reads UTF-8 text on standard input and writes it shaped for right-to-left\n"
    "display on standard output: Arabic-script letters become their joined\n"
    "presentation forms, lam-alef pairs become ligatures, and European digits\n"
    "become Arabic-Indic digits. Characters stay in logical order.\n"
    "The text streams through in blocks of 1 MiB, so lines of any length fit.\n"
    "\n"
    "Options:\n"
    "  --keep-digits  leave the digits 0-9 as they are\n"
    "  --help         show this text\n"
    "\n"
    "Exit status: 0 on success, 1 if the input cannot be read or the output\n"
    "cannot be written, 2 for an unknown option or input that is not valid\n"
    "UTF-8. Invalid input is found as it is read: the output then ends before\n"
    "the block that holds the first invalid byte.\n";

}  // namespace

int shapeStream(std::istream& in, std::ostream& out, std::ostream& err, bool convertDigits, std::size_t blockBytes) {
  constexpr std::size_t kLookahead = Utf8ShapingLoop::kLookahead;
  // A block, the few bytes the last call left unshaped, and the lookahead.
  const std::size_t capacity = blockBytes + 2 * kLookahead;
  // At most kLookahead bytes are held over, so a full read plus the zeroed lookahead fits.
  const auto input = std::make_unique<unsigned char[]>(capacity + kLookahead);
  const auto output = std::make_unique<char[]>(Utf8ShapingLoop::outputBound(capacity));
  Utf8ShapingLoop loop(convertDigits, true);
  std::size_t held = 0;      // bytes at the front of `input` not shaped yet
  std::size_t consumed = 0;  // input bytes before input[0]
  for (bool atEnd = false; !atEnd;) {
    in.read(reinterpret_cast<char*>(input.get() + held), static_cast<std::streamsize>(blockBytes));
    // A short last read sets eofbit and failbit, so only badbit counts as a read error.
    if (in.bad()) {
      err << "hush shape: cannot read standard input\n";
      return 1;
    }
    atEnd = in.eof();
    const std::size_t available = held + static_cast<std::size_t>(in.gcount());
    // Past the real end the loop must see zero bytes; before it, the
    // characters whose neighbours are not read yet wait for the next block.
    std::memset(input.get() + available, 0, kLookahead);
    // With 20 bytes available before the end the limit is 12; with 5 it is 0 instead of wrapping
    // around, and all 5 wait.
    const std::size_t limit = atEnd ? available : available - std::min(available, kLookahead);
    const Utf8ShapingLoop::Step step = loop.run(input.get(), input.get() + limit, output.get());
    if (step.invalid) {
      // Counts from 0 over the whole input: a bad second byte is reported as 1.
      err << "hush shape: input is not valid UTF-8 (byte " << consumed + (step.invalid - input.get()) << ")\n";
      return 2;
    }
    // The stream stays failed, so the check after the flush reports this too.
    if (!out.write(output.get(), step.out - output.get())) break;
    const auto shaped = static_cast<std::size_t>(step.stop - input.get());
    held = available - std::min(available, shaped);
    // The ranges can overlap: with 10 bytes available and 2 shaped, 8 bytes move down by 2.
    std::memmove(input.get(), step.stop, held);
    consumed += shaped;
  }
  out.flush();
  if (!out) {
    err << "hush shape: cannot write standard output\n";
    return 1;
  }
  return 0;
}

int runShapeCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  bool convertDigits = true;
  for (const std::string& arg : args) {
    // Arguments are handled in order, so an unknown option before --help still returns 2.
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
  return shapeStream(in, out, err, convertDigits, kShapeBlockBytes);
}
