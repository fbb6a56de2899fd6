/*
 * Polls three objects each frame and writes whether each is active by itself and in the hierarchy
 * into six texts, while A, B and C switch one object each. The two readings differ when an object
 * is on but a parent of it is off.
 */
#include "diagnostics/ActiveselfTest.h"

#include <cstdio>
#include <string_view>

#include "platform/ui/UiText.h"

namespace kestrio {

namespace {
// "{prefix} : True"; the text is only rewritten when the flag changes.
void Show(UiText* text, const char* prefix, bool value) {
  if (!text) return;
  char s[64];
  std::snprintf(s, sizeof s, "%s : %s", prefix, value ? "True" : "False");
  if (text->text() != std::string_view(s)) text->SetText(s);
}
// Sets the object from the stored flag, not from its present state, so a press may change nothing.
// The flag turns over even when the object is null.
void Flip(GameObject* o, bool& next) {
  if (o) o->SetActive(next);
  next = !next;
}
}  // namespace

void ActiveselfTest::OnFrame() {
  const auto self = [](const GameObject* o) { return o && o->activeSelf(); };
  const auto in = [](const GameObject* o) { return o && o->activeInHierarchy(); };
  Show(goaSelf, "GOA.activeSelf", self(GOA));
  Show(goaIn, "GOA.activeInHierarchy", in(GOA));
  Show(gobSelf, "GOB.activeSelf", self(GOB));
  Show(gobIn, "GOB.activeInHierarchy", in(GOB));
  Show(gocSelf, "GOC.activeSelf", self(GOC));
  Show(gocIn, "GOC.activeInHierarchy", in(GOC));
}

void ActiveselfTest::A() { Flip(GOA, boola); }
void ActiveselfTest::B() { Flip(GOB, boolb); }
void ActiveselfTest::C() { Flip(GOC, boolc); }

}  // namespace kestrio
