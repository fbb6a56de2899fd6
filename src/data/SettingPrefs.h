#pragma once
// The player's settings, saved whole under "prefs".
#include "data/KeyBindings.h"

namespace kestrio {

struct SettingPrefs {
  float sensitivity = 0.5f;  // kept for the settings screen; the race has its own
  bool music = true;
  bool sound = true;
  bool analytics = true;  // race starts and results go to the local analytics log (with consent)
  // Graphics. Quality: 0 low, 1 medium, 2 high (multisampling by level);
  // -1 until chosen: the first start in a window picks it for the renderer it got.
  int quality = -1;
  int frameRateCap = -1;  // 30, 60 or 0 (unlimited); -1 follows the device (30 with little memory, else 60)
  bool vsync = true;
  // The desktop window: full screen, and the size it was left at (0: the default).
  bool fullscreen = false;
  int windowWidth = 0, windowHeight = 0;
  KeyBindings keys;  // the race's keys
  bool ghost = true;  // the best run rides along; saves from before it read as on

  template <class V>
  void Visit(V& v) {
    v("sensitivity", sensitivity);
    v("music", music);
    v("sound", sound);
    v("analytics", analytics);
    v("quality", quality);
    v("frameRateCap", frameRateCap);
    v("vsync", vsync);
    v("fullscreen", fullscreen);
    v("windowWidth", windowWidth);
    v("windowHeight", windowHeight);
    v("keys", keys);
    v("ghost", ghost);
  }
};

}  // namespace kestrio
