#pragma once
// What the menu's panels share: showing a widget that may be missing, and
// binding a button to its action and its click sound, asking for an advert.
#include "platform/Engine.h"
#include "platform/ui/UiButton.h"
#include "presentation/UIButtonSound.h"
#include "services/AdsManager.h"

namespace kestrio {

class MenuManager;

namespace menu {

inline void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
template <class C>
void ShowOf(C* c, bool on) {
  if (c) c->gameObject().SetActive(on);
}

// A panel's button gets its action first, then its sound.
template <class F>
void Bind(UIButtonSound* sounds, UiButton* b, F fn, ButtonSound kind = ButtonSound::Click) {
  if (!b) return;
  b->onClick.Add(fn);
  if (sounds) sounds->Attach(*b, kind);
}

// Asks for a rewarded advert; its outcome comes back to the menu's RewardResult.
inline void RequestAdvert(AdsManager* ads, Enums::RewardedAds kind) {
  if (!ads) return;
  ads->rewarded = kind;
  ads->RewardedShow();
}

}  // namespace menu
}  // namespace kestrio
