#pragma once
// The enumerations shared by every subsystem. Stored and compared by their
// integer values, so the numbers below are part of the save format.

namespace kestrio {

struct Enums {
  enum class MissionType : int { Ride = 0, Checkpoint = 1, Overtake = 2, DistanceOvertake = 3, Combo = 4, Endless = 5 };
  enum class MissionState : int { Locked = 0, Unlocked = 1, Completed = 2 };
  enum class SteeringType : int { Tilt = 0, Button = 1 };
  enum class GameState : int { Paused = 0, Running = 1, Completed = 2, Continue = 3, Failed = 4 };
  // Where a touched traffic vehicle lies as seen from the bike.
  enum class Direction : int { Left = 0, Right = 1, Front = 2, Back = 3 };
  enum class AdsType : int { Skippable = 0, Rewarded = 1 };
  // What a finished rewarded video pays out.
  enum class RewardedAds : int { Continue = 0, DoubleReward = 1, FreeCoins = 2, UnlockBike = 3, FreeRide = 4 };
};

// The state's name as the game's logs print it.
inline const char* GameStateName(Enums::GameState s) {
  switch (s) {
    case Enums::GameState::Paused: return "Paused";
    case Enums::GameState::Running: return "Running";
    case Enums::GameState::Completed: return "Completed";
    case Enums::GameState::Continue: return "Continue";
    case Enums::GameState::Failed: return "Failed";
  }
  return "Unknown";
}

}  // namespace kestrio
