#pragma once
// The menu's music: one looping source that plays while the music setting is
// on and stops when the player turns it off (the settings popup may change it
// at any time, so the flag is followed every frame).
#include "platform/Engine.h"

namespace kestrio {

class AudioClip;
class AudioSource;

class MenuMusic : public ComponentOf<MenuMusic> {
 public:
  const AudioClip* musicClip = nullptr;
  float volume = 0.6f;  // the music's level in the mix when the switch is on
  bool on = true;

  AudioSource* m_Music = nullptr;

  bool Playing() const;
  // The menu's music switch: full volume when on, silent at once when off.
  void SetOn(bool on);

  void OnFirstEnable() override;
  void OnFrame() override;
};

}  // namespace kestrio
