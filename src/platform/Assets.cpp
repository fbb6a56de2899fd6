#include "platform/Assets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Log.h"

namespace kestrio::assets {

namespace {
std::string& TestRoot() {
  static std::string root;
  return root;
}

// Asset paths are relative names inside a root: no absolute paths, no "..".
bool SafeRelative(std::string_view path) {
  if (path.empty()) return false;
  std::filesystem::path p{std::string(path)};
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}
}  // namespace

std::vector<std::string> SearchRoots() {
  if (!TestRoot().empty()) return {TestRoot()};
  std::vector<std::string> roots;
  if (const char* env = std::getenv("KESTRIO_ASSETS"); env && *env) roots.emplace_back(env);
#ifdef KESTRIO_BUILD_ASSETS
  roots.emplace_back(KESTRIO_BUILD_ASSETS);
#endif
#ifdef KESTRIO_SOURCE_ASSETS
  roots.emplace_back(KESTRIO_SOURCE_ASSETS);
#endif
  return roots;
}

void SetRootForTests(std::string root) { TestRoot() = std::move(root); }

std::optional<std::string> Resolve(std::string_view path) {
  if (!SafeRelative(path)) {
    log::Warn("asset path rejected: " + std::string(path));
    return std::nullopt;
  }
  static const char* const kSuffixes[] = {"", ".json", ".txt"};
  std::error_code ec;
  for (const auto& root : SearchRoots()) {
    for (const char* suffix : kSuffixes) {
      std::filesystem::path candidate = std::filesystem::path(root) / (std::string(path) + suffix);
      if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
    }
  }
  return std::nullopt;
}

std::optional<std::string> LoadText(std::string_view path) {
  auto file = Resolve(path);
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace kestrio::assets
