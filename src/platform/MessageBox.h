#pragma once
// A question in a system dialog, shown before (or without) the game window.
#include <string>
#include <vector>

namespace kestrio {

// Blocks until a button is chosen. Returns its index, or -1 when no dialog
// can be shown (no display) or it was closed without a choice.
int AskChoice(const std::string& title, const std::string& message, const std::vector<std::string>& buttons);

}  // namespace kestrio
