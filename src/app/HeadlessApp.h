#pragma once
// `kestrio --headless --input FILE`: the whole game without a window or
// sound, driven by an input script. The scene flow is the window's
// ("Persistent", its loading screen, then whatever comes next), pointers go
// through the interface event system and keys through the same per-frame
// player loop, in fixed 1/60 s frames; the window size (--size) sets the
// screen the widgets lay out for. When the script is over the game quits as
// a player's would (the save is written as on a normal quit).
// Exit status: 0, 2 for a malformed script, 3 for a step that could not
// happen within 60 s of game time, else what the start reports.
namespace kestrio {

struct AppSession;

int RunHeadlessApp(AppSession& session);

}  // namespace kestrio
