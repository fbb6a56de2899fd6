/*
 * Animates floats, colours and transforms over time from a pool of slots that is sized once. A
 * Tween handle is a slot index plus a generation, so a handle to a freed slot stops matching and
 * its calls do nothing. Update adds the frame's delta to each running top-level tween and
 * evaluates it at its total elapsed time; a sequence passes that time on to its children, which
 * have no clock of their own. User callbacks may start or kill tweens in the middle of this, so
 * validity is checked again after they run, and the active list is compacted only when nobody is
 * walking it.
 */
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Log.h"

namespace kestrio {

// ---------------------------------------------------------------- eases

namespace {
constexpr float kPi = 3.14159265358979f;

// Four parabolas that each meet 1 at their joins, because n1 equals d1 squared. Between the joins
// the curve dips to 0.75 near t = 0.545, to 0.9375 near 0.818 and to 0.984375 near 0.955, which
// are the shrinking bounces.
float OutBounce(float t) {
  constexpr float n1 = 7.5625f, d1 = 2.75f;
  if (t < 1 / d1) return n1 * t * t;
  if (t < 2 / d1) { t -= 1.5f / d1; return n1 * t * t + 0.75f; }
  if (t < 2.5f / d1) { t -= 2.25f / d1; return n1 * t * t + 0.9375f; }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}
}  // namespace

// Maps progress to eased progress, with t clamped to 0..1 first. The result itself is not clamped:
// the Back and Elastic curves leave 0..1 on purpose (OutBack peaks near 1.1), so setters can
// receive values beyond both end points.
float EvaluateEase(Ease ease, float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1, c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    // The exponential never reaches its limit: at t = 0 it would give 2^-10, about 0.001, so the
    // end points are returned exactly. The other Expo and Elastic cases do the same.
    case Ease::InExpo: return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      if (t == 0 || t == 1) return t;
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic:
      if (t == 0 || t == 1) return t;
      return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
    case Ease::OutElastic:
      if (t == 0 || t == 1) return t;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    case Ease::InOutElastic:
      if (t == 0 || t == 1) return t;
      return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                      : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    // Each half replays OutBounce at double speed and half height, the first one mirrored. At t =
    // 0.25 this is (1 - OutBounce(0.5)) / 2 = (1 - 0.765625) / 2, about 0.117.
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  return t;
}

// ---------------------------------------------------------------- pool

namespace {
constexpr uint32_t kNone = 0xffffffffu;

enum class Kind : uint8_t { Float, Color, Move, MoveLocal, MoveAxis, MoveLocalAxis, RotateLocal, RotateLocalBy, Sequence, Step };

// Brings an angle difference into -180..180 so a rotation takes the short way round: from 350 to
// 10 degrees the difference is -340, which becomes +20.
float WrapDelta(float d) {
  d = std::fmod(d, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}
}  // namespace

struct TweenEngine::Impl {
  // One pooled tween, sequence or callback step. Children of a sequence form a singly linked list
  // through firstChild and next, by slot index rather than by pointer.
  struct Slot {
    // Raised on each release, so handles and active entries made for an earlier use of the slot no
    // longer match.
    uint32_t generation = 1;
    bool inUse = false;
    Kind kind = Kind::Float;
    Ease ease = Ease::OutQuad;
    Axis axis = Axis::X;
    bool unscaled = false;
    bool started = false;
    bool completeFired = false;  // sequence children
    bool fired = false;          // callback steps
    int loops = 1;               // -1: forever
    int loopsDone = 0;           // sequences
    uint32_t parent = kNone, firstChild = kNone, lastChild = kNone, next = kNone;
    float delay = 0, duration = 0;
    // seqStart is a child's start inside its parent. On a sequence, cursor is where the next
    // Append goes and lastStart is where the next Join goes.
    float seqStart = 0, cursor = 0, lastStart = 0;
    // Used on top-level tweens only; a child's time is derived from its parent's on every
    // evaluation.
    double elapsed = 0;
    // Floats and single axes sit in x, colours fill all four components. delta is stored apart
    // from to because a rotation's delta may be wrapped and so differ from to - from.
    Vec4 from{0}, to{0}, delta{0};
    // Not owned, and dereferenced without a check, so the tweens of an object must be killed
    // before its Transform goes away.
    Transform* transform = nullptr;
    const void* target = nullptr;
    const GameObject* owner = nullptr;
    Callback<void(float)> setFloat;
    Callback<void(const Color&)> setColor;
    Callback<void()> onComplete;  // for callback steps: the step's action
  };
  struct Entry {
    uint32_t index, generation;
  };

  TweenEngine* self;
  // Never resized after construction. Code here keeps Slot references across Acquire and across
  // user callbacks, and those would dangle if this vector grew.
  std::vector<Slot> slots;
  // Held top-level tweens, by slot: kept apart from the slots so the update
  // passes over paused ones without touching them.
  std::vector<uint8_t> paused;
  std::vector<uint32_t> freeList;
  std::vector<Entry> active;  // top-level tweens, creation order
  // Top-level tweens in use. Linking a tween into a sequence lowers it, and Release lowers it only
  // for slots without a parent, so a child is not counted off twice.
  std::size_t liveTop = 0;
  bool warnedFull = false;
  bool updating = false;  // the active list is being walked

  Impl(TweenEngine* s, std::size_t capacity) : self(s), slots(capacity), paused(capacity, 0) {
    freeList.reserve(capacity);
    for (std::size_t i = capacity; i-- > 0;) freeList.push_back(static_cast<uint32_t>(i));
    active.reserve(capacity);
  }

  bool Valid(uint32_t i, uint32_t gen) const { return i < slots.size() && slots[i].inUse && slots[i].generation == gen; }

  // Takes a free slot and resets everything in it except the generation, which has to keep rising
  // across uses. Returns kNone when the pool is empty, and callers turn that into an empty handle.
  uint32_t Acquire(Kind kind, bool topLevel) {
    if (freeList.empty()) {
      if (!warnedFull) {
        warnedFull = true;
        log::Warn("tween pool full; tween dropped");
      }
      return kNone;
    }
    uint32_t i = freeList.back();
    freeList.pop_back();
    Slot& s = slots[i];
    uint32_t gen = s.generation;
    s = Slot{};
    s.generation = gen;
    s.inUse = true;
    s.kind = kind;
    paused[i] = 0;
    if (topLevel) {
      // During a walk the list may grow but must not be compacted, since that would shift entries
      // under the walker's index.
      if (active.size() == active.capacity() && !updating) Compact();  // drop stale entries rather than grow
      active.push_back({i, gen});
      ++liveTop;
    }
    return i;
  }

  // Frees a slot and, for a sequence, its whole subtree, without running completion actions. The
  // entry in active stays behind as a stale one until Compact. Resetting the callbacks drops
  // whatever they captured right away instead of at the slot's next use.
  void Release(uint32_t i) {
    Slot& s = slots[i];
    if (!s.inUse) return;
    for (uint32_t c = s.firstChild; c != kNone;) {
      // Read before the child is released, while its link still belongs to this list.
      uint32_t n = slots[c].next;
      Release(c);
      c = n;
    }
    if (s.parent == kNone) --liveTop;
    s.inUse = false;
    paused[i] = 0;
    ++s.generation;
    s.setFloat.Reset();
    s.setColor.Reset();
    s.onComplete.Reset();
    s.transform = nullptr;
    freeList.push_back(i);
  }

  // The time a tween takes up inside a sequence: delay 0.5, duration 2 and 3 loops give 6.5. An
  // endless tween counts as one pass, so steps appended after it still get a finite start.
  float Total(const Slot& s) const {
    if (s.kind == Kind::Step) return 0;
    float once = s.kind == Kind::Sequence ? SeqLength(s) : s.duration;
    return s.delay + once * static_cast<float>(std::max(s.loops, 1));
  }
  // One pass of a sequence: its appended length, or further if a child was lengthened later.
  float SeqLength(const Slot& s) const {
    float len = s.cursor;
    for (uint32_t c = s.firstChild; c != kNone; c = slots[c].next) len = std::max(len, slots[c].seqStart + Total(slots[c]));
    return len;
  }

  // Reads the start value from the transform when the tween first runs, not when it is created.
  // This lets a second Move in a sequence begin where the first one left the object. Float and
  // Color tweens got their start and delta at creation and fall through to the default.
  void Capture(Slot& s) {
    Transform* t = s.transform;
    int a = static_cast<int>(s.axis);
    switch (s.kind) {
      case Kind::Move: s.from = Vec4(t->position(), 0); break;
      case Kind::MoveLocal: s.from = Vec4(t->localPosition(), 0); break;
      case Kind::MoveAxis: s.from = Vec4(t->position()[a], 0, 0, 0); break;
      case Kind::MoveLocalAxis: s.from = Vec4(t->localPosition()[a], 0, 0, 0); break;
      case Kind::RotateLocal: {
        Vec3 e = t->localEulerAngles();
        s.from = Vec4(e, 0);
        // Wrapped per axis, so a target of 370 from 0 turns by only 10 degrees. RotateLocalBy
        // below keeps its delta as given and can make full turns.
        s.delta = Vec4(WrapDelta(s.to.x - e.x), WrapDelta(s.to.y - e.y), WrapDelta(s.to.z - e.z), 0);
        return;
      }
      case Kind::RotateLocalBy:
        s.from = Vec4(t->localEulerAngles(), 0);
        s.delta = s.to;
        return;
      default: return;
    }
    s.delta = s.to - s.from;
  }

  void Apply(Slot& s, float e) {
    Vec4 v = s.from + s.delta * e;
    Transform* t = s.transform;
    int a = static_cast<int>(s.axis);
    switch (s.kind) {
      case Kind::Float:
        if (s.setFloat) s.setFloat(v.x);
        break;
      case Kind::Color:
        if (s.setColor) s.setColor(Color(v.x, v.y, v.z, v.w));
        break;
      case Kind::Move: t->SetPosition(Vec3(v)); break;
      case Kind::MoveLocal: t->SetLocalPosition(Vec3(v)); break;
      // The position is read again on every step and only one axis is replaced, so other code or
      // another tween can move the remaining axes at the same time.
      case Kind::MoveAxis: {
        Vec3 p = t->position();
        p[a] = v.x;
        t->SetPosition(p);
        break;
      }
      case Kind::MoveLocalAxis: {
        Vec3 p = t->localPosition();
        p[a] = v.x;
        t->SetLocalPosition(p);
        break;
      }
      case Kind::RotateLocal:
      case Kind::RotateLocalBy: t->SetLocalEulerAngles(Vec3(v)); break;
      default: break;
    }
  }

  // Brings a tween to time t since it began (its delay included); true once it has ended.
  bool EvalLeaf(Slot& s, double t) {
    if (t < s.delay) {
      if (s.started) Apply(s, EvaluateEase(s.ease, 0));  // a sequence rewound past it
      return false;
    }
    if (!s.started) {
      s.started = true;
      Capture(s);
    }
    double local = t - s.delay;
    // Avoids dividing by zero below. A tween without duration ends at once, even one set to loop
    // forever.
    if (s.duration <= 0) {
      Apply(s, EvaluateEase(s.ease, 1));
      return true;
    }
    // With delay 0.5, duration 2 and 3 loops, t = 5 gives local 4.5, loop 2 and frac 0.25. At t =
    // 6.5 loop reaches 3 and the tween ends, held at its final value rather than wrapped to the
    // start.
    double loop = std::floor(local / s.duration);
    if (s.loops >= 0 && loop >= std::max(s.loops, 1)) {
      Apply(s, EvaluateEase(s.ease, 1));
      return true;
    }
    float frac = static_cast<float>((local - loop * s.duration) / s.duration);
    Apply(s, EvaluateEase(s.ease, frac));
    return false;
  }

  bool Eval(uint32_t i, double t) {
    return slots[i].kind == Kind::Sequence ? EvalSeq(i, t) : EvalLeaf(slots[i], t);
  }

  // Runs the children of a sequence to time lt inside one loop; false if the
  // sequence was killed by one of their actions.
  bool Drive(uint32_t seq, double lt) {
    uint32_t gen = slots[seq].generation;
    for (uint32_t c = slots[seq].firstChild; c != kNone; c = slots[c].next) {
      Slot& ch = slots[c];
      if (ch.kind == Kind::Step) {
        if (!ch.fired && lt >= ch.seqStart) {
          ch.fired = true;
          if (ch.onComplete) {
            // Copied before the call, because the action may kill the sequence, which resets the
            // callback stored in the slot.
            Callback<void()> action = ch.onComplete;
            action();
            if (!Valid(seq, gen)) return false;
          }
        }
        continue;
      }
      double ct = lt - ch.seqStart;
      // A child that has not begun is left alone until its start time; running it early would
      // capture its start value too soon.
      if (ct < 0 && !ch.started) continue;
      if (Eval(c, std::max(ct, 0.0)) && !ch.completeFired) {
        // Set before the action runs, so later frames that evaluate the ended child again do not
        // repeat its completion.
        ch.completeFired = true;
        if (ch.onComplete) {
          Callback<void()> action = ch.onComplete;
          action();
          if (!Valid(seq, gen)) return false;
        }
      }
    }
    return true;
  }

  // Prepares the children for another pass: callbacks may fire again and tweens that have run go
  // back to their start values. The started flag stays set, so a replay uses the values captured
  // in the first pass.
  void Rewind(uint32_t seq) {
    for (uint32_t c = slots[seq].firstChild; c != kNone; c = slots[c].next) {
      Slot& ch = slots[c];
      ch.fired = false;
      ch.completeFired = false;
      if (ch.kind == Kind::Sequence) {
        ch.loopsDone = 0;
        Rewind(c);
      } else if (ch.kind != Kind::Step && ch.started) {
        EvalLeaf(ch, 0);
      }
    }
  }

  // Moves a sequence to time t, finishing each pass it has crossed before entering the current
  // one. With length 2, 3 loops and local 4.5, starting from loopsDone 0, it drives to 2 and
  // rewinds twice, then drives to 0.5. Returns true once the last pass is complete.
  bool EvalSeq(uint32_t i, double t) {
    Slot& s = slots[i];
    uint32_t gen = s.generation;
    if (t < s.delay) return false;
    s.started = true;
    double length = SeqLength(s);
    double local = t - s.delay;
    // Nothing but zero-length steps: they run once and the sequence ends, whatever its loop count,
    // since there is no length to divide by.
    if (length <= 0) return Drive(i, 0);
    double loop = std::floor(local / length);
    int guard = 0;
    while (slots[i].loopsDone < loop) {
      Slot& q = slots[i];
      if (q.loops >= 0 && q.loopsDone + 1 >= std::max(q.loops, 1)) {
        // Driving to the full length fires steps placed at the very end even when the frame's time
        // jumped past them. The last pass is not rewound, so the final values stay.
        Drive(i, length);
        return true;
      }
      if (!Drive(i, length) || !Valid(i, gen)) return false;
      ++slots[i].loopsDone;
      Rewind(i);
      // Callbacks in the skipped passes do not run; this bounds the work one frame can do.
      if (++guard > 64) {  // a huge step over a short looping sequence: skip ahead
        slots[i].loopsDone = static_cast<int>(loop);
        break;
      }
    }
    Drive(i, local - loop * length);
    return false;
  }

  void Finish(uint32_t i, uint32_t gen) {
    // Completion runs after the slot is freed, so the action may start or kill tweens freely.
    if (!Valid(i, gen)) return;
    Callback<void()> action = std::move(slots[i].onComplete);
    Release(i);
    if (action) action();
  }

  // Jumps to the end of a single pass, ignoring the delay and any loops left, then runs the
  // completion action. In a sequence, steps that have not fired yet fire now, in the order they
  // were linked.
  void Complete(uint32_t i) {
    Slot& s = slots[i];
    uint32_t gen = s.generation;
    if (s.kind == Kind::Sequence) {
      s.started = true;
      Drive(i, SeqLength(s));
    } else if (s.kind != Kind::Step) {
      // A tween killed before its first frame still needs its start captured, because Apply
      // computes from + delta rather than using to directly.
      if (!s.started) {
        s.started = true;
        Capture(s);
      }
      Apply(s, EvaluateEase(s.ease, 1));
    }
    Finish(i, gen);
  }

  bool HasOwner(const Slot& s, const GameObject* owner) const {
    if (s.owner == owner) return true;
    for (uint32_t c = s.firstChild; c != kNone; c = slots[c].next)
      if (HasOwner(slots[c], owner)) return true;
    return false;
  }
  bool HasAnyOwner(const Slot& s) const {
    if (s.owner) return true;
    for (uint32_t c = s.firstChild; c != kNone; c = slots[c].next)
      if (HasAnyOwner(slots[c])) return true;
    return false;
  }

  // Drops entries whose slot was freed or reused, and those of tweens that have since been linked
  // into a sequence. The remaining ones keep their creation order.
  void Compact() {
    active.erase(std::remove_if(active.begin(), active.end(),
                                [&](const Entry& e) { return !Valid(e.index, e.generation) || slots[e.index].parent != kNone; }),
                 active.end());
  }

  uint32_t Root(uint32_t i) const {
    while (slots[i].parent != kNone) i = slots[i].parent;
    return i;
  }

  // Adds a child at the tail, so children are driven in the order they were added.
  void Link(uint32_t seq, uint32_t child, float start) {
    Slot& c = slots[child];
    c.parent = seq;
    c.seqStart = start;
    Slot& s = slots[seq];
    if (s.lastChild == kNone) s.firstChild = child;
    else slots[s.lastChild].next = child;
    s.lastChild = child;
  }
};

// ---------------------------------------------------------------- engine

TweenEngine::TweenEngine(std::size_t capacity) : impl_(new Impl(this, capacity)) {}
TweenEngine::~TweenEngine() { delete impl_; }

Tween TweenEngine::Float(float from, float to, float duration, Callback<void(float)> setter, const void* target,
                         GameObject* owner) {
  uint32_t i = impl_->Acquire(Kind::Float, true);
  if (i == kNone) return {};
  auto& s = impl_->slots[i];
  s.from = Vec4(from, 0, 0, 0);
  s.to = Vec4(to, 0, 0, 0);
  s.delta = s.to - s.from;
  s.duration = duration;
  s.setFloat = std::move(setter);
  s.target = target;
  s.owner = owner;
  return Tween(this, i, s.generation);
}

Tween TweenEngine::ColorTo(Color from, Color to, float duration, Callback<void(const Color&)> setter,
                           const void* target, GameObject* owner) {
  uint32_t i = impl_->Acquire(Kind::Color, true);
  if (i == kNone) return {};
  auto& s = impl_->slots[i];
  s.from = Vec4(from.r, from.g, from.b, from.a);
  s.to = Vec4(to.r, to.g, to.b, to.a);
  s.delta = s.to - s.from;
  s.duration = duration;
  s.setColor = std::move(setter);
  s.target = target;
  s.owner = owner;
  return Tween(this, i, s.generation);
}

// Only the destination is stored here; from and delta stay zero until Capture fills them on the
// first run. The kind travels as an int because the enum is local to this source file.
Tween TweenEngine::MakeTransformTween(int kind, Transform& t, const Vec3& to, int axis, float duration) {
  uint32_t i = impl_->Acquire(static_cast<Kind>(kind), true);
  if (i == kNone) return {};
  auto& s = impl_->slots[i];
  s.transform = &t;
  s.target = &t;
  s.owner = &t.gameObject();
  s.to = Vec4(to, 0);
  s.axis = static_cast<Axis>(axis);
  s.duration = duration;
  return Tween(this, i, s.generation);
}

Tween TweenEngine::Move(Transform& t, const Vec3& to, float duration) {
  return MakeTransformTween(static_cast<int>(Kind::Move), t, to, 0, duration);
}
Tween TweenEngine::MoveLocal(Transform& t, const Vec3& to, float duration) {
  return MakeTransformTween(static_cast<int>(Kind::MoveLocal), t, to, 0, duration);
}
Tween TweenEngine::MoveAxis(Transform& t, Axis axis, float to, float duration) {
  // The single coordinate goes in x whatever the axis, matching where Capture and Apply look for
  // it.
  return MakeTransformTween(static_cast<int>(Kind::MoveAxis), t, Vec3(to, 0, 0), static_cast<int>(axis), duration);
}
Tween TweenEngine::MoveLocalAxis(Transform& t, Axis axis, float to, float duration) {
  return MakeTransformTween(static_cast<int>(Kind::MoveLocalAxis), t, Vec3(to, 0, 0), static_cast<int>(axis), duration);
}
Tween TweenEngine::RotateLocal(Transform& t, const Vec3& eulerTo, float duration) {
  return MakeTransformTween(static_cast<int>(Kind::RotateLocal), t, eulerTo, 0, duration);
}
Tween TweenEngine::RotateLocalBy(Transform& t, const Vec3& eulerBy, float duration) {
  return MakeTransformTween(static_cast<int>(Kind::RotateLocalBy), t, eulerBy, 0, duration);
}

Tween TweenEngine::Sequence() {
  uint32_t i = impl_->Acquire(Kind::Sequence, true);
  if (i == kNone) return {};
  return Tween(this, i, impl_->slots[i].generation);
}

// Matches on the explicit target, the Transform or its GameObject. Tweens already inside a
// sequence are passed over.
void TweenEngine::KillTarget(const void* target, bool complete) {
  if (!target) return;
  Impl& im = *impl_;
  std::size_t n = im.active.size();
  // Completing a tween runs user actions, which may call back in here or start tweens. The flag
  // keeps the list from being compacted meanwhile, and the saved value leaves an outer walk in
  // charge of the cleanup.
  bool outer = im.updating;
  im.updating = true;
  for (std::size_t k = 0; k < n && k < im.active.size(); ++k) {
    auto e = im.active[k];
    if (!im.Valid(e.index, e.generation) || im.slots[e.index].parent != kNone) continue;
    auto& s = im.slots[e.index];
    bool match = s.target == target ||
                 (s.transform && (s.transform == target || &s.transform->gameObject() == target));
    if (!match) continue;
    if (complete) im.Complete(e.index);
    else im.Release(e.index);
  }
  im.updating = outer;
  if (!outer) im.Compact();
}

// Releases without running completion actions. A sequence goes as a whole if one tween anywhere
// inside it belongs to the owner. A null owner selects the tweens that have no owner in their
// whole tree.
void TweenEngine::KillOwner(const GameObject* owner) {
  Impl& im = *impl_;
  bool any = false;
  for (auto e : im.active) {
    if (!im.Valid(e.index, e.generation) || im.slots[e.index].parent != kNone) continue;
    const auto& s = im.slots[e.index];
    bool match = owner ? im.HasOwner(s, owner) : !im.HasAnyOwner(s);
    if (match) {
      im.Release(e.index);
      any = true;
    }
  }
  if (any && !im.updating) im.Compact();
}

void TweenEngine::KillAll() {
  Impl& im = *impl_;
  for (auto e : im.active)
    if (im.Valid(e.index, e.generation) && im.slots[e.index].parent == kNone) im.Release(e.index);
  // Inside an update the stale entries stay in place, and Update removes them when its walk ends.
  if (!im.updating) im.active.clear();
}

void TweenEngine::Update(float scaledDelta, float unscaledDelta) {
  Impl& im = *impl_;
  // The count is taken once, so tweens started by callbacks during this walk get their first time
  // step in the next update.
  std::size_t n = im.active.size();
  bool stale = false;
  im.updating = true;
  for (std::size_t k = 0; k < n; ++k) {
    // A copy, because a callback that starts tweens can make the active vector reallocate.
    auto e = im.active[k];
    // A paused slot is skipped even when this entry is a stale one of an
    // earlier tween in it: stale entries are never run anyway.
    if (im.paused[e.index]) continue;
    if (!im.Valid(e.index, e.generation) || im.slots[e.index].parent != kNone) {
      stale = true;
      continue;
    }
    auto& s = im.slots[e.index];
    s.elapsed += s.unscaled ? unscaledDelta : scaledDelta;
    if (im.Eval(e.index, s.elapsed)) {
      im.Finish(e.index, e.generation);
      stale = true;
    } else if (!im.Valid(e.index, e.generation)) {
      stale = true;
    }
  }
  im.updating = false;
  // A changed size means callbacks started tweens, some of which may already be linked into a
  // sequence and need their entries removed.
  if (stale || im.active.size() != n) im.Compact();
}

std::size_t TweenEngine::ActiveCount() const { return impl_->liveTop; }

// ---------------------------------------------------------------- handle

namespace {
TweenEngine::Impl::Slot* SlotOf(TweenEngine::Impl* im, uint32_t i, uint32_t gen) {
  return im && im->Valid(i, gen) ? &im->slots[i] : nullptr;
}
}  // namespace

// Declares s as the handle's live slot, or null for an empty handle or one whose tween has ended.
// The chained setters then do nothing and still return the handle.
#define KESTRIO_TWEEN_SLOT() \
  TweenEngine::Impl::Slot* s = engine_ ? SlotOf(engine_->impl_, index_, generation_) : nullptr

Tween& Tween::SetDelay(float seconds) {
  KESTRIO_TWEEN_SLOT();
  // Set delay and loops before appending the tween: the starts of later steps are worked out from
  // its length at that moment and do not move afterwards.
  if (s) s->delay = std::max(0.0f, seconds);
  return *this;
}
Tween& Tween::SetEase(Ease ease) {
  KESTRIO_TWEEN_SLOT();
  if (s) s->ease = ease;
  return *this;
}
Tween& Tween::SetLoops(int loops) {
  KESTRIO_TWEEN_SLOT();
  // A negative count means forever, and 0 is raised to 1.
  if (s) s->loops = loops < 0 ? -1 : std::max(loops, 1);
  return *this;
}
Tween& Tween::SetUnscaled(bool unscaled) {
  KESTRIO_TWEEN_SLOT();
  if (s) s->unscaled = unscaled;
  return *this;
}
Tween& Tween::OnComplete(Callback<void()> action) {
  KESTRIO_TWEEN_SLOT();
  if (s) s->onComplete = std::move(action);
  return *this;
}

Tween& Tween::Append(Tween t) { return AddStep(t, false); }
Tween& Tween::Join(Tween t) { return AddStep(t, true); }

// Moves a top-level tween into this sequence; on a mismatch the sequence is left unchanged. Append
// A (1 s) and B (2 s), then Join C (3 s): A starts at 0, B and C start at 1, and the cursor ends
// at max(3, 1 + 3) = 4.
Tween& Tween::AddStep(Tween t, bool join) {
  KESTRIO_TWEEN_SLOT();
  if (!s || s->kind != Kind::Sequence || t.engine_ != engine_) return *this;
  auto* im = engine_->impl_;
  auto* c = SlotOf(im, t.index_, t.generation_);
  if (!c || c->parent != kNone || t.index_ == index_ || c->started) return *this;
  --im->liveTop;
  if (join) {
    im->Link(index_, t.index_, s->lastStart);
    s->cursor = std::max(s->cursor, s->lastStart + im->Total(*c));
  } else {
    im->Link(index_, t.index_, s->cursor);
    s->lastStart = s->cursor;
    s->cursor += im->Total(*c);
  }
  return *this;
}

Tween& Tween::AppendInterval(float seconds) {
  KESTRIO_TWEEN_SLOT();
  // Only the cursor moves, so a Join after the interval still starts together with the last
  // appended step.
  if (s && s->kind == Kind::Sequence) s->cursor += std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::AppendCallback(Callback<void()> action) {
  KESTRIO_TWEEN_SLOT();
  if (!s || s->kind != Kind::Sequence) return *this;
  auto* im = engine_->impl_;
  // Not top-level: the step gets no active entry and is not counted in liveTop. It has no length
  // either, so the cursor stays and the next Append starts at the same moment.
  uint32_t i = im->Acquire(Kind::Step, false);
  if (i == kNone) return *this;
  auto& step = im->slots[i];  // the pool never moves, so s stays valid
  step.onComplete = std::move(action);
  im->Link(index_, i, s->cursor);
  s->lastStart = s->cursor;
  return *this;
}

Tween& Tween::Pause() {
  KESTRIO_TWEEN_SLOT();
  // Pausing through the handle of a child holds its whole sequence, since Update looks only at the
  // flag of the top-level slot.
  if (s) engine_->impl_->paused[engine_->impl_->Root(index_)] = 1;
  return *this;
}
Tween& Tween::Play() {
  KESTRIO_TWEEN_SLOT();
  if (s) engine_->impl_->paused[engine_->impl_->Root(index_)] = 0;
  return *this;
}
bool Tween::IsPlaying() const {
  KESTRIO_TWEEN_SLOT();
  return s && !engine_->impl_->paused[engine_->impl_->Root(index_)];
}

bool Tween::IsActive() const {
  KESTRIO_TWEEN_SLOT();
  return s != nullptr;
}

void Tween::Kill(bool complete) {
  KESTRIO_TWEEN_SLOT();
  if (!s) return;
  auto* im = engine_->impl_;
  // A child cannot be killed alone: the whole sequence it belongs to is completed or released.
  uint32_t root = im->Root(index_);
  if (complete) im->Complete(root);
  else im->Release(root);
}

#undef KESTRIO_TWEEN_SLOT

}  // namespace kestrio
