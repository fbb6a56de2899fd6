#pragma once
// The sound of the scenes, from assets/sound/engine.json and effects.json:
// the bike's engine, the race's effects manager, the camera's listener,
// ambience loop and interface sounds, and the menu's music.
namespace kestrio {

class Engine;
class GameObject;
class BikeEngineSound;
class MenuMusic;
class UIButtonSound;
struct EngineSoundAsset;

// Applies the content to a component: clips loaded, curves built. False (with
// one log line) when a curve does not build; missing clips leave that layer silent.
bool ConfigureEngineSound(BikeEngineSound& sound, const EngineSoundAsset& content);

// The engine sound on the bike's object.
BikeEngineSound& AddEngineSound(GameObject& bike);
// The race scene's sound, once its objects are made: the clips of the
// "AudioManager" object's manager (the object is made when missing), and on
// the main camera (tagged "MainCamera") the listener, the ambience loop (its
// first audio source) with the component that sets its volume, and the
// interface sounds.
void AddRaceSound(Engine& engine);
// The same with the camera given.
void AddRaceSound(Engine& engine, GameObject* camera);
// The music source for the menu scene.
MenuMusic& AddMenuMusic(GameObject& host);
// The interface clicks (click, close, select) on a scene's camera.
UIButtonSound& AddButtonSounds(GameObject& camera);
// Reads the clips a scene's sound uses into the clip cache ahead of the scene
// (the race: engine, effects, ambience and interface; the menu: its music and
// interface), so that building the scene reads no sound file.
void PreloadSceneClips(bool race);

}  // namespace kestrio
