// Text layout of shaped Persian dialog lines (bidi levels, wrapping, line
// reordering, glyph quads from a warm atlas) against FriBidi's one-call
// logical-to-visual conversion of the same lines, which does bidi and
// reordering only, in the same run. Also the per-frame cost of a label whose
// layout is cached.

#include <benchmark/benchmark.h>
#include <fribidi/fribidi.h>

#include <string>
#include <vector>

#include "engine/core/Utf8.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/text/FontSet.h"
#include "engine/ui/text/GlyphAtlas.h"
#include "engine/ui/text/TextLayout.h"
#include "engine/ui/text/UiText.h"
#include "game/text/RtlTextShaper.h"

namespace {

// The two layout benchmarks walk all eight lines, while the cached label uses only the first.
const std::vector<std::string> kLines = {
    "این در قفل است. کلید شماره 3 را باید در آشپزخانه پیدا کنی.",
    "ساعت 12 شب است و هنوز صدای پا از طبقه بالا می‌آید.",
    "کد گاوصندوق 4729 است؛ آن را پشت عکس خانوادگی نوشته‌ام.",
    "نوار کاست را در ضبط صوت Sony بگذار و دکمه پخش را بزن.",
    "صدای قدم‌هایش را می‌شنوی؟ فقط 30 ثانیه وقت داریم!",
    "پیام ضبط‌شده را گوش کن: «هرگز به اتاق Lab نرو.»",
    "وظیفه: 5 قطعه از نقشه را جمع کن و به در اصلی برگرد.",
    "چراغ قوه‌ات فقط 15 دقیقه دیگر باتری دارد.",
};

// Shaping and decoding are done here, outside the timed loops, so both layout benchmarks start
// from the same code points. The decoded result is dereferenced unchecked, so every line must be
// valid UTF-8.
std::vector<std::u32string> shapedLines() {
  std::vector<std::u32string> out;
  for (const auto& l : kLines) out.push_back(*hush::utf8::toCodePoints(RtlTextShaper::FixTextForDisplay(l, true)));
  return out;
}

hush::ui::TextLayoutOptions dialogOptions() {
  hush::ui::TextLayoutOptions o;
  o.rightToLeft = true;
  o.size = {500, 0};
  o.style.size = 36;
  o.align = hush::ui::TextAlign::Right;
  return o;
}

void BM_TextLayoutDialogLines(benchmark::State& state) {
  const auto lines = shapedLines();
  const auto fonts = hush::ui::FontSet::standard();
  hush::ui::GlyphAtlas atlas(1024);
  const auto o = dialogOptions();
  // Without this pass the first timed iteration would also pay for glyphs not yet in the atlas.
  for (const auto& l : lines) hush::ui::TextLayout::build(std::u32string_view(l), o, *fonts, atlas);  // warm
  std::size_t glyphs = 0;
  for (auto _ : state)
    for (const auto& l : lines) {
      auto r = hush::ui::TextLayout::build(std::u32string_view(l), o, *fonts, atlas);
      // The sum runs over every iteration, hence the division by iterations times lines below: 400
      // quads a pass over 1000 iterations is 400000 / 8000 = 50 per line.
      glyphs += r.quads.size();
      benchmark::DoNotOptimize(r);
    }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
  state.counters["glyphs/line"] = static_cast<double>(glyphs) / (state.iterations() * lines.size());
}
BENCHMARK(BM_TextLayoutDialogLines);

void BM_FriBidiLogicalToVisual(benchmark::State& state) {
  const auto lines = shapedLines();
  for (auto _ : state)
    for (const auto& l : lines) {
      // Both buffers are allocated inside the timing, as the layout's own result is above.
      std::vector<FriBidiChar> visual(l.size());
      std::vector<FriBidiStrIndex> map(l.size());
      // FriBidi writes the resolved direction back through this pointer, so it is set anew for
      // each line.
      FriBidiParType dir = FRIBIDI_PAR_RTL;
      // Both character types are 32 bits wide, so the text is passed without a copy. The two null
      // arguments decline the visual-to-logical map and the embedding levels.
      fribidi_log2vis(reinterpret_cast<const FriBidiChar*>(l.data()), static_cast<FriBidiStrIndex>(l.size()), &dir,
                      visual.data(), map.data(), nullptr, nullptr);
      benchmark::DoNotOptimize(visual.data());
    }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}
BENCHMARK(BM_FriBidiLogicalToVisual);

void BM_CachedLabelFrame(benchmark::State& state) {
  hush::World world;
  hush::SceneObject& o = world.createObject("Label");
  o.addComponent<hush::ui::RectTransform>().sizeDelta = {500, 100};
  auto& label = o.addComponent<hush::ui::UiText>();
  label.text = RtlTextShaper::FixTextForDisplay(kLines[0], true);
  label.rightToLeft = true;
  hush::ui::UiDrawList list;
  // No UI system runs in this world, so the corners are given by hand and match the 500 by 100 of
  // sizeDelta.
  hush::ui::UiGeometryContext ctx{list,
                                  {hush::Vec2(0, 100), hush::Vec2(0, 0), hush::Vec2(500, 0), hush::Vec2(500, 100)}};
  // The first call builds the layout before timing starts; text and box then stay unchanged, so
  // the loop measures reuse.
  label.appendGeometry(ctx);
  for (auto _ : state) {
    // Emptied each time, or the vertices of every iteration would pile up.
    list.clear();
    label.appendGeometry(ctx);
    benchmark::DoNotOptimize(list.vertices.data());
  }
}
BENCHMARK(BM_CachedLabelFrame);

}  // namespace

BENCHMARK_MAIN();
