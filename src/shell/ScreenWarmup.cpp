/*
 * Builds one listed layout per frame under an inactive holder, prepares its text glyphs for the
 * faces in use, then destroys it.
 */
#include "shell/ScreenWarmup.h"

#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiLayout.h"

namespace kestrio {

void ScreenWarmup::OnFrame() {
  Engine& e = engine();
  // next_ advances only when a layout is built, so frames skipped during a scene load lose none.
  if (e.config().headless || next_ >= layouts.size() || e.isLoadingScene()) return;
  GameObject& holder = e.CreateObject("ScreenWarmup");
  holder.SetActive(false);  // never drawn, never touched, its components never started
  const UiLayout layout = BuildUiLayout(e, layouts[next_++], &holder);
  if (layout.root) {
    const UiCanvas* canvas = layout.root->GetComponent<UiCanvas>();
    UiPrewarmTextGlyphs(*layout.root, canvas ? canvas->scaleFactor() : 1.0f, faces_);
  }
  e.Destroy(holder);
}

}  // namespace kestrio
