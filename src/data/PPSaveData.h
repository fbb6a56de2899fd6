#pragma once
// The privacy-policy consent flag: 1 accepted, anything else not.
// Writes no save request of its own; the caller's next save commits it.

namespace kestrio {

class KeyValueStore;

struct PPSaveData {
  static void setPrivacyPolicyStatus(bool accepted);
  static bool getPrivacyPolicyStatus();
  static void setPrivacyPolicyStatus(KeyValueStore& store, bool accepted);
  static bool getPrivacyPolicyStatus(const KeyValueStore& store);
};

}  // namespace kestrio
