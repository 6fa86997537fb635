#pragma once
// A pool of reusable items. get() hands out the most recently released idle
// item (last in, first out) or creates one; release() takes an item back and
// keeps it idle while fewer than maxIdle are idle, otherwise destroys it.
//
//   ObjectPool<Ref<AudioSource>> pool({.create = ..., .onGet = ..., .onRelease = ..., .onDestroy = ...});

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace hush {

template <class T>
class ObjectPool {
 public:
  struct Hooks {
    std::function<T()> create;
    std::function<void(T&)> onGet;
    std::function<void(T&)> onRelease;
    std::function<void(T&)> onDestroy;
    // Idle items for which this is false (destroyed behind the pool's back)
    // are dropped instead of handed out.
    std::function<bool(const T&)> usable;
  };

  // checkReleased refuses (and logs) the release of an item that is already idle.
  explicit ObjectPool(Hooks hooks, bool checkReleased = true, std::size_t initialCapacity = 10,
                      std::size_t maxIdle = 20)
      : hooks_(std::move(hooks)), checkReleased_(checkReleased), maxIdle_(maxIdle) {
    idle_.reserve(initialCapacity);
  }

  T get() {
    T item{};
    bool found = false;
    while (!idle_.empty()) {
      item = std::move(idle_.back());
      idle_.pop_back();
      if (!hooks_.usable || hooks_.usable(item)) {
        found = true;
        break;
      }
      --created_;
    }
    if (!found) {
      item = hooks_.create();
      ++created_;
    }
    if (hooks_.onGet) hooks_.onGet(item);
    return item;
  }

  // Returns false when the item was refused as already idle.
  bool release(T item) {
    if (checkReleased_ && std::find(idle_.begin(), idle_.end(), item) != idle_.end()) {
      log::error("ObjectPool: an item was released that is already idle in the pool");
      return false;
    }
    if (hooks_.onRelease) hooks_.onRelease(item);
    if (idle_.size() < maxIdle_) {
      idle_.push_back(std::move(item));
    } else {
      if (hooks_.onDestroy) hooks_.onDestroy(item);
      --created_;
    }
    return true;
  }

  // Destroys every idle item.
  void clear() {
    for (T& item : idle_)
      if (hooks_.onDestroy) hooks_.onDestroy(item);
    created_ -= static_cast<long>(idle_.size());
    idle_.clear();
  }

  std::size_t countIdle() const { return idle_.size(); }
  // Items created and not destroyed, idle or handed out.
  long countAll() const { return created_; }
  long countInUse() const { return created_ - static_cast<long>(idle_.size()); }
  std::size_t maxIdle() const { return maxIdle_; }
  const std::vector<T>& idleItems() const { return idle_; }

 private:
  Hooks hooks_;
  bool checkReleased_;
  std::size_t maxIdle_;
  std::vector<T> idle_;
  long created_ = 0;
};

}  // namespace hush
