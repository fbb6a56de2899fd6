#pragma once
// The desktop/mobile window: an SDL2 window with an OpenGL ES 3.0 context,
// the event pump that fills Input::Global() and the engine's device state,
// the renderer hooked into the engine's draw step, and the frame-rate cap.
//
// Driving it each frame:
//   Window window(engine, config);            // check window.ok()
//   while (window.PumpEvents()) {             // input, pause/resume, quit
//     engine.Step(window.FrameDelta());       // the draw hook renders here
//     window.Present();                       // swap, then sleep to the cap
//   }
// or simply window.RunFrame() in the loop, which does the three steps.
// The window installs the engine's draw hook (the 3D scene from the main
// camera, then the overlay) and removes it when destroyed: destroy the
// window before the engine. Headless runs create no window at all.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Input.h"
#include "platform/InputFeed.h"

namespace kestrio {

class Engine;
class Renderer;

struct WindowConfig {
  std::string title = "Kestrio";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;  // desktop fullscreen at the display's size
  bool resizable = true;
  bool vsync = true;
  bool hidden = false;      // for tests and benchmarks that only read pixels
  int msaaSamples = 4;      // 0 turns multisampling off; 0 too when refused or rounded up
  // Below 1 the 3D scene is drawn into a smaller off-screen image and
  // stretched over the window, the overlay at full size: fewer pixels to
  // shade on a slow GPU. Only without multisampling (a multisampled window
  // cannot take the stretch); ignored otherwise.
  float resolutionScale = 1;
  // Extra controller mappings in the format SDL reads (gamecontrollerdb.txt);
  // a missing file is fine.
  std::string controllerMappings;
  // Every model under models/ is read and uploaded when the window opens. Off:
  // the owner preloads later (renderer().PreloadFolder) or models load at first use.
  bool preloadModels = true;
};

// The display connection started ahead of the window, so that it overlaps
// other start-up work (SDL counts the starts: the window's own is then
// immediate). Its share ends when it goes; a failure is left for the window
// to report.
class VideoStart {
 public:
  VideoStart();
  ~VideoStart();
  VideoStart(const VideoStart&) = delete;
  VideoStart& operator=(const VideoStart&) = delete;

 private:
  bool started_ = false;
};

class Window {
 public:
  Window(Engine& engine, WindowConfig config = {});
  ~Window();  // removes the draw hook, closes the context and window
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  // Starts a frame: clears input edges, pumps SDL events, applies device
  // settings. Returns false once a quit was requested (window closed,
  // SDL_QUIT, or the game set device().quitRequested).
  bool PumpEvents();
  // Closing the last window queues a quit; one opened after it (the game's
  // and a replay's windows take turns) must not read that as the player's.
  static void ForgetQuit();
  // Real seconds since the previous PumpEvents, clamped to 0.25 s.
  float FrameDelta() const { return frameDelta_; }
  // Swaps the buffers and sleeps so frames do not come faster than
  // device().targetFrameRate (when the swap interval does not already).
  void Present();
  // PumpEvents, engine.Step(FrameDelta()), Present. False once quitting.
  bool RunFrame();

  // Shakes the controller where it can (low and high frequency motors 0..1).
  void Rumble(float low, float high, int milliseconds);

  void SetFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  int width() const;   // drawable size in pixels
  int height() const;
  void GetWindowSize(int& w, int& h) const;  // in the desktop's points, for saving and restoring
  const std::string& rendererName() const { return rendererName_; }  // the GL driver's name
  bool paused() const { return paused_; }
  uint32_t windowId() const;  // SDL's id, carried by this window's events

  Renderer& renderer() { return *renderer_; }
  // Drawn after the 3D scene in the same frame (the HUD and menus). GL state
  // on entry: depth test and face culling on, blending off; set what you need.
  void SetOverlay(std::function<void(Engine&, int width, int height)> overlay) { overlay_ = std::move(overlay); }
  // What the draw hook does: the 3D scene, then the overlay. A loop that
  // installs its own hook (to skip frames) calls this for the frames it draws.
  void DrawFrame(Engine& engine);
  // The size the last frame's 3D scene was drawn at (the drawable size unless scaled).
  int sceneWidth() const { return sceneWidth_; }
  int sceneHeight() const { return sceneHeight_; }
  Input& input() { return Input::Global(); }
  // Queue input as the devices would send it (input scripts): it takes the
  // player's path through the next PumpEvents. Pointers in drawable pixels;
  // finger -1 is the mouse.
  void QueueKey(Key key, bool down);
  void QueuePointer(int finger, PointerPhase phase, Vec2 pixels);
  // A controller control, from a scripted pad that needs no device.
  void QueuePad(PadControl control, bool down);

  // Writes the back buffer as a PNG: call after the frame's draw (after
  // engine.Step) and before Present.
  bool SaveScreenshot(const std::string& path);

  struct Impl;

 private:
  void HandleEvent(const void* sdlEvent);
  void SetPaused(bool paused);
  void UpdateAccelerometer();
  void ApplyDeviceSettings();
  bool BindSceneTarget(int w, int h);  // false: draw straight to the window

  Engine& engine_;
  WindowConfig config_;
  bool ok_ = false;
  std::string error_;
  bool fullscreen_ = false;
  std::string rendererName_;
  bool paused_ = false;
  bool minimised_ = false;
  bool focusLost_ = false;
  bool background_ = false;
  float frameDelta_ = 0;
  unsigned long long lastPump_ = 0;
  unsigned long long lastPresent_ = 0;
  std::string pacedScene_;     // the scene of the last frame presented
  int unpacedAfterSwitch_ = 0;  // frames still to go unpaced after a scene switch
  int appliedSleepTimeout_ = 0;
  int sceneWidth_ = 0, sceneHeight_ = 0;
  std::unique_ptr<Renderer> renderer_;
  std::function<void(Engine&, int, int)> overlay_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kestrio
