#pragma once
// A window wired as the windowed game wires it: the interface overlay drawn
// after the 3D scene, and optionally a draw hook that draws only the frames
// a test keeps (`*draw` true), so the rest of a race runs at full speed.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/VirtualDisplay.h"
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

// A screen test on its own virtual display: an engine on an in-memory store
// and the game's window with its draw hook, closed as the context needs.
// SetUp calls OpenWindow and goes on only if opened().
template <class Base = ::testing::Test>
class GameWindowTest : public Base {
 protected:
  void OpenWindow(EngineConfig config, int width, int height, const char* what) {
    log::SetStderr(false);
    if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed: " << what << " skipped";
    display_ = std::make_unique<VirtualDisplay>();
    ASSERT_TRUE(display_->Start(width, height)) << display_->error();
    store_ = KeyValueStore::Open(":memory:");
    config.headless = false;
    engine_ = std::make_unique<Engine>(config);
    engine_->SetStore(store_.get());
    WindowConfig wc;
    wc.width = width;
    wc.height = height;
    wc.vsync = false;
    OpenGameWindow(*engine_, wc, window_, overlay_, &draw_);
    ASSERT_TRUE(window_->ok()) << window_->error();
  }
  bool opened() const { return window_ && window_->ok(); }

  void TearDown() override {
    CloseGameWindow(window_, overlay_);
    if (engine_) engine_->Quit();
    engine_.reset();
    display_.reset();
  }

  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<KeyValueStore> store_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<UiOverlay> overlay_;
  bool draw_ = false;  // the draw hook draws only the frames a test keeps
};

}  // namespace kestrio::test
