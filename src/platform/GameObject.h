#pragma once
// Game objects, their transforms and the component base.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Math.h"
#include "platform/Routine.h"

namespace kestrio {

class Engine;
class GameObject;
class TriggerVolume;

// Position, rotation and scale relative to the parent; world values derived.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  GameObject& gameObject() const { return *owner_; }
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  Transform* GetChild(std::size_t i) const { return children_.at(i); }
  Transform* Find(std::string_view childName) const;  // direct child by name; "a/b" walks down

  // keepWorld: the world pose stays and the local pose is recomputed.
  void SetParent(Transform* newParent, bool keepWorld = true);

  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const Vec3& degrees);

  // A root's world translation is its local position: the matrix product
  // only adds zeros to it, which changes nothing but -0 into +0 (the + 0).
  Vec3 position() const { return parent_ ? ChildPosition() : localPosition_ + Vec3(0.0f); }
  Quat rotation() const { return parent_ ? ChildRotation() : localRotation_; }
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  Vec3 eulerAngles() const;
  void SetEulerAngles(const Vec3& degrees);

  Vec3 right() const;    // world +x of the object
  Vec3 up() const;       // world +y
  Vec3 forward() const;  // world +z
  void Translate(const Vec3& worldDelta);

  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const;
  Vec3 lossyScale() const;  // product of the local scales up the chain

 private:
  friend class GameObject;
  friend class Engine;
  void MarkDirty();
  void UpdateWorld() const;
  Vec3 ChildPosition() const;
  Quat ChildRotation() const;

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  mutable bool dirty_ = true;
  mutable Mat4 world_{1.0f};
  mutable Quat worldRotation_{1, 0, 0, 0};
};

// Base of every component. Callbacks run in the engine's frame order:
// physics steps (OnPhysicsStep, then OnTrigger), OnFrame, routines, tweens,
// OnAfterFrame, drawing. OnCreate runs when the object is made (for a scene,
// all creations before any OnFirstEnable); OnFirstEnable runs once, before the
// component's first frame; OnEnabled/OnDisabled on every change of
// active-and-enabled; OnDestroyed when the object goes (end of frame).
class Component {
 public:
  virtual ~Component() = default;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;

  // Routines owned by this component. Stopping keeps a routine the caller
  // still holds, so starting the same Routine again resumes where it stopped.
  void StartRoutine(Routine routine);
  void StopRoutine(const Routine& routine);
  void StopAllRoutines();

  // The base versions of the three per-frame callbacks mark the component so
  // the frame loop skips it from then on: overrides must not call them.
  virtual void OnCreate() {}
  virtual void OnFirstEnable() {}
  virtual void OnFrame();
  virtual void OnPhysicsStep();
  virtual void OnAfterFrame();
  virtual void OnEnabled() {}
  virtual void OnDisabled() {}
  virtual void OnDestroyed() {}
  virtual void OnTrigger(TriggerVolume& /*other*/) {}  // contact began this physics step
  virtual void OnAppPause(bool /*paused*/) {}
  virtual void OnAppQuit() {}

  // Copy for template instantiation (see ComponentOf).
  virtual std::unique_ptr<Component> Clone() const = 0;

 protected:
  Component() = default;
  Component(const Component& other) : enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool liveEnabled_ = false;  // last reported enabled state (OnEnabled/OnDisabled)
  bool dead_ = false;         // destroyed; about to be freed
  bool volume_ = false;       // a TriggerVolume: its live changes reach the contact search
  uint8_t skip_ = 0;

 protected:
  // Bits of skip_: per-frame callbacks known not to be overridden.
  enum : uint8_t { kSkipFrame = 1, kSkipPhysics = 2, kSkipAfterFrame = 4 };
  // Callbacks this type is known at compile time not to override; the engine
  // keeps such components out of those phases from the start (an inactive
  // widget would otherwise be walked past every frame until it first runs).
  virtual uint8_t KnownSkips() const { return 0; }
};

// Derive components from ComponentOf<Self> to get Clone() by copy construction.
// Pointers a component holds into its own template hierarchy are not remapped:
// look such objects up by name in OnCreate instead.
template <class Derived>
class ComponentOf : public Component {
 public:
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }

 protected:
  uint8_t KnownSkips() const override {
    return (Inherited<&Derived::OnFrame>() ? kSkipFrame : 0) |
           (Inherited<&Derived::OnPhysicsStep>() ? kSkipPhysics : 0) |
           (Inherited<&Derived::OnAfterFrame>() ? kSkipAfterFrame : 0);
  }

 private:
  // True when the callback is Component's own (the type does not override it).
  template <auto Callback>
  static constexpr bool Inherited() {
    return std::is_same_v<decltype(Callback), void (Component::*)()>;
  }
};

class GameObject {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  Engine& engine() const { return *engine_; }
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  int layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool on);

  // Survives scene changes (only meaningful on a root object).
  void KeepAcrossScenes() { keepAcrossScenes_ = true; }
  bool keepsAcrossScenes() const { return keepAcrossScenes_; }
  bool isTemplate() const { return isTemplate_; }  // asset templates never get callbacks
  bool isDestroyed() const { return destroyed_; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* p = dynamic_cast<T*>(c.get())) return p;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const;  // self first, then depth-first
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Engine;
  friend class Transform;
  void Attach(std::unique_ptr<Component> c);

  Engine* engine_;
  std::string name_;
  std::string tag_;
  int layer_ = 0;
  Transform transform_;
  bool activeSelf_ = true;
  bool keepAcrossScenes_ = false;
  bool isTemplate_ = false;
  bool destroyed_ = false;
  bool dying_ = false;  // collected by the end-of-frame destruction
  std::vector<std::unique_ptr<Component>> components_;
};

// Asked for on every callback of every component: inline.
inline Transform& Component::transform() const { return gameObject_->transform(); }
inline Engine& Component::engine() const { return gameObject_->engine(); }

template <class T>
T* GameObject::GetComponentInChildren() const {
  if (auto* p = GetComponent<T>()) return p;
  for (Transform* child : transform_.children())
    if (auto* p = child->gameObject().template GetComponentInChildren<T>()) return p;
  return nullptr;
}

}  // namespace kestrio
