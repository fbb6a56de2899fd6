#pragma once
// Start-up check of the shipped content: every bike and mission asset the
// catalogue names must read as its record and hold figures the race can use.
#include <optional>
#include <string>

namespace kestrio {

struct Catalogue;

// The first problem found, as "asset <path>: field <name>: <what>";
// nothing when every asset passes.
std::optional<std::string> CheckCatalogue();
std::optional<std::string> CheckCatalogue(const Catalogue& catalogue);

// Every file under the asset roots within its limits: text size, JSON depth,
// layout widget count, model vertex count, PNG size from its header. The
// no-argument CheckCatalogue runs this after the catalogue.
std::optional<std::string> CheckAssetFiles();
// One asset's text (by its path below a root, e.g. "Bikes/falcon.json"):
// what CheckAssetFiles checks of it, and a bike or mission's figures.
std::optional<std::string> CheckAssetText(const std::string& asset, const std::string& text);

struct BikeData;
struct MissionData;
// The save's own copies of bikes and missions skip the content check: their
// figures are held to the same sane ranges when they are loaded. Returns how
// many fields were changed.
int HoldToSaneRanges(BikeData& bike);
int HoldToSaneRanges(MissionData& mission);

}  // namespace kestrio
