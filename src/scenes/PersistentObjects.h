#pragma once
// The objects that live for the whole run: "BaseManager" (profile, bikes,
// missions) and the settings and first-time-flag managers. Their first-enable
// steps load the save (or write the fresh-install defaults).
#include "data/GameData.h"

namespace kestrio {

class Engine;
class GameObject;
struct Catalogue;

// As CreateBaseManager, handing back every data manager it made or found:
// the app keeps these and passes them to the scenes it registers.
GameData CreateGameData(Engine& engine);
GameData CreateGameData(Engine& engine, const Catalogue& catalogue);

// Configures the bike and mission managers from the catalogue asset. When the
// object already exists (a second visit to the scene) it is returned as it is.
GameObject& CreateBaseManager(Engine& engine);
GameObject& CreateBaseManager(Engine& engine, const Catalogue& catalogue);

}  // namespace kestrio
