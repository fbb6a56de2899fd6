#pragma once
// The frame counter over any scene: a run-long object whose FramesCounter
// child F3 shows and hides.
#include "platform/Engine.h"

namespace kestrio {

class DiagnosticsOverlay : public ComponentOf<DiagnosticsOverlay>, public SingleInstance<DiagnosticsOverlay> {
 public:
  static constexpr const char* kObjectName = "Diagnostics";
  GameObject* counter = nullptr;  // the child carrying the FramesCounter

  bool shown() const { return counter && counter->activeSelf(); }
  void SetShown(bool on);
  void Toggle() { SetShown(!shown()); }

  void OnCreate() override;
  void OnFrame() override;  // F3
  void OnDestroyed() override;

 private:
  bool duplicate_ = false;
};

// The overlay, made once per run (kept across scenes) and shown or not.
DiagnosticsOverlay& EnsureDiagnosticsOverlay(Engine& engine, bool shown);

}  // namespace kestrio
