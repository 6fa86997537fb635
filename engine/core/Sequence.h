#pragma once
// Sequences: routines that run over several frames, written as C++20
// coroutines returning Sequence. Started through Component::startSequence,
// their first step runs inside that call. They wait with
//   co_await seconds(t);      // game time
//   co_await nextFrame();
//   co_await until([&] { return ready; });   // tested once a frame
//   co_await otherHandle;     // until another sequence has ended
// Every wait lasts at least until the next frame. A sequence ends when it
// returns, when it is stopped through its handle, or when its object is
// deactivated or destroyed (disabling the component alone does not stop it).

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace hush {

class Component;
class SceneObject;
class World;

struct WaitSeconds {
  float seconds;
};
struct WaitFrame {};
struct WaitUntil {
  std::function<bool()> condition;
};

inline WaitSeconds seconds(float s) { return {s}; }
inline WaitFrame nextFrame() { return {}; }
inline WaitUntil until(std::function<bool()> condition) { return {std::move(condition)}; }

namespace detail {
struct SequenceState;
}

class SequenceHandle {
 public:
  SequenceHandle() = default;
  explicit SequenceHandle(std::weak_ptr<detail::SequenceState> s) : state_(std::move(s)) {}

  // True while the sequence has neither finished nor been stopped.
  bool running() const;
  // Stops the sequence; harmless when it already ended or was never started.
  void stop();
  bool empty() const { return state_.expired() && !everSet_; }
  const std::weak_ptr<detail::SequenceState>& state() const { return state_; }

 private:
  friend class SequenceScheduler;
  std::weak_ptr<detail::SequenceState> state_;
  bool everSet_ = false;
};

class Sequence {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Sequence& operator=(Sequence&& o) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence();

  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_{};
};

namespace detail {

enum class WaitKind { None, Seconds, Frame, Until, Sequence };

struct SequenceState {
  Sequence::Handle coroutine{};
  Component* owner = nullptr;
  Ref<SceneObject> object;
  WaitKind wait = WaitKind::None;
  double resumeAt = 0.0;
  std::uint64_t suspendedInFrame = 0;
  std::function<bool()> condition;
  std::weak_ptr<SequenceState> awaited;
  bool finished = false;
  bool running = false;
  bool stopRequested = false;
  World* world = nullptr;
  ~SequenceState();
  void destroyCoroutine();
};

}  // namespace detail

struct Sequence::promise_type {
  detail::SequenceState* state = nullptr;

  Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();

  template <class Wait>
  struct Awaiter {
    promise_type* promise;
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle) { promise->suspend(std::move(wait)); }
    void await_resume() const noexcept {}
  };

  Awaiter<WaitSeconds> await_transform(WaitSeconds w) { return {this, w}; }
  Awaiter<WaitFrame> await_transform(WaitFrame w) { return {this, w}; }
  Awaiter<WaitUntil> await_transform(WaitUntil w) { return {this, std::move(w)}; }
  Awaiter<SequenceHandle> await_transform(SequenceHandle h) { return {this, std::move(h)}; }

  void suspend(WaitSeconds w);
  void suspend(WaitFrame w);
  void suspend(WaitUntil w);
  void suspend(SequenceHandle h);
};

// Runs the waiting sequences of one world, once a frame, after the
// per-frame steps.
class SequenceScheduler {
 public:
  explicit SequenceScheduler(World& world) : world_(world) {}
  ~SequenceScheduler();

  SequenceHandle start(Component& owner, Sequence sequence);
  void resumeReady();
  void stopAllOf(const SceneObject& object);
  void stopAllOf(const Component& component);
  void stopAll();
  std::size_t count() const { return states_.size(); }

 private:
  bool ready(const detail::SequenceState& s) const;
  void resume(const std::shared_ptr<detail::SequenceState>& s);

  World& world_;
  std::vector<std::shared_ptr<detail::SequenceState>> states_;
};

}  // namespace hush
