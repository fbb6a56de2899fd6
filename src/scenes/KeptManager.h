#pragma once
// Run-long managers: one object each, kept across scene changes.
#include "platform/Engine.h"

namespace kestrio {

// Creates the object `name` with a T, kept across scenes, unless a T is live.
template <class T>
void EnsureKeptManager(Engine& engine, const char* name) {
  if (T::Instance()) return;
  GameObject& o = engine.CreateObject(name);
  o.KeepAcrossScenes();
  o.AddComponent<T>();
}

}  // namespace kestrio
