#pragma once
// Scene content records read from their JSON assets.
#include <string>

#include "platform/Assets.h"
#include "platform/Json.h"
#include "platform/Log.h"

namespace kestrio {

// Reads the asset at path over out; false (and a log line naming the kind of
// content) when it is missing or does not read.
template <class T>
bool LoadContentAsset(T& out, const char* path, const char* kind) {
  auto text = assets::LoadText(path);
  if (!text) {
    log::Error(std::string(kind) + " asset missing: " + path);
    return false;
  }
  std::string why;
  if (!FromJson(*text, out, &why)) {
    log::Error(std::string(kind) + " asset " + path + " does not read: " + why);
    return false;
  }
  return true;
}

}  // namespace kestrio
