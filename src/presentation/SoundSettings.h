#pragma once
// The player's sound and music flags as the sound components read them.
namespace kestrio {
bool SoundEnabled();  // the settings' sound flag (on when no settings are loaded)
bool MusicEnabled();  // the settings' music flag (on when no settings are loaded)
// The camera's ambience volume this frame: 0.5 while sound is on and the race runs, else 0.
float CameraAmbienceVolume();
}  // namespace kestrio
