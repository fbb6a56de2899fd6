#pragma once
// A window wired as the windowed game wires it: the interface overlay drawn
// after the 3D scene, and optionally a draw hook that draws only the frames
// a test keeps (`*draw` true), so the rest of a race runs at full speed.
#include <memory>

#include "platform/Engine.h"
#include "platform/Window.h"
#include "platform/ui/UiOverlay.h"

namespace kestrio::test {

// Check `window->ok()` afterwards; the window's error says why not.
inline void OpenGameWindow(Engine& engine, const WindowConfig& config, std::unique_ptr<Window>& window,
                           std::unique_ptr<UiOverlay>& overlay, const bool* draw = nullptr) {
  window = std::make_unique<Window>(engine, config);
  if (!window->ok()) return;
  overlay = std::make_unique<UiOverlay>(engine);
  UiOverlay* o = overlay.get();
  window->SetOverlay([o](Engine& e, int w, int h) { o->Draw(e, w, h); });
  if (draw) {
    Window* win = window.get();
    engine.SetDrawHook([win, draw](Engine& e) {
      if (*draw) win->DrawFrame(e);
    });
  }
}

// With the context still current: the overlay's renderer goes first.
inline void CloseGameWindow(std::unique_ptr<Window>& window, std::unique_ptr<UiOverlay>& overlay) {
  if (window) window->SetOverlay(nullptr);
  if (overlay) overlay->Shutdown();
  overlay.reset();
  window.reset();
}

}  // namespace kestrio::test
