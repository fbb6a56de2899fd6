#pragma once
// The process-wide audio service. Until an output is installed the null
// output is used: nothing is heard, but playback state and positions advance
// exactly as with a device, so headless runs and tests behave the same.
//
// Outputs: None (null), Device (the default OpenAL device, real time) and
// File (OpenAL Soft's loopback device rendered to a 44100 Hz stereo 16-bit
// WAV; Advance(seconds) renders exactly that much audio, carrying fractions
// of a sample, so the file stays in step with game time).
//
// Per frame, after Engine::Step(realDeltaSeconds), the app calls
//   AudioSystem::Current().Update();                       // push changed source settings
//   AudioSystem::Current().Advance(unscaledDeltaSeconds);  // move playback on (renders File output)
// Playback runs on unscaled time: a paused race (time scale 0) still hears
// its interface sounds. Nothing here allocates once sources exist.
#include <cstdint>
#include <memory>
#include <string>

namespace kestrio {

class AudioClip;
class AudioSource;
class AudioListener;
class AudioBackend;

enum class AudioOutput { None, Device, File };

struct AudioConfig {
  AudioConfig() = default;
  AudioConfig(AudioOutput o, std::string path = {}) : output(o), filePath(std::move(path)) {}
  AudioOutput output = AudioOutput::None;
  std::string filePath;  // File: the WAV to write (replaced if it exists)
};

class AudioSystem {
 public:
  static constexpr int kSourceChannels = 192;  // AudioSource components alive at once
  static constexpr int kOneShotChannels = 32;  // overlapping one-shots
  static constexpr int kChannels = kSourceChannels + kOneShotChannels;
  static constexpr int kFileRate = 44100;

  static AudioSystem& Current();
  // Switches the output; playing sources carry over. On failure the current
  // output stays, false is returned and error says why (e.g. no device, or
  // the loopback extension is missing).
  static bool Install(const AudioConfig& config, std::string* error = nullptr);
  // Closes the output (a File output gets its final header) and returns to null.
  static void Shutdown();
  // The same, and false (error says why) when a File output failed to write.
  static bool Shutdown(std::string* error);

  AudioOutput output() const { return output_; }

  void Update();
  void Advance(double seconds);

  void SetMasterVolume(float volume);  // clamped to [0, 1]
  float masterVolume() const { return masterVolume_; }
  void SetMuted(bool muted);           // the game's sound setting: silences every source
  bool muted() const { return muted_; }
  // The app went to the background: every playing sound holds where it is
  // (nothing is heard, nothing moves on) until it comes back.
  void SetSuspended(bool suspended);
  bool suspended() const { return suspended_; }

  // File output: frames rendered so far (0 for other outputs).
  uint64_t framesRendered() const;

  // --- Used by AudioSource, AudioListener and AudioClip ---------------------
  int OpenChannel(AudioSource& owner);  // -1 when every channel is taken
  void CloseChannel(int ch);
  void Play(int ch);
  void Stop(int ch);
  void Pause(int ch);
  void UnPause(int ch);
  void SetLive(int ch, bool live);
  bool IsPlaying(int ch) const;
  bool IsPaused(int ch) const;
  double Time(int ch) const;
  void Seek(int ch, double seconds);
  void PlayOneShot(AudioSource& owner, const AudioClip* clip, float volumeScale);
  void ListenerEnabled(AudioListener& listener);
  void ListenerGone(AudioListener& listener);
  void ClipCreated(const AudioClip& clip);
  void ClipDestroyed(const AudioClip& clip);

  struct Channel;  // defined in AudioSystem.cpp

 private:
  AudioSystem();
  ~AudioSystem();
  void Push(int ch, bool force);
  void StartBackend(int ch);
  void StopOneShots(const AudioSource& owner);
  void Finish(int ch);

  Channel* channels_;
  AudioBackend* backend_ = nullptr;  // null output when null
  AudioOutput output_ = AudioOutput::None;
  float masterVolume_ = 1;
  bool muted_ = false;
  bool suspended_ = false;
  uint64_t oneShotSerial_ = 0;
  bool warnedFull_ = false;
};

}  // namespace kestrio
