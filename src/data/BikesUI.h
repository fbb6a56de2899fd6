#pragma once
// One bike's display entry, configured from the catalogue (not saved).
// Pictures are sprite asset names.
#include <string>

namespace kestrio {

struct BikesUI {
  std::string name;          // text asset path of the bike's BikeData
  std::string dispName;      // display name; the model is "Bikes/" + dispName
  std::string icon;          // carousel thumbnail
  std::string sprite;        // garage picture
  std::string curSprite;     // garage picture, selected
  std::string unlockSprite;  // bought / upgraded / unlocked / rented popups

  template <class V>
  void Visit(V& v) {
    v("name", name);
    v("dispName", dispName);
    v("icon", icon);
    v("sprite", sprite);
    v("curSprite", curSprite);
    v("unlockSprite", unlockSprite);
  }
};

}  // namespace kestrio
