#pragma once
// Which keys ride: each race action has its keys, saved by name with the
// settings. No key is on two actions; a save without them rides the defaults.
#include <array>
#include <string>
#include <vector>

#include "platform/Input.h"

namespace kestrio {

enum class RaceAction : int { Accelerate, Brake, Left, Right, Count };

struct KeyBindings {
  std::vector<std::string> accelerate{"Up", "W"};
  std::vector<std::string> brake{"Down", "S", "Space"};
  std::vector<std::string> left{"Left", "A"};
  std::vector<std::string> right{"Right", "D"};

  std::vector<std::string>& of(RaceAction a);
  const std::vector<std::string>& of(RaceAction a) const;
  bool Held(const Input& in, RaceAction a) const;
  // "Up / W"
  std::string Names(RaceAction a) const;
  // Makes key the action's first key. The action that had it takes the
  // replaced key instead, so every action keeps a key and none shares one.
  // False for a key the menus need (Enter, Escape, P, Tab, F-keys, ...).
  bool Bind(RaceAction a, Key key);
  // Unknown names and a key on a second action dropped; an action left
  // without a key brings the defaults back whole.
  void Clean();
  static bool Bindable(Key key);

  template <class V>
  void Visit(V& v) {
    v("accelerate", accelerate);
    v("brake", brake);
    v("left", left);
    v("right", right);
  }
  bool operator==(const KeyBindings&) const = default;
};

// The key of a name KeyName gives; false for any other name.
bool KeyNamed(std::string_view name, Key& out);
const char* RaceActionName(RaceAction a);

}  // namespace kestrio
