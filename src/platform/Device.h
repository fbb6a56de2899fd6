#pragma once
// What the machine reports about itself, and the desktop's browser.
#include <string>

namespace kestrio {

// The machine's memory in MB as SDL reports it (0 when it cannot tell).
int SystemMemoryMB();

// Hands a web link to the desktop's default browser. False when nothing took it.
bool OpenInBrowser(const std::string& url);

}  // namespace kestrio
