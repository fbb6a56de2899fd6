#pragma once
// Run-long managers: one object each, kept across scene changes.
#include "platform/Engine.h"

namespace kestrio {

// Creates the object `name` with a T, kept across scenes, unless a T is live.
// Returns the live one or the new one.
template <class T>
T* EnsureKeptManager(Engine& engine, const char* name) {
  if (T* live = T::Instance()) return live;
  GameObject& o = engine.CreateObject(name);
  o.KeepAcrossScenes();
  return &o.AddComponent<T>();
}

}  // namespace kestrio
