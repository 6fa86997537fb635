#pragma once
// One worker thread, below the program's priority, that runs jobs in the
// order they were posted: work a level's load can leave for later (decoding
// its sounds) without holding up the first frame or taking a core from it.

#include <functional>

namespace hush {

class BackgroundWork {
 public:
  // The worker starts with the first job and stops at the program's exit,
  // after the job it is running (the rest are dropped).
  static void post(std::function<void()> job);
  // Waits until every job posted so far has run.
  static void drain();
};

}  // namespace hush
