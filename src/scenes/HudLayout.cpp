#include "scenes/HudLayout.h"

#include <string>

#include "hud/HUDManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiText.h"

namespace kestrio {

namespace {

// Points the HUD field named in the layout at the widget just built.
bool Bind(HUDManager& h, const std::string& n, GameObject& o) {
  auto rect = [&] { return o.GetComponent<UiRect>(); };
  auto image = [&] { return o.GetComponent<UiImage>(); };
  auto text = [&] { return o.GetComponent<UiText>(); };
  auto button = [&] { return o.GetComponent<UiButton>(); };
  auto layer = [&] { return o.GetComponent<UiLayer>(); };
#define KESTRIO_OBJ(f) if (n == #f) { h.f = &o; return true; }
#define KESTRIO_RECT(f) if (n == #f) { h.f = rect(); return true; }
#define KESTRIO_IMAGE(f) if (n == #f) { h.f = image(); return true; }
#define KESTRIO_TEXT(f) if (n == #f) { h.f = text(); return true; }
#define KESTRIO_BUTTON(f) if (n == #f) { h.f = button(); return true; }
#define KESTRIO_POPUP(f) \
  if (n == #f) { h.f.panel = layer(); return true; } \
  if (n == #f ".box") { h.f.box = rect(); return true; }
  KESTRIO_OBJ(hUD) KESTRIO_OBJ(_pause) KESTRIO_OBJ(clockObject) KESTRIO_OBJ(distObject) KESTRIO_OBJ(scoreboard)
  KESTRIO_OBJ(canvasOvertake) KESTRIO_OBJ(highlight) KESTRIO_OBJ(hint) KESTRIO_OBJ(accTG) KESTRIO_OBJ(tilt)
  KESTRIO_OBJ(brkTG) KESTRIO_OBJ(clkTG) KESTRIO_OBJ(steerButtons)
  if (n == "rtnBG") { h.rtnBG = &o; h.rtnHint.object = &o; return true; }
  if (n == "rtnTG") { h.rtnTG = &o; h.rtnHint.second = &o; return true; }
  if (n == "objective") { h.objective.object = &o; h.objectiveRect = rect(); return true; }
  if (n == "comboObject") { h.comboObject.object = &o; return true; }
  KESTRIO_RECT(missionObject) KESTRIO_RECT(checkpointObject) KESTRIO_RECT(fillSlider) KESTRIO_RECT(checkpoint)
  KESTRIO_RECT(pos) KESTRIO_RECT(overtakeGO)
  KESTRIO_IMAGE(fillImage) KESTRIO_IMAGE(clockIcon) KESTRIO_IMAGE(distIcon) KESTRIO_IMAGE(combofill)
  KESTRIO_IMAGE(status) KESTRIO_IMAGE(nextIcon) KESTRIO_IMAGE(retryIcon) KESTRIO_IMAGE(pauseRetryIcon)
  KESTRIO_IMAGE(adsFill) KESTRIO_IMAGE(bikeSprite) KESTRIO_IMAGE(headerBG) KESTRIO_IMAGE(curBikeSprite)
  KESTRIO_IMAGE(currentBG)
  if (n == "clockFill") { h.clockFill.widget = image(); return true; }
  if (n == "distFill") { h.distFill.widget = image(); return true; }
  if (n == "crashScreen") { h.crashScreen.widget = image(); return true; }
  KESTRIO_TEXT(objectiveText) KESTRIO_TEXT(missionText) KESTRIO_TEXT(combo) KESTRIO_TEXT(_highscore)
  KESTRIO_TEXT(_currentscore) KESTRIO_TEXT(missionScore) KESTRIO_TEXT(dist) KESTRIO_TEXT(distReward)
  KESTRIO_TEXT(overtake) KESTRIO_TEXT(overtakeReward) KESTRIO_TEXT(high) KESTRIO_TEXT(highspeedReward)
  KESTRIO_TEXT(missionStatic) KESTRIO_TEXT(mission) KESTRIO_TEXT(missionReward) KESTRIO_TEXT(reward)
  KESTRIO_TEXT(_retryText) KESTRIO_TEXT(disableText) KESTRIO_TEXT(curReward) KESTRIO_TEXT(newReward)
  KESTRIO_TEXT(pauseRetryText) KESTRIO_TEXT(bikeName) KESTRIO_TEXT(header) KESTRIO_TEXT(curBikeName)
  KESTRIO_TEXT(currentPowerText) KESTRIO_TEXT(neededPowerText) KESTRIO_TEXT(powerStat) KESTRIO_TEXT(balance)
  if (n == "_rentText") { h._rentText = text(); h.rentText.object = &o; return true; }
  if (n == "time") { h.time.widget = text(); return true; }
  if (n == "distRem") { h.distRem.widget = text(); return true; }
  if (n == "distance") { h.distance.widget = text(); return true; }
  if (n == "speed") { h.speed.widget = text(); return true; }
  if (n == "timeCounter") { h.timeCounter.widget = text(); h.timeCounterText = text(); return true; }
  KESTRIO_BUTTON(home) KESTRIO_BUTTON(retry) KESTRIO_BUTTON(xDouble) KESTRIO_BUTTON(next)
  KESTRIO_BUTTON(pauseButton) KESTRIO_BUTTON(pauseContinue) KESTRIO_BUTTON(pauseHome) KESTRIO_BUTTON(pauseRetry)
  KESTRIO_BUTTON(adsYes) KESTRIO_BUTTON(adsNo) KESTRIO_BUTTON(buy) KESTRIO_BUTTON(ok) KESTRIO_BUTTON(popHome)
  KESTRIO_BUTTON(popPlay) KESTRIO_BUTTON(accelerator) KESTRIO_BUTTON(brake) KESTRIO_BUTTON(leftButton)
  KESTRIO_BUTTON(rightButton) KESTRIO_BUTTON(endlessButton) KESTRIO_BUTTON(level100Home)
  if (n == "popFail") { h.popFail.object = &o; h.popFailButton = button(); return true; }
  if (n == "popClose") { h.popClose.object = &o; h.popCloseButton = button(); return true; }
  KESTRIO_POPUP(gameOver) KESTRIO_POPUP(rewardPopup) KESTRIO_POPUP(_level100) KESTRIO_POPUP(pauseMenu)
  KESTRIO_POPUP(noInternet) KESTRIO_POPUP(unlockBike) KESTRIO_POPUP(powerPopup)
  if (n == "ads") { h.ads.panel = layer(); h.adsAlpha.layer = layer(); return true; }
  if (n == "ads.box") { h.ads.box = rect(); return true; }
#undef KESTRIO_OBJ
#undef KESTRIO_RECT
#undef KESTRIO_IMAGE
#undef KESTRIO_TEXT
#undef KESTRIO_BUTTON
#undef KESTRIO_POPUP
  return false;
}

bool BindSprite(HUDManager& h, const std::string& n, const UiSprite* s) {
#define KESTRIO_SPRITE(f) if (n == #f) { h.f = s; return true; }
  KESTRIO_SPRITE(clockNormal) KESTRIO_SPRITE(clockWarning) KESTRIO_SPRITE(clockDanger) KESTRIO_SPRITE(distNormal)
  KESTRIO_SPRITE(distWarning) KESTRIO_SPRITE(distDanger) KESTRIO_SPRITE(checkpointComplete)
  KESTRIO_SPRITE(checkpointLast) KESTRIO_SPRITE(checkpointLastComplete) KESTRIO_SPRITE(success)
  KESTRIO_SPRITE(failed) KESTRIO_SPRITE(disable) KESTRIO_SPRITE(disabledIcon) KESTRIO_SPRITE(disabledRetry)
  KESTRIO_SPRITE(needed) KESTRIO_SPRITE(recommended) KESTRIO_SPRITE(neededHeader) KESTRIO_SPRITE(recommendedHeader)
  KESTRIO_SPRITE(warning)
#undef KESTRIO_SPRITE
  return false;
}

// Binds every widget whose name is a HUD field; the others are decoration.
void BindTree(HUDManager& h, GameObject& o) {
  Bind(h, o.name(), o);
  for (Transform* c : o.transform().children()) BindTree(h, c->gameObject());
}

UiCanvas* Finish(const UiLayout& layout, HUDManager& hud, Enums::SteeringType steering) {
  if (!layout) return nullptr;
  if (!layout.error.empty()) log::Warn("HUD layout: " + layout.error);
  for (auto [name, colour] : {std::pair{"normalColor", &hud.normalColor}, std::pair{"warningColor", &hud.warningColor},
                              std::pair{"dangerColor", &hud.dangerColor}, std::pair{"disableColor", &hud.disableColor}}) {
    const std::string hex = layout.Setting(name);
    if (!hex.empty() && !ParseUiColor(hex, *colour)) log::Warn(std::string("HUD layout: bad colour ") + name);
  }
  for (const auto& [key, value] : layout.settings) {
    if (key.rfind("sprite:", 0) != 0) continue;
    if (!BindSprite(hud, key.substr(7), UiSpriteNamed(value))) log::Warn("HUD layout: no sprite field named " + key);
  }
  BindTree(hud, *layout.root);
  // The steering guide speaks of the controls this race uses.
  if (steering == Enums::SteeringType::Button && hud.tilt)
    if (UiText* t = hud.tilt->GetComponentInChildren<UiText>()) t->SetText(layout.Setting("tiltButtons", t->text()));
  return layout.root->GetComponent<UiCanvas>();
}

}  // namespace

UiCanvas* BuildHudLayoutFrom(Engine& engine, HUDManager& hud, Enums::SteeringType steering, std::string_view text) {
  return Finish(BuildUiLayoutFromText(engine, text), hud, steering);
}

UiCanvas* BuildHudLayout(Engine& engine, HUDManager& hud, Enums::SteeringType steering) {
  return Finish(BuildUiLayout(engine, "hud/layout.json"), hud, steering);
}

}  // namespace kestrio
