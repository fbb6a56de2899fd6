#pragma once
// One bike: catalogue figures plus the saved owned/upgraded state. The member
// names are both the catalogue asset format and the saved format.
#include <string>
#include <vector>

namespace kestrio {

struct GearData {
  float minSpeed = 0;          // km/h; below it the bike shifts down
  float maxSpeed = 0;          // km/h; above it the bike shifts up (the last gear's is replaced by the bike's speed)
  float accelerationTime = 0;  // seconds to gain 1 km/h in this gear; must be positive

  template <class V>
  void Visit(V& v) {
    v("minSpeed", minSpeed);
    v("maxSpeed", maxSpeed);
    v("accelerationTime", accelerationTime);
  }
};

struct BikeData {
  std::string name;
  int unlockLevel = 0;
  int price = 0;
  bool beenOwned = false;
  int upgradePrice = 0;
  bool beenUpgraded = false;
  float ui_speed = 0;  // 0-200 display figure; also the bike's power for missions
  float ui_speedUpgrade = 0;
  float ui_brake = 0;
  float ui_brakeUpgrade = 0;
  float ui_starfe = 0;
  float ui_starfeUpgrade = 0;
  float speed = 0;  // top speed, km/h
  float speedUpgrade = 0;
  float brake = 0;  // braking takes off brake * 0.5 km/h per second
  float brakeUpgrade = 0;
  float starfe = 0;  // steering: adds starfe * 0.002 to the lean gain
  float starfeUpgrade = 0;
  float width = 1.5f;
  float length = 2;
  float handleRotationAngle = 15;  // degrees at full steering input
  std::vector<GearData> gearData;  // lowest first

  // The upgraded figures take the plain ones' place (the flag is the caller's:
  // a purchase, the free offer and a replay each set it their own way).
  void TakeUpgradeFigures() {
    ui_speed = ui_speedUpgrade;
    speed = speedUpgrade;
    ui_starfe = ui_starfeUpgrade;
    starfe = starfeUpgrade;
    ui_brake = ui_brakeUpgrade;
    brake = brakeUpgrade;
  }

  template <class V>
  void Visit(V& v) {
    v("name", name);
    v("unlockLevel", unlockLevel);
    v("price", price);
    v("beenOwned", beenOwned);
    v("upgradePrice", upgradePrice);
    v("beenUpgraded", beenUpgraded);
    v("ui_speed", ui_speed);
    v("ui_speedUpgrade", ui_speedUpgrade);
    v("ui_brake", ui_brake);
    v("ui_brakeUpgrade", ui_brakeUpgrade);
    v("ui_starfe", ui_starfe);
    v("ui_starfeUpgrade", ui_starfeUpgrade);
    v("speed", speed);
    v("speedUpgrade", speedUpgrade);
    v("brake", brake);
    v("brakeUpgrade", brakeUpgrade);
    v("starfe", starfe);
    v("starfeUpgrade", starfeUpgrade);
    v("width", width);
    v("length", length);
    v("handleRotationAngle", handleRotationAngle);
    v("gearData", gearData);
  }
};

}  // namespace kestrio
