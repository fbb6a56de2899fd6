/*
 * Turns race events into one-shot sounds and switched loops. OnCreate claims the single-instance
 * slot and subscribes, OnFirstEnable builds the sources when sound is on, and OnRaceEvent then
 * dispatches to the play methods, which check Live() before they touch a source. No race event
 * drives the timer loop; it is switched by direct calls to Timer.
 */
#include "presentation/AudioManager.h"

#include "platform/Audio.h"
#include "presentation/SoundSettings.h"

namespace kestrio {

void AudioManager::OnCreate() {
  // A second instance neither subscribes nor, through duplicate_, builds sources, so an event is
  // not sounded twice.
  duplicate_ = !ClaimInstance(this);
  if (!duplicate_) race_.Listen(this);
}

void AudioManager::OnDestroyed() {
  race_.Release(this);
  ReleaseInstance(this);
}

void AudioManager::OnRaceEvent(const RaceEvent& e) {
  switch (e.kind) {
    case RaceEventKind::Crash: return Crash();
    case RaceEventKind::Coin: return Collect();
    case RaceEventKind::PassBy: return Overtake(e.value, e.side);
    case RaceEventKind::Rail: return Railing(e.on, e.side);
    case RaceEventKind::Finished: return e.on ? Complete() : Fail();
    default: break;
  }
}

AudioSource* AudioManager::SetUpSource(const AudioClip* clip) {
  AudioSource& s = gameObject().AddComponent<AudioSource>();
  s.clip = clip;
  // Sources start silent; the play methods set the volume just before Play().
  s.volume = 0;
  s.loop = false;
  return &s;
}

void AudioManager::OnFirstEnable() {
  if (duplicate_) return;
  // The setting cannot change during a race: with sound off no source is made.
  sound_ = SoundEnabled();
  if (!sound_) return;
  m_Crash = SetUpSource(crashClip);
  m_Timer = SetUpSource(timerClip);
  m_Railing = SetUpSource(railingClip);
  m_Overtake = SetUpSource(overtakeClip);
  m_Fail = SetUpSource(failClip);
  m_Complete = SetUpSource(completeClip);
  m_Collect = SetUpSource(collectClip);
  m_Railing->loop = true;
  m_Timer->loop = true;
}

// m_Crash is the first source made and the rest follow in the same pass, so testing it covers all
// seven.
bool AudioManager::Live() const { return sound_ && m_Crash; }

bool AudioManager::TimerPlaying() const { return m_Timer && m_Timer->isPlaying(); }
bool AudioManager::RailingPlaying() const { return m_Railing && m_Railing->isPlaying(); }
float AudioManager::RailingPan() const { return m_Railing ? m_Railing->panStereo : 0.0f; }

void AudioManager::PlayFull(AudioSource* source, int& count) {
  // The source argument is null while sound is off, so this check must come before it is used;
  // count then rises only for sounds really started.
  if (!Live()) return;
  source->volume = 1;
  source->Play();
  ++count;
}

void AudioManager::Crash() { PlayFull(m_Crash, crashCount); }
void AudioManager::Fail() { PlayFull(m_Fail, failCount); }
void AudioManager::Complete() { PlayFull(m_Complete, completeCount); }
void AudioManager::Collect() { PlayFull(m_Collect, collectCount); }

void AudioManager::Overtake(float vol, float pan) {
  if (!Live()) return;
  m_Overtake->volume = vol;
  m_Overtake->panStereo = pan;
  m_Overtake->Play();
  ++overtakeCount;
  lastOvertakeVolume = vol;
  lastOvertakePan = pan;
}

void AudioManager::Timer(bool play) {
  if (!Live()) return;
  // Callers may repeat the same state every frame: a loop already playing is not restarted from
  // its beginning.
  if (play && !m_Timer->isPlaying()) {
    m_Timer->volume = 1;
    m_Timer->Play();
  } else if (!play && m_Timer->isPlaying()) {
    m_Timer->volume = 0;
    m_Timer->Stop();
  }
}

void AudioManager::Railing(bool play, float val) {
  if (!Live()) return;
  if (play && !m_Railing->isPlaying()) {
    m_Railing->volume = 1;
    m_Railing->panStereo = val;
    m_Railing->Play();
  } else if (!play && m_Railing->isPlaying()) {
    m_Railing->volume = 0;
    m_Railing->Stop();
  }
}

}  // namespace kestrio
