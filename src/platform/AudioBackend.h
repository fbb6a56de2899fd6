#pragma once
// Inside the audio system: what an output does with the system's channels.
// The system keeps the playback state; an output only mirrors it.
#include <cstdint>
#include <memory>
#include <string>

namespace kestrio {

class AudioClip;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void Prepare(const AudioClip& clip) = 0;  // upload ahead of first use
  virtual void Forget(const AudioClip& clip) = 0;   // channels no longer use it
  // Plays the clip on the channel from an offset (seconds), replacing what it played.
  virtual void Start(int ch, const AudioClip& clip, double offset) = 0;
  virtual void Pause(int ch) = 0;
  virtual void Stop(int ch) = 0;
  virtual void SetParams(int ch, float gain, float pitch, float pan, bool loop) = 0;
  virtual void Render(double seconds) = 0;  // the File output renders; others ignore it
  virtual uint64_t framesRendered() const { return 0; }
  // Closes a File output; false with the reason when any of it failed to write.
  virtual bool Finish(std::string* /*error*/) { return true; }
};

// OpenAL outputs; null with a reason on failure.
std::unique_ptr<AudioBackend> MakeDeviceBackend(int channels, std::string* error);
std::unique_ptr<AudioBackend> MakeFileBackend(int channels, const std::string& path, int rate, std::string* error);

}  // namespace kestrio
