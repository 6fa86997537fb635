// Our shaper against FriBidi's Arabic joining and shaping on the same Persian
// dialog lines, both from UTF-8 to UTF-8, in the same run. Prints the ratio.

#include <benchmark/benchmark.h>
#include <fribidi.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/ConsoleOptions.h"
#include "engine/core/Utf8.h"
#include "engine/ui/text/TextReveal.h"
#include "game/text/RtlTextShaper.h"
#include "game/text/Utf8ShapingLoop.h"
#include "game/ui/DialogSystem.h"

namespace {

// Dialog, task and prompt lines of the kind the game shows: digits, a Latin
// word, zero-width non-joiners, lam-alef pairs, punctuation.
const std::vector<std::string> kLines = {
    "این در قفل است. کلید شماره 3 را باید در آشپزخانه پیدا کنی.",
    "ساعت 12 شب است و هنوز صدای پا از طبقه بالا می‌آید.",
    "کد گاوصندوق 4729 است؛ آن را پشت عکس خانوادگی نوشته‌ام.",
    "باتری را داخل جعبه بگذار تا چراغ‌های راهرو روشن شوند.",
    "نوار کاست را در ضبط صوت Sony بگذار و دکمه پخش را بزن.",
    "لطفاً آرام باش، او هنوز نمی‌داند که ما اینجا پنهان شده‌ایم.",
    "معجون نهایی را از آزمایشگاه بیاور؛ 2 شیشه کافی است.",
    "صدای قدم‌هایش را می‌شنوی؟ فقط 30 ثانیه وقت داریم!",
    "اگر اسلحه را برداری، شاید بتوانی از این خانه فرار کنی.",
    "در گاراژ یک جعبه ابزار هست که رمزش 1368 است.",
    "الآن دیگر وقتش است که از پله‌های زیرزمین پایین بروی.",
    "پیام ضبط‌شده را گوش کن: «هرگز به اتاق Lab نرو.»",
    "وظیفه: 5 قطعه از نقشه را جمع کن و به در اصلی برگرد.",
    "کلید طلایی",
    "برای پنهان شدن داخل کمد برو و نفست را نگه دار.",
    "چراغ قوه‌ات فقط 15 دقیقه دیگر باتری دارد.",
};

std::size_t totalBytes() {
  std::size_t n = 0;
  for (const auto& l : kLines) n += l.size();
  return n;
}

void BM_RtlTextShaper(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& line : kLines) {
      std::string shaped = RtlTextShaper::FixTextForDisplay(line, true);
      benchmark::DoNotOptimize(shaped);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalBytes()));
}
BENCHMARK(BM_RtlTextShaper);

// Into one string kept from line to line, as a label shaped anew does.
void BM_RtlTextShaperIntoBuffer(benchmark::State& state) {
  std::string shaped;
  for (auto _ : state) {
    for (const std::string& line : kLines) {
      RtlTextShaper::FixTextForDisplay(line, true, shaped);
      benchmark::DoNotOptimize(shaped);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalBytes()));
}
BENCHMARK(BM_RtlTextShaperIntoBuffer);

// A dialog line as the subtitle takes it: its typing time, the line shaped
// into a string kept from line to line and swapped into the label's, and
// its reveal set up and the first letter counted, as on the line's first
// frame. Each later frame counts on from there (BM_DialogReveal).
void BM_DialogLine(benchmark::State& state) {
  std::string label, shaped;
  hush::ui::RevealSteps steps;
  for (auto _ : state) {
    for (const std::string& line : kLines) {
      benchmark::DoNotOptimize(DialogSystem::TypingSeconds(line));
      RtlTextShaper::FixTextForDisplay(line, true, shaped);
      label.swap(shaped);
      steps.start(label, true);
      benchmark::DoNotOptimize(steps.charactersIn(label, 1));
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalBytes()));
}
BENCHMARK(BM_DialogLine);

// Every letter of every line typed one by one, the shaped lines ready: the
// reveal's cost for each frame that shows a new letter.
void BM_DialogReveal(benchmark::State& state) {
  std::vector<std::string> shaped;
  for (const std::string& line : kLines) shaped.push_back(RtlTextShaper::FixTextForDisplay(line, true));
  hush::ui::RevealSteps steps;
  std::size_t letters = 0;
  for (auto _ : state) {
    for (const std::string& line : shaped) {
      steps.start(line, true);
      for (std::size_t n = 1; n <= steps.total(); ++n) benchmark::DoNotOptimize(steps.charactersIn(line, n));
      letters += steps.total();
    }
  }
  state.counters["letters"] = benchmark::Counter(static_cast<double>(letters), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DialogReveal);

// The character-at-a-time path that processors without 512-bit byte
// permutes take, for reference.
void BM_RtlTextShaperStepwise(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& line : kLines) {
      std::string shaped(Utf8ShapingLoop::wholeOutputBound(line.size()), '\0');
      const char* end = Utf8ShapingLoop::shapeWholeStepwise(reinterpret_cast<const unsigned char*>(line.data()),
                                                            line.size(), shaped.data(), true);
      shaped.resize(static_cast<std::size_t>(end - shaped.data()));
      benchmark::DoNotOptimize(shaped);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalBytes()));
}
BENCHMARK(BM_RtlTextShaperStepwise);

// The whole-text UTF-16 path, for reference: conversions included.
void BM_RtlTextShaperViaUtf16(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& line : kLines) {
      auto shaped = hush::utf8::fromUtf16(RtlTextShaper::FixTextForDisplay(*hush::utf8::toUtf16(line), true));
      benchmark::DoNotOptimize(shaped);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalBytes()));
}
BENCHMARK(BM_RtlTextShaperViaUtf16);

// FriBidi's own joining and shaping, buffers reused. Without paragraph
// levels they are taken as all right-to-left instead of running the bidi
// algorithm, which favours FriBidi; with them they are computed the way
// fribidi_join_arabic expects (fribidi_get_par_embedding_levels_ex), as a
// real caller must.
void friBidiJoinAndShape(benchmark::State& state, bool paragraphLevels) {
  std::size_t longest = 0;
  for (const auto& l : kLines) longest = std::max(longest, l.size());
  std::vector<FriBidiChar> text(longest + 1);
  std::vector<FriBidiCharType> types(longest + 1);
  std::vector<FriBidiBracketType> brackets(longest + 1);
  std::vector<FriBidiArabicProp> props(longest + 1);
  std::vector<FriBidiLevel> levels(longest + 1, 1);
  std::vector<char> out(4 * longest + 4);
  // Kept from line to line, like the buffers: the comparison is of shaping, not of allocating.
  std::string shaped;
  for (auto _ : state) {
    for (const std::string& line : kLines) {
      const FriBidiStrIndex len = fribidi_charset_to_unicode(FRIBIDI_CHAR_SET_UTF8, line.data(),
                                                             static_cast<FriBidiStrIndex>(line.size()), text.data());
      fribidi_get_bidi_types(text.data(), len, types.data());
      if (paragraphLevels) {
        fribidi_get_bracket_types(text.data(), len, types.data(), brackets.data());
        FriBidiParType direction = FRIBIDI_PAR_RTL;
        const FriBidiLevel maxLevel =
            fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &direction, levels.data());
        benchmark::DoNotOptimize(maxLevel);
      }
      fribidi_get_joining_types(text.data(), len, props.data());
      fribidi_join_arabic(types.data(), len, levels.data(), props.data());
      fribidi_shape_arabic(FRIBIDI_FLAGS_ARABIC, levels.data(), len, props.data(), text.data());
      const FriBidiStrIndex bytes = fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, text.data(), len, out.data());
      shaped.assign(out.data(), static_cast<std::size_t>(bytes));
      benchmark::DoNotOptimize(shaped);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalBytes()));
}

void BM_FriBidiJoinAndShape(benchmark::State& state) { friBidiJoinAndShape(state, false); }
BENCHMARK(BM_FriBidiJoinAndShape);
void BM_FriBidiWithParagraphLevels(benchmark::State& state) { friBidiJoinAndShape(state, true); }
BENCHMARK(BM_FriBidiWithParagraphLevels);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // With --benchmark_repetitions the fastest run counts: on a shared
      // machine it is the one least disturbed by others. When only
      // aggregates are reported, the median stands in.
      const double t = r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        medians[r.run_name.function_name] = t;
      } else if (r.run_type == Run::RT_Iteration) {
        const auto [it, added] = times.emplace(r.run_name.function_name, t);
        if (!added) it->second = std::min(it->second, t);
      }
    }
  }
  double time(const std::string& name) const {
    if (const auto it = times.find(name); it != times.end()) return it->second;
    if (const auto it = medians.find(name); it != medians.end()) return it->second;
    return 0.0;
  }
  std::map<std::string, double> medians;
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter(hush::bench::consoleOptions(argc, argv));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ours = reporter.time("BM_RtlTextShaperIntoBuffer");
  if (ours > 0) {
    if (const double fribidi = reporter.time("BM_FriBidiJoinAndShape"); fribidi > 0) {
      std::printf("RtlTextShaper is %.1fx faster than FriBidi joining and shaping (goal: at least 10x) - %s\n",
                  fribidi / ours, fribidi / ours >= 10.0 ? "met" : "NOT met");
      if (const double fresh = reporter.time("BM_RtlTextShaper"); fresh > 0)
        std::printf("  (returning a new string for each line: %.1fx)\n", fribidi / fresh);
    }
    if (const double stepwise = reporter.time("BM_RtlTextShaperStepwise"); stepwise > 0) {
      std::printf("  (one character at a time, as without 512-bit byte permutes: %.1fx)\n",
                  reporter.time("BM_FriBidiJoinAndShape") / stepwise);
    }
    if (const double dialog = reporter.time("BM_DialogLine"); dialog > 0) {
      const double ratio = reporter.time("BM_FriBidiJoinAndShape") / dialog;
      std::printf(
          "A dialog line (typing time, shaping, reveal set up) is %.1fx faster than FriBidi joining and "
          "shaping (goal: at least 10x) - %s\n",
          ratio, ratio >= 10.0 ? "met" : "NOT met");
    }
    if (const double full = reporter.time("BM_FriBidiWithParagraphLevels"); full > 0) {
      std::printf("RtlTextShaper is %.1fx faster than FriBidi with paragraph levels, joining and shaping\n",
                  full / ours);
    }
  }
  benchmark::Shutdown();
  return 0;
}
