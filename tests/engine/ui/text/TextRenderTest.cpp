#include <gtest/gtest.h>

#include <filesystem>

#include "TextTestSupport.h"
#include "engine/ui/text/TextRasterizer.h"

using namespace hush;
using namespace hush::ui;
using namespace hush::ui::testing;

namespace {

// Columns of an image that hold ink.
std::vector<bool> inkColumns(const Image& img) {
  std::vector<bool> cols(img.width(), false);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.at(x, y)[3] > 128) cols[x] = true;
  return cols;
}

// Runs of inked columns separated by at least gap blank ones.
int inkRuns(const std::vector<bool>& cols, int gap) {
  int runs = 0, blank = gap;
  for (bool c : cols) {
    if (c && blank >= gap) ++runs;
    blank = c ? 0 : blank + 1;
  }
  return runs;
}

TEST(TextRender, JoinedPersianWordDrawsAsOneConnectedShape) {
  // "سلام" shaped: the joined letters touch each other; the final meem stands
  // alone after the alef, which never joins forward.
  TextLayoutOptions o = rtlOptions();
  o.style.size = 48;
  TextLayoutResult r = layoutOf(kSalam, o);
  Image img(static_cast<int>(r.contentSize.x) + 20, static_cast<int>(r.contentSize.y) + 20);
  TextRasterizer::draw(r, img, {10, 10});
  // seen-lam-alef is one run, meem another.
  EXPECT_EQ(inkRuns(inkColumns(img), 2), 2);
  // The joined part (the first letters) is on the right.
  const GlyphQuad& seen = *quadOf(r, 0);
  const GlyphQuad& meem = *quadOf(r, 3);
  EXPECT_GT(seen.min.x, meem.max.x - 2);
}

TEST(TextRender, ASentenceRendersForPeopleToLookAt) {
  // "کتاب من Hush ١٢٣" over two lines: written as a PNG next to the test
  // binary's temp files so a person can check the reading order by eye.
  TextLayoutOptions o = rtlOptions(260);
  o.style.size = 40;
  o.align = TextAlign::Right;
  const std::u32string text = kKetab + U" " + kMan + U" <color=#FFCC00>Hush</color> \u0661\u0662\u0663\n" + kSalam;
  TextLayoutResult r = layoutOf(text, o);
  Image img(280, static_cast<int>(r.contentSize.y) + 20);
  for (std::size_t i = 0; i < img.pixels().size(); i += 4) {
    img.pixels()[i + 0] = img.pixels()[i + 1] = img.pixels()[i + 2] = 30;
    img.pixels()[i + 3] = 255;
  }
  TextRasterizer::draw(r, img, {10, 10});
  const auto file = std::filesystem::temp_directory_path() / "hush_text_rtl.png";
  ASSERT_TRUE(img.savePng(file));
  std::cout << "rendered text: " << file << "\n";
  // Right aligned: ink reaches the right margin on every line.
  for (const TextLine& l : r.lines) EXPECT_NEAR(l.left + l.width, 260, 0.5f);
  const GlyphQuad* h = quadOf(r, kKetab.size() + kMan.size() + 2);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->c, U'H');
  EXPECT_NEAR(h->color.b, 0.0f, 1e-6f);
}

}  // namespace
