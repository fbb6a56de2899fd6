#pragma once
// The HUD's bridge to the interface click sounds on the main camera. The
// sound player arrives with the sound work; until it is in the tree the
// bridge finds nothing and every call is silent.
#include "platform/GameObject.h"

#if __has_include("presentation/UIButtonSound.h")
#include "presentation/UIButtonSound.h"
#define KESTRIO_HUD_HAS_BUTTON_SOUND 1
#else
#define KESTRIO_HUD_HAS_BUTTON_SOUND 0
#endif

namespace kestrio {

class UIButtonSound;
class UiButton;

UIButtonSound* HudFindButtonSound(GameObject& camera);
void HudPlaySelect(UIButtonSound* sound);
// Every tap of the button plays the click.
void HudAttachClick(UIButtonSound* sound, UiButton& button);

}  // namespace kestrio
