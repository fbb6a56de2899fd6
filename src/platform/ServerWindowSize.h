#pragma once
// The window's size as the display server has it. With no window manager a
// full-screen request changes nothing on an X server while SDL reports the
// display's size; the server knows what the window really is.
struct SDL_Window;

namespace kestrio {

// False where the server cannot be asked (not X11, or built without it).
bool ServerWindowSize(SDL_Window* window, int& width, int& height);

}  // namespace kestrio
