/*
 * Turns the argument list into Options, or into a message about the first problem met, and holds
 * the help texts. ParseCommandLine walks the arguments once: Split cuts "--opt=value" apart,
 * FlagOf settles the options without a value, and a chain of branches reads the rest through the
 * Parse helpers. Rules between options are checked after the walk, so they do not depend on the
 * order of the arguments. The parser never reads the OptionRows table; UsageText wraps it into
 * columns, so an option's parsing and its help text have to be kept in step by hand.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace kestrio {

namespace {

// An absent value means no '=' was seen; "--seed=" gives a present but empty one, and the two are
// treated differently later.
struct Arg {
  std::string name;                  // "--seed"
  std::optional<std::string> value;  // from "--seed=5"
};

// Cuts at the first '=' only, so "--data-dir=a=b" keeps "a=b" as its value. Arguments with a
// single dash stay whole: "-h=1" is looked up under that full name and ends as an unknown option.
Arg Split(const std::string& a) {
  auto eq = a.find('=');
  if (a.rfind("--", 0) == 0 && eq != std::string::npos) return {a.substr(0, eq), a.substr(eq + 1)};
  return {a, std::nullopt};
}

// Writes out only on success, so the caller's value survives bad input.
bool ParseInt(const std::string& s, long long& out) {
  if (s.empty()) return false;
  // strtoll sets errno on overflow but does not clear it on success; an old error would otherwise
  // fail a good number.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // end stops at the first character not used: "12a" leaves it at 'a', and "abc" leaves it at the
  // start, so both are refused.
  if (errno != 0 || *end != '\0') return false;
  out = v;
  return true;
}

// A leading sign is refused up front because strtoull accepts "-1" and wraps it round to
// 18446744073709551615.
bool ParseUnsigned(const std::string& s, uint64_t& out) {
  if (s.empty() || s[0] == '-' || s[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  out = v;
  return true;
}

// Seconds of game time: plain decimals ("90", "2.5") up to ten days; no sign,
// exponent, hex or spaces, so nothing odd becomes a huge or a zero frame count.
constexpr double kMaxSeconds = 864000;

// Checks the characters first, since strtod alone would also take "1e5", "0x10", "inf" or "nan".
// The upper limit is left to the caller, which compares the result with kMaxSeconds.
bool ParseSeconds(const std::string& s, double& out) {
  std::size_t digits = 0, dots = 0;
  for (char c : s) {
    if (c >= '0' && c <= '9') ++digits;
    else if (c == '.') ++dots;
    else return false;
  }
  // At least one digit and at most one dot: "5." and ".5" pass, "." and "1.2.3" do not.
  if (digits == 0 || dots > 1 || digits > 16) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// The options that take no value.
bool* FlagOf(Options& o, const std::string& name) {
  // Built afresh on each call because the entries point into this particular Options; the returned
  // pointer is valid only as long as that object.
  const std::pair<const char*, bool*> flags[] = {
      {"--help", &o.help},         {"-h", &o.help},           {"--version", &o.version}, {"-V", &o.version},
      {"--headless", &o.headless}, {"--endless", &o.endless}, {"--autopilot", &o.autopilot},
      {"--daily", &o.daily},
      {"--trace", &o.trace},       {"--fullscreen", &o.fullscreen}, {"--list-widgets", &o.listWidgets},
      {"--notifications", &o.notifications},
      {"--fps", &o.fps},
      {"--diagnostics", &o.diagnostics}};
  for (const auto& [flag, target] : flags)
    if (name == flag) return target;
  // Null tells the parser that the name is not a flag, so it goes on to the options with values.
  return nullptr;
}

}  // namespace

// Stops at the first error; the options read before it stay in the result. When an option with a
// value is repeated, the last one wins: "--seed 1 --seed 2" leaves 2.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult result;
  Options& o = result.options;
  auto fail = [&](std::string message) {
    result.error = std::move(message);
    return result;
  };

  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // After "--" nothing is an option; the game takes no other arguments.
    if (!optionsEnded && args[i] == "--") {
      // A closing "--" is harmless, but whatever follows it is an error, even a second "--".
      optionsEnded = true;
      continue;
    }
    if (optionsEnded) return fail("unexpected argument '" + args[i] + "'");
    Arg arg = Split(args[i]);
    const std::string& name = arg.name;

    // The value of "--opt value" or "--opt=value".
    auto value = [&](std::string& out) {
      // The inline form is taken as it is, even when empty or starting with dashes, so
      // "--data-dir=" reaches the branch's own check. Only the separate form refuses a next
      // argument that starts with "--"; "--seed -5" still gets "-5" and leaves it to
      // ParseUnsigned.
      if (arg.value) {
        out = *arg.value;
        return true;
      }
      // "--data-dir --seed 3" is a forgotten value, not a directory named "--seed".
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) return false;
      // Moves the loop's own index, so the value is not read again as an argument. arg is a copy,
      // which keeps name valid after the step.
      out = args[++i];
      return true;
    };
    auto needs = [&]() { return "option " + name + " needs a value"; };

    // Options without a value refuse "--flag=x".
    if (bool* target = FlagOf(o, name)) {
      if (arg.value) return fail("option " + name + " takes no value");
      *target = true;
      continue;
    }

    std::string v;
    if (name == "--data-dir") {
      if (!value(v)) return fail(needs());
      // An empty dataDir means the option was not given, so "--data-dir=" must fail rather than
      // fall back to the default folder.
      if (v.empty()) return fail("option --data-dir needs a directory");
      o.dataDir = v;
    } else if (name == "--seed") {
      if (!value(v)) return fail(needs());
      if (!ParseUnsigned(v, o.seed)) return fail("option --seed needs a whole number of 0 or more, not '" + v + "'");
      // The seed alone cannot show that it was chosen, since "--seed 1" equals the default; the
      // --daily and --replay checks below need to know.
      o.seedGiven = true;
    } else if (name == "--race" || name == "--bike") {
      if (!value(v)) return fail(needs());
      long long n = 0;
      // The bounds make the cast to int lossless. Whether such a mission or bike exists is only
      // known once the profile is loaded, and SelectRace checks it then.
      if (!ParseInt(v, n) || n < 1 || n > 100000)
        return fail("option " + name + " needs a number from 1 up, not '" + v + "'");
      (name == "--race" ? o.race : o.bike) = static_cast<int>(n);
    } else if (name == "--seconds" || name == "--at") {
      if (!value(v)) return fail(needs());
      double s = 0;
      // The limit itself is allowed: 864000 passes, 864000.5 does not.
      if (!ParseSeconds(v, s) || s > kMaxSeconds)
        return fail("option " + name + " needs a number of seconds from 0 to 864000 (ten days), such as 90 or 2.5, not '" + v +
                    "'");
      (name == "--seconds" ? o.seconds : o.screenshotAt) = s;
    } else if (name == "--date") {
      if (!value(v)) return fail(needs());
      o.date = ParseCivilDate(v);
      if (!o.date) return fail("option --date needs a real date as YYYY-MM-DD, such as 2027-01-03, not '" + v + "'");
    } else if (name == "--continue") {
      if (!value(v)) return fail(needs());
      if (v == "accept") o.continueAnswer = ContinueAnswer::Accept;
      else if (v == "decline") o.continueAnswer = ContinueAnswer::Decline;
      else return fail("option --continue must be accept or decline, not '" + v + "'");
      // Decline is also the default, so this flag is what tells an explicit "decline" from no
      // answer at all.
      o.continueGiven = true;
    } else if (name == "--ads") {
      if (!value(v)) return fail(needs());
      if (v == "ok") o.ads = AdsMode::Ok;
      else if (v == "nofill") o.ads = AdsMode::NoFill;
      else if (v == "fail") o.ads = AdsMode::Fail;
      else return fail("option --ads must be ok, nofill or fail, not '" + v + "'");
    } else if (name == "--quality") {
      if (!value(v)) return fail(needs());
      // quality stays empty unless the option is given, so test for presence, not for the value:
      // low is 0.
      if (v == "low") o.quality = 0;
      else if (v == "medium") o.quality = 1;
      else if (v == "high") o.quality = 2;
      else return fail("option --quality must be low, medium or high, not '" + v + "'");
    } else if (name == "--frame-cap") {
      if (!value(v)) return fail(needs());
      // 0 stands for no cap here, while an empty optional means that the option was not given.
      if (v == "30") o.frameRateCap = 30;
      else if (v == "60") o.frameRateCap = 60;
      else if (v == "unlimited") o.frameRateCap = 0;
      else return fail("option --frame-cap must be 30, 60 or unlimited, not '" + v + "'");
    } else if (name == "--vsync") {
      if (!value(v)) return fail(needs());
      if (v == "on") o.vsync = true;
      else if (v == "off") o.vsync = false;
      else return fail("option --vsync must be on or off, not '" + v + "'");
    } else if (name == "--screenshot" || name == "--audio-out") {
      if (!value(v)) return fail(needs());
      // Empty file names are refused because an empty string in Options means "not asked for";
      // RegisterRaceScene reads audioOut that way.
      if (v.empty()) return fail("option " + name + " needs a file name");
      (name == "--screenshot" ? o.screenshot : o.audioOut) = v;
    } else if (name == "--replay") {
      if (!value(v)) return fail(needs());
      if (v.empty()) return fail("option --replay needs a replay file");
      o.replay = v;
    } else if (name == "--input" || name == "--record-input") {
      if (!value(v)) return fail(needs());
      if (v.empty()) return fail("option " + name + " needs a file name");
      (name == "--input" ? o.input : o.recordInput) = v;
    } else if (name == "--size") {
      if (!value(v)) return fail(needs());
      // "1280x720" splits at index 4 into 1280 and 720. The npos test must come first, because
      // npos + 1 wraps to 0. In "1280x720x2" the second part is "720x2", which ParseInt refuses.
      auto x = v.find('x');
      long long w = 0, h = 0;
      if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) || w < 320 ||
          h < 200 || w > 16384 || h > 16384)
        return fail("option --size needs WIDTHxHEIGHT (at least 320x200), not '" + v + "'");
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
      o.sizeGiven = true;
    } else if (name.rfind("-", 0) == 0) {
      return fail("unknown option " + name);
    } else {
      // None of the branches took a value, so i still points at the offending argument.
      return fail("unexpected argument '" + args[i] + "'");
    }
  }

  // From here on, options are checked against each other. race, bike and date are optionals, so
  // these tests ask whether they were given.
  if (o.race && o.endless) return fail("--race and --endless cannot be used together");
  // ResolveDaily returns early without --daily, so a date on its own would have no effect.
  if (o.date && !o.daily) return fail("--date chooses the day of --daily; give --daily too");
  // ResolveDaily turns endless on only after parsing, so the --race and --endless check cannot
  // catch this pair. --daily with --endless is allowed, as they agree.
  if (o.daily && o.race) return fail("--daily and --race cannot be used together");
  // ResolveDaily overwrites the seed with the day's own, so one given here would be lost.
  if (o.daily && o.seedGiven) return fail("--daily rides the day's own road; --seed cannot choose another");
  // --date needs no mention: without --daily it has already failed above, and with it --daily is
  // caught here.
  if (!o.replay.empty() && (o.race || o.endless || o.daily || o.seedGiven || o.bike || o.autopilot || !o.recordInput.empty()))
    return fail("--replay rides the race the file holds; it takes no race, bike, seed, autopilot or recording option");
  if (!o.replay.empty() && o.headless && !o.input.empty())
    return fail("--replay with --headless takes no input script: nobody watches");
  if (o.listWidgets && o.input.empty()) return fail("--list-widgets needs --input FILE");
  if (!o.recordInput.empty() && o.headless) return fail("--record-input records a session in the window, not with --headless");
  // The first test matters: with neither option given both strings are empty and would compare
  // equal.
  if (!o.recordInput.empty() && o.recordInput == o.input) return fail("--record-input cannot overwrite the --input script");
  return result;
}

// Every option, as --help and the manual page (tools/manpage.cpp) show it.
// Add a row here with each new option.
const std::vector<OptionHelp>& OptionRows() {
  // Made on the first call and kept until the program ends, so callers may hold the reference. The
  // rows appear in this order in the help.
  static const std::vector<OptionHelp> rows = {
      {"-h, --help", "show the options and exit"},
      {"-V, --version", "print the version, the copyright and the licence and exit"},
      {"--data-dir DIR",
       "keep saves and the log in DIR (default: $KESTRIO_DATA_DIR, else the per-user folder, e.g. "
       "~/.local/share/kestrio/kestrio/)"},
      {"--headless", "run without a window or sound"},
      {"--seed N", "random seed (whole number, default 1); the same seed gives the same race"},
      {"--race N", "race career mission N (1-based)"},
      {"--endless", "race the Endless mode (not with --race)"},
      {"--daily", "ride the daily road: Endless on the day's own road, the same for every player on that date"},
      {"--date YYYY-MM-DD", "with --daily: that date's road instead of today's"},
      {"--bike N", "ride bike N (1-based) in that race"},
      {"--autopilot", "let the game ride the bike"},
      {"--seconds S", "stop after S seconds of game time (in the window: of the race)"},
      {"--continue=accept|decline",
       "answer to the continue offer after a crash (headless default decline); given in a window, the game answers "
       "for the player and closes the advert itself; with an input script the script answers"},
      {"--ads=ok|nofill|fail",
       "how the local advert service answers: nofill fails every load with \"no fill\", fail loads but fails "
       "every show (default ok)"},
      {"--trace",
       "with a headless race, one JSON line per second of game time (distance along the road, speed, gear, state, "
        "vehicles on the road, near misses so far, and ghost_z, the ghost's distance, while one rides)"},
      {"--fullscreen", "open the window full screen for this run (F11 or Alt+Enter switch it in the game, and that choice is kept)"},
      {"--size WxH", "window size (default 1280x720, or the size the window was last left at)"},
      {"--screenshot FILE", "save a screenshot to FILE (PNG)"},
      {"--at T",
       "take the screenshot T seconds of game time into the race, then quit (such runs step fixed 1/60 s frames: the "
       "same seed gives the same picture)"},
      {"--audio-out FILE", "write the game's sound to FILE (WAV) instead of the sound device"},
      {"--quality=low|medium|high",
       "graphics quality: multisampling off, 2x or 4x, sparser scenery at low (default: picked for the renderer on the first start); kept as the saved setting"},
      {"--frame-cap=30|60|unlimited",
       "frame-rate cap (default 60, 30 with little memory); kept as the saved setting"},
      {"--vsync=on|off", "wait for the display's refresh (default on); kept as the saved setting"},
      {"--input FILE",
       "play the input script FILE (one JSON step a line), then quit as a player would; with --headless and no "
       "race option the whole game runs without a window"},
      {"--record-input FILE", "in the window: write the play session to FILE as an input script"},
      {"--replay FILE",
       "watch the recorded race FILE in the window (the data folder's replays/ keeps last.krpl and each best; keys: "
       "Space pause, F fast-forward 4x, R restart, C chase or orbit camera, arrows turn the orbit, W/S nearer or "
       "farther, Escape quit), or with --headless ride it again, print its summary line and check it against the "
       "recorded one (exit 1 when it differs, 2 when the file is refused); the profile is only read"},
      {"--list-widgets", "with --input: after the script, print the interactable widgets shown (name and window rectangle)"},
      {"--notifications", "print the reminders waiting to be shown (id, channel, fire time, text) and exit"},
      {"--fps", "show the frame counter from the start (F3 shows and hides it in any scene)"},
      {"--diagnostics", "open the diagnostics scene (active-state panel and frame counter) in the window"},
  };
  return rows;
}

// The extern declarations in the header give these constants external linkage; without them a
// namespace-level const would be private to its file.
const char* const kCopyright = "Copyright (c) 2026 The Kestrio developers";
const char* const kLicence = "Released under the MIT licence (SPDX: MIT); it comes with no warranty.";

const char* const kSummary = "Ride the highway: near misses, combos, a career of missions and an Endless mode.";

// Puts the options on the left and their meanings from column 25 (counted from 0), in lines of at
// most 79 characters unless a single word is longer.
std::string UsageText() {
  constexpr std::size_t kIndent = 25, kWidth = 79;
  std::string out =
      std::string("Usage: kestrio [options]\n\n") + kSummary + "\n\nOptions (values as --opt VALUE or --opt=VALUE; -- ends the options):\n";
  for (const OptionHelp& row : OptionRows()) {
    std::string line = std::string("  ") + row.option;
    // At least one space must remain before the meaning. "  --headless" has 12 characters and is
    // padded to 25; "  --continue=accept|decline" has 27, so it gets a line of its own and the
    // meaning starts below.
    if (line.size() + 1 > kIndent) {
      out += line + "\n";
      line.clear();
    }
    line.resize(kIndent, ' ');
    // Wrap at spaces; a word longer than the line stays whole.
    std::string_view rest = row.meaning;
    while (!rest.empty()) {
      std::size_t end = rest.find(' ');
      std::string_view word = rest.substr(0, end);
      // Wraps only when the line already holds a word; otherwise an overlong first word would
      // leave a blank line above it. At 70 characters, a word of 8 still fits (79) and one of 9
      // wraps.
      if (line.size() > kIndent && line.size() + 1 + word.size() > kWidth) {
        out += line + "\n";
        line.assign(kIndent, ' ');
      }
      if (line.size() > kIndent) line += ' ';
      line += word;
      // The last word needs its own case: npos + 1 is 0, so substr would return the same text
      // again and the loop would not end.
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace kestrio
