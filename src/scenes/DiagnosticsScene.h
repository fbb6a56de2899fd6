#pragma once
// The "Diagnostics" scene: the active-state panel over three watched squares
// (GOA sits inside a parent panel with its own switch) and the frame counter,
// laid out from assets/shell/diagnostics.json.
namespace kestrio {

class Engine;

inline constexpr const char* kDiagnosticsScene = "Diagnostics";

void BuildDiagnosticsScene(Engine& engine);
void RegisterDiagnosticsScene(Engine& engine);

}  // namespace kestrio
