#pragma once
// The race scene's main camera (with its shake) and the "Head" body the
// camera rides in a crash, parked far behind the road until then; and the
// look of the race's speed lines as this camera sees them.
namespace kestrio {

class Engine;
class GameObject;

GameObject& BuildRaceCamera(Engine& engine);

}  // namespace kestrio
