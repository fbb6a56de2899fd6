/*
 * Works out where a screenshot is saved and under what name. PicturesFolder finds the user-dirs
 * file, hands its text to PicturesDirFromUserDirs, and falls back to a folder under home when that
 * yields nothing. FreeScreenshotPath then builds a name in whichever folder it is given; it
 * creates neither folder nor file.
 */
#include "app/PicturesFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kestrio {

std::string PicturesDirFromUserDirs(std::string_view text, std::string_view home) {
  std::istringstream lines{std::string(text)};
  std::string line, found;
  while (std::getline(lines, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    if (line.compare(start, kKey.size(), kKey) != 0) continue;
    std::string value = line.substr(start + kKey.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    // The file allows only "$HOME/..." or an absolute path.
    if (value.rfind("$HOME", 0) == 0) value = std::string(home) + value.substr(5);
    else if (value.empty() || value.front() != '/') continue;
    found = value;  // the last line wins, as for the desktop's own tools
  }
  while (found.size() > 1 && found.back() == '/') found.pop_back();
  // Both sides lose trailing slashes before the comparison, so "$HOME/" with home "/home/u"
  // becomes "/home/u" and still counts as the home folder itself.
  std::string h(home);
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  return found == h ? std::string() : found;
}

std::string PicturesFolder() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative or empty XDG_CONFIG_HOME is ignored.
  const std::string configDir = config && *config == '/' ? config : std::string(home) + "/.config";
  // A file that can't be opened leaves the text empty, which ends in the same fallback as a file
  // without the key.
  std::ifstream file(configDir + "/user-dirs.dirs");
  std::stringstream text;
  text << file.rdbuf();
  const std::string named = PicturesDirFromUserDirs(text.str(), home);
  return named.empty() ? std::string(home) + "/Pictures" : named;
}

std::string FreeScreenshotPath(const std::string& folder, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = folder + "/kestrio-" + stamp;
  std::string path = base + ".png";
  std::error_code ec;
  // With the error_code overload a failed check reads as "not there" instead of throwing, so it
  // ends the search.
  for (int n = 2; std::filesystem::exists(path, ec); ++n) path = base + "-" + std::to_string(n) + ".png";
  return path;
}

}  // namespace kestrio
