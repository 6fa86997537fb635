/*
 * Checks that the mouse may be captured only when the screens' own setting allows it and no
 * pointer panel is shown.
 */
#include <gtest/gtest.h>

#include "engine/ui/PointerPanel.h"
#include "tests/engine/ui/UiTestWorld.h"

using namespace hush;
using namespace hush::ui;

TEST(PointerPanelTest, ShownPanelsKeepTheMouseFreeWhateverTheScreensAllow) {
  hush::ui::testing::UiTestWorld w;
  SceneObject& lock = w.rect("Lock", 0, 0, 100, 100).object();
  SceneObject& grid = w.rect("Grid", 0, 0, 100, 100).object();
  lock.setActive(false);
  grid.setActive(false);
  lock.addComponent<PointerPanel>();
  grid.addComponent<PointerPanel>();
  w.step();
  // The panels were added to hidden objects, so they must not hold the mouse yet.
  EXPECT_TRUE(w.input.mouseCaptureAllowed());

  lock.setActive(true);
  grid.setActive(true);
  w.input.setMouseCaptureAllowed(true);  // the screens' own rule says yes
  EXPECT_FALSE(w.input.mouseCaptureAllowed());
  lock.setActive(false);
  EXPECT_FALSE(w.input.mouseCaptureAllowed()) << "the grid still holds it";
  grid.setActive(false);
  // Hiding a hidden panel must change nothing; if holds were counted, a second release would upset
  // the count.
  grid.setActive(false);
  EXPECT_TRUE(w.input.mouseCaptureAllowed());
  w.input.setMouseCaptureAllowed(false);
  EXPECT_FALSE(w.input.mouseCaptureAllowed());
}
