#include "game/text/ShapeCommand.h"

#include <gtest/gtest.h>

#include <sstream>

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

}  // namespace
