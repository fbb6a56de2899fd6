#pragma once
// The "MainMenu" scene: the menu's widget tree from assets/menu/layout.json
// (one thumbnail per catalogue bike and mission copied from the layout's
// templates), the menu controller bound to it by widget name, and the main
// camera with the listener and the menu music.
#include <string>
#include <string_view>
#include <vector>

#include "data/GameData.h"

namespace kestrio {

class Engine;
class MenuManager;

constexpr const char* kMainMenuLayout = "menu/layout.json";

// Over the data managers `game` (the app's).
void RegisterMainMenuScene(Engine& engine, const GameData& game);
// Over the data managers live when the scene is built.
void RegisterMainMenuScene(Engine& engine);
// The scene's objects, built into the current scene (the registered builder calls this).
MenuManager* BuildMainMenuScene(Engine& engine, const GameData& game);
MenuManager* BuildMainMenuScene(Engine& engine);
// The same from layout text (tests); `missing` receives the declared widget
// names the layout lacks.
MenuManager* BuildMainMenuSceneFrom(Engine& engine, std::string_view layoutText, std::vector<std::string>* missing);

}  // namespace kestrio
