/*
 * Builds one overlay on demand and lets F3 or a caller switch its counter child. The key is polled
 * on the root, and only the child is switched off, so a hidden counter can be brought back.
 */
#include "diagnostics/DiagnosticsOverlay.h"

#include "platform/Input.h"
#include "platform/Log.h"
#include "diagnostics/FramesCounter.h"

namespace kestrio {

void DiagnosticsOverlay::OnCreate() { duplicate_ = !ClaimInstance(this); }

void DiagnosticsOverlay::OnDestroyed() {
  // A duplicate never got the claim, so it has none to give up.
  if (!duplicate_) ReleaseInstance(this);
}

void DiagnosticsOverlay::SetShown(bool on) {
  // Before the child is attached this does nothing.
  if (counter && counter->activeSelf() != on) counter->SetActive(on);
}

void DiagnosticsOverlay::OnFrame() {
  if (!duplicate_ && Input::Global().GetKeyDown(Key::F3)) Toggle();
}

DiagnosticsOverlay& EnsureDiagnosticsOverlay(Engine& engine, bool shown) {
  DiagnosticsOverlay* overlay = DiagnosticsOverlay::Instance();
  if (!overlay) {
    GameObject& root = engine.CreateObject(DiagnosticsOverlay::kObjectName);
    root.KeepAcrossScenes();
    overlay = &root.AddComponent<DiagnosticsOverlay>();
    GameObject& counter = engine.CreateObject("FramesCounter", &root);
    counter.AddComponent<FramesCounter>();
    overlay->counter = &counter;
  }
  overlay->SetShown(shown);
  return *overlay;
}

}  // namespace kestrio
