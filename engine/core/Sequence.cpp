/*
 * Runs coroutines as sequences that wait for seconds, a frame, a condition or another sequence.
 * Starting one runs its first step at once; a suspend overload then records what it waits for, and
 * resumeReady later resumes those whose wait is over. The scheduler shares each SequenceState with
 * the code stepping it, and that state owns the coroutine frame once start has taken it from the
 * Sequence.
 */
#include "engine/core/Sequence.h"

#include <algorithm>
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace hush {

Sequence& Sequence::operator=(Sequence&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Sequence::~Sequence() {
  if (handle_) handle_.destroy();
}

bool SequenceHandle::running() const {
  auto s = state_.lock();
  return s && !s->finished;
}

// A coroutine can't be destroyed while it executes, so a stop from inside its own step only leaves
// a request that resume carries out.
void SequenceHandle::stop() {
  auto s = state_.lock();
  if (!s || s->finished) return;
  if (s->running) {
    // Stopped from inside its own step: finish once it suspends.
    s->stopRequested = true;
    return;
  }
  s->finished = true;
  s->destroyCoroutine();
}

namespace detail {

SequenceState::~SequenceState() { destroyCoroutine(); }

void SequenceState::destroyCoroutine() {
  if (coroutine) {
    auto h = coroutine;
    // Cleared before destroy, because destructors of the coroutine's locals may come back here and
    // must not free the frame twice.
    coroutine = {};
    h.destroy();
  }
  condition = nullptr;
}

}  // namespace detail

// Rethrows to learn the type, logs it and lets the exception go no further, so one failing
// sequence doesn't break the scheduler's pass.
void Sequence::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    log::error(std::string("Sequence stopped by an exception: ") + e.what());
  } catch (...) {
    log::error("Sequence stopped by an unknown exception.");
  }
}

namespace {
std::uint64_t currentFrame(detail::SequenceState* s) { return s->world ? s->world->time().frame : 0; }
}  // namespace

void Sequence::promise_type::suspend(WaitSeconds w) {
  state->wait = detail::WaitKind::Seconds;
  state->resumeAt = (state->world ? state->world->time().time : 0.0) + static_cast<double>(w.seconds);
  state->suspendedInFrame = currentFrame(state);
}

void Sequence::promise_type::suspend(WaitFrame) {
  state->wait = detail::WaitKind::Frame;
  state->suspendedInFrame = currentFrame(state);
}

void Sequence::promise_type::suspend(WaitUntil w) {
  state->wait = detail::WaitKind::Until;
  state->condition = std::move(w.condition);
  state->suspendedInFrame = currentFrame(state);
}

void Sequence::promise_type::suspend(SequenceHandle h) {
  state->wait = detail::WaitKind::Sequence;
  state->awaited = h.state();
  state->suspendedInFrame = currentFrame(state);
}

SequenceScheduler::~SequenceScheduler() { stopAll(); }

SequenceHandle SequenceScheduler::start(Component& owner, Sequence sequence) {
  auto h = sequence.release();
  if (!h) return {};
  auto s = std::make_shared<detail::SequenceState>();
  s->coroutine = h;
  s->owner = &owner;
  s->object = Ref<SceneObject>(&owner.object());
  s->world = &world_;
  // Needed before the first step, since the suspend overloads write through this pointer.
  h.promise().state = s.get();
  // Listed before it runs, so that a stopAllOf called within the first step finds it.
  states_.push_back(s);
  SequenceHandle handle{s};
  handle.everSet_ = true;
  resume(s);
  return handle;
}

void SequenceScheduler::resume(const std::shared_ptr<detail::SequenceState>& s) {
  // Keep the state alive even if the step stops every sequence of the world.
  std::shared_ptr<detail::SequenceState> keep = s;
  keep->wait = detail::WaitKind::None;
  keep->condition = nullptr;
  keep->running = true;
  auto h = keep->coroutine;
  h.resume();
  keep->running = false;
  // If stopAll ran during the step, neither test need hold; the frame is then freed with the last
  // reference to its state.
  if (keep->coroutine && (keep->coroutine.done() || keep->stopRequested)) {
    keep->finished = true;
    keep->destroyCoroutine();
  }
}

bool SequenceScheduler::ready(const detail::SequenceState& s) const {
  const Time& t = world_.time();
  // A wait lasts at least until the next frame, even one of zero seconds or on a condition that
  // already holds.
  if (t.frame <= s.suspendedInFrame) return false;
  switch (s.wait) {
    case detail::WaitKind::None: return true;
    case detail::WaitKind::Frame: return true;
    // The small margin absorbs rounding: with resumeAt 2.5, a time of 2.4999995 counts as reached.
    case detail::WaitKind::Seconds: return t.time + 1e-6 >= s.resumeAt;
    case detail::WaitKind::Until: return !s.condition || s.condition();
    case detail::WaitKind::Sequence: {
      auto other = s.awaited.lock();
      return !other || other->finished;
    }
  }
  return true;
}

void SequenceScheduler::resumeReady() {
  // Sequences started during this pass are not resumed in it.
  const std::size_t n = states_.size();
  // The second test matters when a step calls stopAll, which empties the list under this loop.
  for (std::size_t i = 0; i < n && i < states_.size(); ++i) {
    // A copy, because a step that starts a sequence may reallocate the list.
    auto s = states_[i];
    if (s->finished || !s->coroutine) continue;
    if (!s->object) {  // its object is gone
      s->finished = true;
      s->destroyCoroutine();
      continue;
    }
    if (ready(*s)) resume(s);
  }
  // Finished entries are removed only here, after the loop, so stopping a sequence never shifts
  // the indices above.
  states_.erase(std::remove_if(states_.begin(), states_.end(), [](const auto& s) { return s->finished; }),
                states_.end());
}

void SequenceScheduler::stopAllOf(const SceneObject& object) {
  // Works on a copy of the list, since destroying a coroutine runs destructors that may change
  // states_.
  for (auto& s : std::vector(states_)) {
    if (s->finished || s->object.get() != &object) continue;
    SequenceHandle(s).stop();
  }
}

void SequenceScheduler::stopAllOf(const Component& component) {
  for (auto& s : std::vector(states_)) {
    if (s->finished || s->owner != &component) continue;
    SequenceHandle(s).stop();
  }
}

void SequenceScheduler::stopAll() {
  auto all = std::move(states_);
  states_.clear();
  for (auto& s : all) {
    s->finished = true;
    // A running sequence is only marked; its frame must outlive the step it is in.
    if (!s->running) s->destroyCoroutine();
  }
}

}  // namespace hush
