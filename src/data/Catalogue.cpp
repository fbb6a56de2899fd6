/*
 * Reads the catalogue asset into a record, returning nothing if it is missing or does not map;
 * error may be null.
 */
#include "data/Catalogue.h"

#include "platform/Assets.h"
#include "platform/Json.h"

namespace kestrio {

std::optional<Catalogue> LoadCatalogue(std::string* error) {
  auto text = assets::LoadText(Catalogue::kAsset);
  if (!text) {
    if (error) *error = "not found";
    return std::nullopt;
  }
  Catalogue catalogue;
  if (!FromJson(*text, catalogue, error)) return std::nullopt;
  return catalogue;
}

}  // namespace kestrio
