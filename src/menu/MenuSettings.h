#pragma once
// The settings page (a popup): sound, music, analytics and ghost switches, the
// graphics choices, the Controls card's button and the two links. Its
// up/down state is MenuPopups'.
#include <string>

#include "platform/Engine.h"

namespace kestrio {

struct SettingPrefs;

class MenuManager;
class MenuMusic;
class SettingsManager;
class UiButton;
class UiLayer;
class UiRect;
class UiText;
class UiToggle;

class MenuSettings {
 public:
  static constexpr float kKnobOn = 170, kKnobOff = 60;  // the knob's x on its switch's track
  static constexpr float kKnobSeconds = 0.4f;

  UiLayer* canvasSetting = nullptr;
  UiRect* settingPanel = nullptr;
  UiButton* settingClose = nullptr;
  UiToggle* sound = nullptr;
  UiToggle* music = nullptr;
  UiToggle* analytics = nullptr;  // keep race starts and results in the local analytics log
  UiToggle* ghost = nullptr;      // the best run rides along in a race
  // Graphics: each press steps to the next choice.
  UiButton* qualityButton = nullptr;
  UiText* qualityText = nullptr;
  UiButton* frameRateButton = nullptr;
  UiText* frameRateText = nullptr;
  UiButton* vsyncButton = nullptr;
  UiText* vsyncText = nullptr;
  UiButton* controlsButton = nullptr;  // opens the Controls card
  UiButton* terms = nullptr;
  UiButton* policy = nullptr;

  // The menu's music (on the main camera); Music() sets its volume.
  MenuMusic* menuMusic = nullptr;
  // The links the page opens (settings of the build; the scene may replace them).
  std::string termsLink, privacyLink;

  MenuSettings();

  template <class V>
  void VisitWidgets(V& v) {
    v("canvasSetting", canvasSetting);
    v("settingPanel", settingPanel);
    v("settingClose", settingClose);
    v("sound", sound);
    v("music", music);
    v("analytics", analytics);
    v("ghost", ghost);
    v("qualityButton", qualityButton);
    v("qualityText", qualityText);
    v("frameRateButton", frameRateButton);
    v("frameRateText", frameRateText);
    v("vsyncButton", vsyncButton);
    v("vsyncText", vsyncText);
    v("controlsButton", controlsButton);
    v("terms", terms);
    v("policy", policy);
  }

  void Attach(MenuManager& menu) { menu_ = &menu; }
  void BindButtons();
  // The switches and choices as saved.
  void ShowSaved();

  void Sound(bool on);
  void Music(bool on);
  void Analytics(bool on);
  void Ghost(bool on);  // from the next race
  // Low, medium, high: the scenery from the next race, multisampling from the next start.
  void NextQuality();
  // Automatic, 30, 60, unlimited frames a second (at once).
  void NextFrameRate();
  // Waiting for the display's refresh, on or off (at once).
  void ToggleVsync();
  void GraphicsStatUpdate();
  // Web links only (the engine logs the refusal of anything else).
  void OpenLink(const std::string& url);

 private:
  void SlideKnob(UiToggle* toggle, bool on);
  // A switch: its knob slides, it shows `on`, and the setting is saved when it changed.
  void SetSwitch(UiToggle* toggle, bool on, bool SettingPrefs::*setting);
  // A graphics choice changed: saved, applied at once, shown.
  void SaveGraphics(SettingsManager& s);

  MenuManager* menu_ = nullptr;
};

}  // namespace kestrio
