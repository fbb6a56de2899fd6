#pragma once
// Which model files draw a bike of the catalogue. The race, the garage stand
// and the build-time picture generator all read this, so a bike looks the same
// in every one of them. Kept free of engine headers: the generator uses it too.
#include <string>

namespace kestrio {

// bike_1 .. bike_10 under models/bikes; a longer catalogue starts over.
inline constexpr int kBikeModelCount = 10;

// The model number (1-based) of catalogue bike `bikeIndex` (0-based).
inline int BikeModelNumber(int bikeIndex) {
  const int i = bikeIndex < 0 ? 0 : bikeIndex;
  return i % kBikeModelCount + 1;
}
inline std::string BikeBodyModel(int modelNumber) { return "models/bikes/bike_" + std::to_string(modelNumber) + "_body"; }
inline std::string BikeBarModel(int modelNumber) { return "models/bikes/bike_" + std::to_string(modelNumber) + "_bar"; }

// The handlebar turns about this point of the body model.
inline constexpr float kBikeBarPivot[3] = {0, 1.0f, 0.55f};

}  // namespace kestrio
