#include "scenes/HudLayout.h"

#include <nlohmann/json.hpp>

#include <string>

#include "hud/HUDManager.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiFont.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiText.h"

namespace kestrio {

namespace {

using nlohmann::json;

Vec2 V2(const json& j, const char* key, Vec2 fallback) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() < 2) return fallback;
  return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

Color Col(const json& j, const char* key, Color fallback) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() < 3) return fallback;
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
          it->size() > 3 ? (*it)[3].get<float>() : 1.0f};
}

const UiSprite* Sprite(const json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return nullptr;
  return UiSpriteNamed(it->get<std::string>());
}

UiHAlign HAlign(const std::string& s) {
  return s == "left" ? UiHAlign::Left : (s == "right" ? UiHAlign::Right : UiHAlign::Center);
}
UiVAlign VAlign(const std::string& s) {
  return s == "top" ? UiVAlign::Top : (s == "bottom" ? UiVAlign::Bottom : UiVAlign::Middle);
}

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

struct Builder {
  Engine& engine;
  HUDManager& hud;
  Enums::SteeringType steering;

  void Node(const json& j, GameObject* parent) {
    UiRect& r = CreateUiObject(engine, j.value("name", std::string("Widget")), parent);
    GameObject& o = r.gameObject();
    if (j.value("stretch", false)) {
      r.Stretch();
    } else {
      const Vec2 a = V2(j, "a", {0.5f, 0.5f});
      r.SetAnchors(a, a);
      r.pivot = V2(j, "p", a);
      r.size = V2(j, "size", {100, 100});
      r.SetAnchoredPosition(V2(j, "pos", {0, 0}));
    }
    if (auto it = j.find("layer"); it != j.end()) {
      UiLayer& l = o.AddComponent<UiLayer>();
      l.alpha = it->value("alpha", 1.0f);
      l.blocksTouches = it->value("blocks", false);
      if (it->contains("sort")) l.SetSortOrder((*it)["sort"].get<int>());
    }
    if (auto it = j.find("image"); it != j.end()) Image(*it, o, j.contains("button"));
    if (auto it = j.find("text"); it != j.end()) Text(*it, o);
    if (j.contains("button")) o.AddComponent<UiButton>();
    if (auto it = j.find("children"); it != j.end())
      for (const json& c : *it) Node(c, &o);
    if (auto it = j.find("bind"); it != j.end() && !Bind(hud, it->get<std::string>(), o))
      log::Warn("HUD layout: no field named " + it->get<std::string>());
    if (!j.value("active", true)) o.SetActive(false);
  }

  void Image(const json& j, GameObject& o, bool isButton) {
    UiImage& img = o.AddComponent<UiImage>(Sprite(j, "sprite"));
    img.color = Col(j, "color", {1, 1, 1, 1});
    img.touchTarget = j.value("touch", isButton);
    img.preserveAspect = j.value("aspect", false);
    img.sliceScale = j.value("sliceScale", 1.0f);
    const std::string type = j.value("type", std::string("simple"));
    if (type == "sliced") img.type = UiImageType::Sliced;
    if (type == "filled") {
      const std::string fill = j.value("fill", std::string("horizontal"));
      const std::string origin = j.value("origin", std::string(fill == "vertical" ? "bottom" : "left"));
      const UiFillMethod m =
          fill == "radial" ? UiFillMethod::Radial360 : (fill == "vertical" ? UiFillMethod::Vertical : UiFillMethod::Horizontal);
      const UiFillOrigin so = origin == "right"    ? UiFillOrigin::Right
                              : origin == "top"    ? UiFillOrigin::Top
                              : origin == "bottom" ? UiFillOrigin::Bottom
                                                   : UiFillOrigin::Left;
      img.SetFill(m, so, j.value("amount", 1.0f));
    }
  }

  void Text(const json& j, GameObject& o) {
    UiText& t = o.AddComponent<UiText>();
    std::string value = j.value("value", std::string());
    if (steering == Enums::SteeringType::Button && j.contains("valueButtons")) value = j["valueButtons"].get<std::string>();
    t.SetText(value);
    t.fontSize = j.value("size", 36.0f);
    t.color = Col(j, "color", {1, 1, 1, 1});
    t.SetAlignment(HAlign(j.value("align", std::string("center"))), VAlign(j.value("valign", std::string("middle"))));
    t.wrap = j.value("wrap", false);
    if (j.value("font", std::string()) == "regular") t.font = UiFont::Regular();
  }
};

}  // namespace

UiCanvas* BuildHudLayoutFrom(Engine& engine, HUDManager& hud, Enums::SteeringType steering, std::string_view text) {
  json layout = json::parse(text, nullptr, false);
  if (layout.is_discarded() || !layout.is_object()) {
    log::Error("HUD layout: not valid JSON");
    return nullptr;
  }
  try {
    UiCanvas& canvas = CreateUiCanvas(engine, "HUDCanvas", layout.value("match", 0.5f), layout.value("sortOrder", 0));
    canvas.referenceResolution = V2(layout, "referenceResolution", {1920, 1080});
    if (auto it = layout.find("colors"); it != layout.end()) {
      hud.normalColor = Col(*it, "normalColor", hud.normalColor);
      hud.warningColor = Col(*it, "warningColor", hud.warningColor);
      hud.dangerColor = Col(*it, "dangerColor", hud.dangerColor);
      hud.disableColor = Col(*it, "disableColor", hud.disableColor);
    }
    if (auto it = layout.find("sprites"); it != layout.end() && it->is_object())
      for (auto& [name, value] : it->items())
        if (value.is_string() && !BindSprite(hud, name, UiSpriteNamed(value.get<std::string>())))
          log::Warn("HUD layout: no sprite field named " + name);
    Builder b{engine, hud, steering};
    if (auto it = layout.find("children"); it != layout.end())
      for (const json& c : *it) b.Node(c, &canvas.gameObject());
    return &canvas;
  } catch (const json::exception& e) {
    // A value of the wrong type in the asset: the HUD runs with what was built.
    log::Error(std::string("HUD layout: ") + e.what());
    return nullptr;
  }
}

UiCanvas* BuildHudLayout(Engine& engine, HUDManager& hud, Enums::SteeringType steering) {
  const auto text = assets::LoadText("hud/layout.json");
  if (!text) {
    log::Error("HUD layout: hud/layout.json not found");
    return nullptr;
  }
  return BuildHudLayoutFrom(engine, hud, steering, *text);
}

}  // namespace kestrio
