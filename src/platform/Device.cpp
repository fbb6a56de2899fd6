/*
 * Wraps two SDL calls, turning SDL's zero for success into a bool and logging why a link failed.
 */
#include "platform/Device.h"

#include <SDL.h>

#include "platform/Log.h"

namespace kestrio {

int SystemMemoryMB() { return SDL_GetSystemRAM(); }

bool OpenInBrowser(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  log::Warn(std::string("the browser did not open the link: ") + SDL_GetError());
  return false;
}

}  // namespace kestrio
