/*
 * Turns relative asset names into files on disk, reads their text and vets PNG headers. FindRoots
 * works out the ordered folder list from the environment variable, the executable's folder and the
 * build tree, and the version without arguments keeps its answer for the whole process.
 * SearchRoots returns that list unless a test root is set; Resolve walks it and LoadText reads
 * what Resolve finds. CheckPng stands apart: it takes a plain file path and never consults the
 * roots.
 */
#include "platform/Assets.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <SDL.h>

#include "platform/Log.h"

namespace kestrio::assets {

namespace {
// A function-local static exists from its first use, whatever the start-up order of other globals.
// Empty means no override.
std::string& TestRoot() {
  static std::string root;
  return root;
}

// Asset paths are relative names inside a root: no absolute paths, no "..".
bool SafeRelative(std::string_view path) {
  if (path.empty()) return false;
  std::filesystem::path p{std::string(path)};
  // The three tests differ on Windows, where "C:x" has a root name and "/x" a root directory
  // though neither is absolute.
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  // Compared part by part, so "a/../b" is refused while a name such as "a..b" passes.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

bool IsDir(const std::string& path) {
  // With an error_code, a folder that cannot be examined counts as absent instead of throwing.
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

// True when `dir` is `root` or lies below it (symlinks resolved where they exist).
bool IsInside(const std::string& dir, const std::string& root) {
  if (dir.empty() || root.empty()) return false;
  std::error_code ec;
  auto d = std::filesystem::weakly_canonical(dir, ec);
  if (ec) return false;
  auto r = std::filesystem::weakly_canonical(root, ec);
  if (ec) return false;
  // For root /b, /b/bin gives "bin" (inside), /b itself gives "." (inside) and /x gives "../x"
  // (outside). Paths with no relative form give an empty result, which also counts as outside.
  auto rel = d.lexically_relative(r);
  return !rel.empty() && *rel.begin() != "..";
}
}  // namespace

RootSearch FindRoots(const RootInputs& in) {
  RootSearch s;
  // Notes the folder as tried before testing it, so the error message can also name the missing
  // ones.
  auto add = [&](const std::string& dir) {
    s.tried.push_back(dir);
    if (!IsDir(dir)) return false;
    s.roots.push_back(dir);
    return true;
  };
  // A folder asked for by name must be there; falling back would hide the mistake.
  if (!in.env.empty() && !add(in.env)) return s;
  if (!in.exeDir.empty() && !in.installedData.empty()) {
    // "/opt/bin/" with "../share/games/kestrio" becomes "/opt/share/games/kestrio". An installed
    // folder that exists ends the search, after the environment's folder if there is one.
    auto installed = (std::filesystem::path(in.exeDir) / in.installedData).lexically_normal();
    if (add(installed.string())) return s;
  }
  // A developer build: the generated assets, then the source ones. Generated
  // ones alone are not a game. Build-time tools, compiled without a build
  // folder, read the source assets they were given.
  const bool developerBuild = in.buildDir.empty() ? !in.sourceAssets.empty() : IsInside(in.exeDir, in.buildDir);
  if (developerBuild) {
    if (!in.buildAssets.empty()) s.tried.push_back(in.buildAssets);
    s.tried.push_back(in.sourceAssets);
    if (IsDir(in.sourceAssets)) {
      if (IsDir(in.buildAssets)) s.roots.push_back(in.buildAssets);
      s.roots.push_back(in.sourceAssets);
    }
  }
  return s;
}

RootSearch FindRoots() {
  // Computed on the first call, so changing KESTRIO_ASSETS later has no effect in this process.
  static const RootSearch found = [] {
    RootInputs in = BuildTreeInputs();
    if (const char* env = std::getenv("KESTRIO_ASSETS")) in.env = env;
    if (char* base = SDL_GetBasePath()) {
      in.exeDir = base;
      // SDL allocates the base path and the caller must release it; the string assignment above
      // has already copied it.
      SDL_free(base);
    }
#ifdef KESTRIO_INSTALLED_DATA
    in.installedData = KESTRIO_INSTALLED_DATA;
#endif
    return FindRoots(in);
  }();
  return found;
}

std::vector<std::string> SearchRoots() {
  if (!TestRoot().empty()) return {TestRoot()};
  return FindRoots().roots;
}

void SetRootForTests(std::string root) { TestRoot() = std::move(root); }

std::optional<std::string> Resolve(std::string_view path) {
  if (!SafeRelative(path)) {
    log::Warn("asset path rejected: " + std::string(path));
    return std::nullopt;
  }
  static const char* const kSuffixes[] = {"", ".json", ".txt"};
  std::error_code ec;
  // Roots are the outer loop, so an earlier root wins with any suffix: m01.txt in the first root
  // beats m01.json in the second. Within one root the exact name comes first.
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
  std::error_code ec;
  const std::uintmax_t bytes = std::filesystem::file_size(*file, ec);
  if (ec || bytes > kMaxTextBytes) {
    log::Error("asset " + *file + " is larger than the limit of " + std::to_string(kMaxTextBytes) + " bytes");
    return std::nullopt;
  }
  // Binary mode hands back the bytes as stored, without newline conversion.
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::optional<ImageSize> CheckPng(const std::string& file, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<ImageSize> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::error_code ec;
  const std::uintmax_t bytes = std::filesystem::file_size(file, ec);
  if (ec) return fail("cannot be read: " + ec.message());
  if (bytes > kMaxImageBytes) return fail("is larger than the limit of " + std::to_string(kMaxImageBytes) + " bytes");
  // Signature (8 bytes), then the IHDR chunk: length, type, width, height.
  unsigned char head[24] = {};
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return fail("is too short to be a PNG");
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!std::equal(kSignature, kSignature + 8, head) || !std::equal(head + 12, head + 16, "IHDR"))
    return fail("is not a PNG");
  // PNG stores numbers with the high byte first: 00 00 04 00 reads as 1024. Each byte is widened
  // to unsigned before the shift, so a high bit never lands in a signed int's sign.
  auto be32 = [&](int at) {
    return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) | (std::uint32_t{head[at + 2]} << 8) |
           std::uint32_t{head[at + 3]};
  };
  // Width and height are the first two fields of IHDR, at bytes 16 and 20 of the file.
  const std::uint32_t w = be32(16), h = be32(20);
  // Compared as unsigned, before the casts to int below, so a huge declared size cannot turn
  // negative and slip under the limit.
  if (w == 0 || h == 0 || w > static_cast<std::uint32_t>(kMaxImageSide) || h > static_cast<std::uint32_t>(kMaxImageSide))
    return fail("declares " + std::to_string(w) + "x" + std::to_string(h) + " pixels, over the limit of " +
                std::to_string(kMaxImageSide) + "x" + std::to_string(kMaxImageSide));
  return ImageSize{static_cast<int>(w), static_cast<int>(h)};
}

}  // namespace kestrio::assets
