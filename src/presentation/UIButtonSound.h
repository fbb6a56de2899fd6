#pragma once
// The interface clicks, on the main camera: click, close and select, each an
// overlapping one-shot so quick repeated taps all sound. Played at volume 0
// when sound is off in the settings. Buttons bind to it with Attach.
#include "platform/Callback.h"
#include "platform/Engine.h"

namespace kestrio {

class AudioClip;
class AudioSource;
class UiButton;

enum class ButtonSound { Click, Close, Select };

class UIButtonSound : public ComponentOf<UIButtonSound> {
 public:
  const AudioClip* clickSound = nullptr;
  const AudioClip* closeSound = nullptr;
  const AudioClip* selectSound = nullptr;

  AudioSource* m_Click = nullptr;
  AudioSource* m_Close = nullptr;
  AudioSource* m_Select = nullptr;

  void PlayClick();
  void PlayClose();
  void PlaySelect();
  void Play(ButtonSound kind);

  // A listener that plays the sound, for a button's click listeners.
  Callback<void()> Listener(ButtonSound kind) {
    return [this, kind] { Play(kind); };
  }
  // Plays the sound on every click of the button; returns the listener's
  // handle in button.onClick (-1 when its list is full). The scene's buttons
  // go with the camera, so the listener never outlives this component.
  int Attach(UiButton& button, ButtonSound kind);

  void OnFirstEnable() override;

 private:
  AudioSource* SetUpEngineAudioSource(const AudioClip* clip);
  void PlayOn(AudioSource* source);
};

}  // namespace kestrio
