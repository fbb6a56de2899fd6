/*
 * Creates its own audio source on first enable, then keeps volume and playback in step with both
 * the local switch and the music setting.
 */
#include "presentation/MenuMusic.h"

#include "platform/Audio.h"
#include "presentation/SoundSettings.h"

namespace kestrio {

void MenuMusic::OnFirstEnable() {
  AudioSource& s = gameObject().AddComponent<AudioSource>();
  s.clip = musicClip;
  s.volume = volume;
  s.loop = true;
  m_Music = &s;
  // Applies the switches at once instead of waiting for the next frame.
  OnFrame();
}

bool MenuMusic::Playing() const { return m_Music && m_Music->isPlaying(); }

void MenuMusic::SetOn(bool value) {
  on = value;
  if (m_Music) m_Music->volume = on ? volume : 0;
}

void MenuMusic::OnFrame() {
  if (!m_Music) return;
  const bool playing = on && MusicEnabled();
  m_Music->volume = playing ? volume : 0;
  // An inactive source is not started; the check repeats every frame until it can play.
  if (playing && !m_Music->isPlaying() && m_Music->isActiveAndEnabled()) m_Music->Play();
  if (!playing && m_Music->isPlaying()) m_Music->Stop();
}

}  // namespace kestrio
