/*
 * Reports a rectangle's geometry to the log and to two live texts, and turns two number keys into
 * carousel jumps. The frame handler compares the rectangle with the last values shown and formats
 * a text only on a difference.
 */
#include "menu/PanelRect.h"

#include <cstdio>

#include "menu/ThumbnailScroll.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace kestrio {

std::string PanelRect::RectText(const UiBox& r) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", r.x, r.y, r.w, r.h);
  return buf;
}

std::string PanelRect::VectorText(Vec2 v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", v.x, v.y);
  return buf;
}

void PanelRect::LogRect(const char* rectTag, const char* sizeTag) {
  if (!rectTransform) return;
  log::Info(std::string(rectTag) + RectText(rectTransform->LocalRect()));
  log::Info(std::string(sizeTag) + VectorText(rectTransform->size));
}

void PanelRect::OnCreate() {
  // A rectangle assigned beforehand is kept, so the overlay can watch another object.
  if (!rectTransform) rectTransform = gameObject().GetComponent<UiRect>();
  LogRect("# 1 ", "# 2 ");
}

void PanelRect::OnFirstEnable() { LogRect("# 3 ", "# 4 "); }

void PanelRect::OnFrame() {
  const Input& in = Input::Global();
  if (thumbnail) {
    if (in.GetKeyDown(Key::Num1)) thumbnail->ChangePage(0);
    // Pages count from 0, so 9 is the tenth; the carousel ignores it when it has too few pages.
    if (in.GetKeyDown(Key::Num2)) thumbnail->ChangePage(9);
  }
  if (!rectTransform) return;
  // Rewritten only when the rectangle changes: a still overlay formats nothing.
  UiBox r = rectTransform->LocalRect();
  if (goaSelf && !(r == shownRect_)) {
    goaSelf->SetText("rectTransform : " + RectText(r));
    shownRect_ = r;
  }
  // Checked apart from the rectangle above, since either can change alone or lack its text.
  if (goaIn && rectTransform->size != shownSize_) {
    goaIn->SetText("rectTransform other : " + VectorText(rectTransform->size));
    shownSize_ = rectTransform->size;
  }
}

}  // namespace kestrio
