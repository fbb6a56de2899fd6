#pragma once
// The desktop's notification service (the freedesktop interface, through
// libnotify). Kept apart so only this file sees its headers.
#include <string>

namespace kestrio::desktop {

// Shows a notification under `id`; false when no notification service answered.
bool Show(int id, const std::string& title, const std::string& text, const std::string& iconPath,
          const std::string& imagePath);
void Close(int id);
void CloseAll();

}  // namespace kestrio::desktop
