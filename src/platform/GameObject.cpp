/*
 * Keeps a tree of transforms whose world matrices are worked out lazily, and tells the engine when
 * an object's effective state changes. Setters write local values and mark the node and its
 * descendants dirty; the next world read recomputes from the nearest clean ancestor down.
 * World-space setters convert into the parent's space first, so local values stay the single
 * source. Activity is not cached either: it is read by walking up the parents, and the engine is
 * called when the combined result flips.
 */
#include "platform/GameObject.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Engine.h"

namespace kestrio {

// ---------------------------------------------------------------- Transform

Transform* Transform::Find(std::string_view childName) const {
  // Descends one level per path segment, matching direct children only; the first of several equal
  // names wins. "Body/Wheel" finds Body among the children, then Wheel among Body's. An empty path
  // gives null, while "Body/" still gives Body because the empty remainder ends the loop.
  const Transform* node = this;
  while (!childName.empty()) {
    std::size_t slash = childName.find('/');
    std::string_view part = childName.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : node->children_)
      if (c->gameObject().name() == part) { next = c; break; }
    if (!next) return nullptr;
    node = next;
    if (slash == std::string_view::npos) break;
    childName = childName.substr(slash + 1);
  }
  return node == this ? nullptr : const_cast<Transform*>(node);
}

void Transform::MarkDirty() {
  // A clean node has clean ancestors, so a dirty one has only dirty descendants.
  if (dirty_) return;
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

// Parents are brought up to date first, so a clean node never sits under a dirty one. MarkDirty's
// early return depends on that.
void Transform::UpdateWorld() const {
  if (!dirty_) return;
  // Applied right to left: scale, then rotation, then translation.
  Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(Mat4(1.0f), localScale_);
  if (parent_) {
    parent_->UpdateWorld();
    world_ = parent_->world_ * local;
    // Rotation is carried separately because the matrix also holds scale. Normalizing stops
    // rounding errors from building up along the chain.
    worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  // A null parent skips this walk and makes the object a root.
  for (Transform* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  GameObject& obj = *owner_;
  // Activity and world pose depend on the old parent chain, so they must be read before the links
  // change.
  bool wasActive = obj.activeInHierarchy();
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  // Without keepWorld the local values stay as they are, so the object moves with its new parent's
  // frame.
  if (keepWorld) {
    if (parent_) {
      localPosition_ = Vec3(parent_->worldToLocalMatrix() * Vec4(worldPos, 1.0f));
      localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * worldRot);
      Vec3 ps = parent_->lossyScale();
      // A world scale of 6 under a parent scale of 2 becomes a local 3. A zero parent axis can't
      // be divided out, so that axis takes the world value.
      localScale_ = Vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                         ps.z != 0 ? worldScale.z / ps.z : worldScale.z);
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  // Clearing the flag first makes MarkDirty walk the whole subtree, even if this node was already
  // dirty.
  dirty_ = false;
  MarkDirty();
  if (!obj.isTemplate() && obj.activeInHierarchy() != wasActive) obj.engine().OnActiveChanged(obj);
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
  localRotation_ = q;
  MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkDirty();
}
Vec3 Transform::localEulerAngles() const { return EulerAngles(localRotation_); }
void Transform::SetLocalEulerAngles(const Vec3& d) { SetLocalRotation(QuatEuler(d)); }

Vec3 Transform::ChildPosition() const {
  UpdateWorld();
  // The fourth column of the matrix holds the translation.
  return Vec3(world_[3]);
}
Quat Transform::ChildRotation() const {
  UpdateWorld();
  return worldRotation_;
}
void Transform::SetPosition(const Vec3& p) {
  if (parent_) SetLocalPosition(Vec3(parent_->worldToLocalMatrix() * Vec4(p, 1.0f)));
  else SetLocalPosition(p);
}
void Transform::SetRotation(const Quat& q) {
  if (parent_) SetLocalRotation(glm::normalize(glm::inverse(parent_->rotation()) * q));
  else SetLocalRotation(q);
}
Vec3 Transform::eulerAngles() const { return EulerAngles(rotation()); }
void Transform::SetEulerAngles(const Vec3& d) { SetRotation(QuatEuler(d)); }

Vec3 Transform::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 Transform::up() const { return rotation() * Vec3(0, 1, 0); }
Vec3 Transform::forward() const { return rotation() * Vec3(0, 0, 1); }
void Transform::Translate(const Vec3& d) { SetPosition(position() + d); }

Mat4 Transform::localToWorldMatrix() const {
  UpdateWorld();
  return world_;
}
Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
Vec3 Transform::TransformPoint(const Vec3& local) const { return Vec3(localToWorldMatrix() * Vec4(local, 1.0f)); }
Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  return Vec3(worldToLocalMatrix() * Vec4(world, 1.0f));
}
// Rotation only: scale and position are left out, so the length is kept.
Vec3 Transform::TransformDirection(const Vec3& local) const { return rotation() * local; }
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  // Multiplies axis by axis and ignores rotations between levels, so it is exact only when these
  // don't mix unevenly scaled axes.
  for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

// ---------------------------------------------------------------- Component


void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // A component not yet attached, or one on a template, changes its flag silently.
  if (gameObject_ && !gameObject_->isTemplate()) gameObject_->engine().OnComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && !gameObject_->isTemplate() && gameObject_->activeInHierarchy();
}

void Component::StartRoutine(Routine routine) { engine().ScheduleRoutine(*this, std::move(routine)); }
void Component::StopRoutine(const Routine& routine) { engine().StopRoutine(*this, routine); }
void Component::StopAllRoutines() { engine().StopRoutines(*this); }

// Reaching this base body means the component has no work in that phase, so it sets a skip bit. An
// override that calls the base sets it too.
void Component::OnFrame() { skip_ |= kSkipFrame; }
void Component::OnPhysicsStep() { skip_ |= kSkipPhysics; }
void Component::OnAfterFrame() { skip_ |= kSkipAfterFrame; }

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->transform_.parent_ ? o->transform_.parent_->owner_ : nullptr)
    if (!o->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  // Under an inactive parent the effective state stays off whichever way this flag goes, so the
  // engine isn't told.
  bool parentActive = !transform_.parent_ || transform_.parent_->owner_->activeInHierarchy();
  activeSelf_ = on;
  if (!isTemplate_ && parentActive) engine_->OnActiveChanged(*this);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  // The reference is taken before the move empties the pointer, and stays valid when the vector
  // grows. The owner is set before the engine hears of the component; unlike activity changes,
  // this call is made for templates too.
  Component& ref = *c;
  ref.gameObject_ = this;
  components_.push_back(std::move(c));
  engine_->OnComponentAdded(ref);
}

}  // namespace kestrio
