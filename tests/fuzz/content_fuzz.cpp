// libFuzzer target: the start-up content check on one asset. The first byte
// picks what the rest is: a bike, a mission, a model, a layout or other JSON.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/CatalogueCheck.h"
#include "platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (kestrio::log::SetStderr(false), true);
  (void)quiet;
  if (size == 0) return 0;
  static const char* const kNames[] = {"Bikes/fuzz.json", "Missions/fuzz.json", "models/fuzz.mdl", "hud/fuzz.json",
                                       "sound/fuzz.json"};
  const std::string name = kNames[data[0] % 5];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  kestrio::CheckAssetText(name, text);
  return 0;
}
