/*
 * Stores a callable in a fixed byte buffer and reaches it through two function pointers made for
 * its type: one calls it, the other copies, moves or destroys it. Copies and moves of a Callback
 * go through the second one, since the bytes alone do not tell how. Both pointers are null while
 * the buffer holds nothing.
 */
#pragma once
// A std::function with inline storage only: storing a callable never allocates,
// so tweens, buttons and service events can be bound during a race.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace kestrio {

template <class Sig, std::size_t Capacity = 64>
class Callback;

template <class R, class... Args, std::size_t Capacity>
class Callback<R(Args...), Capacity> {
 public:
  Callback() = default;
  Callback(std::nullptr_t) {}
  // Leaves Callback itself out, so copying a non-const Callback uses the copy constructor instead
  // of storing one inside another.
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callback>>>
  Callback(F&& f) {
    using Fn = std::decay_t<F>;
    static_assert(sizeof(Fn) <= Capacity, "callable too large for Callback storage");
    static_assert(alignof(Fn) <= alignof(std::max_align_t), "callable over-aligned");
    new (storage_) Fn(std::forward<F>(f));
    invoke_ = [](void* p, Args... a) -> R { return (*static_cast<Fn*>(p))(std::forward<Args>(a)...); };
    // A null dst means destroy src. A move leaves src constructed, so MoveFrom has to reset it
    // afterwards.
    manage_ = [](void* dst, void* src, bool move) {
      if (dst) {
        if (move) new (dst) Fn(std::move(*static_cast<Fn*>(src)));
        else new (dst) Fn(*static_cast<const Fn*>(src));
      } else {
        static_cast<Fn*>(src)->~Fn();
      }
    };
  }
  Callback(const Callback& o) { CopyFrom(o); }
  Callback(Callback&& o) noexcept { MoveFrom(std::move(o)); }
  Callback& operator=(const Callback& o) {
    // Without the self test, Reset would destroy the callable that is about to be copied.
    if (this != &o) { Reset(); CopyFrom(o); }
    return *this;
  }
  Callback& operator=(Callback&& o) noexcept {
    if (this != &o) { Reset(); MoveFrom(std::move(o)); }
    return *this;
  }
  ~Callback() { Reset(); }

  explicit operator bool() const { return invoke_ != nullptr; }
  // Must not be called while empty, as invoke_ is null then.
  R operator()(Args... a) const { return invoke_(const_cast<unsigned char*>(storage_), std::forward<Args>(a)...); }
  void Reset() {
    if (manage_) manage_(nullptr, storage_, false);
    invoke_ = nullptr;
    manage_ = nullptr;
  }

 private:
  void CopyFrom(const Callback& o) {
    if (o.manage_) o.manage_(storage_, const_cast<unsigned char*>(o.storage_), false);
    invoke_ = o.invoke_;
    manage_ = o.manage_;
  }
  void MoveFrom(Callback&& o) {
    if (o.manage_) o.manage_(storage_, o.storage_, true);
    invoke_ = o.invoke_;
    manage_ = o.manage_;
    o.Reset();
  }
  alignas(std::max_align_t) unsigned char storage_[Capacity]{};
  R (*invoke_)(void*, Args...) = nullptr;
  void (*manage_)(void*, void*, bool) = nullptr;
};

}  // namespace kestrio
