/*
 * Connects the settings page's widgets to the saved preferences, which live in the settings
 * manager. The switches go through SetSwitch, which moves the knob, sets the toggle and saves on a
 * change; the graphics buttons step a value and go through SaveGraphics. ShowSaved feeds the
 * stored values through the same switch handlers, so opening the page and pressing a switch share
 * one path. Attach must come before BindButtons, which reads the manager at once. A null settings
 * manager leaves the preferences untouched.
 */
#include "menu/MenuSettings.h"

#include "data/PPConstants.h"
#include "data/SettingsManager.h"
#include "menu/MenuManager.h"
#include "menu/MenuPanel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiToggle.h"
#include "platform/ui/UiTween.h"
#include "presentation/MenuMusic.h"
#include "services/AnalyticsManager.h"

namespace kestrio {

MenuSettings::MenuSettings() : termsLink(PPConstants::TermsLink), privacyLink(PPConstants::PrivacyLink) {}

void MenuSettings::BindButtons() {
  UIButtonSound* sounds = menu_->buttonSound;
  MenuManager* m = menu_;
  // The link is read when the button is pressed, so one replaced after binding is still the one
  // opened.
  menu::Bind(sounds, terms, [this] { OpenLink(termsLink); });
  menu::Bind(sounds, policy, [this] { OpenLink(privacyLink); });
  // The switch handlers ignore the value passed in and ask the toggle itself for its state.
  if (sound) sound->onChanged.Add([this](bool) { Sound(sound->isOn()); });
  if (music) music->onChanged.Add([this](bool) { Music(music->isOn()); });
  if (analytics) analytics->onChanged.Add([this](bool) { Analytics(analytics->isOn()); });
  if (ghost) ghost->onChanged.Add([this](bool) { Ghost(ghost->isOn()); });
  menu::Bind(sounds, qualityButton, [this] { NextQuality(); });
  menu::Bind(sounds, frameRateButton, [this] { NextFrameRate(); });
  menu::Bind(sounds, vsyncButton, [this] { ToggleVsync(); });
  // openControls is looked up at the press, so it may be set after the buttons are bound.
  menu::Bind(sounds, controlsButton, [m] {
    if (SettingsManager* s = m->game.settings; s && s->openControls) s->openControls();
  });
  menu::Bind(
      sounds, settingClose, [m] { m->popups.Settings(false); }, ButtonSound::Close);
}

// The values passed are the stored ones, so SetSwitch finds no difference and writes no save; the
// knobs, music and analytics are still brought into line.
void MenuSettings::ShowSaved() {
  if (SettingsManager* s = menu_->game.settings) {
    Sound(s->prefs.sound);
    Music(s->prefs.music);
    Analytics(s->prefs.analytics);
    Ghost(s->prefs.ghost);
    GraphicsStatUpdate();
  }
}

// The knob is found by name: a toggle object called "sound" needs a "soundKnob" under its
// transform. Without one nothing slides, but SetSwitch still sets the toggle and the preference.
void MenuSettings::SlideKnob(UiToggle* toggle, bool on) {
  if (!toggle) return;
  // The whole track takes the click; only its knob moves.
  const Transform* knob = toggle->gameObject().transform().Find(toggle->gameObject().name() + "Knob");
  UiRect* rect = knob ? knob->gameObject().GetComponent<UiRect>() : nullptr;
  if (!rect) return;
  const Vec2 p = rect->anchoredPosition();
  UiTween::AnchoredPosition(*rect, {on ? kKnobOn : kKnobOff, p.y}, kKnobSeconds);
}

// The pointer to member picks which preference to compare and write, so one body serves all four
// switches.
void MenuSettings::SetSwitch(UiToggle* toggle, bool on, bool SettingPrefs::*setting) {
  SlideKnob(toggle, on);
  if (toggle) toggle->SetIsOn(on);
  SettingsManager* s = menu_->game.settings;
  if (s && s->prefs.*setting != on) {
    s->prefs.*setting = on;
    s->Save();
  }
}

void MenuSettings::Sound(bool on) { SetSwitch(sound, on, &SettingPrefs::sound); }

void MenuSettings::Music(bool on) {
  SetSwitch(music, on, &SettingPrefs::music);
  if (menuMusic) menuMusic->SetOn(on);
}

void MenuSettings::Analytics(bool on) {
  SetSwitch(analytics, on, &SettingPrefs::analytics);
  // Comes after SetSwitch, so the new preference is already stored when collection is refreshed.
  if (AnalyticsManager* a = menu_->services.analytics) a->RefreshCollection();
}

void MenuSettings::Ghost(bool on) { SetSwitch(ghost, on, &SettingPrefs::ghost); }

void MenuSettings::NextQuality() {
  SettingsManager* s = menu_->game.settings;
  if (!s) return;
  // Steps up by one and wraps from high, or anything above it, back to low.
  s->prefs.quality = s->Quality() >= SettingsManager::kQualityHigh ? SettingsManager::kQualityLow : s->Quality() + 1;
  SaveGraphics(*s);
}

void MenuSettings::NextFrameRate() {
  SettingsManager* s = menu_->game.settings;
  if (!s) return;
  int& cap = s->prefs.frameRateCap;
  // The cycle is -1 (automatic), 30, 60, 0 (no limit), then -1 again. Any other positive cap, such
  // as 45, also goes to -1.
  cap = cap < 0 ? 30 : cap == 30 ? 60 : cap == 60 ? 0 : -1;
  SaveGraphics(*s);
}

void MenuSettings::ToggleVsync() {
  SettingsManager* s = menu_->game.settings;
  if (!s) return;
  s->prefs.vsync = !s->prefs.vsync;
  SaveGraphics(*s);
}

void MenuSettings::SaveGraphics(SettingsManager& s) {
  s.Save();
  s.ApplyGraphics(menu_->engine().device());
  GraphicsStatUpdate();
}

void MenuSettings::GraphicsStatUpdate() {
  const SettingsManager* s = menu_->game.settings;
  if (!s) return;
  static constexpr const char* kQuality[] = {"LOW", "MEDIUM", "HIGH"};
  // Quality() indexes the three names directly, so it must stay within 0 to 2; a new level needs a
  // name here.
  if (qualityText) qualityText->SetText(kQuality[s->Quality()]);
  const int cap = s->prefs.frameRateCap;
  if (frameRateText) frameRateText->SetText(cap < 0 ? "AUTO" : cap == 30 ? "30" : cap == 60 ? "60" : "NO LIMIT");
  if (vsyncText) vsyncText->SetText(s->prefs.vsync ? "ON" : "OFF");
}

void MenuSettings::OpenLink(const std::string& url) { menu_->engine().OpenURL(url); }

}  // namespace kestrio
