#pragma once
// A playing voice on an object. Settings are plain fields; the audio system
// pushes changed ones to the output once per frame (AudioSystem::Update), and
// Play() pushes them at once.
//
// 3D: with spatialBlend > 0 the source's position relative to the enabled
// AudioListener sets a distance gain and a pan, blended with the 2D settings:
//   gain = volume × (1 − blend + blend × rolloff(distance)), pan = lerp(panStereo, side, blend)
// where side is the listener-space x of the direction (−1 left .. +1 right).
// Rolloff: Logarithmic = minDistance / distance, distance clamped to
// [minDistance, maxDistance]; Linear = 1 at minDistance falling to 0 at maxDistance.
// No listener: the 3D part is heard at full gain, centred. dopplerLevel is
// kept for the scene settings; the mix applies no doppler shift.
// Stereo clips play as they are: pan and the 3D side apply to mono clips only.
#include "platform/GameObject.h"

namespace kestrio {

class AudioClip;

enum class AudioRolloff { Logarithmic, Linear };

class AudioSource : public ComponentOf<AudioSource> {
 public:
  AudioSource() = default;
  explicit AudioSource(const AudioClip* c) : clip(c) {}
  ~AudioSource() override;

  const AudioClip* clip = nullptr;  // changing it stops the current playback at the next update
  float volume = 1;                 // clamped to [0, 1]
  float pitch = 1;                  // playback rate; also scales how fast time() runs
  float panStereo = 0;              // −1 left .. +1 right
  bool loop = false;
  bool mute = false;
  bool playOnEnable = false;        // play from the start whenever enabled while stopped
  float spatialBlend = 0;           // 0 = 2D .. 1 = 3D
  float minDistance = 1;
  float maxDistance = 500;
  AudioRolloff rolloff = AudioRolloff::Logarithmic;
  float dopplerLevel = 1;

  // Play restarts the clip from the start, cutting off what this source was
  // playing; on a stopped source it starts from time() (0 unless SetTime was
  // called since). A disabled source keeps its state: it is silent and not
  // isPlaying() until enabled again, when it resumes; its one-shots stop.
  void Play();
  void Stop();     // also stops this source's one-shots; time() returns to 0
  void Pause();
  void UnPause();
  bool isPlaying() const;
  bool isPaused() const;
  float time() const;            // seconds into the clip
  void SetTime(float seconds);   // seeks; wraps for a looping clip
  // Overlapping fire-and-forget playback from the shared one-shot pool (the
  // oldest one-shot is cut when the pool is full). Follows this source's
  // volume × volumeScale, pitch, pan and position; ignored while disabled.
  void PlayOneShot(const AudioClip* oneShot, float volumeScale = 1);

  void OnCreate() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  friend class AudioSystem;
  int Channel();          // acquires the source's channel on first use, -1 when none is left
  void SetLive(bool on);

  // Copies (object templates) start without a channel and silent.
  struct Runtime {
    int channel = -1;
    bool live = false;
    Runtime() = default;
    Runtime(const Runtime&) {}
    Runtime& operator=(const Runtime&) { return *this; }
  };
  Runtime rt_;
};

}  // namespace kestrio
