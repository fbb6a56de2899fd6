#pragma once
// Text assets by path ("Missions/m01", "Bikes/falcon.json"): looked up in the
// generated assets of the build, then in the source assets folder, or in the
// folder named by KESTRIO_ASSETS when set.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrio::assets {

// Path without extension also tries ".json" and ".txt".
std::optional<std::string> LoadText(std::string_view path);
std::optional<std::string> Resolve(std::string_view path);  // absolute file path
std::vector<std::string> SearchRoots();
void SetRootForTests(std::string root);  // replaces the search roots ("" restores)

}  // namespace kestrio::assets
