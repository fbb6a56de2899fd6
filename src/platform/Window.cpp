/*
 * Opens an SDL window with an OpenGL ES 3.0 context, turns its events into the game's input and
 * device state, and draws and paces the engine's frames. The constructor sets everything up and
 * hooks DrawFrame into the engine; it sets ok_ only at its end, and PumpEvents, Present and
 * SaveScreenshot refuse to work before that. A frame is PumpEvents, the engine's step, then
 * Present, the order RunFrame keeps. Scripted input goes through SDL's own event queue, so it
 * reaches HandleEvent by the same path as a real device's. The flags minimised_, focusLost_ and
 * background_ together decide the pause, which suspends audio, releases held input and slows the
 * pace.
 */
#include "platform/Window.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>

#include "platform/AudioSystem.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/InputFeed.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "platform/ServerWindowSize.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/web/Web.h"
#endif

namespace kestrio {

// Handles stay null or zero until they are acquired, so the destructor can release exactly what a
// constructor that returned early had got hold of.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  SDL_GameController* controller = nullptr;
  // The open pad's instance id, matched against the id in axis, button and removal events; -1
  // while no pad is open.
  SDL_JoystickID controllerId = -1;
  SDL_Sensor* accelerometer = nullptr;
  // The SDL subsystems that did start. The destructor quits these and no others, which keeps SDL's
  // start and quit counts balanced.
  Uint32 subsystems = 0;
  // The scaled scene's image and depth, remade when their size changes.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  int sceneW = 0, sceneH = 0;
  // Whether the window itself has samples, read back from the context rather than taken from the
  // config.
  bool multisampled = false;
  // Full screen: the size the display server gave, when it differs from SDL's
  // (no window manager); asked often just after a switch, then now and then.
  int serverW = 0, serverH = 0, serverChecks = 0, serverTick = 0;
  bool deviceVsync = true;  // device().vsync when last applied: only a change is applied
  bool roundedUp = false;  // the driver gave more samples than asked: none taken
  // Needs the window's GL context to be current. Zeroing the names afterwards is what makes
  // BindSceneTarget build a new target, and makes a second call harmless.
  void DropSceneTarget() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    sceneFbo = sceneColor = sceneDepth = 0;
    sceneW = sceneH = 0;
  }
};

namespace {

// The controller events of an input script carry this instance id: no
// device has it, and the window takes them without an open controller.
constexpr SDL_JoystickID kScriptedPad = -2;

// Maps a raw axis to -1..1 with a dead zone of 0.15, rescaling the rest so the value rises from 0
// at the zone's edge instead of jumping to 0.15. A raw 16384 is about 0.5 and gives (0.5 - 0.15) /
// 0.85, about 0.41. The raw range reaches -32768, slightly past -1, so the magnitude is capped at
// 1.
float StickValue(Sint16 raw) {
  float v = static_cast<float>(raw) / 32767.0f;
  const float dead = 0.15f;
  float a = std::fabs(v);
  if (a < dead) return 0;
  return std::copysign(std::fmin((a - dead) / (1 - dead), 1.0f), v);
}

// SDL adds mappings in time that grows with the square of their number: a
// huge file would hold the window's start for a minute. The community's whole
// database is about 2,500 lines; beyond these bounds the rest is left out.
constexpr std::size_t kMaxMappingBytes = 2u << 20;
constexpr int kMaxMappingLines = 5000;

// The player's mapping file up to the bounds, cut at a whole line; a warning
// says what was left out. Empty when the file is missing.
std::string BoundedMappings(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  // One byte more than the bound is asked for, so a file of exactly the bound can be told from a
  // longer one.
  std::string text(kMaxMappingBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  const bool tooBig = text.size() > kMaxMappingBytes;
  if (tooBig) text.resize(text.rfind('\n', kMaxMappingBytes - 1) + 1);  // npos + 1 is 0: no whole line
  int mappings = 0, leftOut = 0;
  std::size_t keep = text.size();
  // Steps through whole lines, with end one past the newline or at the end of the text. On a blank
  // line the search for a first character runs on into a later line or to npos, so first is not
  // below end and the line is not counted; comment lines starting with # are not counted either.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::size_t first = text.find_first_not_of(" \t\r\n", at);
    if (first < end && text[first] != '#') {
      // The first mapping past the limit fixes the cut at the start of its own line. With 5,003
      // mappings the cut falls before the 5,001st, mappings stays at 5,000 and leftOut ends at 3.
      if (mappings == kMaxMappingLines) keep = std::min(keep, at);
      if (mappings < kMaxMappingLines) ++mappings;
      else ++leftOut;
    }
    at = end;
  }
  text.resize(keep);
  if (tooBig || leftOut > 0)
    log::Warn("controller mappings " + path + ": read the first " + std::to_string(mappings) + " mappings; " +
              (leftOut > 0 ? std::to_string(leftOut) + " more" : std::string("the rest")) +
              (tooBig ? " past " + std::to_string(kMaxMappingBytes >> 20) + " MiB" : std::string()) +
              " left out (a file this large would hold the start)");
  return text;
}

}  // namespace

// Holds SDL's video up on its own. SDL counts the starts of a subsystem, so a Window created and
// destroyed while this object lives does not shut video down.
VideoStart::VideoStart() {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  started_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
}

// Quits only after a successful start; an unmatched quit would use up a start that someone else
// made.
VideoStart::~VideoStart() {
  if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Failure does not throw: it leaves the reason in error_ and ok_ false, and the destructor still
// cleans up. Video, a context and a working renderer are required, while controllers and sensors
// are optional.
Window::Window(Engine& engine, WindowConfig config)
    : engine_(engine), config_(std::move(config)), impl_(std::make_unique<Impl>()) {
  // The orientations the game allows (landscape both ways round unless it
  // says otherwise); touches are not doubled as mouse clicks.
  {
    const DeviceState& d = engine_.device();
    std::string orientations;
    if (d.autorotateLandscapeLeft) orientations += "LandscapeLeft ";
    if (d.autorotateLandscapeRight) orientations += "LandscapeRight ";
    if (d.autorotatePortrait) orientations += "Portrait ";
    if (d.autorotatePortraitUpsideDown) orientations += "PortraitUpsideDown ";
    // A game that allows no orientation at all gets both landscapes.
    if (orientations.empty()) orientations = "LandscapeLeft LandscapeRight";
    SDL_SetHint(SDL_HINT_ORIENTATIONS, orientations.c_str());
  }
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // On Android the back button then arrives as a key event instead of leaving the app.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error_ = std::string("SDL video: ") + SDL_GetError();
    log::Error(error_);
    return;
  }
  impl_->subsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    impl_->subsystems |= SDL_INIT_GAMECONTROLLER;
    // SDL's own database is built in; the player's file adds or overrides pads.
    if (!config_.controllerMappings.empty()) {
      const std::string kept = BoundedMappings(config_.controllerMappings);
      // SDL reads the text in place, so kept has to outlive the load. The 1 passed below makes SDL
      // close f. The cast to int cannot overflow because the text is at most 2 MiB.
      if (SDL_RWops* f = kept.empty() ? nullptr : SDL_RWFromConstMem(kept.data(), static_cast<int>(kept.size()))) {
        const int added = SDL_GameControllerAddMappingsFromRW(f, 1);
        if (added < 0) log::Warn("controller mappings " + config_.controllerMappings + ": " + SDL_GetError());
        else log::Info("controller mappings: " + std::to_string(added) + " from " + config_.controllerMappings);
      }
    }
  }
  if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) impl_->subsystems |= SDL_INIT_SENSOR;

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config_.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (config_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  flags |= config_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  int w = config_.width > 0 ? config_.width : 1280;
  int h = config_.height > 0 ? config_.height : 720;
  // A portrait size is turned on its side: 720 by 1280 opens as 1280 by 720.
  if (h > w) std::swap(w, h);  // landscape

  // Tries the configured sample count first, then a plain window. The window is made anew for the
  // second try because its pixel format, samples included, is fixed at creation.
  for (int samples : {config_.msaaSamples, 0}) {
    // These attributes belong to SDL as a whole and are read when the window and context are
    // created, so each pass sets them beforehand from a clean state.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
    // Shown once its samples are settled: a window made again never flashes.
    impl_->window = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                     (flags & ~SDL_WINDOW_SHOWN) | SDL_WINDOW_HIDDEN);
    if (impl_->window) impl_->context = SDL_GL_CreateContext(impl_->window);
    if (impl_->context) {
      // A driver that rounds the count up (a software rasteriser gives 4 for
      // 2) would charge this level the next one's price, four times the
      // work of a plain frame: this level goes without.
      GLint given = 0;
      glGetIntegerv(GL_SAMPLES, &given);
      // Asked for 4 and given 4, the context is kept; asked for 2 and given 4, it is dropped and
      // the plain pass follows. The plain pass keeps whatever the driver gives, which is why the
      // sample count is read again further down.
      if (samples == 0 || given <= samples) break;
      impl_->roundedUp = true;
      SDL_GL_DeleteContext(impl_->context);
      impl_->context = nullptr;
    } else {
      // Kept in case the next pass fails too; a later success clears it.
      error_ = std::string("OpenGL ES 3.0 context: ") + SDL_GetError();
    }
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    impl_->window = nullptr;
    if (samples == 0) break;
  }
  if (impl_->window && !config_.hidden) SDL_ShowWindow(impl_->window);
  // Here both the window and the context are gone, and error_ holds the last pass's reason.
  if (!impl_->context) {
    log::Error(error_);
    return;
  }
  error_.clear();
  fullscreen_ = config_.fullscreen;
  impl_->serverChecks = fullscreen_ ? 60 : 0;
  SDL_GL_SetSwapInterval(config_.vsync ? 1 : 0);
  // Records the game's current wish without applying it, so the interval set from the config
  // stands until the game changes its vsync setting.
  impl_->deviceVsync = engine_.device().vsync;
  SDL_SetWindowMinimumSize(impl_->window, 480, 270);

  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  impl_->multisampled = samples > 0;
  renderer_ = std::make_unique<Renderer>();
  if (!renderer_->ok()) {
    error_ = renderer_->error();
    return;
  }
  if (config_.preloadModels) renderer_->PreloadFolder("models");
  // The hook captures this, so the destructor has to take it back before anything DrawFrame uses
  // is freed.
  engine_.SetDrawHook([this](Engine& e) { DrawFrame(e); });

  // Controllers already plugged in arrive as device-added events.
  if (impl_->subsystems & SDL_INIT_SENSOR) {
    // The first accelerometer that actually opens is used; one that fails to open does not end the
    // search.
    for (int i = 0; i < SDL_NumSensors(); ++i)
      if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
        impl_->accelerometer = SDL_SensorOpen(i);
        if (impl_->accelerometer) break;
      }
  }
  engine_.device().hasAccelerometer = impl_->accelerometer != nullptr;
  SDL_DisplayMode mode{};
  // SDL reports 0 for an unknown refresh rate; the device then keeps the rate it already had.
  if (SDL_GetWindowDisplayMode(impl_->window, &mode) == 0 && mode.refresh_rate > 0)
    engine_.device().refreshRate = mode.refresh_rate;
  // Both clocks start here, so the time spent on set-up and preloading is not counted into the
  // first frame.
  lastPump_ = lastPresent_ = SDL_GetPerformanceCounter();
  // With 0 as the applied value, any other timeout the game has already chosen takes effect in the
  // call below.
  appliedSleepTimeout_ = 0;
  ApplyDeviceSettings();
  rendererName_ = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  log::Info("window: " + rendererName_ + ", " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " + std::to_string(samples) +
            " samples a pixel (asked " + std::to_string(config_.msaaSamples) + ")" +
            (impl_->roundedUp ? ", the driver would have given more" : ""));
  // Links the game opens go to the desktop's browser while the window is up.
  engine_.SetUrlOpener([](const std::string& url) { OpenInBrowser(url); });
  ok_ = true;
}

// Strengths are clamped to 0..1 and spread over the motor's 16-bit range, so 0.5 becomes 32767.
// Without an open pad nothing happens, and scripted pad input does not open one.
void Window::Rumble(float low, float high, int milliseconds) {
  if (!impl_->controller || milliseconds <= 0) return;
  auto motor = [](float v) { return static_cast<Uint16>(std::fmin(1.0f, std::fmax(0.0f, v)) * 65535.0f); };
  SDL_GameControllerRumble(impl_->controller, motor(low), motor(high), static_cast<Uint32>(milliseconds));
}

// The order matters. The engine's hooks go first so nothing calls back into a half-destroyed
// window, GL objects go while their context is current, the context goes before its window, and
// the subsystems go last.
Window::~Window() {
  engine_.SetDrawHook(nullptr);
  // A window closed while paused would otherwise leave the audio suspended, since no later event
  // could resume it.
  if (paused_) AudioSystem::Current().SetSuspended(false);
  engine_.SetUrlOpener(nullptr);
  // GL deletes act on whichever context is current, and another window may have made its own
  // current since.
  if (impl_->context) SDL_GL_MakeCurrent(impl_->window, impl_->context);
  if (impl_->context) impl_->DropSceneTarget();
  renderer_.reset();
  if (impl_->controller) SDL_GameControllerClose(impl_->controller);
  if (impl_->accelerometer) SDL_SensorClose(impl_->accelerometer);
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  if (impl_->subsystems) SDL_QuitSubSystem(impl_->subsystems);
}

// Returns true with the scaled framebuffer bound, ready for the scene, or false when the scene
// should be drawn straight into the window. The target is kept between frames and rebuilt only
// when its size changes.
bool Window::BindSceneTarget(int w, int h) {
  const float scale = config_.resolutionScale;
  // Written as a negation so that a NaN scale is refused along with 1 and above. A multisampled
  // window is refused because OpenGL ES 3.0 does not allow a blit into a multisampled framebuffer.
  if (!(scale > 0 && scale < 1) || impl_->multisampled || w <= 0 || h <= 0) return false;
  // A 1280 by 720 window at scale 0.75 gets a 960 by 540 scene. The floor of 1 keeps a tiny window
  // from asking for an empty image.
  const int sw = std::max(1, static_cast<int>(std::lround(w * scale)));
  const int sh = std::max(1, static_cast<int>(std::lround(h * scale)));
  Impl& im = *impl_;
  if (im.sceneFbo && (im.sceneW != sw || im.sceneH != sh)) im.DropSceneTarget();
  if (!im.sceneFbo) {
    glGenFramebuffers(1, &im.sceneFbo);
    glGenRenderbuffers(1, &im.sceneColor);
    glGenRenderbuffers(1, &im.sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, im.sceneColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, sw, sh);
    glBindRenderbuffer(GL_RENDERBUFFER, im.sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, sw, sh);
    glBindFramebuffer(GL_FRAMEBUFFER, im.sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, im.sceneColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, im.sceneDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
      // Once is enough: the window draws at full size from then on.
      log::Warn("scaled scene target refused: drawing at full size");
      im.DropSceneTarget();
      config_.resolutionScale = 1;
      return false;
    }
    im.sceneW = sw;
    im.sceneH = sh;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, im.sceneFbo);
  return true;
}

// Drops quit events still waiting in the queue. A quit that HandleEvent has already noted in
// quitRequested stays.
void Window::ForgetQuit() { SDL_FlushEvent(SDL_QUIT); }

// Called by the engine through the draw hook. The scene may be drawn small and stretched, but the
// overlay is drawn at the window's full size either way; sceneWidth_ and sceneHeight_ record the
// size the scene really had.
void Window::DrawFrame(Engine& engine) {
  const int w = width(), h = height();
  if (BindSceneTarget(w, h)) {
    Impl& im = *impl_;
    renderer_->Render(engine, im.sceneW, im.sceneH);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, im.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Only colour is copied, since a depth blit can neither filter linearly nor change size
    // between different formats freely; the window's own depth therefore holds nothing of this
    // scene.
    glBlitFramebuffer(0, 0, im.sceneW, im.sceneH, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    // The overlay draws over the stretched scene and tests against a cleared depth.
    glDepthMask(GL_TRUE);
    // Depth writes have to be on by now, because glClear leaves the depth buffer alone while they
    // are masked off.
    glClearDepthf(1);
    glClear(GL_DEPTH_BUFFER_BIT);
    sceneWidth_ = im.sceneW;
    sceneHeight_ = im.sceneH;
  } else {
    renderer_->Render(engine, w, h);
    sceneWidth_ = w;
    sceneHeight_ = h;
  }
  if (overlay_) overlay_(engine, w, h);
}

// In drawable pixels, and 0 without a window. In full screen the display server's size wins when
// PumpEvents found it to differ from SDL's.
int Window::width() const {
  if (fullscreen_ && impl_->serverW > 0) return impl_->serverW;
  int w = 0, h = 0;
  if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return w;
}

int Window::height() const {
  if (fullscreen_ && impl_->serverH > 0) return impl_->serverH;
  int w = 0, h = 0;
  if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h;
}

// In window points, which on a high-density display are fewer than the pixels width() and height()
// report.
void Window::GetWindowSize(int& w, int& h) const {
  w = h = 0;
  if (impl_->window) SDL_GetWindowSize(impl_->window, &w, &h);
}

// A refused switch changes nothing. After a successful one the old server size is forgotten, so
// width() and height() follow SDL until PumpEvents has asked the server again, which it does on
// each of the next 60 pumps in full screen.
void Window::SetFullscreen(bool on) {
  if (!impl_->window) return;
  if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
  fullscreen_ = on;
  impl_->serverW = impl_->serverH = 0;
  impl_->serverChecks = on ? 60 : 0;
}

// Acts only on a change, so HandleEvent may call it after every window event and the engine still
// hears of each pause and resume once.
void Window::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  // A key held while the focus goes away may have its release delivered elsewhere, and would
  // otherwise stay down after the resume.
  if (paused) Input::Global().ReleaseAll();
  AudioSystem::Current().SetSuspended(paused);
  engine_.NotifyAppPause(paused);
}

void Window::ApplyDeviceSettings() {
  if (engine_.device().vsync != impl_->deviceVsync) {
    impl_->deviceVsync = engine_.device().vsync;
    // An engine that is not paced keeps the interval at 0 even when the game asks for vsync.
    SDL_GL_SetSwapInterval(impl_->deviceVsync && engine_.config().paced ? 1 : 0);
  }
  int sleep = engine_.device().sleepTimeout;
  if (sleep != appliedSleepTimeout_) {
    // A timeout of -1 keeps the screen awake; every other value lets the system's screen saver
    // run.
    if (sleep == -1) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
    appliedSleepTimeout_ = sleep;
  }
}

void Window::UpdateAccelerometer() {
#ifdef __EMSCRIPTEN__
  // The page's motion events stand in for SDL's sensor.
  float m[3];
  int angle = 0;
  if (web::Motion(m, angle)) {
    const ScreenOrientation o = angle == 90    ? ScreenOrientation::LandscapeRightUp
                                : angle == 270 ? ScreenOrientation::LandscapeLeftUp
                                : angle == 180 ? ScreenOrientation::PortraitFlipped
                                               : ScreenOrientation::Portrait;
    // The constructor sets this from SDL's sensors; here a reading from the page is what turns it
    // on.
    engine_.device().hasAccelerometer = true;
    engine_.device().acceleration = SensorToGameAcceleration(Vec3(m[0], m[1], m[2]), o);
  }
  return;
#endif
  if (!impl_->accelerometer) return;
  float v[3] = {0, 0, 0};
  // A failed read keeps the last acceleration instead of replacing it with zeros.
  if (SDL_SensorGetData(impl_->accelerometer, v, 3) != 0) return;
  ScreenOrientation o = ScreenOrientation::Portrait;
  int display = SDL_GetWindowDisplayIndex(impl_->window);
  // The reading is relative to the device, so it is turned to match how the screen is held. A
  // display index that cannot be found falls back to the first display, and an unknown orientation
  // counts as portrait.
  switch (SDL_GetDisplayOrientation(display < 0 ? 0 : display)) {
    case SDL_ORIENTATION_LANDSCAPE: o = ScreenOrientation::LandscapeRightUp; break;
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED: o = ScreenOrientation::LandscapeLeftUp; break;
    case SDL_ORIENTATION_PORTRAIT_FLIPPED: o = ScreenOrientation::PortraitFlipped; break;
    default: break;
  }
  engine_.device().acceleration = SensorToGameAcceleration(Vec3(v[0], v[1], v[2]), o);
}

// The pointer must be to an SDL_Event. Besides the queue's events it receives one from itself,
// when a pad is unplugged and another takes over.
void Window::HandleEvent(const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  Input& in = Input::Global();
  auto& device = engine_.device();
  // Mouse events come in window points; pointers are in drawable pixels.
  auto mousePixels = [this](int x, int y) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    if (fullscreen_ && impl_->serverW > 0) ww = impl_->serverW;
    // With 1280 points across 2560 pixels the scale is 2, so a click at (100, 50) lands on pixel
    // (200, 100). The horizontal ratio serves both axes.
    float scale = ww > 0 ? static_cast<float>(width()) / static_cast<float>(ww) : 1.0f;
    return Vec2(static_cast<float>(x), static_cast<float>(y)) * scale;
  };
  switch (e.type) {
    case SDL_QUIT:
      device.quitRequested = true;
      break;
    case SDL_APP_TERMINATING:
      device.quitRequested = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      // The second of the two background events changes nothing, as SetPaused ignores a state it
      // already has.
      background_ = true;
      SetPaused(true);
      break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      background_ = false;
      // Coming back lifts only the background reason; a window still minimised or without focus
      // stays paused.
      SetPaused(minimised_ || focusLost_);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != SDL_GetWindowID(impl_->window)) break;  // a window closed earlier
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: device.quitRequested = true; break;
        case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focusLost_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focusLost_ = false; break;
#ifdef __EMSCRIPTEN__
        // The page hidden (another tab, the phone locked) as a minimised window.
        case SDL_WINDOWEVENT_HIDDEN: minimised_ = true; break;
        case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
#endif
        default: break;
      }
      SetPaused(minimised_ || focusLost_ || background_);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is dropped, so a held key counts as one press.
      if (e.key.repeat) break;
      Key k;
      if (!KeyFromScancode(e.key.keysym.scancode, k)) break;
      bool down = e.type == SDL_KEYDOWN;
      // F11 and Alt+Enter switch full screen; that Enter presses no button.
      if (k == Key::F11 || (k == Key::Enter && down && in.GetKey(Key::Alt))) {
        if (down) SetFullscreen(!fullscreen_);
        break;
      }
      FeedKey(in, device, k, down);
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      in.MoveMouse(mousePixels(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      // The pointer moves first, so the press or release takes effect where it happened even if no
      // motion event came before it.
      in.MoveMouse(mousePixels(e.button.x, e.button.y));
      in.SetMouseButton(e.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEWHEEL:
      in.AddWheel(Vec2(e.wheel.preciseX, e.wheel.preciseY));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL gives finger positions as fractions of the window, 0 to 1, so they are scaled up to
      // pixels.
      Vec2 p(e.tfinger.x * static_cast<float>(width()), e.tfinger.y * static_cast<float>(height()));
      auto id = static_cast<int64_t>(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN) in.TouchDown(id, p);
      else if (e.type == SDL_FINGERMOTION) in.TouchMove(id, p);
      else in.TouchUp(id, p);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // One pad is used at a time: while one is open, others that arrive are ignored.
      if (!impl_->controller) {
        impl_->controller = SDL_GameControllerOpen(e.cdevice.which);
        if (impl_->controller) {
          // An added event names the pad by device index, but later events name it by instance id,
          // so the id is looked up here for those comparisons.
          impl_->controllerId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(impl_->controller));
          in.mutableController() = ControllerState{};
          in.mutableController().connected = true;
          const char* name = SDL_GameControllerName(impl_->controller);
          log::Info(std::string("controller: ") + (name ? name : "unnamed"));
        }
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (impl_->controller && e.cdevice.which == impl_->controllerId) {
        SDL_GameControllerClose(impl_->controller);
        impl_->controller = nullptr;
        impl_->controllerId = -1;
        // Clears sticks and buttons that were held at the moment of unplugging, which would
        // otherwise stay held.
        in.mutableController() = ControllerState{};
        // Another pad still plugged in takes over.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
          if (SDL_IsGameController(i)) {
            // The added event expects a device index, which is what i is, so the usual opening
            // path can be reused.
            SDL_Event add{};
            add.type = SDL_CONTROLLERDEVICEADDED;
            add.cdevice.which = i;
            HandleEvent(&add);
            break;
          }
      }
      break;
    case SDL_CONTROLLERAXISMOTION: {
      // Scripted events pass without an open pad; real ones must come from the pad that is open.
      if (e.caxis.which != kScriptedPad && (!impl_->controller || e.caxis.which != impl_->controllerId)) break;
      ControllerState& c = in.mutableController();
      c.connected = true;
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: c.leftStickX = StickValue(e.caxis.value); break;
        // SDL's vertical axis grows downwards, so the sign is flipped to make up positive.
        case SDL_CONTROLLER_AXIS_LEFTY: c.leftStickY = -StickValue(e.caxis.value); break;
        // Triggers have no dead zone: 32767 gives 1, and a negative reading counts as 0.
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: c.leftTrigger = std::fmax(0.0f, e.caxis.value / 32767.0f); break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: c.rightTrigger = std::fmax(0.0f, e.caxis.value / 32767.0f); break;
        default: break;
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      if (e.cbutton.which != kScriptedPad && (!impl_->controller || e.cbutton.which != impl_->controllerId)) break;
      ControllerState& c = in.mutableController();
      c.connected = true;
      bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A: in.SetControllerButton(c.a, down); break;
        case SDL_CONTROLLER_BUTTON_B:
          in.SetControllerButton(c.b, down);
          // B doubles as the back action, on the press only; the next PumpEvents clears the flag.
          if (down) device.backPressedThisFrame = true;
          break;
        case SDL_CONTROLLER_BUTTON_START: in.SetControllerButton(c.start, down); break;
        case SDL_CONTROLLER_BUTTON_BACK: in.SetControllerButton(c.back, down); break;
        case SDL_CONTROLLER_BUTTON_X: in.SetControllerButton(c.x, down); break;
        case SDL_CONTROLLER_BUTTON_Y: in.SetControllerButton(c.y, down); break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: in.SetControllerButton(c.leftShoulder, down); break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: in.SetControllerButton(c.rightShoulder, down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: in.SetControllerButton(c.dpadUp, down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: in.SetControllerButton(c.dpadDown, down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: in.SetControllerButton(c.dpadLeft, down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: in.SetControllerButton(c.dpadRight, down); break;
        default: break;
      }
      break;
    }
    default:
      break;
  }
}

// Measures the time since the last pump, takes in all waiting events and refreshes the sensor and
// device settings. Returns false once a quit is requested, or when the window never came up.
bool Window::PumpEvents() {
  auto& device = engine_.device();
  if (!ok_) return false;
  Uint64 now = SDL_GetPerformanceCounter();
  frameDelta_ = static_cast<float>(static_cast<double>(now - lastPump_) / static_cast<double>(SDL_GetPerformanceFrequency()));
  // After a two-second stall the game is told 0.25 s, so one long frame cannot throw it far ahead.
  if (frameDelta_ > 0.25f) frameDelta_ = 0.25f;
  lastPump_ = now;

  Input::Global().BeginFrame();
  // Cleared before the polling, so a press that arrives now stays visible for the whole frame.
  device.backPressedThisFrame = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(&e);
  // While serverChecks counts down from 60 the server is asked on every pump. The tick advances
  // only after that, giving one query every 30 pumps.
  if (fullscreen_ && (impl_->serverChecks > 0 || ++impl_->serverTick % 30 == 0)) {
    impl_->serverChecks = std::max(0, impl_->serverChecks - 1);
    int w = 0, h = 0, sw = 0, sh = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    const bool differs = ServerWindowSize(impl_->window, sw, sh) && (sw != w || sh != h);
    // A failed query or an equal size stores 0, which hands width() and height() back to SDL.
    impl_->serverW = differs ? sw : 0;
    impl_->serverH = differs ? sh : 0;
  }
  UpdateAccelerometer();
  ApplyDeviceSettings();
  return !device.quitRequested;
}

// Shows the finished frame, then waits for the end of its time slot when a frame cap applies.
void Window::Present() {
  if (!ok_) return;
  SDL_GL_SwapWindow(impl_->window);
  int target = engine_.device().targetFrameRate;
#ifdef __EMSCRIPTEN__
  // The browser sets the pace: a cap below the display's rate skips every other frame.
  static int interval = 0;
  // At 60 Hz a target of 30 skips (90 < 120) and a target of 60 does not (180 is not below 120). A
  // target of 0 means no cap.
  const int wanted = target > 0 && target * 3 < engine_.device().refreshRate * 2 ? 2 : 1;
  // The interval is remembered only once the browser accepts it, so a refused change is tried
  // again on the next frame.
  if (wanted != interval && emscripten_set_main_loop_timing(EM_TIMING_RAF, wanted) == 0) interval = wanted;
  lastPresent_ = SDL_GetPerformanceCounter();
  return;
#endif
  // A minimised or paused window keeps a slow pace rather than spinning.
  if (paused_ && (target <= 0 || target > 10)) target = 10;
  // A scene loading behind its loading screen goes at full speed: nobody waits for those frames,
  // nor for the first two of a scene just switched to (the loading screen's first frame, a
  // landing frame) before the screen the player came for.
  if (engine_.activeScene() != pacedScene_) {
    pacedScene_ = engine_.activeScene();
    unpacedAfterSwitch_ = 2;
  }
  const bool switching = unpacedAfterSwitch_ > 0;
  if (switching) --unpacedAfterSwitch_;
  // An engine that is not paced never waits here, not even while paused. Otherwise a pause
  // outranks the loading and scene-switch exceptions and keeps its slow pace.
  if (!engine_.config().paced || (!paused_ && (switching || engine_.isLoadingScene()))) target = 0;
  const Uint64 now = SDL_GetPerformanceCounter();
  if (target <= 0) {
    lastPresent_ = now;
    return;
  }
  // The wait is spent asleep, with a short spin at its end for the sleep's
  // own slack; the next slot follows on from this one's end, not from when
  // we woke, so the slack never slows the cap. A frame that overran its slot
  // starts the count again rather than hurrying the next one.
  const Uint64 freq = SDL_GetPerformanceFrequency();
  // With a counter of 1,000,000,000 ticks a second and a target of 60, a slot is 16,666,666 ticks.
  const Uint64 frame = freq / static_cast<Uint64>(target);
  const Uint64 due = lastPresent_ + frame;
  if (now >= due) {
    lastPresent_ = now;
    return;
  }
  const Uint64 slack = freq / 4000;  // 0.25 ms
  // Ticks are turned into nanoseconds, less the slack: with 5 ms left the thread sleeps 4.75 ms
  // and the loop below covers the rest. The subtraction is unsigned, so it relies on the test
  // before it.
  if (due - now > slack) std::this_thread::sleep_for(std::chrono::nanoseconds((due - now - slack) * 1000000000ull / freq));
  while (SDL_GetPerformanceCounter() < due) std::this_thread::yield();
  lastPresent_ = due;
}

// The quit flag is looked at twice because the game may also ask to quit during its own step; that
// last frame is still presented.
bool Window::RunFrame() {
  if (!PumpEvents()) return false;
  engine_.Step(FrameDelta());
  Present();
  return !engine_.device().quitRequested;
}

// The event waits in SDL's queue until the next PumpEvents. Zero-initialising it leaves repeat at
// 0, without which HandleEvent would discard the key.
void Window::QueueKey(Key key, bool down) {
  if (!impl_->window) return;
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(impl_->window);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(KeyScancode(key));
  SDL_PushEvent(&e);
}

// A negative finger means the mouse, any other number a touch with that id. Positions are given in
// drawable pixels, the unit of width() and height().
void Window::QueuePointer(int finger, PointerPhase phase, Vec2 pixels) {
  if (!impl_->window) return;
  SDL_Event e{};
  const int w = width(), h = height();
  if (finger < 0) {
    // Mouse events are in window points.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    const float scale = w > 0 ? static_cast<float>(ww) / static_cast<float>(w) : 1.0f;
    // Mouse events hold whole points, so fine positions are rounded: with 2560 pixels over 1280
    // points, pixel 201 becomes point 101.
    const int x = static_cast<int>(std::lround(pixels.x * scale)), y = static_cast<int>(std::lround(pixels.y * scale));
    if (phase == PointerPhase::Move) {
      e.type = SDL_MOUSEMOTION;
      e.motion.windowID = SDL_GetWindowID(impl_->window);
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.type = phase == PointerPhase::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.windowID = SDL_GetWindowID(impl_->window);
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = phase == PointerPhase::Down ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
    }
  } else {
    e.type = phase == PointerPhase::Down ? SDL_FINGERDOWN : phase == PointerPhase::Move ? SDL_FINGERMOTION : SDL_FINGERUP;
    e.tfinger.fingerId = finger;
    // Turned into the 0 to 1 fraction that HandleEvent multiplies back by the window size; an
    // empty window gives 0 instead of a division by zero.
    e.tfinger.x = w > 0 ? pixels.x / static_cast<float>(w) : 0;
    e.tfinger.y = h > 0 ? pixels.y / static_cast<float>(h) : 0;
    e.tfinger.pressure = phase == PointerPhase::Up ? 0 : 1;
  }
  SDL_PushEvent(&e);
}

// Works without a window or a real pad, as HandleEvent accepts the scripted id by itself.
void Window::QueuePad(PadControl control, bool down) {
  SDL_Event e{};
  auto axis = [&](SDL_GameControllerAxis a, Sint16 value) {
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = kScriptedPad;
    e.caxis.axis = static_cast<Uint8>(a);
    // Letting go sends the axis back to its rest value, 0.
    e.caxis.value = down ? value : 0;
  };
  auto button = [&](SDL_GameControllerButton b) {
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = kScriptedPad;
    e.cbutton.button = static_cast<Uint8>(b);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  };
  switch (control) {
    case PadControl::A: button(SDL_CONTROLLER_BUTTON_A); break;
    case PadControl::B: button(SDL_CONTROLLER_BUTTON_B); break;
    case PadControl::Start: button(SDL_CONTROLLER_BUTTON_START); break;
    case PadControl::Back: button(SDL_CONTROLLER_BUTTON_BACK); break;
    case PadControl::LeftTrigger: axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767); break;
    case PadControl::RightTrigger: axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767); break;
    case PadControl::StickLeft: axis(SDL_CONTROLLER_AXIS_LEFTX, -32767); break;
    case PadControl::StickRight: axis(SDL_CONTROLLER_AXIS_LEFTX, 32767); break;
    // Up is negative in SDL's terms; HandleEvent flips it, so the game sees +1.
    case PadControl::StickUp: axis(SDL_CONTROLLER_AXIS_LEFTY, -32767); break;
    case PadControl::StickDown: axis(SDL_CONTROLLER_AXIS_LEFTY, 32767); break;
    case PadControl::DpadUp: button(SDL_CONTROLLER_BUTTON_DPAD_UP); break;
    case PadControl::DpadDown: button(SDL_CONTROLLER_BUTTON_DPAD_DOWN); break;
    case PadControl::DpadLeft: button(SDL_CONTROLLER_BUTTON_DPAD_LEFT); break;
    case PadControl::DpadRight: button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT); break;
    case PadControl::LeftShoulder: button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER); break;
    case PadControl::RightShoulder: button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER); break;
    case PadControl::X: button(SDL_CONTROLLER_BUTTON_X); break;
    case PadControl::Y: button(SDL_CONTROLLER_BUTTON_Y); break;
    // Not a control: returning here keeps an empty event out of the queue.
    case PadControl::Count: return;
  }
  SDL_PushEvent(&e);
}

// SDL numbers its windows from 1, so 0 stands for no window.
uint32_t Window::windowId() const { return impl_->window ? SDL_GetWindowID(impl_->window) : 0; }

// Takes the full window size, not the scaled scene's. The ok_ test also guarantees that renderer_
// exists.
bool Window::SaveScreenshot(const std::string& path) {
  if (!ok_) return false;
  return renderer_->SaveScreenshot(path, width(), height());
}

}  // namespace kestrio
