#pragma once
// Text assets by path ("Missions/m01", "Bikes/falcon.json"), looked up in the
// folders of FindRoots(): the installed data folder (share/games/kestrio
// beside games/kestrio by default), or the build's
// generated and then source assets for a binary in its build tree; first in the
// folder named by KESTRIO_ASSETS when set.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrio::assets {

// What one asset may cost. The shipped ones are far below; a file over a limit
// is broken content, refused before it is read or decoded.
constexpr std::uintmax_t kMaxTextBytes = 4u << 20;    // a JSON, layout or model file
constexpr std::uintmax_t kMaxImageBytes = 16u << 20;  // a PNG file
constexpr int kMaxImageSide = 4096;                   // a decoded image's width or height

struct ImageSize {
  int width = 0, height = 0;
};
// Reads a PNG's size from its header, without decoding it. Nothing, with
// error set, when the file is not a PNG, is too big or declares a size over
// kMaxImageSide.
std::optional<ImageSize> CheckPng(const std::string& file, std::string* error);

// Path without extension also tries ".json" and ".txt".
std::optional<std::string> LoadText(std::string_view path);
std::optional<std::string> Resolve(std::string_view path);  // absolute file path
std::vector<std::string> SearchRoots();                     // empty when no asset folder was found

// Where the asset folders are looked for. An installed copy (no executable
// inside buildDir) never falls back to the build or source tree.
struct RootInputs {
  std::string env;          // $KESTRIO_ASSETS, "" when unset
  std::string exeDir;       // the executable's folder
  std::string buildDir;     // the build tree this binary came from; "" for build-time tools
  std::string buildAssets;  // generated assets in that build tree
  std::string sourceAssets;
  std::string installedData;  // the installed data folder, relative to exeDir ("../share/games/kestrio")
};
struct RootSearch {
  std::vector<std::string> roots;  // the folders to read, in order; empty: none found
  std::vector<std::string> tried;  // every folder looked at, for the error message
};
RootSearch FindRoots(const RootInputs& in);
RootSearch FindRoots();                  // this process's inputs; computed once
// buildDir, buildAssets and sourceAssets of the build tree this binary was
// built in. The installed executable has its own definition, empty, so that
// it carries no path of the trees it was built from.
RootInputs BuildTreeInputs();
void SetRootForTests(std::string root);  // replaces the search roots ("" restores)

}  // namespace kestrio::assets
