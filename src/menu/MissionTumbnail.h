#pragma once
// One mission of the mission page's grid: state icon, number, heading,
// arrow and circle tinted by state, and the current-mission marker. The
// thumbnail object itself is the button.
#include "platform/Engine.h"

namespace kestrio {

class UiButton;
class UiImage;
class UiText;

class MissionTumbnail : public ComponentOf<MissionTumbnail> {
 public:
  UiImage* icon = nullptr;
  UiText* number = nullptr;
  UiText* heading = nullptr;
  UiImage* arrow = nullptr;
  UiImage* circle = nullptr;
  UiButton* btn = nullptr;
  GameObject* isCurrent = nullptr;

  template <class V>
  void VisitWidgets(V& v) {
    v("icon", icon);
    v("number", number);
    v("heading", heading);
    v("arrow", arrow);
    v("circle", circle);
    v("isCurrent", isCurrent);
  }

  void BindChildren();
  void OnCreate() override { BindChildren(); }
};

}  // namespace kestrio
