/*
 * Supplies memory for coroutine frames and records, at each co_await, when the routine may go on.
 * await_transform writes the wait kind and its deadline into the promise, then the coroutine
 * suspends; resuming is left to whoever holds the handle. Frames come from a static block arena,
 * or from the heap when no block fits.
 */
#include "platform/Routine.h"

#include <new>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace kestrio {

namespace routine_detail {

namespace {
// Routine frames come from fixed blocks so starting one mid-race stays off the heap.
constexpr std::size_t kBlockSize = 1024;
constexpr std::size_t kBlockCount = 256;

// A stack of free block addresses over one 256 KiB buffer. Filling it in reverse makes the first
// Allocate return the lowest block.
struct Arena {
  alignas(std::max_align_t) unsigned char storage[kBlockSize * kBlockCount];
  void* freeList[kBlockCount];
  std::size_t freeCount = 0;
  bool warned = false;
  Arena() {
    for (std::size_t i = 0; i < kBlockCount; ++i) freeList[i] = storage + (kBlockCount - 1 - i) * kBlockSize;
    freeCount = kBlockCount;
  }
  bool Owns(void* p) const {
    auto* b = static_cast<unsigned char*>(p);
    return b >= storage && b < storage + sizeof storage;
  }
};

Arena& TheArena() {
  static Arena arena;
  return arena;
}
}  // namespace

void* Allocate(std::size_t size) {
  Arena& a = TheArena();
  if (size <= kBlockSize && a.freeCount > 0) return a.freeList[--a.freeCount];
  if (!a.warned) {
    a.warned = true;
    log::Warn(size > kBlockSize ? "routine frame larger than an arena block; using the heap"
                                : "routine arena exhausted; using the heap");
  }
  return ::operator new(size);
}

// The address decides where a frame goes back, not its size: a small frame also comes from the
// heap once the arena is full.
void Free(void* p, std::size_t size) {
  Arena& a = TheArena();
  if (a.Owns(p)) {
    a.freeList[a.freeCount++] = p;
    return;
  }
  ::operator delete(p, size);
}

}  // namespace routine_detail

Routine Routine::promise_type::get_return_object() { return Routine(Handle::from_promise(*this)); }

void Routine::promise_type::unhandled_exception() noexcept {
  log::Error("routine ended by an exception");
}

namespace {
const TimeState* Clock() {
  Engine* e = Engine::RoutineClock();
  return e ? &e->time() : nullptr;
}
}  // namespace

// The deadline is fixed at the co_await: at scaled time 10, WaitSeconds{4} gives waitUntil 14.
// Without a clock the time counts as 0.
Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitSeconds w) {
  const TimeState* t = Clock();
  wait = WaitKind::Scaled;
  waitUntil = (t ? t->time : 0.0) + static_cast<double>(w.seconds);
  return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitRealSeconds w) {
  const TimeState* t = Clock();
  wait = WaitKind::Unscaled;
  waitUntil = (t ? t->unscaledTime : 0.0) + static_cast<double>(w.seconds);
  return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitFrame) {
  const TimeState* t = Clock();
  wait = WaitKind::Frame;
  waitFrame = t ? t->frameCount : 0;
  return {};
}

}  // namespace kestrio
