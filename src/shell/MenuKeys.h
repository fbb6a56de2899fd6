#pragma once
// The keyboard and game controller in the menu window (mouse and touch press
// the menu's own buttons): Left/Right pick the bike, Up/Down the mission on
// the mission page, M switches between the garage and the mission page,
// Tab between Career and Endless, Enter (or the pad's Start) rides. Each
// key acts only where the matching button could be pressed.
namespace kestrio {

class Input;
class MenuManager;

// The menu's keys of this frame; true when one of them acted.
bool ApplyMenuKeys(const Input& input, MenuManager& menu);

}  // namespace kestrio
