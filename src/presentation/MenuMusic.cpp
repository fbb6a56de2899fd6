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
  OnFrame();
}

bool MenuMusic::Playing() const { return m_Music && m_Music->isPlaying(); }

void MenuMusic::OnFrame() {
  if (!m_Music) return;
  const bool on = MusicEnabled();
  m_Music->volume = volume;
  if (on && !m_Music->isPlaying() && m_Music->isActiveAndEnabled()) m_Music->Play();
  if (!on && m_Music->isPlaying()) m_Music->Stop();
}

}  // namespace kestrio
