#pragma once
// The race in a window: `kestrio` (the saved profile's current mission),
// `kestrio --race N` or `kestrio --endless`, with --size WxH, --fullscreen,
// --autopilot and --screenshot FILE --at T (saves the frame T seconds of
// game time into the race as PNG and quits; such runs step fixed 1/60 s
// frames so the picture is the same on every machine for a seed) and
// --seconds S (quits S seconds of game time into the race). The race comes
// after the start screen (consent; screenshot runs skip it), the "Persistent"
// scene and its loading screen; its clock starts at its first frame. F3 shows
// the frame counter (--fps from the start); --diagnostics opens that scene.
namespace kestrio {

struct Options;
struct AppSession;
struct SettingPrefs;

// Copies the graphics options given on the command line into the settings;
// true when that changed them (the caller saves).
bool ApplyGraphicsOptions(const Options& opts, SettingPrefs& prefs);

// The window a player's run opens: the command line's size and --fullscreen,
// else the size and full-screen choice saved when the window was last left.
// Scripted and screenshot runs (`repeatable`) keep to the command line.
struct WindowPlacement {
  int width = 0, height = 0;
  bool fullscreen = false;
};
WindowPlacement ChooseWindowPlacement(const Options& opts, const SettingPrefs& prefs, bool repeatable);

// RunWindowedGame's status when the player asked to watch the last race
// (the result screen's REPLAY): the caller shows it, then the game again.
constexpr int kWatchLastRace = 100;
int RunWindowedGame(const Options& opts, AppSession& session);

// Milliseconds since this process started (from the kernel's process table),
// or -1 when the system does not say.
double ProcessAgeMs();

}  // namespace kestrio
