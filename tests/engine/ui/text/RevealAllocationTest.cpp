// Counts the program's allocations (operator new is replaced for this test
// program only) to show that typing a subtitle allocates nothing per frame.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/ui/text/TextReveal.h"
#include "engine/ui/text/UiText.h"
#include "tests/engine/ui/UiTestWorld.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// The sanitizer build's allocator is its own: counting is left to the plain build.
#ifndef __SANITIZE_ADDRESS__
// GCC cannot tell that these replacements pair malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

using namespace hush::ui;

TEST(RevealAllocation, TypingALineAllocatesNoMorePerFrameThanAStillLabel) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "allocations are counted in the build without the address sanitizer";
#endif
  hush::ui::testing::UiTestWorld w;
  UiText& label = w.rect("Label", 100, 100, 600, 120).object().addComponent<UiText>();
  // Long enough that a copy of it never fits in a string's own bytes.
  const std::string line =
      "ﺻﺪﺍﯼ ﻗﺪﻡ‌ﻫﺎﯾﺶ ﺭﺍ ﻣﯽ‌ﺷﻨﻮﯼ؟ ﻓﻘﻂ ۳۰ ﺛﺎﻧﯿﻪ ﻭﻗﺖ "
      "ﺩﺍﺭﯾﻢ!";
  auto framesCost = [&] {
    const long before = allocations;
    for (int i = 0; i < 30; ++i) w.step();
    return allocations - before;
  };
  label.text = line;
  for (int i = 0; i < 5; ++i) w.step();
  const long still = framesCost();
  revealText(label, line, 2.0f);
  for (int i = 0; i < 5; ++i) w.step();
  const int shownBefore = label.maxVisibleCharacters;
  EXPECT_EQ(framesCost(), still);
  EXPECT_GT(label.maxVisibleCharacters, shownBefore) << "letters were typed meanwhile";
}

}  // namespace
