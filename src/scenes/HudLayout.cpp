/*
 * Builds the race HUD's widgets and connects them to the HUDManager. Both entry points pass their
 * layout to Finish, which applies colours, then sprites, then widget pointers, and last rewords
 * the steering guide through one of the HUD's widget fields, so that step has to follow the
 * binding. Bad settings and missing widgets are only logged; without a layout Finish returns null
 * before touching the HUD.
 */
#include "scenes/HudLayout.h"

#include <string>
#include <vector>

#include "hud/HUDManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiText.h"

namespace kestrio {

namespace {

constexpr std::string_view kSpritePrefix = "sprite:";

// Each sprite field takes the picture its "sprite:<name>" setting names.
struct SpriteBinder {
  const UiLayout& layout;
  // Every field name visited, kept so that Finish can report sprite settings that match none of
  // them.
  std::vector<std::string> names;
  void operator()(std::string_view name, const UiSprite*& field) {
    names.emplace_back(name);
    const std::string value = layout.Setting(std::string(kSpritePrefix) + std::string(name));
    // An absent or empty setting clears the field, so a sprite set earlier does not survive.
    field = value.empty() ? nullptr : UiSpriteNamed(value);
  }
};

std::string Joined(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
  return s;
}

UiCanvas* Finish(const UiLayout& layout, HUDManager& hud, Enums::SteeringType steering) {
  if (!layout) return nullptr;
  if (!layout.error.empty()) log::Warn("HUD layout: " + layout.error);
  // Pairs each setting name with the colour it overwrites; an empty setting leaves that colour as
  // it was.
  for (auto [name, colour] : {std::pair{"normalColor", &hud.normalColor}, std::pair{"warningColor", &hud.warningColor},
                              std::pair{"dangerColor", &hud.dangerColor}, std::pair{"disableColor", &hud.disableColor}}) {
    const std::string hex = layout.Setting(name);
    if (!hex.empty() && !ParseUiColor(hex, *colour)) log::Warn(std::string("HUD layout: bad colour ") + name);
  }
  SpriteBinder sprites{layout, {}};
  hud.VisitSprites(sprites);
  for (const auto& [key, value] : layout.settings) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (key.rfind(kSpritePrefix, 0) != 0) continue;
    // The key "sprite:abc" leaves "abc", the form in which the binder stored its names.
    const std::string field = key.substr(kSpritePrefix.size());
    bool known = false;
    for (const std::string& n : sprites.names) known = known || n == field;
    if (!known) log::Warn("HUD layout: no sprite field named " + key);
  }
  const std::vector<std::string> missing = hud.BindWidgets(*layout.root);
  if (!missing.empty()) log::Warn("HUD layout lacks " + Joined(missing));
  // The steering guide speaks of the controls this race uses.
  if (GameObject* tilt = hud.tutorial.tilt; tilt && steering == Enums::SteeringType::Button)
    if (UiText* t = tilt->GetComponentInChildren<UiText>()) t->SetText(layout.Setting("tiltButtons", t->text()));
  return layout.root->GetComponent<UiCanvas>();
}

}  // namespace

UiCanvas* BuildHudLayoutFrom(Engine& engine, HUDManager& hud, Enums::SteeringType steering, std::string_view text) {
  return Finish(BuildUiLayoutFromText(engine, text), hud, steering);
}

UiCanvas* BuildHudLayout(Engine& engine, HUDManager& hud, Enums::SteeringType steering) {
  return Finish(BuildUiLayout(engine, kHudLayout), hud, steering);
}

}  // namespace kestrio
