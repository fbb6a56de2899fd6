// OpenAL Soft outputs: the real-time device and the loopback render to a WAV file.
#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__  // the browser's OpenAL has no extensions header nor loopback device
#include <AL/alext.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/AudioBackend.h"
#include "platform/AudioClip.h"
#include "platform/Log.h"
#include "platform/WavFile.h"

namespace kestrio {
namespace {

// Turns a pan of -1 to 1 into an angle of -90° to 90°.
constexpr float kHalfPi = 1.5707963267948966f;
#ifdef __EMSCRIPTEN__
// The AL_EXT_FLOAT32 formats, which the browser's OpenAL takes without naming them.
constexpr ALenum AL_FORMAT_MONO_FLOAT32 = 0x10010;
// Needed because the shared upload code in Buffer names both float formats on every platform.
constexpr ALenum AL_FORMAT_STEREO_FLOAT32 = 0x10011;
#endif

// Mirrors each system channel with one OpenAL source of the same index, and each clip with one
// buffer that several channels may share. Init must succeed before the playback calls, which index
// the sources without a check. OpenAL calls act on the current context: Init makes this one
// current, and Close switches to it for its own clean-up.
class OpenALBackend : public AudioBackend {
 public:
  ~OpenALBackend() override { Close(); }

  // Opens the context on an opened device and creates every channel's source.
  bool Init(ALCdevice* device, const ALCint* attributes, int channels, std::string* error) {
    // Stored before anything can fail, so that from here on the destructor closes the device even
    // when Init returns false.
    device_ = device;
    context_ = alcCreateContext(device_, attributes);
    if (!context_ || !alcMakeContextCurrent(context_)) {
      if (error) *error = "cannot create an OpenAL context";
      return false;
    }
    alDistanceModel(AL_NONE);  // distance and pan are computed by the audio system
    // Decides in Buffer whether float clips are uploaded as they are or converted to 16-bit first.
    floatBuffers_ = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
    sources_.assign(channels, 0);
    // Drops any older error, so the check below reports only on alGenSources.
    alGetError();
    alGenSources(channels, sources_.data());
    if (alGetError() != AL_NO_ERROR) {
      // The names were not generated; an empty list keeps Close from deleting them.
      sources_.clear();
      if (error) *error = "cannot create OpenAL sources";
      return false;
    }
    // Positions are relative to the listener, so only the direction set by SetParams matters. Each
    // source starts straight ahead and silent, and is heard only once SetParams gives it a gain.
    for (ALuint s : sources_) {
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      alSourcef(s, AL_ROLLOFF_FACTOR, 0);
      alSource3f(s, AL_POSITION, 0, 0, -1);
      alSourcef(s, AL_GAIN, 0);
    }
    bound_.assign(channels, 0);
    return true;
  }

  // Uploading is a side effect of the lookup; a later Start then finds the buffer in the map.
  void Prepare(const AudioClip& clip) override { Buffer(clip); }

  // Must run before the clip is destroyed: the map is keyed by the clip's address, and a new clip
  // at the same address would otherwise play the old sound.
  void Forget(const AudioClip& clip) override {
    auto it = buffers_.find(&clip);
    if (it == buffers_.end()) return;
    // OpenAL refuses to delete a buffer that is still attached to a source, so every channel
    // holding it is stopped and detached first.
    for (std::size_t i = 0; i < sources_.size(); ++i)
      if (bound_[i] == it->second) {
        alSourceStop(sources_[i]);
        alSourcei(sources_[i], AL_BUFFER, 0);
        bound_[i] = 0;
      }
    alDeleteBuffers(1, &it->second);
    buffers_.erase(it);
  }

  void Start(int ch, const AudioClip& clip, double offset) override {
    ALuint s = sources_[ch];
    ALuint b = Buffer(clip);
    // A source's buffer can only be changed while it is stopped or initial, so the stop comes
    // before the swap.
    alSourceStop(s);
    if (bound_[ch] != b) {
      alSourcei(s, AL_BUFFER, static_cast<ALint>(b));
      bound_[ch] = b;
    }
    // The upload failed: the channel stays stopped with no buffer, and its previous clip does not
    // play on.
    if (!b) return;
#ifdef __EMSCRIPTEN__
    // An offset past the end is refused (the clip starts at 0) by OpenAL Soft;
    // the browser's OpenAL runs off its buffer queue instead.
    if (offset <= 0 || offset * clip.frequency() >= static_cast<double>(clip.samples())) offset = 0;
    // A stopped source there counts its whole queue as played and a seek reads
    // past the queue's end (a page error); rewound to initial first.
    if (offset > 0) alSourceRewind(s);
    // In the browser build this condition governs the offset call after the #endif; elsewhere that
    // call is unconditional.
    if (offset > 0)
#endif
    alSourcef(s, AL_SEC_OFFSET, static_cast<ALfloat>(offset));
    // An offset set on a source that is not playing takes effect at this call.
    alSourcePlay(s);
  }

  void Pause(int ch) override { alSourcePause(sources_[ch]); }
  void Stop(int ch) override { alSourceStop(sources_[ch]); }

  // Sets all the parameters on every call and leaves the play state alone, so it can be used
  // before or during playback.
  void SetParams(int ch, float gain, float pitch, float pan, bool loop) override {
    ALuint s = sources_[ch];
    alSourcef(s, AL_GAIN, gain);
    // OpenAL rejects a negative pitch; here it becomes 0.
    alSourcef(s, AL_PITCH, std::clamp(pitch, 0.0f, 100.0f));
    alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // A direction on the listener's horizontal circle: 0 ahead, ±90° at the sides.
    float a = std::clamp(pan, -1.0f, 1.0f) * kHalfPi;
    // OpenAL looks along negative z. Pan 0 gives (0, 0, -1), pan 1 gives (1, 0, 0) and pan 0.5
    // about (0.71, 0, -0.71), always at distance 1. OpenAL positions only mono buffers, so stereo
    // clips keep their own left and right.
    alSource3f(s, AL_POSITION, std::sin(a), 0, -std::cos(a));
  }

  void Render(double) override {}

 protected:
  // Copes with every stage of a failed Init and with being called twice, since device_ is null
  // after the first run. The order matters: sources go before the buffers they hold, the context
  // before its device.
  void Close() {
    if (!device_) return;
    if (context_) {
      // Another output may be current by now (outputs are swapped new-first).
      ALCcontext* previous = alcGetCurrentContext();
      alcMakeContextCurrent(context_);
      if (!sources_.empty()) {
        for (ALuint s : sources_) alSourceStop(s);
        alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
      }
      for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b);
      buffers_.clear();
      sources_.clear();
      // A context must not be current when it is destroyed. If another output's context was
      // current it is restored, so closing the old output does not silence the new one.
      alcMakeContextCurrent(previous == context_ ? nullptr : previous);
      alcDestroyContext(context_);
      context_ = nullptr;
    }
    alcCloseDevice(device_);
    device_ = nullptr;
  }

  // Owned from the moment it is set; Close releases it. FileBackend sets it ahead of Init, so its
  // early failures release the device too.
  ALCdevice* device_ = nullptr;

 private:
  // Returns the clip's buffer, uploading it on first use, or 0 on failure. A failed upload is
  // remembered as 0, so it warns once and is not retried until Forget; a failure to create the
  // buffer name is not remembered and the next call tries again.
  ALuint Buffer(const AudioClip& clip) {
    auto it = buffers_.find(&clip);
    if (it != buffers_.end()) return it->second;
    ALuint b = 0;
    alGetError();
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) return 0;
    bool stereo = clip.channels() == 2;
    // Counts single samples, not frames: 1000 stereo frames make 2000 samples, or 4000 bytes as
    // 16-bit.
    ALsizei count = static_cast<ALsizei>(clip.samples() * clip.channels());
    if (clip.format() == AudioSampleFormat::Int16) {
      alBufferData(b, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.pcm16(),
                   count * static_cast<ALsizei>(sizeof(int16_t)), clip.frequency());
    } else if (floatBuffers_) {
      alBufferData(b, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, clip.pcmFloat(),
                   count * static_cast<ALsizei>(sizeof(float)), clip.frequency());
    } else {
      // Without float support the samples are clamped and scaled, 1.0 to 32767 and -1.0 to -32767.
      // OpenAL copies the data during the upload, so this temporary vector may go away afterwards.
      std::vector<int16_t> pcm(count);
      for (ALsizei i = 0; i < count; ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(clip.pcmFloat()[i], -1.0f, 1.0f) * 32767.0f));
      alBufferData(b, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                   count * static_cast<ALsizei>(sizeof(int16_t)), clip.frequency());
    }
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &b);
      log::Warn("audio: cannot upload clip " + clip.name());
      b = 0;
    }
    buffers_[&clip] = b;
    return b;
  }

  ALCcontext* context_ = nullptr;
  std::vector<ALuint> sources_;
  // The buffer attached to each source, 0 for none; same length and indexes as sources_. Start and
  // Forget must keep it in step with OpenAL.
  std::vector<ALuint> bound_;
  std::unordered_map<const AudioClip*, ALuint> buffers_;
  bool floatBuffers_ = false;
};

// The device plays in real time by itself, so the inherited empty Render is enough.
class DeviceBackend : public OpenALBackend {};

#ifndef __EMSCRIPTEN__
// Renders through the loopback device into a WAV file, in float, converted
// here to 16-bit (no dither, so silence stays exactly silent and runs repeat
// bit for bit).
class FileBackend : public OpenALBackend {
 public:
  // If Finish has already run, Finalize finds no open file and does nothing. The base destructor
  // calls Close once more, which returns at once.
  ~FileBackend() override {
    Finalize();
    Close();
  }

  // Stops at the first failure and leaves the clean-up to the destructor. The output file is
  // opened last, so a failure in OpenAL does not truncate an existing recording.
  bool Open(int channels, const std::string& path, int rate, std::string* error) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
      if (error) *error = "OpenAL loopback rendering (ALC_SOFT_loopback) is not available";
      return false;
    }
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    render_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !supported || !render_) {
      if (error) *error = "OpenAL loopback functions are missing";
      return false;
    }
    device_ = openLoopback(nullptr);
    if (!device_) {
      if (error) *error = "cannot open the OpenAL loopback device";
      return false;
    }
    if (!supported(device_, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
      if (error) *error = "the loopback device cannot render stereo float";
      return false;
    }
    // Channels, sample type and rate must match what Render expects: interleaved stereo floats at
    // the given rate. One mono and one stereo source per channel are asked for, because Init
    // creates them all at once.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE,
                                 ALC_MONO_SOURCES, channels, ALC_STEREO_SOURCES, channels, 0};
    if (!Init(device_, attributes, channels, error)) return false;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
      if (error) *error = "cannot write " + path;
      return false;
    }
    rate_ = rate;
    path_ = path;
    // Room for one chunk of stereo frames: 4096 frames are 8192 samples.
    mix_.resize(kChunk * 2);
    pcm_.resize(kChunk * 2);
    // Reserves the first 44 bytes, with a data size of 0, so samples are appended right behind the
    // header.
    WriteHeader();
    return true;
  }

  void Render(double seconds) override {
    if (!file_ || !(seconds > 0)) return;
    // The fraction of a frame is carried to the next call, so the file does not drift from game
    // time. At 22050 Hz, steps of 0.01 s are 220.5 frames: the first call renders 220, the second
    // 221.
    carry_ += seconds * rate_;
    double whole = std::floor(carry_);
    carry_ -= whole;
    auto frames = static_cast<uint64_t>(whole);
    while (frames > 0) {
      int n = static_cast<int>(std::min<uint64_t>(frames, kChunk));
      render_(device_, mix_.data(), n);
      for (int i = 0; i < 2 * n; ++i) {
        float v = std::clamp(mix_[i], -1.0f, 1.0f);
        pcm_[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
      }
      // After a failure nothing more is written, but rendering and counting go on, so
      // framesRendered still follows the time asked for.
      if (!failed_ && std::fwrite(pcm_.data(), sizeof(int16_t), 2 * n, file_) != static_cast<std::size_t>(2 * n))
        Fail("writing");
      frames -= n;
      rendered_ += n;
      sinceHeader_ += n;
    }
    // Keep the file readable if the run is cut short.
    if (sinceHeader_ >= static_cast<uint64_t>(rate_)) {
      WriteHeader();
      sinceHeader_ = 0;
    }
  }

  uint64_t framesRendered() const override { return rendered_; }

  // Closes the file before answering, since buffered data may fail to reach the disk only then.
  // Calling it again repeats the same answer.
  bool Finish(std::string* error) override {
    Finalize();
    if (failed_ && error) *error = why_;
    return !failed_;
  }

 private:
  static constexpr int kChunk = 4096;

  void WriteHeader() {
    if (!file_ || failed_) return;
    uint8_t header[44];
    // A stereo 16-bit frame takes 4 bytes, so 44100 frames are 176400. The cap leaves room for the
    // 36 header bytes that the RIFF size adds to the data size in its 32-bit field.
    uint64_t bytes = std::min<uint64_t>(rendered_ * 4, 0xFFFFFFFFull - 36);
    wav::MakeHeader(header, 2, rate_, wav::SampleFormat::Int16, static_cast<uint32_t>(bytes));
    // Remembers the append position, rewrites the header at the start and goes back. On the first
    // call the position is 0, so the file stays just behind the new header.
    long end = std::ftell(file_);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, file_);
    if (end > 0) std::fseek(file_, end, SEEK_SET);
    if (std::fflush(file_) != 0) Fail("writing");
  }

  // The first failure is the one reported; a full disk fails every write.
  void Fail(const char* what) {
    if (failed_) return;
    failed_ = true;
    why_ = std::string(what) + " " + path_ + " failed: " + std::strerror(errno);
    log::Error("audio: " + why_);
  }

  void Finalize() {
    if (!file_) return;
    WriteHeader();
    // The stream is gone even when fclose reports an error, so file_ is cleared either way and
    // never closed twice.
    if (std::fclose(file_) != 0) Fail("closing");
    file_ = nullptr;
  }

  LPALCRENDERSAMPLESSOFT render_ = nullptr;
  std::FILE* file_ = nullptr;
  int rate_ = 44100;
  // Part of a frame still owed, at least 0 and below 1 between calls.
  double carry_ = 0;
  uint64_t rendered_ = 0;
  // Frames rendered since the last periodic header update.
  uint64_t sinceHeader_ = 0;
  bool failed_ = false;
  std::string path_, why_;
  std::vector<float> mix_;
  std::vector<int16_t> pcm_;
};
#endif

}  // namespace

std::unique_ptr<AudioBackend> MakeDeviceBackend(int channels, std::string* error) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    if (error) *error = "no audio device";
    return nullptr;
  }
  auto backend = std::make_unique<DeviceBackend>();
#ifdef __EMSCRIPTEN__
  const ALCint attributes[] = {ALC_MONO_SOURCES, channels, ALC_STEREO_SOURCES, channels, 0};
#else
  const ALCint attributes[] = {ALC_HRTF_SOFT, ALC_FALSE, ALC_MONO_SOURCES, channels, ALC_STEREO_SOURCES, channels, 0};
#endif
  // The backend has owned the device since Init's first statement, so dropping it here is enough.
  if (!backend->Init(device, attributes, channels, error)) return nullptr;  // closes the device
  return backend;
}

std::unique_ptr<AudioBackend> MakeFileBackend(int channels, const std::string& path, int rate, std::string* error) {
#ifdef __EMSCRIPTEN__
  (void)channels, (void)path, (void)rate;
  if (error) *error = "the browser cannot render the sound to a file";
  return nullptr;
#else
  auto backend = std::make_unique<FileBackend>();
  if (!backend->Open(channels, path, rate, error)) return nullptr;
  return backend;
#endif
}

}  // namespace kestrio
