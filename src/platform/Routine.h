#pragma once
// Timed routines: C++20 coroutines that wait on scaled seconds, unscaled
// seconds or one frame. Frames come from a fixed arena, so starting a routine
// during a race does not touch the heap.
//
//   Routine Crash() { ...; co_await WaitSeconds{4}; ...; }
//   StartRoutine(Crash());
//
// A Routine is a counted handle: the component's scheduler holds one while it
// runs. Stopping drops the scheduler's hold; if the caller kept a copy,
// StartRoutine(copy) resumes it right after the wait it was stopped in.
#include <coroutine>
#include <cstddef>
#include <cstdint>

namespace kestrio {

struct WaitSeconds { float seconds; };      // scaled time
struct WaitRealSeconds { float seconds; };  // unscaled time
struct WaitFrame {};                         // resumes in the next frame

namespace routine_detail {
void* Allocate(std::size_t size);
void Free(void* p, std::size_t size);
}  // namespace routine_detail

class Routine {
 public:
  enum class WaitKind : uint8_t { None, Scaled, Unscaled, Frame };

  struct promise_type {
    int refs = 0;
    WaitKind wait = WaitKind::None;
    double waitUntil = 0;     // engine time (scaled or unscaled) at which the wait is over
    uint64_t waitFrame = 0;   // frame number after which a frame wait is over
    bool running = false;     // held by a scheduler
    bool finished = false;

    Routine get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { finished = true; return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;

    struct Awaiter {
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    Awaiter await_transform(WaitSeconds w);
    Awaiter await_transform(WaitRealSeconds w);
    Awaiter await_transform(WaitFrame w);

    static void* operator new(std::size_t size) { return routine_detail::Allocate(size); }
    static void operator delete(void* p, std::size_t size) { routine_detail::Free(p, size); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) { if (h_) ++h_.promise().refs; }
  Routine(const Routine& o) : h_(o.h_) { if (h_) ++h_.promise().refs; }
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine o) noexcept { std::swap(h_, o.h_); return *this; }
  ~Routine() { Release(); }

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.promise().finished; }
  bool running() const { return h_ && h_.promise().running; }
  Handle handle() const { return h_; }
  bool operator==(const Routine& o) const { return h_ == o.h_; }

 private:
  void Release() {
    if (h_ && --h_.promise().refs == 0) h_.destroy();
    h_ = {};
  }
  Handle h_{};
};

}  // namespace kestrio
