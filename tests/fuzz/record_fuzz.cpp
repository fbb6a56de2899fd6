// libFuzzer target: any bytes as a stored record, read the way the game reads
// its save at start (the mapper, then the store helper that keeps bad values).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "data/BikeCollection.h"
#include "data/MissionCollection.h"
#include "data/SettingPrefs.h"
#include "data/UX.h"
#include "data/UserStats.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace {

template <class T>
void ReadAs(std::string_view text) {
  T record;
  kestrio::FromJson(text, record);
  // What reads must write and read back.
  if (kestrio::FromJson(text, record)) {
    T again;
    if (!kestrio::FromJson(kestrio::ToJson(record), again)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (kestrio::log::SetStderr(false), true);
  (void)quiet;
  static std::unique_ptr<kestrio::KeyValueStore> store = kestrio::KeyValueStore::Open(":memory:");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ReadAs<kestrio::UserStats>(text);
  ReadAs<kestrio::BikeCollection>(text);
  ReadAs<kestrio::MissionCollection>(text);
  ReadAs<kestrio::SettingPrefs>(text);
  ReadAs<kestrio::UX>(text);

  store->SetString("save", text);
  kestrio::UserStats stats;
  kestrio::LoadRecord(*store, "save", stats);
  store->DeleteAll();
  store->Save();
  return 0;
}
