#pragma once
// Where a player's screenshots go: the desktop's pictures folder as the XDG
// user-dirs file names it, else ~/Pictures.
#include <ctime>
#include <string>
#include <string_view>

namespace kestrio {

// XDG_PICTURES_DIR from the text of a user-dirs.dirs file, $HOME expanded;
// empty when the file does not name it (or names the home folder itself,
// which is how the file says "no such folder").
std::string PicturesDirFromUserDirs(std::string_view text, std::string_view home);

// The folder for this user, from $XDG_CONFIG_HOME (or ~/.config)/user-dirs.dirs.
// Empty without a home folder.
std::string PicturesFolder();

// A name in `folder` not taken yet: kestrio-YYYYMMDD-HHMMSS.png, then -2, -3...
std::string FreeScreenshotPath(const std::string& folder, std::time_t when);

}  // namespace kestrio
