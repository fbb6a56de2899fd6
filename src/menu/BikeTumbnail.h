#pragma once
// One bike of the garage's carousel: its picture and name, the selection
// marker and the lock overlay. The thumbnail object itself is the button.
#include <string_view>

#include "platform/Engine.h"

namespace kestrio {

class UiButton;
class UiImage;
class UiText;

class BikeTumbnail : public ComponentOf<BikeTumbnail> {
 public:
  UiImage* icon = nullptr;
  UiText* name = nullptr;
  UiImage* isActive = nullptr;  // enabled on the selected bike only
  UiImage* isLocked = nullptr;  // closed or open lock over a bike not owned
  UiButton* btn = nullptr;

  template <class V>
  void VisitWidgets(V& v) {
    v("icon", icon);
    v("name", name);
    v("isActive", isActive);
    v("isLocked", isLocked);
  }

  // Points the fields at the thumbnail's own children (a copy finds its own).
  void BindChildren();
  void OnCreate() override { BindChildren(); }
};

}  // namespace kestrio
