/*
 * Works through the layouts and then the steps, one item per frame, with next_ as the only
 * progress kept between items besides the glyph faces.
 */
#include "app/ScreenWarmup.h"

#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSprite.h"

namespace kestrio {

namespace {
constexpr const char* kSpriteSetting = "sprite:";  // a layout setting naming a picture the code shows
}  // namespace

void ScreenWarmup::OnFrame() {
  Engine& e = engine();
  if (e.config().headless || next_ >= layouts.size() + steps.size() || e.isLoadingScene()) return;
  if (next_ >= layouts.size()) {
    // next_ runs over both lists: with 3 layouts, 4 means steps[1]. An empty function still uses
    // up its frame.
    const std::function<void()>& step = steps[next_++ - layouts.size()];
    if (step) step();
    return;
  }
  GameObject& holder = e.CreateObject("ScreenWarmup");
  holder.SetActive(false);  // never drawn, never touched, its components never started
  const UiLayout layout = BuildUiLayout(e, layouts[next_++], &holder);
  if (layout.root) {
    const UiCanvas* canvas = layout.root->GetComponent<UiCanvas>();
    // Without a canvas the glyphs are made at scale 1.
    UiPrewarmTextGlyphs(*layout.root, canvas ? canvas->scaleFactor() : 1.0f, faces_);
    for (const auto& [key, value] : layout.settings)
      if (key.rfind(kSpriteSetting, 0) == 0 && !value.empty()) UiSpriteAtlas::Shared().Get(value);
  }
  e.Destroy(holder);
}

}  // namespace kestrio
