#pragma once
// The race's sound effects: crash, failure and completion stings, the coin,
// a passing vehicle's whoosh, and two loops the callers switch: the timer
// warning and the railing scrape. Every operation does nothing when sound is
// off in the settings. One source per clip, made when the race starts.
#include "platform/Engine.h"
#include "sim/RaceState.h"

namespace kestrio {

class AudioClip;
class AudioSource;

class AudioManager : public ComponentOf<AudioManager>, public SingleInstance<AudioManager>, public RaceListener {
 public:
  const AudioClip* crashClip = nullptr;
  const AudioClip* timerClip = nullptr;
  const AudioClip* railingClip = nullptr;
  const AudioClip* overtakeClip = nullptr;
  const AudioClip* failClip = nullptr;
  const AudioClip* completeClip = nullptr;
  const AudioClip* collectClip = nullptr;

  AudioSource* m_Crash = nullptr;
  AudioSource* m_Timer = nullptr;
  AudioSource* m_Railing = nullptr;
  AudioSource* m_Overtake = nullptr;
  AudioSource* m_Fail = nullptr;
  AudioSource* m_Complete = nullptr;
  AudioSource* m_Collect = nullptr;

  // What has been played, for diagnostics and tests: counts of started
  // sounds and the last whoosh's settings.
  int crashCount = 0, completeCount = 0, failCount = 0, collectCount = 0, overtakeCount = 0;
  float lastOvertakeVolume = 0, lastOvertakePan = 0;

  bool TimerPlaying() const;
  bool RailingPlaying() const;
  float RailingPan() const;  // the side the current scrape took

  void Crash();
  void Fail();
  void Complete();
  void Collect();
  void Overtake(float vol, float pan);  // vol in [0.1, 1], pan ±0.7 from the traffic
  void Timer(bool play);
  // The pan is taken only when the loop starts: a scrape already playing keeps its side.
  void Railing(bool play, float val);

  // The race's crashes, coins, passing vehicles, rail scrapes and its result.
  void OnRaceEvent(const RaceEvent& event) override;

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnDestroyed() override;

 private:
  AudioSource* SetUpSource(const AudioClip* clip);
  bool Live() const;  // sound on and the sources made
  void PlayFull(AudioSource* source, int& count);

  bool duplicate_ = false;
  bool sound_ = false;
  RaceSubscription race_;
};

}  // namespace kestrio
