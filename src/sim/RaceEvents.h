#pragma once
// What happened in the race core during a frame, in the order it happened.
// The list is fixed in size (nothing is allocated during a race) and starts
// afresh with each frame; every event also goes at once to the listeners, so
// sound, camera and screens react at the very point the core does.
#include <array>
#include <cstdint>

namespace kestrio {

enum class RaceEventKind : uint8_t {
  Crash,       // value: speed km/h
  Ride,        // the bike rides again after a crash (career) or a paid continue (Endless)
  NearMiss,    // side: the vehicle's x minus the bike's (positive: on the right)
  Combo,       // value: the combo count after a near miss
  ComboEnded,  // the combo ran out (or a crash ended it)
  Coin,
  PassBy,      // a vehicle passes close: value the volume, side the pan
  Rail,        // this frame's rail scrape: on, side the pan
  Shake,       // the camera's shake target: value
  GearChange,  // value: the new gear, 0-based
  Checkpoint,  // value: checkpoints passed
  Finished,    // the race's result: on when completed, off when failed
};

struct RaceEvent {
  RaceEventKind kind = RaceEventKind::Crash;
  float value = 0;
  float side = 0;
  bool on = false;
};

class RaceListener {
 public:
  virtual void OnRaceEvent(const RaceEvent& event) = 0;

 protected:
  ~RaceListener() = default;
};

class RaceEvents {
 public:
  static constexpr int kCapacity = 64;
  static constexpr int kMaxListeners = 8;

  // Appends `event` to frame `frame`'s list (a new frame empties it first)
  // and hands it to the listeners. Past kCapacity in one frame only the
  // listeners hear it; dropped() counts those.
  void Push(const RaceEvent& event, uint64_t frame);

  int count() const { return count_; }
  const RaceEvent& operator[](int i) const { return list_[static_cast<std::size_t>(i)]; }
  uint64_t frame() const { return frame_; }
  int dropped() const { return dropped_; }

  // False when all kMaxListeners places are taken.
  bool Listen(RaceListener* listener);
  void Unlisten(const RaceListener* listener);

 private:
  std::array<RaceEvent, kCapacity> list_{};
  std::array<RaceListener*, kMaxListeners> listeners_{};
  int count_ = 0;
  int dropped_ = 0;
  uint64_t frame_ = 0;
};

}  // namespace kestrio
