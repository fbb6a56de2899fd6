#pragma once
// A developer aid: whether three objects are active by themselves and in the
// hierarchy, shown as texts, with three controls that switch them.
#include "platform/Engine.h"

namespace kestrio {

class UiText;

class ActiveselfTest : public ComponentOf<ActiveselfTest> {
 public:
  GameObject* GOA = nullptr;
  GameObject* GOB = nullptr;
  GameObject* GOC = nullptr;
  UiText* goaSelf = nullptr;
  UiText* goaIn = nullptr;
  UiText* gobSelf = nullptr;
  UiText* gobIn = nullptr;
  UiText* gocSelf = nullptr;
  UiText* gocIn = nullptr;
  bool boola = false, boolb = false, boolc = false;  // what each control sets next

  template <class V>
  void VisitWidgets(V& v) {
    v("goaSelf", goaSelf);
    v("goaIn", goaIn);
    v("gobSelf", gobSelf);
    v("gobIn", gobIn);
    v("gocSelf", gocSelf);
    v("gocIn", gocIn);
  }

  void A();
  void B();
  void C();

  void OnFrame() override;
};

}  // namespace kestrio
