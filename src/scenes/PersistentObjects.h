#pragma once
// The objects that live for the whole run: "BaseManager" (profile, bikes,
// missions) and the settings and first-time-flag managers. Their first-enable
// steps load the save (or write the fresh-install defaults).
namespace kestrio {

class Engine;
class GameObject;
struct Catalogue;

// Configures the bike and mission managers from the catalogue asset. When the
// object already exists (a second visit to the scene) it is returned as it is.
GameObject& CreateBaseManager(Engine& engine);
GameObject& CreateBaseManager(Engine& engine, const Catalogue& catalogue);

}  // namespace kestrio
