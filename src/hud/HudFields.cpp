/*
 * Turns numbers into text and picks the component each HUD handle drives from a laid-out object.
 * The two number writers format on the stack and do nothing without a text widget. The Bind
 * functions return false when their part is missing and leave a null pointer behind, which later
 * assignments to the handle skip.
 */
#include "hud/HudFields.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/Text.h"
#include "platform/ui/UiBind.h"
#include "platform/ui/UiDrawable.h"

namespace kestrio {

// ---- Number texts ----

void HudWriteNumber(UiText* text, float value, const char* suffix) {
  if (!text) return;
  char buf[64];
  int n = FormatFloatTo(buf, sizeof buf, value);
  if (suffix && n >= 0 && static_cast<std::size_t>(n) < sizeof buf)
    n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), " %s", suffix);
  // snprintf returns the length it wanted, which can pass the buffer, or a negative number on
  // error. Clamping to 0..63 keeps the view inside what was written.
  text->SetText(std::string_view(buf, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1))));
}

void HudWriteNumber(UiText* text, int value, const char* suffix) {
  if (!text) return;
  char buf[64];
  int n = suffix ? std::snprintf(buf, sizeof buf, "%d %s", value, suffix) : std::snprintf(buf, sizeof buf, "%d", value);
  text->SetText(std::string_view(buf, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1))));
}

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
  // The box is looked up even when the panel is missing; ready() needs both.
  box = index.Get<UiRect>(std::string(name) + ".box");
  return ready();
}

}  // namespace kestrio
