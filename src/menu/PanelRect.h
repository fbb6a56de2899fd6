#pragma once
// Diagnostics overlay for the bike carousel: logs the observed rectangle
// when made and when first shown, shows it live in two texts, and jumps the
// carousel to its first (key 1) or tenth (key 2) bike.
#include <string>

#include "platform/Engine.h"
#include "platform/ui/UiTypes.h"

namespace kestrio {

class ThumbnailScroll;
class UiRect;
class UiText;

class PanelRect : public ComponentOf<PanelRect> {
 public:
  UiRect* rectTransform = nullptr;  // the rectangle observed (this object's when unset)
  UiText* goaSelf = nullptr;
  UiText* goaIn = nullptr;
  ThumbnailScroll* thumbnail = nullptr;

  // The text forms of a rectangle and of a size offset.
  static std::string RectText(const UiBox& r);
  static std::string VectorText(Vec2 v);

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnFrame() override;

 private:
  void LogRect(const char* rectTag, const char* sizeTag);
  UiBox shownRect_{-1, -1, -1, -1};
  Vec2 shownSize_{-1, -1};
};

}  // namespace kestrio
