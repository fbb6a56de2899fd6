// Writes the manual page kestrio.6. The options come from the same table as
// `kestrio --help`, so a new option shows up in both.
// Usage: kestrio_manpage OUT.6 VERSION DATE DATADIR
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "app/CommandLine.h"

namespace {

// roff: hyphens as minus signs (options stay copyable), backslashes escaped,
// no line may start with a control character.
std::string Roff(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Escapes are added in a single pass over the input, so the backslashes put in here are never
    // escaped again: "a-b" becomes "a\-b".
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  // "\&" prints nothing but takes the first column, so a leading dot or apostrophe is no longer
  // read as a request. Only the start of the text is checked, which covers text without line
  // breaks. The empty test must come first because out[0] is read next.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// "--seed N": the option in bold, the name of its value in italics;
// "-V, --version": both spellings in bold.
std::string OptionTag(std::string_view option) {
  // Splits at the first comma and recurses on both halves, so each spelling gets its own font
  // switches: "-V, --version" gives "\fB\-V\fR, \fB\-\-version\fR".
  if (auto comma = option.find(", "); comma != std::string_view::npos)
    return OptionTag(option.substr(0, comma)) + ", " + OptionTag(option.substr(comma + 2));
  auto space = option.find(' ');
  if (space == std::string_view::npos) return "\\fB" + Roff(option) + "\\fR";
  // Only the first space separates option from value; later words stay in the italic part. Each
  // part goes through Roff before the font switches are added, since Roff would escape their
  // backslashes.
  return "\\fB" + Roff(option.substr(0, space)) + "\\fR \\fI" + Roff(option.substr(space + 1)) + "\\fR";
}

struct KeyHelp {
  const char* keys;
  const char* action;
};
// Plain text, escaped when written, and printed in this order. The list is kept by hand, so a
// changed key must be changed here too.
const KeyHelp kKeys[] = {
    {"Left, Right or A, D", "steer"},
    {"Up or W", "accelerate"},
    {"Down, S or Space", "brake"},
    {"P", "pause a running race; on the pause menu, resume"},
    {"Escape", "back: close the open popup or the pause menu, or pause a running race"},
    {"arrows, Enter or Space", "off the road: move the focus between the buttons and press the focused one"},
    {"F11", "switch between the window and full screen"},
    {"F3", "show or hide the frame counter"},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: kestrio_manpage OUT.6 VERSION DATE DATADIR\n");
    return 2;
  }
  // A failed open is not tested here: writes to a failed stream do nothing, and the check after
  // close() reports it.
  std::ofstream out(argv[1]);
  const std::string version = argv[2], date = argv[3], dataDir = argv[4];
  out << ".TH KESTRIO 6 \"" << date << "\" \"kestrio " << version << "\" \"Games\"\n"
      << ".nh\n.ad l\n"  // no hyphenation, ragged right: option names stay whole
      << ".SH NAME\n"
      << "kestrio \\- motorcycle traffic racing game\n"
      << ".SH SYNOPSIS\n"
      << ".B kestrio\n"
      << "[\\fIoptions\\fR]\n"
      << ".SH DESCRIPTION\n"
      << Roff(kestrio::kSummary) << "\n"
      << ".PP\n"
      << "Without options the game opens its window on the start screen, then the main menu;\n"
      << "\\fB\\-\\-race\\fR or "
      << "\\fB\\-\\-endless\\fR go to that race instead.\n"
      << "With \\fB\\-\\-headless\\fR and \\fB\\-\\-race\\fR or \\fB\\-\\-endless\\fR it runs a race\n"
      << "without a window or sound and prints one JSON line with the result.\n"
      << ".SH OPTIONS\n"
      << "Values are given as \\fB\\-\\-opt\\fR \\fIVALUE\\fR or \\fB\\-\\-opt\\fR=\\fIVALUE\\fR;\n"
      << "\\fB\\-\\-\\fR ends the options.\n";
  // .TP takes the next line as the tag and what follows as its indented text, so a tag must fit on
  // one line. OptionTag returns finished roff and must not pass through Roff again.
  for (const kestrio::OptionHelp& row : kestrio::OptionRows())
    out << ".TP\n" << OptionTag(row.option) << "\n" << Roff(row.meaning) << "\n";
  out << ".SH KEYS\n";
  for (const KeyHelp& key : kKeys) out << ".TP\n.B " << Roff(key.keys) << "\n" << Roff(key.action) << "\n";
  // The exit statuses below are the game's, not this tool's. A slash is added to DATADIR.
  out << ".SH ENVIRONMENT\n"
      << ".TP\n.B KESTRIO_DATA_DIR\n"
      << "the folder for saves and the log, unless \\fB\\-\\-data\\-dir\\fR is given\n"
      << ".TP\n.B KESTRIO_ASSETS\n"
      << "a folder of game data read before the installed one; it must exist\n"
      << ".SH FILES\n"
      << ".TP\n.I ~/.local/share/kestrio/kestrio/kestrio.db\n"
      << "the save: profile, settings, bikes and missions\n"
      << ".TP\n.I ~/.local/share/kestrio/kestrio/kestrio.log\n"
      << "the log of the last run (the one before is kept as \\fIkestrio.log.1\\fR)\n"
      << ".TP\n.I " << Roff(dataDir) << "/\n"
      << "the game data, below the prefix the game is installed in (\\fI/usr\\fR for the package)\n"
      << ".SH EXIT STATUS\n"
      << ".TP\n.B 0\nsuccess\n"
      << ".TP\n.B 1\nthe game data, the save or its folder cannot be used, progress could not be saved, "
         "or the sound file or screenshot could not be written\n"
      << ".TP\n.B 2\na bad command line or a malformed input script\n"
      << ".TP\n.B 3\na step of an input script could not happen\n"
      << ".SH COPYRIGHT\n"
      << Roff(kestrio::kCopyright) << ".\n"
      << Roff(kestrio::kLicence) << "\n";
  // Closing flushes the buffer, so an error such as a full disk may show only now; the stream is
  // tested afterwards for that reason.
  out.close();
  if (!out) {
    std::fprintf(stderr, "kestrio_manpage: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
