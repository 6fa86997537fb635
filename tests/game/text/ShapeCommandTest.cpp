#include "game/text/ShapeCommand.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/Utf8.h"
#include "game/text/RtlTextShaper.h"

namespace {

struct ShapeRun {
  int code;
  std::string out;
  std::string err;
};

ShapeRun shape(const std::vector<std::string>& args, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int code = runShapeCommand(args, in, out, err);
  return {code, out.str(), err.str()};
}

bool isOneLine(const std::string& s) { return !s.empty() && s.find('\n') == s.size() - 1; }

// "salam 12" and its shaped form.
const std::string kSalam12 = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 12\n";
const std::string kShapedSalam = "\xEF\xBA\xB3\xEF\xBB\xA0\xEF\xBA\x8E\xEF\xBB\xA1 ";

TEST(ShapeCommand, ShapesStandardInputAndConvertsDigitsByDefault) {
  const ShapeRun r = shape({}, kSalam12);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, kShapedSalam + "\xD9\xA1\xD9\xA2\n");
  EXPECT_EQ(r.err, "");
}

TEST(ShapeCommand, KeepDigitsLeavesEuropeanDigits) {
  const ShapeRun r = shape({"--keep-digits"}, kSalam12);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, kShapedSalam + "12\n");
}

TEST(ShapeCommand, EmptyInputGivesEmptyOutput) {
  const ShapeRun r = shape({}, "");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST(ShapeCommand, InvalidUtf8WritesOneErrorLineAndNothingElse) {
  const std::string cases[] = {
      "\xD8\xB3 ok \xFF",  // byte never used in UTF-8
      "\xC0\xAF",          // overlong slash
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xD8\xB3\xD9",      // truncated at the end
  };
  for (const std::string& input : cases) {
    const ShapeRun r = shape({}, input);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(isOneLine(r.err)) << r.err;
    EXPECT_NE(r.err.find("not valid UTF-8"), std::string::npos) << r.err;
  }
}

TEST(ShapeCommand, UnknownOptionOrArgumentIsRefusedBeforeReading) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--keep-digit"}, {"--keep-digits", "-x"}, {"file.txt"}}) {
    std::istringstream in(kSalam12);
    std::ostringstream out, err;
    EXPECT_EQ(runShapeCommand(args, in, out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(isOneLine(err.str())) << err.str();
    EXPECT_NE(err.str().find(args.back()), std::string::npos);
    EXPECT_EQ(in.tellg(), 0) << "input was consumed";
  }
}

TEST(ShapeCommand, HelpDescribesTheOptionAndSucceeds) {
  const ShapeRun r = shape({"--help"}, "");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("Usage: hush shape"), std::string::npos);
  EXPECT_NE(r.out.find("--keep-digits"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

TEST(ShapeCommand, UnwritableOutputIsReportedAsFailure) {
  std::istringstream in("abc");
  std::ostringstream out, err;
  out.setstate(std::ios::badbit);
  EXPECT_EQ(runShapeCommand({}, in, out, err), 1);
  EXPECT_TRUE(isOneLine(err.str()));
}

// Letters, both kinds of ligature pair, digits, a Latin word, a zero-width
// non-joiner, an emoji, a carriage return and empty lines: every kind of
// character whose shape or joining depends on a neighbour that a block edge
// can cut off.
const std::string kMixed =
    "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD9\x84\xD8\xA2\xD9\x84\xD9\x84\xD8\xA3 Room42 "
    "\xD8\xA8\xE2\x80\x8C\xD8\xA8\xD8\xA8\xF0\x9F\x98\x80\xD8\xA8\r\n\n"
    "\xDA\xA9\xD8\xAA\xD8\xA7\xD8\xA8 \xD9\x84\xD8\xA5\xD8\xA8\xD8\xA8\xD8\xA8 \xD8\xAC\xD8\xA1 7\n";

ShapeRun shapeInBlocks(const std::string& input, std::size_t blockBytes, bool digits = true) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int code = shapeStream(in, out, err, digits, blockBytes);
  return {code, out.str(), err.str()};
}

TEST(ShapeCommand, BlockEdgesAnywhereGiveTheWholeTextsResult) {
  std::string text;
  for (int i = 0; i < 3; ++i) text += kMixed;
  for (const bool digits : {true, false}) {
    const std::string whole = RtlTextShaper::FixTextForDisplay(text, digits);
    for (std::size_t block = 1; block <= 40; ++block) {
      const ShapeRun r = shapeInBlocks(text, block, digits);
      ASSERT_EQ(r.code, 0) << block << r.err;
      ASSERT_EQ(r.out, whole) << "block " << block;
    }
  }
}

TEST(ShapeCommand, InvalidUtf8IsFoundAtTheSameByteWhateverTheBlocks) {
  const std::string valid = kMixed + "\xE2\x82\xAC\xF4\x8F\xBF\xBF\xED\x9F\xBF";  // euro, U+10FFFF, U+D7FF
  const std::string faults[] = {
      "\x80",              // continuation without a lead
      "\xC1\xBF",          // overlong two-byte form
      "\xE0\x9F\xBF",      // overlong three-byte form
      "\xF0\x8F\xBF\xBF",  // overlong four-byte form
      "\xED\xBF\xBF",      // surrogate
      "\xE2\x82" + std::string("A"),
      "\xF5\x80\x80\x80",
      "\xD8",  // a letter's lead byte, cut off at the end
  };
  EXPECT_EQ(shapeInBlocks(valid, 5).code, 0);
  for (const std::string& fault : faults) {
    const std::string input = valid + fault + valid;
    const std::size_t at = hush::utf8::findInvalid(input).value();
    const std::string whole = RtlTextShaper::FixTextForDisplay(input, true);
    for (const std::size_t block :
         {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{64}, kShapeBlockBytes}) {
      const ShapeRun r = shapeInBlocks(input, block);
      EXPECT_EQ(r.code, 2);
      EXPECT_NE(r.err.find("(byte " + std::to_string(at) + ")"), std::string::npos) << block << ": " << r.err;
      // What was written before the fault was found is shaped text as it
      // stands in the whole result, cut at a character before the fault.
      EXPECT_EQ(whole.compare(0, r.out.size(), r.out), 0) << block;
      EXPECT_LE(r.out.size(), RtlTextShaper::FixTextForDisplay(input.substr(0, at), true).size());
    }
  }
}

}  // namespace
