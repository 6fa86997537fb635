/*
 * Exercises ObjectPool<int> through hooks that count each call. The items are numbers from the
 * create counter, so a test can tell which item came back. The hooks hold references to the test's
 * Counters, which must therefore outlive the pool.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/ObjectPool.h"
#include "engine/core/Log.h"

using namespace hush;

namespace {

struct Counters {
  int created = 0, got = 0, released = 0, destroyed = 0;
};

ObjectPool<int> makePool(Counters& c, std::size_t maxIdle) {
  ObjectPool<int>::Hooks h;
  h.create = [&c] { return ++c.created; };
  h.onGet = [&c](int&) { ++c.got; };
  h.onRelease = [&c](int&) { ++c.released; };
  h.onDestroy = [&c](int&) { ++c.destroyed; };
  return ObjectPool<int>(h, true, 10, maxIdle);
}

TEST(ObjectPoolTest, HandsOutTheLastReleasedItemFirstAndCreatesOnlyWhenNoneIsIdle) {
  Counters c;
  auto pool = makePool(c, 20);
  const int a = pool.get(), b = pool.get(), d = pool.get();
  EXPECT_EQ(c.created, 3);
  pool.release(a);
  pool.release(d);
  pool.release(b);
  EXPECT_EQ(pool.get(), b);
  EXPECT_EQ(pool.get(), d);
  EXPECT_EQ(pool.get(), a);
  // Nothing is idle now, so create runs a fourth time and returns 4. onGet has then run 3 + 4 = 7
  // times.
  EXPECT_EQ(pool.get(), 4);
  EXPECT_EQ(c.got, 7);
  EXPECT_EQ(pool.countAll(), 4);
}

TEST(ObjectPoolTest, DestroysWhatIsReleasedBeyondTheIdleLimitAndRefusesADoubleRelease) {
  Counters c;
  auto pool = makePool(c, 2);
  std::vector<int> items{pool.get(), pool.get(), pool.get()};
  // The third release finds two items idle, so that item is destroyed and leaves the total: 3 - 1
  // = 2. onRelease still runs for it.
  for (int i : items) pool.release(i);
  EXPECT_EQ(pool.countIdle(), 2u);
  EXPECT_EQ(c.destroyed, 1);
  EXPECT_EQ(pool.countAll(), 2);

  LogCapture log;
  EXPECT_FALSE(pool.release(items[0]));
  EXPECT_TRUE(log.contains(LogLevel::Error, "ObjectPool: an item was released that is already idle in the pool"));
  EXPECT_EQ(pool.countIdle(), 2u);
  EXPECT_EQ(c.released, 3);
}

TEST(ObjectPoolTest, DropsIdleItemsThatAreNoLongerUsable) {
  Counters c;
  std::vector<int> dead;
  ObjectPool<int>::Hooks h;
  h.create = [&c] { return ++c.created; };
  h.usable = [&dead](const int& i) { return std::find(dead.begin(), dead.end(), i) == dead.end(); };
  ObjectPool<int> pool(h);
  const int a = pool.get(), b = pool.get();
  pool.release(a);
  pool.release(b);
  // b was released last and would come out first, but the usable hook now rejects it.
  dead.push_back(b);
  EXPECT_EQ(pool.get(), a);
  EXPECT_EQ(pool.countAll(), 1);
}

}  // namespace
