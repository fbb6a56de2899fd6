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

}  // namespace kestrio
