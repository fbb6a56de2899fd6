#pragma once
// Tweens of floats, positions, rotations and colours, with delays, eases,
// restart loops, sequences and completion actions. All tweens live in a fixed
// pool: creating one during a race does not allocate.
#include <cstddef>
#include <cstdint>

#include "platform/Callback.h"
#include "platform/Math.h"

namespace kestrio {

class GameObject;
class Transform;

enum class Ease : uint8_t {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InExpo, OutExpo, InOutExpo,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};
float EvaluateEase(Ease ease, float t);  // t in [0, 1]

enum class Axis : uint8_t { X, Y, Z };

class TweenEngine;

// Fluent handle to a pooled tween or sequence; stale handles are harmless.
class Tween {
 public:
  Tween() = default;
  Tween& SetDelay(float seconds);
  Tween& SetEase(Ease ease);                 // default OutQuad
  Tween& SetLoops(int loops);                // restart loops; -1 = forever
  Tween& SetUnscaled(bool unscaled = true);  // run on unscaled time
  Tween& OnComplete(Callback<void()> action);
  // Sequences (a tween made by TweenEngine::Sequence()).
  Tween& Append(Tween t);
  Tween& AppendInterval(float seconds);
  Tween& AppendCallback(Callback<void()> action);
  Tween& Join(Tween t);  // runs alongside the last appended step

  // Pause holds a tween where it is (its clock stops) until Play; on a step
  // of a sequence both act on the whole sequence. A paused tween can still
  // be killed or completed.
  Tween& Pause();
  Tween& Play();
  bool IsPlaying() const;  // active and not paused

  bool IsActive() const;
  void Kill(bool complete = false);  // complete: jump to the end and run the completion action

 private:
  friend class TweenEngine;
  Tween& AddStep(Tween t, bool join);  // Append (after the last step) or Join (alongside it)
  Tween(TweenEngine* e, uint32_t index, uint32_t generation) : engine_(e), index_(index), generation_(generation) {}
  TweenEngine* engine_ = nullptr;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

class TweenEngine {
 public:
  explicit TweenEngine(std::size_t capacity = 1024);
  ~TweenEngine();

  // target: any pointer used by KillTarget; owner: the object whose
  // destruction drops the tween without its completion action. Tweens with
  // no owner are dropped at a scene change (their setters may point into it).
  // Transform tweens are owned by the transform's object and also match
  // KillTarget(&transform) and KillTarget(&gameObject).
  Tween Float(float from, float to, float duration, Callback<void(float)> setter,
              const void* target = nullptr, GameObject* owner = nullptr);
  Tween ColorTo(Color from, Color to, float duration, Callback<void(const Color&)> setter,
                const void* target = nullptr, GameObject* owner = nullptr);
  Tween Move(Transform& t, const Vec3& to, float duration);           // world position
  Tween MoveLocal(Transform& t, const Vec3& to, float duration);
  Tween MoveAxis(Transform& t, Axis axis, float to, float duration);  // one world axis
  Tween MoveLocalAxis(Transform& t, Axis axis, float to, float duration);
  Tween RotateLocal(Transform& t, const Vec3& eulerTo, float duration);  // degrees, from current
  Tween RotateLocalBy(Transform& t, const Vec3& eulerBy, float duration);  // relative, e.g. spins
  Tween Sequence();

  void KillTarget(const void* target, bool complete = false);
  void KillOwner(const GameObject* owner);  // engine calls this on destroy
  void KillAll();
  void Update(float scaledDelta, float unscaledDelta);
  std::size_t ActiveCount() const;

  struct Impl;

 private:
  friend class Tween;
  Tween MakeTransformTween(int kind, Transform& t, const Vec3& to, int axis, float duration);
  Impl* impl_;
};

}  // namespace kestrio
