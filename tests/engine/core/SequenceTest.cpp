/*
 * Tests coroutine sequences that a component starts and the World resumes during step(). Runner's
 * sequences record the frame number at each point they reach, so the marks show both how far a
 * sequence got and in which frame. The fixture steps 0.1 s per frame, which turns waits in seconds
 * into frame counts. Handles are used to stop a sequence, to ask whether it is running, or to wait
 * for it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace hush;

namespace {

class Runner : public Component {
 public:
  std::vector<std::uint64_t> marks;  // frame numbers at each step
  bool flag = false;

  Sequence waitSeconds(float s) {
    mark();
    co_await seconds(s);
    mark();
  }
  Sequence waitFrames(int n) {
    mark();
    for (int i = 0; i < n; ++i) {
      co_await nextFrame();
      mark();
    }
  }
  Sequence waitFlag() {
    // The condition reads flag through this, so the Runner must outlive the wait.
    co_await until([this] { return flag; });
    mark();
  }
  Sequence waitOther(SequenceHandle h) {
    co_await h;
    mark();
  }
  // Takes a pointer because the handle does not exist yet when the coroutine is created. It is
  // first used after nextFrame(), when startSequence() has returned and the caller's variable is
  // filled.
  Sequence stopSelf(SequenceHandle* self) {
    mark();
    co_await nextFrame();
    self->stop();
    mark();  // still runs: the stop takes effect when the step suspends
    co_await nextFrame();
    mark();
  }

 private:
  void mark() { marks.push_back(world().time().frame); }
};

class SequenceTest : public ::testing::Test {
 protected:
  World world;
  // obj and r are built from the members above them, so the order of declaration matters.
  SceneObject& obj = world.createObject("R");
  Runner& r = obj.addComponent<Runner>();
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step(0.1f);
  }
};

TEST_F(SequenceTest, FirstStepRunsInsideTheStartingCall) {
  r.startSequence(r.waitSeconds(1.0f));
  ASSERT_EQ(r.marks.size(), 1u);
  EXPECT_EQ(r.marks[0], 0u);
}

TEST_F(SequenceTest, SecondsWaitUsesGameTime) {
  // At 0.1 s a frame the wait ends in frame 3, not in frame 2.
  r.startSequence(r.waitSeconds(0.3f));
  frames(2);
  EXPECT_EQ(r.marks.size(), 1u);
  frames(1);
  ASSERT_EQ(r.marks.size(), 2u);
  EXPECT_EQ(r.marks[1], 3u);
}

TEST_F(SequenceTest, ZeroSecondsAndNextFrameBothWaitOneFrame) {
  r.startSequence(r.waitSeconds(0.0f));
  frames(1);
  EXPECT_EQ(r.marks, (std::vector<std::uint64_t>{0, 1}));
  r.marks.clear();
  r.startSequence(r.waitFrames(2));
  frames(2);
  // Frame 1 is already over when this sequence starts, so its first mark is 1 and the two waits
  // end in frames 2 and 3.
  EXPECT_EQ(r.marks, (std::vector<std::uint64_t>{1, 2, 3}));
}

TEST_F(SequenceTest, UntilIsTestedOncePerFrame) {
  r.startSequence(r.waitFlag());
  frames(3);
  EXPECT_TRUE(r.marks.empty());
  r.flag = true;
  frames(1);
  EXPECT_EQ(r.marks, (std::vector<std::uint64_t>{4}));
}

TEST_F(SequenceTest, StopThroughHandleEndsItAndStopIsHarmlessAfterward) {
  SequenceHandle h = r.startSequence(r.waitSeconds(1.0f));
  EXPECT_TRUE(h.running());
  h.stop();
  EXPECT_FALSE(h.running());
  // Twenty frames are 2 s, well past the 1 s wait, so a sequence still alive would have left a
  // second mark.
  frames(20);
  EXPECT_EQ(r.marks.size(), 1u);
  h.stop();
}

TEST_F(SequenceTest, DisablingTheComponentDoesNotStopIt) {
  r.startSequence(r.waitSeconds(0.2f));
  r.setEnabled(false);
  frames(3);
  EXPECT_EQ(r.marks.size(), 2u);
}

TEST_F(SequenceTest, DeactivatingOrDestroyingTheObjectStopsIt) {
  SequenceHandle a = r.startSequence(r.waitSeconds(0.2f));
  obj.setActive(false);
  EXPECT_FALSE(a.running());
  obj.setActive(true);
  // Activating the object again does not revive the sequence: 0.5 s pass and the mark after the
  // 0.2 s wait is still absent.
  frames(5);
  EXPECT_EQ(r.marks.size(), 1u);

  SequenceHandle b = r.startSequence(r.waitSeconds(0.2f));
  world.destroy(obj);
  frames(1);
  EXPECT_FALSE(b.running());
}

TEST_F(SequenceTest, StartingOnInactiveObjectIsRefusedWithAnError) {
  LogCapture log;
  obj.setActive(false);
  SequenceHandle h = r.startSequence(r.waitSeconds(0.1f));
  EXPECT_FALSE(h.running());
  // Refusal comes before the first step, which would otherwise have left a mark inside the call.
  EXPECT_TRUE(r.marks.empty());
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].level, LogLevel::Error);
}

TEST_F(SequenceTest, AwaitingAnotherSequenceResumesAfterItEnds) {
  SequenceHandle inner = r.startSequence(r.waitSeconds(0.2f));
  r.startSequence(r.waitOther(inner));
  frames(1);
  // The one mark is the inner sequence's first, as waitOther() marks only after its wait.
  EXPECT_EQ(r.marks.size(), 1u);
  frames(1);  // the inner one ends in frame 2 and the waiter goes on in the same pass
  EXPECT_EQ(r.marks.back(), 2u);
}

TEST_F(SequenceTest, StopFromInsideTakesEffectAtTheNextSuspension) {
  SequenceHandle h;
  h = r.startSequence(r.stopSelf(&h));
  frames(3);
  EXPECT_EQ(r.marks, (std::vector<std::uint64_t>{0, 1}));
  EXPECT_FALSE(h.running());
}

TEST_F(SequenceTest, PerFrameStepsRunBeforeSequencesResume) {
  struct Order : Component {
    std::vector<int>* out = nullptr;
    void onFrame() override { out->push_back(1); }
    Sequence seq() {
      for (;;) {
        co_await nextFrame();
        out->push_back(2);
      }
    }
  };
  std::vector<int> order;
  Order& o = world.createObject("O").addComponent<Order>();
  // Must be set before the first step, because onFrame() dereferences it.
  o.out = &order;
  world.step(0.1f);  // first frame: per-frame step only
  o.startSequence(o.seq());
  // Drops the 1 pushed by the first frame, so that only the two frames below are compared.
  order.clear();
  frames(2);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2}));
}

}  // namespace
