/*
 * Reads the window's attributes from the X server through SDL's native handles; other builds
 * return false, and width and height change only on success.
 */
#include "platform/ServerWindowSize.h"

#include <SDL.h>

#if defined(KESTRIO_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace kestrio {

bool ServerWindowSize(SDL_Window* window, int& width, int& height) {
#if defined(KESTRIO_X11)
  if (!window) return false;
  SDL_SysWMinfo info;
  // SDL checks this version before filling the struct, so set it first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  XWindowAttributes a{};
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) || a.width <= 0 || a.height <= 0)
    return false;
  width = a.width;
  height = a.height;
  return true;
#else
  (void)window;
  (void)width;
  (void)height;
  return false;
#endif
}

}  // namespace kestrio
