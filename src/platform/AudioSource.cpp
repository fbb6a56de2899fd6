/*
 * Connects a source component to a channel of the audio system, where playback state lives; the
 * component keeps only the channel number and whether it is live. Creating, enabling, playing or
 * seeking opens the channel when needed, while stopping, pausing and queries leave a source
 * without one alone.
 */
#include "platform/AudioSource.h"

#include "platform/AudioClip.h"
#include "platform/AudioSystem.h"

namespace kestrio {

AudioSource::~AudioSource() {
  if (rt_.channel >= 0) AudioSystem::Current().CloseChannel(rt_.channel);
}

int AudioSource::Channel() {
  if (rt_.channel < 0) {
    rt_.channel = AudioSystem::Current().OpenChannel(*this);
    // A new channel has to learn the live state, which may have been set before it existed.
    if (rt_.channel >= 0) AudioSystem::Current().SetLive(rt_.channel, rt_.live);
  }
  return rt_.channel;
}

void AudioSource::SetLive(bool on) {
  if (rt_.live == on) return;
  // Set before Channel(), which passes this value to a channel it opens.
  rt_.live = on;
  int ch = Channel();
  if (ch < 0) return;
  AudioSystem& audio = AudioSystem::Current();
  audio.SetLive(ch, on);
  // Enabling starts the clip only from rest: a playing source isn't restarted, and a paused one
  // stays paused.
  if (on && playOnEnable && clip && !audio.IsPlaying(ch) && !audio.IsPaused(ch)) audio.Play(ch);
}

void AudioSource::OnCreate() {
  Channel();
  SetLive(isActiveAndEnabled());
}

void AudioSource::OnEnabled() { SetLive(true); }
void AudioSource::OnDisabled() { SetLive(false); }

void AudioSource::OnDestroyed() {
  SetLive(false);
  if (rt_.channel >= 0) AudioSystem::Current().CloseChannel(rt_.channel);
  // Keeps the destructor from closing the same channel again.
  rt_.channel = -1;
}

void AudioSource::Play() {
  if (int ch = Channel(); ch >= 0) AudioSystem::Current().Play(ch);
}

void AudioSource::Stop() {
  if (rt_.channel >= 0) AudioSystem::Current().Stop(rt_.channel);
}

void AudioSource::Pause() {
  if (rt_.channel >= 0) AudioSystem::Current().Pause(rt_.channel);
}

void AudioSource::UnPause() {
  if (rt_.channel >= 0) AudioSystem::Current().UnPause(rt_.channel);
}

bool AudioSource::isPlaying() const { return rt_.channel >= 0 && AudioSystem::Current().IsPlaying(rt_.channel); }
bool AudioSource::isPaused() const { return rt_.channel >= 0 && AudioSystem::Current().IsPaused(rt_.channel); }

float AudioSource::time() const {
  return rt_.channel >= 0 ? static_cast<float>(AudioSystem::Current().Time(rt_.channel)) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
  if (int ch = Channel(); ch >= 0) AudioSystem::Current().Seek(ch, seconds);
}

void AudioSource::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
  AudioSystem::Current().PlayOneShot(*this, oneShot, volumeScale);
}

}  // namespace kestrio
