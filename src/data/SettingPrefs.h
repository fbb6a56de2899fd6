#pragma once
// The player's settings, saved whole under "prefs".

namespace kestrio {

struct SettingPrefs {
  float sensitivity = 0.5f;  // kept for the settings screen; the race has its own
  bool music = true;
  bool sound = true;
  bool analytics = true;  // race starts and results go to the local analytics log (with consent)

  template <class V>
  void Visit(V& v) {
    v("sensitivity", sensitivity);
    v("music", music);
    v("sound", sound);
    v("analytics", analytics);
  }
};

}  // namespace kestrio
