// The race popups: a bike unlocked, the bike's power against the next
// mission's, and the near-miss marks that fly up from a close pass.
#include "data/BaseManager.h"
#include "hud/HUDManager.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTween.h"

namespace kestrio {

void HUDManager::UnlockPopup(bool show) {
  if (show) SlideIn(unlockBike, {}, 1);
  else SlideOut(unlockBike);
}

void HUDManager::PowerPopup(bool show) {
  if (!show) {
    SlideOut(powerPopup);
    return;
  }
  if (const BaseManager* base = game.base) HudWriteNumber(balance, base->stats.reward, nullptr);
  SlideIn(powerPopup);
}

void HUDManager::OvertakePopup(float side) {
  ++overtakePopups;
  if (!overtakeGO) return;
  // A copy of the template: one made at the start when free, else a new clone
  // (destroyed when its flight ends).
  GameObject* mark = nullptr;
  bool spare = false;
  for (GameObject* m : markPool_)
    if (m && !m->activeSelf()) {
      mark = m;
      spare = true;
      break;
    }
  if (!mark) mark = &MakeMark();
  mark->transform().SetLocalScale(Vec3(1, 1, 1));
  UiRect* rect = mark->GetComponent<UiRect>();
  if (!rect) return;
  rect->SetAnchoredPosition({side > 0 ? 360.0f : -360.0f, 100.0f});
  UiImage* img = mark->GetComponentInChildren<UiImage>();
  UiText* txt = mark->GetComponentInChildren<UiText>();
  // A reused mark starts as opaque as the template.
  if (const UiImage* t = overtakeGO->gameObject().GetComponentInChildren<UiImage>(); img && t) img->color.a = t->color.a;
  if (const UiText* t = overtakeGO->gameObject().GetComponentInChildren<UiText>(); txt && t) txt->color.a = t->color.a;
  mark->SetActive(true);
  ++liveMarks;
  if (img) UiTween::Alpha(*img, 0, 2);
  if (txt) UiTween::Alpha(*txt, 0, 2);
  UiTween::AnchoredY(*rect, 560, 1).SetEase(Ease::Linear).OnComplete([this, mark, spare] {
    --liveMarks;
    engine().tweens().KillTarget(&mark->transform());
    if (UiImage* i = mark->GetComponentInChildren<UiImage>()) engine().tweens().KillTarget(&i->color);
    if (UiText* t = mark->GetComponentInChildren<UiText>()) engine().tweens().KillTarget(&t->color);
    if (spare) mark->SetActive(false);
    else engine().Destroy(*mark);
  });
}

GameObject& HUDManager::MakeMark() {
  GameObject* parent = canvasOvertake;
  if (!parent && overtakeGO->transform().parent()) parent = &overtakeGO->transform().parent()->gameObject();
  GameObject& mark = engine().Instantiate(overtakeGO->gameObject(), parent);
  mark.SetActive(false);
  return mark;
}

}  // namespace kestrio
