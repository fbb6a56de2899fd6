/*
 * Looks up, rebinds and repairs the keys of the race actions, which are stored as names and turned
 * into key codes when needed. of() maps an action to its list, and the other methods reach the
 * lists through it. Bind() and Clean() both keep a name from sitting on two actions, and both rely
 * on Bindable().
 */
#include "data/KeyBindings.h"

#include <algorithm>

namespace kestrio {

// Linear search through the key codes below Count; out is left untouched when no name matches.
bool KeyNamed(std::string_view name, Key& out) {
  for (int i = 0; i < static_cast<int>(Key::Count); ++i)
    if (KeyName(static_cast<Key>(i)) == name) {
      out = static_cast<Key>(i);
      return true;
    }
  return false;
}

const char* RaceActionName(RaceAction a) {
  switch (a) {
    case RaceAction::Accelerate: return "Accelerate";
    case RaceAction::Brake: return "Brake";
    case RaceAction::Left: return "Steer left";
    case RaceAction::Right: return "Steer right";
    default: return "?";
  }
}

std::vector<std::string>& KeyBindings::of(RaceAction a) {
  switch (a) {
    case RaceAction::Brake: return brake;
    case RaceAction::Left: return left;
    case RaceAction::Right: return right;
    default: return accelerate;
  }
}

const std::vector<std::string>& KeyBindings::of(RaceAction a) const { return const_cast<KeyBindings*>(this)->of(a); }

// One held key is enough. A name that KeyNamed() does not know is skipped, so lists not yet
// cleaned do no harm here.
bool KeyBindings::Held(const Input& in, RaceAction a) const {
  for (const std::string& name : of(a)) {
    Key k;
    if (KeyNamed(name, k) && in.GetKey(k)) return true;
  }
  return false;
}

std::string KeyBindings::Names(RaceAction a) const {
  std::string s;
  for (const std::string& name : of(a)) s += (s.empty() ? "" : " / ") + name;
  return s;
}

bool KeyBindings::Bindable(Key key) {
  // The menus', the pause's and the window's own keys stay theirs.
  switch (key) {
    case Key::Escape: case Key::Enter: case Key::Tab: case Key::P: case Key::Back: case Key::Alt:
    case Key::Count: return false;
    default: return key < Key::F1 || key > Key::F12;
  }
}

bool KeyBindings::Bind(RaceAction a, Key key) {
  if (!Bindable(key)) return false;
  const std::string name(KeyName(key));
  std::vector<std::string>& mine = of(a);
  // A copy, because the front slot is overwritten below. With the defaults, binding W to Brake
  // gives Accelerate {Up, Down} and Brake {W, S, Space}.
  const std::string old = mine.empty() ? std::string() : mine.front();
  for (int b = 0; b < static_cast<int>(RaceAction::Count); ++b) {
    std::vector<std::string>& keys = of(static_cast<RaceAction>(b));
    auto it = std::find(keys.begin(), keys.end(), name);
    if (it == keys.end()) continue;
    if (&keys == &mine) {
      std::iter_swap(keys.begin(), it);  // already this action's: it moves to the front
      return true;
    }
    // Without a replaced key there is nothing to hand over, so the other action just loses this
    // one.
    if (old.empty()) keys.erase(it);
    else *it = old;
  }
  if (mine.empty()) mine.push_back(name);
  else mine.front() = name;
  return true;
}

// Actions are walked in enum order, so a doubled name stays with the earliest action that has it;
// a repeat inside one list goes too.
void KeyBindings::Clean() {
  std::vector<std::string> seen;
  bool empty = false;
  for (int a = 0; a < static_cast<int>(RaceAction::Count); ++a) {
    std::vector<std::string>& keys = of(static_cast<RaceAction>(a));
    std::erase_if(keys, [&](const std::string& name) {
      Key k;
      if (!KeyNamed(name, k) || !Bindable(k) || std::find(seen.begin(), seen.end(), name) != seen.end()) return true;
      seen.push_back(name);
      return false;
    });
    empty |= keys.empty();
  }
  if (empty) *this = KeyBindings{};
}

}  // namespace kestrio
