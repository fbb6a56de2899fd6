#pragma once
// The player's settings and the device set-up made once per run.
#include <functional>
#include <string_view>

#include "data/SettingPrefs.h"
#include "platform/Engine.h"

namespace kestrio {

class SettingsManager : public ComponentOf<SettingsManager>, public SingleInstance<SettingsManager> {
 public:
  static constexpr const char* kKey = "prefs";
  static constexpr int kLowMemoryMB = 2048;  // at or below this the game runs at 30 fps
  static constexpr int kQualityLevel = 1;

  SettingPrefs prefs;
  // Opens the Controls card; set by the run that has one (the settings and
  // the pause menu's buttons call it).
  std::function<void()> openControls;

  // Writes prefs under "prefs" and commits.
  void Save();
  // Orientation, sleep, quality and frame rate: the defaults of a player who has not chosen.
  static void SetUpDevice(DeviceState& device);
  // The saved graphics settings over that set-up: quality level and frame cap.
  void ApplyGraphics(DeviceState& device) const;
  // SetUpDevice, then the player's own choices of the running settings on top.
  static void SetUpDeviceKeepingChoices(DeviceState& device);
  // The quality in force: the saved one, or the default level while none is chosen.
  int Quality() const;
  // What a renderer can carry: a software rasteriser (llvmpipe and the like)
  // pays for every sample and misses the frame rate above Low.
  static int QualityForRenderer(std::string_view renderer);
  // A first start's choice from the renderer, stored as the player's own.
  // True when it was not chosen before.
  bool ChooseQualityFor(std::string_view renderer);
  // 30 frames a second on a machine with little memory, else 60.
  static int DefaultFrameRate(const DeviceState& device);
  // Multisampling by quality level: none at low, where a software rasteriser
  // pays for every sample of every pixel and the resolve on top; 2 at medium, 4 at high.
  static int MsaaSamples(int quality);
  // The 3D scene's resolution against the window's. Full size at every level
  // for now: under the software rasteriser the stretch to the window costs
  // more than the pixels a three-quarter scene saves (the low-quality race
  // frame went from 3.0 to 3.8-4.1 ms). The one place to turn it on.
  static float ResolutionScale(int quality);
  static constexpr int kQualityUnset = -1, kQualityLow = 0, kQualityHigh = 2;

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnDestroyed() override;

 private:
  bool duplicate_ = false;
};

}  // namespace kestrio
