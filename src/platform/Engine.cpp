/*
 * Owns the game objects of one engine and drives their components through each frame. New
 * components are registered in per-phase lists, and UpdateLive turns changes of enabled or active
 * state into OnEnabled and OnDisabled. Step then runs first enables, fixed physics steps with
 * trigger tests, frame callbacks, routines, tweens, after-frame callbacks and drawing, in that
 * order. Destruction and scene switches are requested at any point but carried out at the end of
 * Step, so pointers held by the lists stay valid while callbacks run. Models are built once as
 * templates, which stay out of the lists and are copied by Instantiate.
 */
#include "platform/Engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <unordered_map>

#include "platform/Log.h"
#include "platform/Physics.h"

namespace kestrio {

namespace {
Engine* gResuming = nullptr;  // the engine whose routine body is running

// Engines in construction order. Current() returns the last one, so a nested engine takes over
// until it is destroyed.
std::vector<Engine*>& LiveEngines() {
  static std::vector<Engine*> engines;
  return engines;
}

struct Box {
  Vec3 min, max;
};
}  // namespace

struct Engine::Internals {
  struct RoutineEntry {
    Component* owner;
    Routine routine;
    // False once stopped or finished. The entry keeps its slot until CompactRoutines, so indexes
    // held by running code stay right.
    bool alive;
  };
  struct Pair {
    // The detector side of the pair; b may be a detector or a plain volume.
    TriggerVolume* a;
    TriggerVolume* b;
  };

  std::vector<Component*> components;    // live (non-template) components, creation order
  // Per-frame callback lists; a component leaves a list once it is seen not to override it.
  std::vector<Component*> physicsList, frameList, afterList;
  std::vector<Component*> pendingStart;  // not yet given OnFirstEnable, creation order
  // Set when a component that has not had OnFirstEnable goes live. It lets RunStarts skip scanning
  // pendingStart on frames where nothing is due.
  bool startsDue = false;
  std::vector<TriggerVolume*> volumes;
  // The live ones, in the same order; rebuilt when a volume goes live or not.
  std::vector<TriggerVolume*> liveVolumes;
  bool liveVolumesDirty = true;
  std::vector<Box> boxes;
  std::vector<Pair> contacts, contactsNow, began;
  std::vector<RoutineEntry> routines;
  bool routinesDirty = false;
  int resuming = 0;  // routine bodies on the stack: their frames must not be freed

  // Depth of nested BeginCreation calls. While it is above zero, added components collect in batch
  // instead of getting their callbacks.
  int batchDepth = 0;
  std::vector<Component*> batch;
  // Above zero while a model builder runs, which makes CreateObject mark new objects as templates.
  // It is a count because a builder may load another model.
  int buildingModel = 0;

  std::vector<GameObject*> destroyQueue;
  std::vector<GameObject*> destroyRoots;  // swapped with destroyQueue: both keep their capacity
  std::vector<GameObject*> dying;

  struct ModelEntry {
    std::function<void(GameObject&)> builder;
    GameObject* templ = nullptr;
  };
  std::unordered_map<std::string, ModelEntry> models;
  std::unordered_map<std::string, std::function<void(Engine&)>> scenes;
  std::string pendingScene;
  // A deque, because adding at the back and removing at the front leave references to the other
  // elements valid, and callers hold such references.
  std::deque<SceneLoad> asyncLoads;
  SceneLoad* asyncActive = nullptr;
  SceneLoad unknownLoad;

  double physicsAccumulator = 0;
  bool inStep = false;
};

namespace {
std::uint64_t NextSerial() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}
}  // namespace

Engine::Engine(EngineConfig config)
    : config_(std::move(config)), serial_(NextSerial()), random_(config_.seed), in_(new Internals) {
  in_->components.reserve(2048);
  in_->physicsList.reserve(2048);
  in_->frameList.reserve(2048);
  in_->afterList.reserve(2048);
  in_->pendingStart.reserve(1024);
  in_->volumes.reserve(256);
  in_->liveVolumes.reserve(256);
  in_->boxes.reserve(256);
  in_->contacts.reserve(256);
  in_->contactsNow.reserve(256);
  in_->began.reserve(256);
  in_->routines.reserve(256);
  in_->batch.reserve(512);
  in_->destroyQueue.reserve(256);
  in_->destroyRoots.reserve(256);
  objects_.reserve(2048);
  LiveEngines().push_back(this);
}

Engine::~Engine() {
  // Everything goes with its callbacks, so single instances release themselves.
  for (auto& o : objects_)
    if (!o->isTemplate_ && !o->transform_.parent_ && !o->dying_) {
      // Marking the roots is enough here, since CollectDying marks their descendants. A root
      // already queued by Destroy may be queued twice, which CollectDying also absorbs.
      o->destroyed_ = true;
      in_->destroyQueue.push_back(o.get());
    }
  ProcessDestroyQueue();
  tweens_.KillAll();
  in_->routines.clear();
  objects_.clear();
  delete in_;
  auto& live = LiveEngines();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

Engine* Engine::RoutineClock() { return gResuming ? gResuming : Current(); }

Engine* Engine::Current() {
  auto& live = LiveEngines();
  return live.empty() ? nullptr : live.back();
}

// ---------------------------------------------------------------- objects

GameObject& Engine::CreateObject(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& ref = *obj;
  // Being a template is decided here and not copied from a source object, so a copy of a template
  // is a normal object unless it is made inside a model or under a template.
  ref.isTemplate_ = in_->buildingModel > 0 || (parent && parent->isTemplate_);
  objects_.push_back(std::move(obj));
  if (parent) ref.transform_.SetParent(&parent->transform_, false);
  return ref;
}

GameObject& Engine::Instantiate(const GameObject& original, GameObject* parent) {
  BeginCreation();
  GameObject& copy = CopyTree(original, parent);
  EndCreation();
  return copy;
}

GameObject& Engine::Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation) {
  BeginCreation();
  GameObject& copy = CopyTree(original, nullptr);
  // Set before EndCreation, so OnCreate and OnEnabled already see the final position and rotation.
  copy.transform_.SetLocalPosition(position);
  copy.transform_.SetLocalRotation(rotation);
  EndCreation();
  return copy;
}

GameObject& Engine::CopyTree(const GameObject& src, GameObject* parent) {
  GameObject& dst = CreateObject(src.name_, parent);
  dst.tag_ = src.tag_;
  dst.layer_ = src.layer_;
  dst.activeSelf_ = src.activeSelf_;
  dst.transform_.localPosition_ = src.transform_.localPosition_;
  dst.transform_.localRotation_ = src.transform_.localRotation_;
  dst.transform_.localScale_ = src.transform_.localScale_;
  dst.transform_.dirty_ = false;
  dst.transform_.MarkDirty();
  for (const auto& c : src.components_) dst.Attach(c->Clone());
  for (std::size_t i = 0; i < src.transform_.children_.size(); ++i)
    CopyTree(src.transform_.children_[i]->gameObject(), &dst);
  return dst;
}

void Engine::BeginCreation() { ++in_->batchDepth; }

void Engine::EndCreation() {
  // Just the outermost call runs the callbacks. A copy made while a scene is being built waits for
  // the whole scene.
  if (--in_->batchDepth > 0) return;
  std::vector<Component*> list;
  // Taken out first, because OnCreate may open and close a batch of its own, which would otherwise
  // change the list being walked.
  list.swap(in_->batch);
  in_->batch.reserve(512);
  for (Component* c : list) {
    if (c->dead_ || c->created_) continue;
    c->created_ = true;
    c->OnCreate();
  }
  // A second pass, so each component in the batch has had its OnCreate before the first OnEnabled
  // and can rely on its neighbours being set up.
  for (Component* c : list) {
    if (c->dead_ || c->gameObject_->destroyed_) continue;
    UpdateLive(*c, c->gameObject_->activeInHierarchy());
  }
}

void Engine::OnComponentAdded(Component& c) {
  GameObject& o = *c.gameObject_;
  // Template components enter no list, so they get no callbacks and are never seen by the frame.
  if (o.isTemplate_) return;
  in_->components.push_back(&c);
  c.skip_ |= c.KnownSkips();
  if (!(c.skip_ & Component::kSkipPhysics)) in_->physicsList.push_back(&c);
  if (!(c.skip_ & Component::kSkipFrame)) in_->frameList.push_back(&c);
  if (!(c.skip_ & Component::kSkipAfterFrame)) in_->afterList.push_back(&c);
  in_->pendingStart.push_back(&c);
  if (auto* tv = dynamic_cast<TriggerVolume*>(&c)) {
    // Remembered so that UpdateLive can tell volumes apart without another dynamic_cast.
    c.volume_ = true;
    in_->volumes.push_back(tv);
  }
  if (in_->batchDepth > 0) {
    in_->batch.push_back(&c);
    return;
  }
  c.created_ = true;
  c.OnCreate();
  // OnCreate may have destroyed its own object; such a component is not enabled any more.
  if (!c.dead_ && !o.destroyed_) UpdateLive(c, o.activeInHierarchy());
}

// Works out whether a component should be live and calls OnEnabled or OnDisabled on a change
// alone. Routines stop when the object goes inactive, but go on when just the component is
// disabled.
void Engine::UpdateLive(Component& c, bool activeInHierarchy) {
  if (!activeInHierarchy) StopRoutines(c);
  bool live = c.created_ && !c.dead_ && c.enabled_ && activeInHierarchy && !c.gameObject_->isTemplate_;
  if (live == c.liveEnabled_) return;
  // Stored before the callback, so a callback that switches things again starts from the new state
  // and no transition is reported twice.
  c.liveEnabled_ = live;
  if (c.volume_) in_->liveVolumesDirty = true;
  if (live) {
    if (!c.started_) in_->startsDue = true;
    c.OnEnabled();
  } else {
    c.OnDisabled();
  }
}

void Engine::PropagateActive(GameObject& o, bool parentActive) {
  bool active = parentActive && o.activeSelf_;
  // Indexed with the size read again each time, since a callback may add components or children
  // and invalidate iterators.
  for (std::size_t i = 0; i < o.components_.size(); ++i) UpdateLive(*o.components_[i], active);
  for (std::size_t i = 0; i < o.transform_.children_.size(); ++i)
    PropagateActive(o.transform_.children_[i]->gameObject(), active);
}

void Engine::OnActiveChanged(GameObject& object) {
  if (object.isTemplate_) return;
  Transform* p = object.transform_.parent_;
  PropagateActive(object, !p || p->owner_->activeInHierarchy());
}

void Engine::OnComponentEnabledChanged(Component& c) {
  // Before OnCreate a change of enabled_ needs no action: the pass that follows OnCreate reads the
  // flag as it then stands.
  if (!c.created_ || c.dead_) return;
  UpdateLive(c, c.gameObject_->activeInHierarchy());
}

// Marks the whole subtree now, so Find and pending first enables pass over it, but leaves the
// memory and the closing callbacks to ProcessDestroyQueue.
void Engine::Destroy(GameObject& object) {
  if (object.isTemplate_) {
    log::Warn("cannot destroy a model template: " + object.name_);
    return;
  }
  if (object.destroyed_) return;
  MarkDestroyed(object);
  in_->destroyQueue.push_back(&object);
}

void Engine::MarkDestroyed(GameObject& o) {
  o.destroyed_ = true;
  for (Transform* c : o.transform_.children_) MarkDestroyed(c->gameObject());
}

void Engine::CollectDying(GameObject& o) {
  // An object can be reached twice, for example when a child and then its parent were destroyed in
  // one frame. The flag keeps it from being listed, and called back, a second time.
  if (o.dying_) return;
  o.dying_ = true;
  o.destroyed_ = true;
  in_->dying.push_back(&o);
  for (std::size_t i = 0; i < o.transform_.children_.size(); ++i) CollectDying(o.transform_.children_[i]->gameObject());
}

// Takes queued objects down in steps: OnDisabled and OnDestroyed callbacks, removal from the
// engine's lists, then freeing. It loops because those callbacks may destroy further objects.
void Engine::ProcessDestroyQueue() {
  while (!in_->destroyQueue.empty()) {
    auto& roots = in_->destroyRoots;
    // After the swap, a Destroy made by a callback lands in the other vector and is handled by the
    // next turn of the outer loop.
    roots.swap(in_->destroyQueue);
    in_->dying.clear();
    for (GameObject* r : roots) CollectDying(*r);
    roots.clear();
    auto& dying = in_->dying;
    // Callbacks may parent new objects under dying ones: those go too.
    for (std::size_t done = 0; done < dying.size();) {
      // Works in waves. With three objects dying, the first wave covers 0 to 2; if a callback
      // parents a fourth under one of them, the next wave covers index 3 alone, so nobody is
      // called back twice.
      std::size_t end = dying.size();
      for (std::size_t i = done; i < end; ++i)
        for (std::size_t k = 0; k < dying[i]->components_.size(); ++k) {
          Component* c = dying[i]->components_[k].get();
          if (c->liveEnabled_) {
            c->liveEnabled_ = false;
            c->OnDisabled();
          }
        }
      for (std::size_t i = done; i < end; ++i)
        for (std::size_t k = 0; k < dying[i]->components_.size(); ++k) {
          Component* c = dying[i]->components_[k].get();
          // A component whose OnCreate never ran gets no OnDestroyed either.
          if (c->created_) c->OnDestroyed();
        }
      done = end;
      // Starts from 0 and not from the current wave, because a callback may attach a new child to
      // an object of an earlier one.
      for (std::size_t i = 0; i < end; ++i) {
        auto& kids = dying[i]->transform_.children_;
        for (std::size_t k = 0; k < kids.size(); ++k) CollectDying(kids[k]->gameObject());
      }
    }
    for (GameObject* o : dying) {
      tweens_.KillOwner(o);
      for (auto& c : o->components_) {
        StopRoutines(*c);
        c->dead_ = true;
      }
    }
    // Drop everything that points at the dying components.
    auto deadComp = [](Component* c) { return c->dead_; };
    auto& comps = in_->components;
    comps.erase(std::remove_if(comps.begin(), comps.end(), deadComp), comps.end());
    for (auto* list : {&in_->physicsList, &in_->frameList, &in_->afterList})
      list->erase(std::remove_if(list->begin(), list->end(), deadComp), list->end());
    auto& pend = in_->pendingStart;
    // RunStarts replaces started entries with null, so null is tested before the flag is read.
    pend.erase(std::remove_if(pend.begin(), pend.end(), [](Component* c) { return !c || c->dead_; }), pend.end());
    auto& batch = in_->batch;
    batch.erase(std::remove_if(batch.begin(), batch.end(), deadComp), batch.end());
    auto& vols = in_->volumes;
    vols.erase(std::remove_if(vols.begin(), vols.end(), [](TriggerVolume* v) { return v->dead_; }), vols.end());
    in_->liveVolumesDirty = true;
    auto& pairs = in_->contacts;
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                               [](const Internals::Pair& p) { return p.a->dead_ || p.b->dead_; }),
                pairs.end());
    CompactRoutines();
    for (GameObject* o : dying) {
      Transform* p = o->transform_.parent_;
      // Just a surviving parent needs its child list trimmed; a dying parent is freed together
      // with its list.
      if (p && !p->owner_->dying_) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &o->transform_), sib.end());
      }
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<GameObject>& o) { return o->dying_; }),
                   objects_.end());
    in_->dying.clear();
  }
}

// Scans in creation order, so the oldest active match wins. Objects marked destroyed are passed
// over although they still exist until the end of the frame.
GameObject* Engine::Find(std::string_view name) const {
  for (auto& o : objects_)
    if (!o->isTemplate_ && !o->destroyed_ && o->name_ == name && o->activeInHierarchy()) return o.get();
  return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (!o->isTemplate_ && !o->destroyed_ && o->tag_ == tag && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> Engine::FindAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->isTemplate_ && !o->destroyed_ && o->tag_ == tag && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

// ---------------------------------------------------------------- models

void Engine::RegisterModel(std::string path, std::function<void(GameObject& root)> builder) {
  // Registering a path again replaces the builder but not a template already built, which
  // LoadModel goes on returning.
  auto& entry = in_->models[std::move(path)];
  entry.builder = std::move(builder);
}

// Builds the template on first use and returns the cached one afterwards. The result is owned by
// the engine and lives as long as it does.
const GameObject* Engine::LoadModel(std::string_view path) {
  auto it = in_->models.find(std::string(path));
  if (it == in_->models.end()) {
    log::Warn("unknown model: " + std::string(path));
    return nullptr;
  }
  if (it->second.templ) return it->second.templ;
  // Names the root after the last part of the path: in "cars/truck" the slash is at 4, so the name
  // starts at 5 and is "truck". Without a slash the whole path is used.
  std::string_view leaf = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
  ++in_->buildingModel;
  GameObject& root = CreateObject(std::string(leaf));
  auto builder = it->second.builder;  // the builder may register more models
  if (builder) builder(root);
  --in_->buildingModel;
  // Looked up afresh, because models registered by the builder may have rehashed the map and
  // invalidated the iterator.
  in_->models[std::string(path)].templ = &root;
  return &root;
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(std::string name, std::function<void(Engine&)> builder) {
  in_->scenes[std::move(name)] = std::move(builder);
}

bool Engine::HasScene(std::string_view name) const { return in_->scenes.count(std::string(name)) > 0; }

// Just records the name. The switch happens at the end of Step, and a later call before then
// replaces the request.
void Engine::LoadScene(std::string name) {
  if (!HasScene(name)) {
    log::Error("unknown scene: " + name);
    return;
  }
  in_->pendingScene = std::move(name);
}

SceneLoad& Engine::LoadSceneAsync(std::string name) {
  if (!HasScene(name)) {
    log::Error("unknown scene: " + name);
    // Unknown names share this one slot. It is never made the active load, so its progress does
    // not advance, and the next unknown name overwrites it.
    in_->unknownLoad = SceneLoad{};
    in_->unknownLoad.scene = std::move(name);
    return in_->unknownLoad;
  }
  // Callers may still read their finished load for a while: keep the last few.
  auto& loads = in_->asyncLoads;
  while (loads.size() >= 4 && &loads.front() != in_->asyncActive) loads.pop_front();
  SceneLoad& load = loads.emplace_back();
  load.scene = std::move(name);
  in_->asyncActive = &load;
  return load;
}

bool Engine::isLoadingScene() const { return !in_->pendingScene.empty() || in_->asyncActive != nullptr; }

void Engine::SwitchScene(const std::string& name) {
  auto it = in_->scenes.find(name);
  if (it == in_->scenes.end()) return;
  // Looks at roots alone: a child goes or stays with its root, whatever its own keepAcrossScenes_
  // says.
  for (auto& o : objects_)
    if (!o->isTemplate_ && !o->transform_.parent_ && !o->keepAcrossScenes_ && !o->dying_) {
      if (!o->destroyed_) MarkDestroyed(*o);
      in_->destroyQueue.push_back(o.get());
    }
  // The old scene is fully gone, callbacks included, before the builder runs, so single instances
  // have released their place.
  ProcessDestroyQueue();
  tweens_.KillOwner(nullptr);
  activeScene_ = name;
  // Copied, so the builder may register scenes, even under its own name, without destroying the
  // function being run.
  auto builder = it->second;
  BeginCreation();
  if (builder) builder(*this);
  EndCreation();
  // Duplicates destroyed while the scene was built go before its first frame.
  ProcessDestroyQueue();
}

// An asynchronous load takes at least two frames: one lifts progress to 0.9, a later one switches
// scenes if allowSceneActivation is set. Until then it waits at 0.9.
void Engine::ProcessScenes() {
  if (SceneLoad* load = in_->asyncActive) {
    if (load->progress >= 0.9f && load->allowSceneActivation) {
      // Cleared before the switch, so a load requested by the new scene's builder is kept and not
      // wiped afterwards.
      in_->asyncActive = nullptr;
      in_->pendingScene.clear();
      SwitchScene(load->scene);
      load->progress = 1.0f;
      load->isDone = true;
    } else if (load->progress < 0.9f) {
      load->progress = 0.9f;
    }
  }
  if (!in_->pendingScene.empty()) {
    std::string name;
    // Emptied before the switch for the same reason: a LoadScene call made by the builder stays
    // pending for the next frame.
    name.swap(in_->pendingScene);
    SwitchScene(name);
  }
}

// ---------------------------------------------------------------- routines

void Engine::ScheduleRoutine(Component& owner, Routine routine) {
  if (!routine.valid() || routine.done()) return;
  auto& p = routine.handle().promise();
  if (p.running) return;  // already scheduled
  if (owner.dead_ || owner.gameObject_->isTemplate_ || !owner.gameObject_->activeInHierarchy()) {
    log::Warn("routine not started: its object is inactive (" + owner.gameObject_->name_ + ")");
    return;
  }
  p.running = true;
  p.wait = Routine::WaitKind::None;
  in_->routines.push_back({&owner, std::move(routine), true});
  ResumeRoutine(in_->routines.size() - 1);
}

// Works by index and a copied handle, because the body may schedule more routines and make the
// vector reallocate.
void Engine::ResumeRoutine(std::size_t index) {
  Routine::Handle h = in_->routines[index].routine.handle();
  // While this is above zero CompactRoutines does nothing, so the running frame is not freed and
  // the index still names the same entry below.
  ++in_->resuming;
  // Saved and restored because one body may start another routine, possibly on a different engine.
  Engine* outer = gResuming;
  gResuming = this;
  h.resume();
  gResuming = outer;
  --in_->resuming;
  auto& entry = in_->routines[index];
  // If the body stopped itself, alive is already false and StopRoutine has done this bookkeeping.
  if (h.promise().finished && entry.alive) {
    entry.alive = false;
    h.promise().running = false;
    in_->routinesDirty = true;
  }
}

void Engine::StopRoutine(Component& owner, const Routine& routine) {
  for (auto& e : in_->routines)
    if (e.alive && e.owner == &owner && e.routine == routine) {
      e.alive = false;
      e.routine.handle().promise().running = false;
      in_->routinesDirty = true;
    }
}

void Engine::StopRoutines(Component& owner) {
  for (auto& e : in_->routines)
    if (e.alive && e.owner == &owner) {
      e.alive = false;
      e.routine.handle().promise().running = false;
      in_->routinesDirty = true;
    }
}

void Engine::CompactRoutines() {
  if (!in_->routinesDirty || in_->resuming > 0) return;
  in_->routinesDirty = false;
  auto& r = in_->routines;
  r.erase(std::remove_if(r.begin(), r.end(), [](const Internals::RoutineEntry& e) { return !e.alive; }), r.end());
}

void Engine::RunRoutines() {
  // Absorbs rounding in summed frame times: a wait until 0.3 is ready at 0.2999999 and does not
  // cost an extra frame.
  constexpr double kEps = 1e-6;
  // Fixed before the loop. Routines scheduled during the pass have already run their first stretch
  // and are looked at again next frame.
  std::size_t n = in_->routines.size();
  for (std::size_t i = 0; i < n; ++i) {
    auto& e = in_->routines[i];
    if (!e.alive) continue;
    auto& p = e.routine.handle().promise();
    bool ready = false;
    switch (p.wait) {
      case Routine::WaitKind::Scaled: ready = time_.time + kEps >= p.waitUntil; break;
      case Routine::WaitKind::Unscaled: ready = time_.unscaledTime + kEps >= p.waitUntil; break;
      case Routine::WaitKind::Frame: ready = time_.frameCount > p.waitFrame; break;
      case Routine::WaitKind::None: ready = true; break;
    }
    if (ready) ResumeRoutine(i);
  }
  CompactRoutines();
}

// ---------------------------------------------------------------- physics

void Engine::RunTriggers() {
  auto& vols = in_->liveVolumes;
  if (in_->liveVolumesDirty) {
    vols.clear();
    for (TriggerVolume* v : in_->volumes)
      if (v->liveEnabled_) vols.push_back(v);
    in_->liveVolumesDirty = false;
  }
  auto& boxes = in_->boxes;
  boxes.resize(vols.size());
  for (std::size_t i = 0; i < vols.size(); ++i) vols[i]->WorldBox(boxes[i].min, boxes[i].max);
  auto& now = in_->contactsNow;
  auto& prev = in_->contacts;
  auto& began = in_->began;
  now.clear();
  began.clear();
  for (std::size_t i = 0; i < vols.size(); ++i) {
    TriggerVolume* d = vols[i];
    if (!d->detector) continue;
    const Box& a = boxes[i];
    for (std::size_t j = 0; j < vols.size(); ++j) {
      TriggerVolume* v = vols[j];
      if (j == i) continue;
      // With detectors at 0 and 2, the pair is found from 0 and skipped from 2. A plain volume at
      // 1 is tested from both, as it starts no pairs itself.
      if (v->detector && j < i) continue;  // that pair is looked at from v's side
      const Box& b = boxes[j];
      // Inclusive on all axes, so boxes that merely touch count as overlapping.
      bool overlap = a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y &&
                     a.min.z <= b.max.z && a.max.z >= b.min.z;
      if (!overlap) continue;
      now.push_back({d, v});
      bool was = false;
      for (const auto& p : prev)
        if (p.a == d && p.b == v) { was = true; break; }
      if (!was) began.push_back({d, v});
    }
  }
  // Stored before the callbacks run. They work from began, and objects they destroy stay in memory
  // until the end of the frame, so its pointers hold.
  prev.swap(now);
  for (std::size_t k = 0; k < began.size(); ++k) {
    Internals::Pair pair = began[k];
    auto notify = [](TriggerVolume* self, TriggerVolume* other) {
      GameObject& o = self->gameObject();
      for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        if (c->liveEnabled_ && !c->dead_) c->OnTrigger(*other);
      }
    };
    notify(pair.a, pair.b);
    notify(pair.b, pair.a);
  }
}

// ---------------------------------------------------------------- the frame

void Engine::RunStarts() {
  auto& pend = in_->pendingStart;
  bool any = false;
  // Repeats while first enables bring further components live, so those start in the same call.
  // Entries that are not live stay in the list for later.
  while (in_->startsDue) {
    in_->startsDue = false;
    for (std::size_t i = 0; i < pend.size(); ++i) {
      Component* c = pend[i];
      if (!c || !c->liveEnabled_ || c->started_ || c->gameObject_->destroyed_) continue;
      c->started_ = true;
      // Nulled, not erased, so the indexes stay right while OnFirstEnable adds entries; the nulls
      // are swept out at the end.
      pend[i] = nullptr;
      any = true;
      c->OnFirstEnable();
    }
  }
  if (any) pend.erase(std::remove(pend.begin(), pend.end(), nullptr), pend.end());
}

void Engine::RunPhase(std::vector<Component*>& list, uint8_t skipBit, void (Component::*callback)()) {
  // Components added during the phase wait for the next frame.
  const std::size_t n = list.size();
  bool drop = false;
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c->liveEnabled_ || !c->started_) continue;
    (c->*callback)();
    // A component whose skip bit is set leaves the list after the loop, since erasing here would
    // shift entries not yet visited.
    drop |= (c->skip_ & skipBit) != 0;
  }
  if (drop)
    list.erase(std::remove_if(list.begin(), list.end(), [skipBit](Component* c) { return (c->skip_ & skipBit) != 0; }),
               list.end());
}

// Advances the engine by one frame. Negative time counts as zero; a time scale of zero stops
// scaled time and physics, while unscaled time, frame callbacks and routines go on.
void Engine::Step(float realDeltaSeconds) {
  if (realDeltaSeconds < 0) realDeltaSeconds = 0;
  in_->inStep = true;
  TimeState& t = time_;
  ++t.frameCount;
  t.unscaledDeltaTime = realDeltaSeconds;
  float scaled = realDeltaSeconds * t.timeScale;
  t.frameTimeScale = t.timeScale;
  t.deltaTime = scaled;
  t.time += scaled;
  t.unscaledTime += realDeltaSeconds;

  RunStarts();

  // Physics: fixed steps of scaled time, capped so a slow frame cannot spiral.
  in_->physicsAccumulator += scaled;
  const double fixed = t.fixedDeltaTime;
  int steps = 0;
  if (fixed > 0) {
    // With a fixed step of 0.02 and 0.05 accumulated, two steps are due and 0.01 is carried over.
    // The small addition keeps a sum that rounded just below a whole step from losing it.
    double due = std::floor((in_->physicsAccumulator + 1e-7) / fixed);
    // Takes off the due steps before the cap applies, so with ten due and a cap of five the other
    // five are dropped, not caught up later. The max covers the small addition, which can push the
    // remainder just below zero.
    in_->physicsAccumulator = std::max(0.0, in_->physicsAccumulator - due * fixed);
    steps = due > t.maxStepsPerFrame ? t.maxStepsPerFrame : static_cast<int>(due);
  }
  for (int s = 0; s < steps; ++s) {
    // Objects switched on by the previous step get their first enable before
    // they miss a step or a frame.
    RunStarts();
    t.inPhysicsStep = true;
    // OnPhysicsStep and OnTrigger read the fixed step from deltaTime; the frame's own value is put
    // back after each step.
    t.deltaTime = t.fixedDeltaTime;
    RunPhase(in_->physicsList, Component::kSkipPhysics, &Component::OnPhysicsStep);
    if (!in_->volumes.empty()) RunTriggers();
    t.fixedTime += fixed;
    t.inPhysicsStep = false;
    t.deltaTime = scaled;
  }

  RunStarts();
  RunPhase(in_->frameList, Component::kSkipFrame, &Component::OnFrame);
  RunRoutines();
  tweens_.Update(scaled, realDeltaSeconds);
  // Comes after routines and tweens, so OnAfterFrame sees where they left things, and the draw
  // hook sees the result.
  RunPhase(in_->afterList, Component::kSkipAfterFrame, &Component::OnAfterFrame);
  if (drawHook_) drawHook_(*this);
  for (std::size_t i = 0; i < betweenFrames_.size(); ++i) betweenFrames_[i].second(*this);
  ProcessDestroyQueue();
  if (in_->asyncActive || !in_->pendingScene.empty()) ProcessScenes();
  // Cleared last, so all callbacks of this frame could read it and the next frame starts without
  // it.
  device_.backPressedThisFrame = false;
  in_->inStep = false;
}

double Engine::physicsCarry() const { return in_->physicsAccumulator; }
// Zero, negative and NaN values all end up as zero, since none of them compares greater than zero.
void Engine::SetPhysicsCarry(double seconds) { in_->physicsAccumulator = seconds > 0 ? seconds : 0; }

int Engine::AddBetweenFrames(std::function<void(Engine&)> hook) {
  betweenFrames_.emplace_back(++nextBetweenFrames_, std::move(hook));
  return nextBetweenFrames_;
}

void Engine::RemoveBetweenFrames(int id) {
  betweenFrames_.erase(std::remove_if(betweenFrames_.begin(), betweenFrames_.end(),
                                      [id](const auto& h) { return h.first == id; }),
                       betweenFrames_.end());
}

void Engine::NotifyAppPause(bool paused) {
  auto& comps = in_->components;
  for (std::size_t i = 0; i < comps.size(); ++i)
    if (comps[i]->liveEnabled_) comps[i]->OnAppPause(paused);
}

// Calls OnAppQuit while the objects are still whole, then destroys all roots, including those kept
// across scenes.
void Engine::Quit() {
  auto& comps = in_->components;
  for (std::size_t i = 0; i < comps.size(); ++i)
    if (comps[i]->liveEnabled_) comps[i]->OnAppQuit();
  device_.quitRequested = true;
  for (auto& o : objects_)
    if (!o->isTemplate_ && !o->transform_.parent_ && !o->destroyed_) Destroy(*o);
  // From inside a frame or a routine the objects go at the end of the frame.
  if (!in_->inStep && in_->resuming == 0) ProcessDestroyQueue();
}

namespace {
bool IsWebLink(std::string_view url) {
  auto starts = [&url](std::string_view prefix) { return url.substr(0, prefix.size()) == prefix; };
  const std::size_t scheme = starts("https://") ? 8 : starts("http://") ? 7 : 0;
  if (scheme == 0 || url.size() <= scheme) return false;
  // Nothing a shell or a desktop launcher could split or reinterpret.
  for (unsigned char c : url)
    if (c <= ' ' || c >= 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\' || c == '<' || c == '>') return false;
  return true;
}
}  // namespace

// True means the link was accepted, not that a browser opened. Without an opener installed it is
// still logged and added to openedUrls.
bool Engine::OpenURL(std::string url) {
  if (!IsWebLink(url)) {
    log::Warn("refused to open a link that is not a web address");
    return false;
  }
  log::Info("open url: " + url);
  if (urlOpener_) urlOpener_(url);
  device_.openedUrls.push_back(std::move(url));
  return true;
}

}  // namespace kestrio
