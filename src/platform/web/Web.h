#pragma once
// The browser's side of the platform (emscripten builds only): the page's
// frame loop, the motion sensor, and the profile folder kept in the
// browser's storage. The page (web/index.html) holds the other half.
#include <functional>
#include <string>

namespace kestrio::web {

// Hands the loop to the browser: `frame` runs once per animation frame until
// it returns false, then `finish` gives the exit status, which is logged as
// "kestrio: exit N". Never returns; the caller's locals stay alive.
[[noreturn]] void RunMainLoop(std::function<bool()> frame, std::function<int()> finish);

// The latest motion sample (m/s^2, gravity included, the sensor's axes as
// SDL gives them) and the screen's rotation in degrees; false before the first.
bool Motion(float v[3], int& screenAngle);

// Writes the profile folder to the browser's storage. Called after every
// commit; the page coalesces calls that come while a write is running.
void PersistProfile();

// Why the browser will not keep saves under `path` (storage refused, full or
// private), or empty when it will.
std::string StorageProblem(const std::string& path);

// Once, after the browser stopped keeping the profile mid-session (storage
// full or taken away): why, for the player. Empty otherwise; cheap enough
// to ask every frame.
std::string TakeStorageFailure();

}  // namespace kestrio::web
