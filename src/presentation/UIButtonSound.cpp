/*
 * Gives each interface sound its own audio source on first enable and routes every play request
 * through one helper. Button listeners carry only the sound kind, which is matched to a source
 * when the click arrives. The sound setting is read at that moment, so a change applies from the
 * next click.
 */
#include "presentation/UIButtonSound.h"

#include "platform/Audio.h"
#include "platform/ui/UiButton.h"
#include "presentation/SoundSettings.h"

namespace kestrio {

AudioSource* UIButtonSound::SetUpEngineAudioSource(const AudioClip* clip) {
  AudioSource& s = gameObject().AddComponent<AudioSource>();
  s.clip = clip;
  s.volume = 0;
  s.loop = false;
  s.Play();  // silently: the clicks are one-shots over it
  return &s;
}

void UIButtonSound::OnFirstEnable() {
  m_Click = SetUpEngineAudioSource(clickSound);
  m_Close = SetUpEngineAudioSource(closeSound);
  m_Select = SetUpEngineAudioSource(selectSound);
}

void UIButtonSound::PlayOn(AudioSource* source) {
  // Sources are null until first enable, so an earlier request does nothing.
  if (!source) return;
  source->volume = SoundEnabled() ? 1.0f : 0.0f;
  source->PlayOneShot(source->clip);
}

void UIButtonSound::PlayClick() { PlayOn(m_Click); }
void UIButtonSound::PlayClose() { PlayOn(m_Close); }
void UIButtonSound::PlaySelect() { PlayOn(m_Select); }

// The listener captures this component's pointer, so the component must outlive the binding.
int UIButtonSound::Attach(UiButton& button, ButtonSound kind) { return button.onClick.Add(Listener(kind)); }

void UIButtonSound::Play(ButtonSound kind) {
  switch (kind) {
    case ButtonSound::Click: PlayClick(); break;
    case ButtonSound::Close: PlayClose(); break;
    case ButtonSound::Select: PlaySelect(); break;
  }
}

}  // namespace kestrio
