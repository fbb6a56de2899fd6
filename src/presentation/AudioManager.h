#pragma once
// Stand-in for the race's sound effects: the sound issue plays them. Until
// then every call is recorded so the race's use of sound can be checked.
#include "platform/Engine.h"

namespace kestrio {

class AudioManager : public ComponentOf<AudioManager>, public SingleInstance<AudioManager> {
 public:
  static AudioManager* instance() { return Instance(); }

  int crashCount = 0, completeCount = 0, failCount = 0, collectCount = 0, overtakeCount = 0;
  bool railingPlaying = false;
  float railingPan = 0;
  bool timerPlaying = false;
  float lastOvertakeVolume = 0, lastOvertakePan = 0;

  bool TimerPlaying() const { return timerPlaying; }
  bool RailingPlaying() const { return railingPlaying; }

  void Crash() { ++crashCount; }
  void Fail() { ++failCount; }
  void Complete() { ++completeCount; }
  void Collect() { ++collectCount; }
  void Overtake(float volume, float pan) {
    ++overtakeCount;
    lastOvertakeVolume = volume;
    lastOvertakePan = pan;
  }
  void Timer(bool play) { timerPlaying = play; }
  // The pan is taken only when the loop starts.
  void Railing(bool play, float pan) {
    if (play && !railingPlaying) railingPan = pan;
    railingPlaying = play;
  }

  void OnCreate() override { duplicate_ = !ClaimInstance(this); }
  void OnDestroyed() override { ReleaseInstance(this); }

 private:
  bool duplicate_ = false;
};

}  // namespace kestrio
