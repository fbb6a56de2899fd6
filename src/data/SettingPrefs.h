#pragma once
// The player's settings, saved whole under "prefs".

namespace kestrio {

struct SettingPrefs {
  float sensitivity = 0.5f;  // kept for the settings screen; the race has its own
  bool music = true;
  bool sound = true;

  template <class V>
  void Visit(V& v) {
    v("sensitivity", sensitivity);
    v("music", music);
    v("sound", sound);
  }
};

}  // namespace kestrio
