/*
 * Keeps the playback state of every sound in one fixed array of channels and mirrors it to an
 * optional backend. The first kSourceChannels slots are held by sources, the rest form the
 * one-shot pool. Play, UnPause, Seek and SetLive change a channel's state first and then call
 * StartBackend, which decides whether the output may run. Once per frame Update hands changed
 * settings over through Push, then Advance renders and moves positions on with the pitch Push last
 * stored. Positions are kept here and not read back from the backend, so playback behaves the same
 * without an output and a new output can pick up from them.
 */
#include "platform/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/AudioBackend.h"
#include "platform/AudioClip.h"
#include "platform/AudioListener.h"
#include "platform/AudioSource.h"
#include "platform/Log.h"

namespace kestrio {

struct AudioSystem::Channel {
  enum class State : uint8_t { Stopped, Playing, Paused };
  AudioSource* owner = nullptr;  // null: the channel is free
  bool oneShot = false;
  bool live = false;             // owner active and enabled
  State state = State::Stopped;
  const AudioClip* clip = nullptr;
  double position = 0;           // seconds into the clip
  float volumeScale = 1;         // one-shots
  uint64_t serial = 0;           // one-shot age, for stealing the oldest
  // Last settings handed to the output.
  bool pushed = false;
  // Advance reads pitch and loop from here, so they must be kept up to date even when there is no
  // backend.
  float gain = 0, pitch = 1, pan = 0;
  bool loop = false;
};

namespace {

constexpr int kMaxListeners = 8;
AudioListener* gListeners[kMaxListeners];  // enabled listeners, newest last
int gListenerCount = 0;

// Never freed, so a clip destroyed during static teardown can still take itself off the list.
// Install walks it to prepare clips that were created before the output existed.
std::vector<const AudioClip*>& Clips() {
  static auto* clips = new std::vector<const AudioClip*>();
  return *clips;
}

float Clamp01f(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }  // NaN → 0

}  // namespace

AudioSystem::AudioSystem() : channels_(new Channel[kChannels]) {}

AudioSystem::~AudioSystem() {
  delete backend_;
  delete[] channels_;
}

AudioSystem& AudioSystem::Current() {
  // Never destroyed: sources and clips may outlive static destruction order.
  static AudioSystem* system = new AudioSystem();
  return *system;
}

bool AudioSystem::Install(const AudioConfig& config, std::string* error) {
  AudioSystem& sys = Current();
  std::string why;
  std::unique_ptr<AudioBackend> next;
  if (config.output == AudioOutput::Device) next = MakeDeviceBackend(kChannels, &why);
  if (config.output == AudioOutput::File) next = MakeFileBackend(kChannels, config.filePath, kFileRate, &why);
  // None leaves next null on purpose, so a null backend counts as a failure for the other outputs
  // only.
  if (config.output != AudioOutput::None && !next) {
    log::Warn("audio: " + why);
    if (error) *error = why;
    return false;
  }
  delete sys.backend_;  // after the new one is up, so a failure above keeps the old output
  sys.backend_ = next.release();
  sys.output_ = config.output;
  // The new backend has seen no clip and no channel yet. Clips are prepared before a channel can
  // start one, and the push is forced because the stored settings only say what the old output was
  // given. A paused channel is not started here; UnPause later starts it from its position.
  if (sys.backend_) {
    for (const AudioClip* clip : Clips()) sys.backend_->Prepare(*clip);
    for (int ch = 0; ch < kChannels; ++ch)
      if (sys.channels_[ch].owner) {
        sys.Push(ch, true);
        sys.StartBackend(ch);
      }
  }
  if (config.output == AudioOutput::File) {
    static bool atExit = false;
    if (!atExit) std::atexit([] { Shutdown(); });  // a run that returns without Shutdown still closes the file
    atExit = true;
  }
  return true;
}

void AudioSystem::Shutdown() { Shutdown(nullptr); }

bool AudioSystem::Shutdown(std::string* error) {
  AudioSystem& sys = Current();
  // With no output there is nothing to finish, which counts as success. Channels are left as they
  // are and go on advancing silently.
  const bool ok = !sys.backend_ || sys.backend_->Finish(error);
  delete sys.backend_;
  sys.backend_ = nullptr;
  sys.output_ = AudioOutput::None;
  return ok;
}

uint64_t AudioSystem::framesRendered() const { return backend_ ? backend_->framesRendered() : 0; }

void AudioSystem::SetMasterVolume(float volume) { masterVolume_ = Clamp01f(volume); }
void AudioSystem::SetMuted(bool muted) { muted_ = muted; }

// Channel states stay Playing while suspended, which is how the second call knows what to start
// again and why Advance has to test suspended_ itself. A repeated call with the same value must
// return early, or it would restart sounds that are already running.
void AudioSystem::SetSuspended(bool suspended) {
  if (suspended == suspended_) return;
  suspended_ = suspended;
  for (int ch = 0; ch < kChannels; ++ch) {
    const Channel& c = channels_[ch];
    if (!c.owner || !c.live || c.state != Channel::State::Playing) continue;
    if (suspended) {
      if (backend_) backend_->Pause(ch);
    } else {
      StartBackend(ch);
    }
  }
}

// --- Channels ---------------------------------------------------------------

int AudioSystem::OpenChannel(AudioSource& owner) {
  for (int ch = 0; ch < kSourceChannels; ++ch) {
    Channel& c = channels_[ch];
    if (c.owner) continue;
    c = Channel{};
    c.owner = &owner;
    return ch;
  }
  if (!warnedFull_) log::Warn("audio: every source channel is taken; further sources stay silent");
  warnedFull_ = true;
  return -1;
}

// The one-shots are stopped while owner is still set, since the reset at the end clears it.
// Closing a free channel does nothing.
void AudioSystem::CloseChannel(int ch) {
  Channel& c = channels_[ch];
  if (!c.owner) return;
  if (backend_ && c.state != Channel::State::Stopped) backend_->Stop(ch);
  StopOneShots(*c.owner);
  c = Channel{};
}

// The one gate for making sound: callers set the state and call it without testing anything
// themselves. It also serves for resuming and seeking, because it starts from the position kept
// here.
void AudioSystem::StartBackend(int ch) {
  Channel& c = channels_[ch];
  if (backend_ && !suspended_ && c.live && c.state == Channel::State::Playing && c.clip) backend_->Start(ch, *c.clip, c.position);
}

// The channel must have an owner. With no clip set, Play acts as Stop.
void AudioSystem::Play(int ch) {
  Channel& c = channels_[ch];
  const AudioClip* clip = c.owner->clip;
  if (!clip) {
    Stop(ch);
    return;
  }
  // After a seek to 2 s on a stopped 3 s clip, Play starts at 2; a second Play while it runs
  // starts at 0.
  double start = c.state == Channel::State::Stopped ? c.position : 0;
  c.clip = clip;
  double length = clip->length();
  // Written as a negation so that NaN also gives 0. A position left over from a longer clip, such
  // as 2.5 s on a 2 s clip, starts at 0 as well.
  if (!(start < length)) start = 0;
  c.position = start;
  c.state = Channel::State::Playing;
  // Pushed before the start so the sound does not begin with the settings of an earlier playback.
  Push(ch, true);
  StartBackend(ch);
}

void AudioSystem::Stop(int ch) {
  Channel& c = channels_[ch];
  StopOneShots(*c.owner);
  if (backend_ && c.state != Channel::State::Stopped) backend_->Stop(ch);
  c.state = Channel::State::Stopped;
  c.position = 0;
}

void AudioSystem::Pause(int ch) {
  Channel& c = channels_[ch];
  if (c.state != Channel::State::Playing) return;
  // A channel that is not live was already paused by SetLive or never started, so the backend
  // needs no call.
  if (backend_ && c.live) backend_->Pause(ch);
  c.state = Channel::State::Paused;
}

void AudioSystem::UnPause(int ch) {
  Channel& c = channels_[ch];
  if (c.state != Channel::State::Paused) return;
  c.state = Channel::State::Playing;
  StartBackend(ch);
}

// The state is not changed, so a source that was playing when disabled goes on from the same
// position when enabled.
void AudioSystem::SetLive(int ch, bool live) {
  Channel& c = channels_[ch];
  if (c.live == live) return;
  c.live = live;
  if (live) {
    StartBackend(ch);
  } else {
    if (backend_ && c.state == Channel::State::Playing) backend_->Pause(ch);
    StopOneShots(*c.owner);
  }
}

bool AudioSystem::IsPlaying(int ch) const {
  const Channel& c = channels_[ch];
  return c.live && c.state == Channel::State::Playing;
}

bool AudioSystem::IsPaused(int ch) const { return channels_[ch].state == Channel::State::Paused; }

double AudioSystem::Time(int ch) const { return channels_[ch].position; }

void AudioSystem::Seek(int ch, double seconds) {
  Channel& c = channels_[ch];
  // A stopped channel may still hold the clip of an earlier playback, so the length comes from the
  // clip the next Play will use.
  const AudioClip* clip = c.state == Channel::State::Stopped ? c.owner->clip : c.clip;
  if (!(seconds > 0)) seconds = 0;
  if (clip && clip->samples() > 0) {
    double length = clip->length();
    // On a 2 s clip, 5 s becomes 1 s when looping. Otherwise it becomes one sample before the end,
    // which keeps the position below the length.
    if (seconds >= length)
      seconds = c.owner->loop ? std::fmod(seconds, length) : length - 1.0 / clip->frequency();
  }
  c.position = seconds;
  if (c.state == Channel::State::Playing) StartBackend(ch);
}

void AudioSystem::PlayOneShot(AudioSource& owner, const AudioClip* clip, float volumeScale) {
  if (!clip || clip->samples() == 0 || !owner.rt_.live) return;
  int pick = -1;
  // Takes the first free slot, else the one with the lowest serial: among 7, 5 and 9 the sound
  // numbered 5 is cut.
  for (int ch = kSourceChannels; ch < kChannels; ++ch) {
    if (!channels_[ch].owner) {
      pick = ch;
      break;
    }
    if (pick < 0 || channels_[ch].serial < channels_[pick].serial) pick = ch;
  }
  Channel& c = channels_[pick];
  if (c.owner && backend_) backend_->Stop(pick);
  c = Channel{};
  c.owner = &owner;
  c.oneShot = true;
  c.live = true;
  c.clip = clip;
  c.state = Channel::State::Playing;
  // Negative and NaN scales become 0. There is no upper limit, so a scale above 1 can raise the
  // gain above the source's own volume.
  c.volumeScale = volumeScale > 0 ? volumeScale : 0;
  c.serial = ++oneShotSerial_;
  Push(pick, true);
  StartBackend(pick);
}

void AudioSystem::StopOneShots(const AudioSource& owner) {
  for (int ch = kSourceChannels; ch < kChannels; ++ch) {
    Channel& c = channels_[ch];
    if (c.owner != &owner) continue;
    if (backend_) backend_->Stop(ch);
    c = Channel{};
  }
}

// A one-shot gives its slot back to the pool; a source keeps its channel and is merely stopped at
// 0.
void AudioSystem::Finish(int ch) {
  Channel& c = channels_[ch];
  if (backend_) backend_->Stop(ch);
  if (c.oneShot) {
    c = Channel{};
  } else {
    c.state = Channel::State::Stopped;
    c.position = 0;
  }
}

// --- Per frame ----------------------------------------------------------------

void AudioSystem::Push(int ch, bool force) {
  Channel& c = channels_[ch];
  const AudioSource& s = *c.owner;
  float volume = Clamp01f(s.volume) * (c.oneShot ? c.volumeScale : 1);
  float blend = Clamp01f(s.spatialBlend);
  // The comparison with itself is false for NaN only, which std::clamp would let through.
  float pan2 = std::clamp(s.panStereo == s.panStereo ? s.panStereo : 0.0f, -1.0f, 1.0f);
  float rolloff = 1, side = 0;
  if (blend > 0 && gListenerCount > 0) {
    const Transform& ear = gListeners[gListenerCount - 1]->transform();
    Vec3 rel = s.transform().position() - ear.position();
    float d = glm::length(rel);
    // The lower limits keep both divisions valid. With distances 1 and 500 and a source 4 units
    // away, Logarithmic gives 0.25 and Linear 496 / 499, about 0.99.
    float minD = std::max(s.minDistance, 1e-3f);
    float maxD = std::max(s.maxDistance, minD);
    if (s.rolloff == AudioRolloff::Logarithmic)
      rolloff = minD / std::clamp(d, minD, maxD);
    else
      rolloff = d <= minD ? 1 : (d >= maxD ? 0 : (maxD - d) / (maxD - minD));
    // At the listener's own position there is no direction to take, so the side stays centred.
    if (d > 1e-4f) side = std::clamp(glm::dot(rel, ear.right()) / d, -1.0f, 1.0f);
  }
  // Volume 0.8, blend 0.5, rolloff 0.25 and master volume 1 give 0.8 × (0.5 + 0.125) = 0.5. Master
  // volume and both mutes are folded into the gain, so a change to them reaches the output through
  // the comparison below.
  float gain = volume * (1 - blend + blend * rolloff) * masterVolume_;
  if (muted_ || s.mute) gain = 0;
  float pan = pan2 + (side - pan2) * blend;
  float pitch = s.pitch >= 0 ? s.pitch : 0;  // NaN → 0
  bool loop = !c.oneShot && s.loop;
  if (!force && c.pushed && gain == c.gain && pitch == c.pitch && pan == c.pan && loop == c.loop) return;
  c.gain = gain;
  c.pitch = pitch;
  c.pan = pan;
  c.loop = loop;
  c.pushed = true;
  if (backend_) backend_->SetParams(ch, gain, pitch, pan, loop);
}

void AudioSystem::Update() {
  for (int ch = 0; ch < kChannels; ++ch) {
    Channel& c = channels_[ch];
    if (!c.owner || c.state == Channel::State::Stopped) continue;
    if (!c.oneShot && c.owner->clip != c.clip) {
      Stop(ch);  // a new clip waits for the next Play
      continue;
    }
    Push(ch, false);
  }
}

void AudioSystem::Advance(double seconds) {
  if (!(seconds > 0)) return;
  // Rendering goes on while suspended, so the backend still receives the elapsed time.
  if (backend_) backend_->Render(seconds);
  if (suspended_) return;  // held where they were
  for (int ch = 0; ch < kChannels; ++ch) {
    Channel& c = channels_[ch];
    if (!c.owner || !c.live || c.state != Channel::State::Playing || !c.clip) continue;
    double length = c.clip->length();
    c.position += seconds * c.pitch;
    // An empty clip ends at once even when looping, because fmod by zero would turn the position
    // into NaN.
    if (length <= 0) {
      Finish(ch);
    } else if (c.position >= length) {
      if (c.loop)
        c.position = std::fmod(c.position, length);
      else
        Finish(ch);
    }
  }
}

// --- Listeners and clips ------------------------------------------------------

void AudioSystem::ListenerEnabled(AudioListener& listener) {
  // Removing it first avoids a duplicate and moves a listener that is enabled again to the newest
  // place.
  ListenerGone(listener);
  if (gListenerCount == kMaxListeners) {
    std::copy(gListeners + 1, gListeners + kMaxListeners, gListeners);
    --gListenerCount;
  }
  gListeners[gListenerCount++] = &listener;
}

void AudioSystem::ListenerGone(AudioListener& listener) {
  auto end = std::remove(gListeners, gListeners + gListenerCount, &listener);
  gListenerCount = static_cast<int>(end - gListeners);
}

void AudioSystem::ClipCreated(const AudioClip& clip) {
  Clips().push_back(&clip);
  if (backend_) backend_->Prepare(clip);
}

void AudioSystem::ClipDestroyed(const AudioClip& clip) {
  for (int ch = 0; ch < kChannels; ++ch) {
    Channel& c = channels_[ch];
    if (!c.owner) continue;
    // The owner may already point at another clip than the one still playing, so the two pointers
    // are tested separately.
    if (!c.oneShot && c.owner->clip == &clip) c.owner->clip = nullptr;
    if (c.clip != &clip) continue;
    Finish(ch);
    c.clip = nullptr;
  }
  // Comes after the loop, when no channel uses the clip any more.
  if (backend_) backend_->Forget(clip);
  auto& clips = Clips();
  clips.erase(std::remove(clips.begin(), clips.end(), &clip), clips.end());
}

}  // namespace kestrio
