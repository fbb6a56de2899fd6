#pragma once
// The engine heard as four layered loops (idle, low, medium, high revs) whose
// volume and pitch follow the revs through eight curves, plus a gear-shift
// one-shot. Silent while the race is not running and after a crash; nothing
// at all when sound is off in the settings.
#include "platform/AnimationCurve.h"
#include "platform/Engine.h"
#include "platform/Random.h"

namespace kestrio {

class AudioClip;
class AudioSource;
class BikeController;

class BikeEngineSound : public ComponentOf<BikeEngineSound> {
 public:
  float masterVolume = 1;
  float dopplerAmount = 1;  // the layers' 3D blend
  float pitchMultiplier = 1;
  float minDistance = 1, maxDistance = 500;
  const AudioClip* idleClip = nullptr;
  const AudioClip* lowOnClip = nullptr;
  const AudioClip* medOnClip = nullptr;
  const AudioClip* highOnClip = nullptr;
  AnimationCurve idleVolCurve, lowVolCurve, medVolCurve, highVolCurve;
  AnimationCurve idlePitchCurve, lowPitchCurve, medPitchCurve, highPitchCurve;
  const AudioClip* shiftingSoundClip = nullptr;
  bool singleGear = false;
  // Drives isShifting from the bike's up-shifts: true for shiftSignalSeconds after each.
  bool shiftOnGearChange = false;
  float shiftSignalSeconds = 0.2f;

  BikeController* m_BikeController = nullptr;
  AudioSource* m_Idle = nullptr;
  AudioSource* m_Low = nullptr;
  AudioSource* m_Med = nullptr;
  AudioSource* m_High = nullptr;
  AudioSource* m_Shifting = nullptr;  // the shift voice; playing while a shift sound sounds
  bool isShifting = false;
  bool m_StartedSound = false;
  float revs = 0;
  bool playOnce = false;

  int shiftSoundsPlayed() const { return shiftsPlayed_; }

  void OnFirstEnable() override;
  void OnFrame() override;

 private:
  void ComputeRevs(bool atStart);
  AudioSource* SetUpEngineAudioSource(const AudioClip* clip);
  void StartSound();
  void StopSound();
  void CreateShiftSound();
  void RemoveShiftSound();
  void DriveShifting(float dt);

  Random random_;
  bool sound_ = false;       // the settings' sound flag, read at start (it cannot change in a race)
  bool shiftLive_ = false;   // the shift voice holds this period's sound
  int lastGear_ = -1;
  float shiftTimer_ = 0;
  int shiftsPlayed_ = 0;
};

}  // namespace kestrio
