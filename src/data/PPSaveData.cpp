/*
 * Keeps the consent flag as an integer in the store; the overloads without a store use the
 * engine's current one, and when there is none a write is dropped and the answer is not accepted.
 */
#include "data/PPSaveData.h"

#include "data/PPConstants.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"

namespace kestrio {

void PPSaveData::setPrivacyPolicyStatus(KeyValueStore& store, bool accepted) {
  store.SetInt(PPConstants::PrivacyPolicyStatus, accepted ? 1 : 0);
}

bool PPSaveData::getPrivacyPolicyStatus(const KeyValueStore& store) {
  return store.GetInt(PPConstants::PrivacyPolicyStatus, 0) == 1;
}

void PPSaveData::setPrivacyPolicyStatus(bool accepted) {
  if (KeyValueStore* store = Engine::CurrentStore()) setPrivacyPolicyStatus(*store, accepted);
}

bool PPSaveData::getPrivacyPolicyStatus() {
  KeyValueStore* store = Engine::CurrentStore();
  return store && getPrivacyPolicyStatus(*store);
}

}  // namespace kestrio
