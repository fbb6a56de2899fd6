#pragma once
// The engine: owns every object, runs the frame, loads scenes and models.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/Tween.h"

namespace kestrio {

class TriggerVolume;
class KeyValueStore;

struct TimeState {
  float deltaTime = 0;          // scaled frame time
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f; // scaled seconds per physics step
  float timeScale = 1;
  float frameTimeScale = 1;     // the scale this frame ran at (timeScale may change during it)
  double time = 0;              // scaled seconds since start
  double unscaledTime = 0;
  double fixedTime = 0;         // scaled time of the physics steps run so far
  uint64_t frameCount = 0;
  bool inPhysicsStep = false;   // deltaTime reads fixedDeltaTime inside a step
  int maxStepsPerFrame = 8;     // a slow frame cannot spiral
};

// What the player last used: on-screen hints and the focus ring follow it.
enum class InputDevice : uint8_t { Pointer, Keyboard, Controller };

// What the device reports and what the game sets on it. Headless runs keep
// these in memory; the window layer applies them to the real device.
struct DeviceState {
  bool autorotateLandscapeLeft = true, autorotateLandscapeRight = true;
  bool autorotatePortrait = false, autorotatePortraitUpsideDown = false;
  bool autoRotation = true;
  int sleepTimeout = -2;        // -2: follow the system setting, -1: never sleep
  int qualityLevel = 1;
  std::vector<std::string> qualityLevels{"Low", "Medium", "High"};
  int targetFrameRate = 60;
  bool vsync = true;  // wait for the display's refresh; the window applies a change
  int systemMemoryMB = 4096;
  Vec3 acceleration{0, 0, -1};  // device tilt, in the landscape frame the game uses
  bool hasAccelerometer = false;
  bool backPressedThisFrame = false;  // set before a Step by the window layer; cleared at its end
  std::vector<std::string> openedUrls;  // every OpenURL, newest last
  bool quitRequested = false;
  // Drawable size of the window in pixels; the window layer keeps it current.
  int screenWidth = 1920, screenHeight = 1080;
  int refreshRate = 60;  // Hz of the window's display, as the window layer reads it
  InputDevice lastInput = InputDevice::Pointer;  // kept by the app's key handling
};

// Asynchronous scene load: progress starts at 0 and stops at 0.9 until
// activation is allowed; then the scene replaces the current one and isDone
// turns true. A scene is built from its content when it is switched to, so
// nothing is left to load in the background: the load reaches 0.9 at the end
// of the frame that asked for it, and a loading screen costs no idle frames.
struct SceneLoad {
  std::string scene;
  float progress = 0;
  bool allowSceneActivation = true;
  bool isDone = false;
};

struct EngineConfig {
  uint64_t seed = 1;
  bool headless = true;
  // Someone answers the game's dialogs and adverts: a player in a window, or
  // an input script headless. Otherwise headless runs answer them themselves.
  bool scripted = false;
  std::string dataDir;          // saves and the log live here
  bool paced = true;            // false: a window never waits for device().targetFrameRate (tests)
  // Nothing of this run is ever shown (a headless race): work that only
  // changes how things look may be skipped. Nothing the race reads may differ.
  bool unseen = false;
  bool playerAnswers() const { return !headless || scripted; }
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Current();  // the most recently constructed live engine
  static Engine* RoutineClock();  // the engine running a routine body now, else Current()

  const EngineConfig& config() const { return config_; }
  // Never the same for two engines of a process, unlike their addresses.
  std::uint64_t serial() const { return serial_; }

  // Objects. New objects are roots unless a parent is given. Creation
  // callbacks run at once (inside a scene build, after the whole build).
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // Deep copy of a template (or any object) with its children and components.
  GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation);
  void Destroy(GameObject& object);  // takes effect at the end of the frame
  GameObject* Find(std::string_view name) const;         // active objects only
  GameObject* FindWithTag(std::string_view tag) const;   // active objects only
  std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
  template <class T>
  T* FindComponent() const {
    for (auto& o : objects_)
      if (!o->isTemplate() && !o->isDestroyed())
        if (auto* c = o->GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

  // Model assets ("Bikes/Falcon"): a registered builder makes the template on
  // first use; callers Instantiate it. Returns null for an unknown path.
  void RegisterModel(std::string path, std::function<void(GameObject& root)> builder);
  const GameObject* LoadModel(std::string_view path);

  // Scenes: builders registered by name. LoadScene takes effect at the end
  // of the frame; everything not kept across scenes is destroyed first.
  void RegisterScene(std::string name, std::function<void(Engine&)> builder);
  bool HasScene(std::string_view name) const;
  void LoadScene(std::string name);
  SceneLoad& LoadSceneAsync(std::string name);
  const std::string& activeScene() const { return activeScene_; }
  bool isLoadingScene() const;

  // The frame: physics steps due, OnFrame, routines, tweens, OnAfterFrame,
  // draw hook, end-of-frame destruction and scene switch.
  void Step(float realDeltaSeconds);
  void SetTimeScale(float scale) { time_.timeScale = scale; }
  // Scaled time the physics has not stepped through yet: a recorded race
  // starts from it, so its replay takes its physics steps in the same frames.
  double physicsCarry() const;
  void SetPhysicsCarry(double seconds);
  const TimeState& time() const { return time_; }
  TimeState& mutableTime() { return time_; }

  void NotifyAppPause(bool paused);  // OnAppPause on every live component
  void Quit();                       // OnAppQuit, then every object is destroyed

  Random& random() { return random_; }
  TweenEngine& tweens() { return tweens_; }
  DeviceState& device() { return device_; }
  // Web links only (http or https, one line of printable characters); the
  // window hands them to the desktop's browser, headless runs only record them.
  bool OpenURL(std::string url);
  void SetUrlOpener(std::function<void(const std::string&)> opener) { urlOpener_ = std::move(opener); }

  // Optional services provided by the app; null until set.
  KeyValueStore* store() const { return store_; }
  // The live engine's store, for static helpers that hold no engine.
  static KeyValueStore* CurrentStore() {
    Engine* e = Current();
    return e ? e->store() : nullptr;
  }
  void SetStore(KeyValueStore* store) { store_ = store; }
  // Called after OnAfterFrame each frame (the window draws here).
  void SetDrawHook(std::function<void(Engine&)> hook) { drawHook_ = std::move(hook); }
  // Called once per frame after drawing, before the next frame begins: work
  // that must not land inside any update (moving the whole world). The owner
  // removes it by the returned id before it goes.
  int AddBetweenFrames(std::function<void(Engine&)> hook);
  void RemoveBetweenFrames(int id);

  // Internal, used by Component / GameObject / physics.
  void ScheduleRoutine(Component& owner, Routine routine);
  void StopRoutine(Component& owner, const Routine& routine);
  void StopRoutines(Component& owner);
  void OnActiveChanged(GameObject& object);
  void OnComponentAdded(Component& component);
  void OnComponentEnabledChanged(Component& component);
  struct Internals;

 private:
  void BeginCreation();
  void EndCreation();
  GameObject& CopyTree(const GameObject& src, GameObject* parent);
  void UpdateLive(Component& c, bool activeInHierarchy);
  void PropagateActive(GameObject& o, bool parentActive);
  void MarkDestroyed(GameObject& o);
  void CollectDying(GameObject& o);
  void ProcessDestroyQueue();
  void SwitchScene(const std::string& name);
  void ProcessScenes();
  void ResumeRoutine(std::size_t index);
  void CompactRoutines();
  void RunRoutines();
  void RunTriggers();
  void RunStarts();
  void RunPhase(std::vector<Component*>& list, uint8_t skipBit, void (Component::*callback)());

  EngineConfig config_;
  std::uint64_t serial_;

  TimeState time_;
  DeviceState device_;
  Random random_;
  TweenEngine tweens_;
  KeyValueStore* store_ = nullptr;
  std::function<void(Engine&)> drawHook_;
  std::vector<std::pair<int, std::function<void(Engine&)>>> betweenFrames_;
  int nextBetweenFrames_ = 0;
  std::function<void(const std::string&)> urlOpener_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::string activeScene_;
  Internals* in_;
};

// Components that must have one live instance use this: the first claims
// Instance(); a later copy destroys its own object when it is created.
template <class T>
class SingleInstance {
 public:
  static T* Instance() { return instance_; }

 protected:
  // Call from OnCreate; returns false when this copy is a duplicate (its object is then destroyed).
  bool ClaimInstance(T* self) {
    if (instance_ && instance_ != self) {
      self->engine().Destroy(self->gameObject());
      return false;
    }
    instance_ = self;
    return true;
  }
  // Call from OnDestroyed.
  void ReleaseInstance(T* self) {
    if (instance_ == self) instance_ = nullptr;
  }

 private:
  static inline T* instance_ = nullptr;
};

}  // namespace kestrio
