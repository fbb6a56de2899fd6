#pragma once
// The kestrio command line. Parsing never exits: bad input yields an error
// message and the caller exits with status 2.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/CivilDate.h"

namespace kestrio {

enum class ContinueAnswer { Decline, Accept };
enum class AdsMode { Ok, NoFill, Fail };

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::string dataDir;               // --data-dir, else $KESTRIO_DATA_DIR, else the per-user folder
  uint64_t seed = 1;
  bool seedGiven = false;
  // Race selection (headless or windowed).
  std::optional<int> race;           // --race N, 1-based career mission
  std::optional<int> bike;           // --bike N, 1-based
  bool endless = false;
  bool daily = false;                // --daily: Endless on the day's own road
  std::optional<CivilDate> date;     // --date YYYY-MM-DD: that day's road instead of today's
  bool autopilot = false;
  std::optional<double> seconds;     // --seconds S of game time
  ContinueAnswer continueAnswer = ContinueAnswer::Decline;
  bool continueGiven = false;        // --continue was given: a window run answers for the player too
  bool trace = false;
  // Window.
  bool fullscreen = false;
  std::string screenshot;            // --screenshot FILE
  std::optional<double> screenshotAt; // --at T
  std::string audioOut;              // --audio-out FILE.wav
  int width = 1280, height = 720;
  bool sizeGiven = false;  // --size was given: it wins over the saved window size
  AdsMode ads = AdsMode::Ok;
  // Graphics settings; given ones are kept in the saved settings.
  std::optional<int> quality;        // --quality low|medium|high (0..2)
  std::optional<int> frameRateCap;   // --frame-cap 30|60|unlimited (0)
  std::optional<bool> vsync;         // --vsync on|off
  // Input scripts.
  std::string input;                 // --input FILE: play the script, then quit
  std::string recordInput;           // --record-input FILE: write the session as a script
  std::string replay;                // --replay FILE: ride a recorded race again
  bool listWidgets = false;          // --list-widgets: after the script, the interactable widgets shown
  bool notifications = false;        // --notifications: print the pending reminders and exit
  bool fps = false;                  // --fps: the frame counter overlay from the start (F3 toggles it)
  bool diagnostics = false;          // --diagnostics: open the diagnostics scene in the window
};

struct ParseResult {
  Options options;
  std::string error;  // non-empty: print it with the usage hint, exit 2
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);  // args without argv[0]

// One option as --help and the manual page show it.
struct OptionHelp {
  const char* option;   // "--seed N": the option, then the name of its value
  const char* meaning;  // one paragraph; whoever shows it wraps it
};
const std::vector<OptionHelp>& OptionRows();
extern const char* const kSummary;  // the one-line description of the game
extern const char* const kCopyright;  // the copyright line of --version and the manual page
extern const char* const kLicence;    // the licence line of both
std::string UsageText();

}  // namespace kestrio
