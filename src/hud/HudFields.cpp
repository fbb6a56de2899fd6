/*
 * Finds the widget behind each HUD handle in a layout object. A missing object or component leaves
 * the pointer null and returns false, and the handle then only remembers its value.
 */
#include "hud/HudFields.h"

#include <string>

#include "platform/ui/UiBind.h"
#include "platform/ui/UiDrawable.h"

namespace kestrio {

bool HudFill::Bind(GameObject* o, const UiNameIndex&, std::string_view) {
  widget = o ? o->GetComponent<UiImage>() : nullptr;
  return widget != nullptr;
}

bool HudShown::Bind(GameObject* o, const UiNameIndex&, std::string_view) {
  object = o;
  return o != nullptr;
}

bool HudEnabled::Bind(GameObject* o, const UiNameIndex&, std::string_view) {
  const UiRect* r = o ? o->GetComponent<UiRect>() : nullptr;
  UiDrawable* d = r ? r->parts().drawable : nullptr;
  widget = d ? &d->component() : nullptr;
  return widget != nullptr;
}

bool HudPopup::Bind(GameObject* o, const UiNameIndex& index, std::string_view name) {
  panel = o ? o->GetComponent<UiLayer>() : nullptr;
  box = index.Get<UiRect>(std::string(name) + ".box");
  // A panel without its box counts as unbound: SlideIn and SlideOut then switch it without moving
  // it.
  return ready();
}

}  // namespace kestrio
