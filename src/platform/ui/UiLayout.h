#pragma once
// Widget trees described by layout assets (JSON), so screens are content:
//
//   { "canvas": {"name": "Loading", "reference": [1920, 1080], "match": 0.5, "sortOrder": 900},
//                 (or "fit": "whole" | "cover" instead of a fixed match: see UiCanvas)
//     "settings": {"link": "https://..."},
//     "widgets": [ {"name": "Bar", "anchor": [0.5, 0.2], "size": [900, 36],
//                   "image": {"sprite": "bar", "mode": "nineSlice", "color": "#1b2a3d"},
//                   "children": [ ... ]} ] }
//
// A widget: "name"; placement "anchor" [x, y] or "anchorMin"/"anchorMax", or
// "stretch": true with an optional "margin" [left, bottom, right, top];
// "pivot", "pos", "size", "scale", "rotation", "active"; parts "image"
// {sprite, color, mode stretch|nineSlice|fill, fill horizontal|vertical|radial,
// origin, amount, keepAspect, sliceScale, touch}, "text" {text, size,
// color, align, valign, font bold|regular, wrap}, "button" {}, "toggle"
// {checkmark: a child's name, on} and "layer" {alpha, blocksTouches,
// sortOrder, interactable}; "children".
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/GameObject.h"

namespace kestrio {

class Engine;

struct UiLayout {
  GameObject* root = nullptr;  // the canvas object (or `parent` when the layout has no canvas)
  std::map<std::string, std::string, std::less<>> settings;
  std::string error;           // empty when the whole layout was read

  explicit operator bool() const { return root != nullptr; }
  // A widget by its path of names below the root ("Holder/Bar/Fill"); null when absent.
  GameObject* Find(std::string_view path) const;
  template <class T>
  T* Get(std::string_view path) const {
    GameObject* o = Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  std::string Setting(std::string_view key, std::string_view fallback = {}) const;
};

// From the text asset at `asset` ("shell/loading.json"). A missing or
// unreadable asset gives a layout without root and a log line; members of
// the wrong type are reported in `error` and left at their defaults.
UiLayout BuildUiLayout(Engine& engine, std::string_view asset, GameObject* parent = nullptr);
UiLayout BuildUiLayoutFromText(Engine& engine, std::string_view text, GameObject* parent = nullptr);

// A layout builds at most this many widgets (the HUD has about 200); nesting
// is bounded by the JSON depth limit, so building never recurses deeply.
constexpr int kUiLayoutMaxWidgets = 2000;

// The content check of a layout's text: nothing when it reads as a layout
// within the limits, else why.
std::optional<std::string> CheckUiLayoutText(std::string_view text);

// "#rrggbb" or "#rrggbbaa"; false for anything else.
bool ParseUiColor(std::string_view hex, Color& out);

}  // namespace kestrio
