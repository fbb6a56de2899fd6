#pragma once
// The road world of the race scene: traffic manager with its vehicle
// templates and pool, the streamed road segments with scenery, and (Endless
// only) the coin spawner with its template. Called by the race scene builder
// after the race flow manager object exists.
namespace kestrio {
class Engine;
void BuildRoadWorld(Engine& engine, bool endless);
}  // namespace kestrio
