#pragma once
// The race HUD as scene content: the widget tree of assets/hud/layout.json
// (positions, sizes, colours, sprites, texts) built under its own canvas, and
// the HUD's widget fields pointed at it.
#include <string_view>

#include "data/Enums.h"

namespace kestrio {

class Engine;
class HUDManager;
class UiCanvas;

constexpr const char* kHudLayout = "hud/layout.json";

// Builds the layout for `hud`; the steering type picks the steering guide's
// wording. Returns the canvas, or null (and a log line) when the layout asset
// is missing or broken, in which case the HUD runs without widgets.
UiCanvas* BuildHudLayout(Engine& engine, HUDManager& hud, Enums::SteeringType steering);
// The same from layout text (tests).
UiCanvas* BuildHudLayoutFrom(Engine& engine, HUDManager& hud, Enums::SteeringType steering, std::string_view json);

}  // namespace kestrio
