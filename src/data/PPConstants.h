#pragma once
// Shared store keys and the two web links. The links are settings of the
// build: a release build passes its own with
//   -DCMAKE_CXX_FLAGS='-DKESTRIO_PRIVACY_LINK=\"https://...\" -DKESTRIO_TERMS_LINK=\"https://...\"'

#ifndef KESTRIO_PRIVACY_LINK
#define KESTRIO_PRIVACY_LINK "https://kestrio.example/privacy"
#endif
#ifndef KESTRIO_TERMS_LINK
#define KESTRIO_TERMS_LINK "https://kestrio.example/terms"
#endif

namespace kestrio {

struct PPConstants {
  static constexpr const char* PrivacyPolicyStatus = "privacy_policy_status";
  static constexpr const char* BikeRented = "bike_rented";
  static constexpr const char* PrivacyLink = KESTRIO_PRIVACY_LINK;
  static constexpr const char* TermsLink = KESTRIO_TERMS_LINK;
};

}  // namespace kestrio
