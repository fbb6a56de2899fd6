#pragma once
// The race core's handling and autopilot numbers, with their units. Speeds
// in km/h are turned into world units per second by the race's factor where
// they are used; distances and offsets are world units (metres).
namespace kestrio::tuning {

// ---- The bike ----
inline constexpr float kBaseSpeedKmh = 20;            // the floor: the bike never rides slower
inline constexpr float kBrakeShare = 0.5f;            // of the record's brake figure, km/h per second
inline constexpr float kCoastInterval = 0.34f;        // s: off the throttle it loses a step this often
inline constexpr float kCoastStepKmh = 1;             // km/h lost per coasting step
inline constexpr float kRevsFollow = 10;              // 1/s: how fast the rev counter follows
inline constexpr float kHitHold = 0.5f;               // s: no leaning into a vehicle just touched
inline constexpr float kLeanSpeedOffset = 15;         // world units per second where the lean gain is at its base
inline constexpr float kLeanPerSpeed = 0.1f;          // lean gain per world unit per second above it
inline constexpr float kLeanBase = 10;                // degrees of lean at full steer
inline constexpr float kLeanPerStrafe = 0.002f;       // lean gain per point of the record's strafe figure
inline constexpr float kStrafePerLean = 0.8f;         // world units per second sideways per degree of lean
inline constexpr float kBodyRollPerLean = 0.4f;       // degrees of body roll per degree of lean
inline constexpr float kHandleFollow = 10;            // 1/s: the handlebar following the steer
inline constexpr float kHandleRollOut = 2;            // 1/s: the handlebar straightening after the end
inline constexpr float kBrakeShakeFromKmh = 20;       // braking shakes the camera above this
inline constexpr float kBrakeShakePerKmh = 5;         // shake per km/h above it
inline constexpr float kOvertakeKmh = 100;            // near misses, high-speed time and rail crashes above this
inline constexpr float kRailPan = 0.7f;               // the scrape's side in the stereo field
inline constexpr float kScorePerSecondFast = 15;      // points per second above kOvertakeKmh
inline constexpr float kScorePerSecond = 10;          // points per second below it
inline constexpr float kNearMissPoints = 100;         // times the combo it makes
inline constexpr float kComboWindow = 3;              // s from one near miss to the next
inline constexpr float kCrashKmhOverVehicle = 40;     // km/h faster than the vehicle touched: a crash
inline constexpr float kRearBumpKmh = 4;              // km/h below the vehicle after touching its back
inline constexpr float kSideBumpKmh = 13;             // after touching its side
inline constexpr float kBumpGap = 0.1f;               // world units left behind a vehicle bumped from behind
inline constexpr float kRepeatBumpLane = 1.5625f;     // x: a repeated touch puts the bike in this lane
inline constexpr float kCrashSeconds = 4;             // s from the crash to the ride again (or the offer)
inline constexpr float kRespawnSeconds = 0.1f;        // s between the camera's return and the blinking
inline constexpr int kBlinks = 10;                    // model switches of the blinking after a crash
inline constexpr float kBlinkSeconds = 0.15f;         // s per switch

// ---- The autopilot ----
inline constexpr float kPilotLaneMargin = 0.35f;      // extra side gap that counts as "in the way"
inline constexpr float kPilotBehindSlack = 0.5f;      // a vehicle this far behind the bike's back still counts
inline constexpr float kPilotSweepMinMove = 0.3f;     // a move across shorter than this needs no sweep
inline constexpr float kPilotSweepMargin = 0.3f;      // side margin of the swept corridor
inline constexpr float kPilotCrossSpeed = 4;          // world units per second across the road
inline constexpr float kPilotSweepLead = 0.3f;        // s added to the time a move across takes
inline constexpr float kPilotSweepGap = 0.5f;         // gap left in front when reaching a vehicle in the path
inline constexpr float kPilotSweepClear = 1.5f;       // gap ahead and behind a vehicle beside the path
inline constexpr float kPilotRailMargin = 0.45f;      // kept off the rail's crash line
inline constexpr float kPilotPassedBehind = 2.6f;     // a vehicle passed this far behind is let go
inline constexpr float kPilotMinDecel = 1;            // world units per second squared, at least
inline constexpr float kPilotLookAhead = 150;         // world units: a lane clear this far rides at cruise
inline constexpr float kPilotLaneScore = 8;           // score of a lane at full cruise
inline constexpr float kPilotMoveCost = 0.15f;        // score per world unit across
inline constexpr float kPilotBlocked = 40;            // score taken from a spot beside a vehicle or a blocked sweep
inline constexpr float kPilotCrashCloseKmh = 38;      // closing faster than this would be a crash
inline constexpr float kPilotCrashRisk = 25;          // score taken when braking would come too late for a crash
inline constexpr float kPilotBumpRisk = 4;            // and for a bump
inline constexpr float kPilotReaction = 0.3f;         // s before braking starts
inline constexpr float kPilotStopMargin = 4;          // world units kept at a stop
inline constexpr float kPilotKeepTarget = 1;          // score for staying on the vehicle it is passing
inline constexpr float kPilotKeepLane = 0.5f;         // and for staying in its lane
inline constexpr float kPilotPassFastFactor = 1.03f;  // of kOvertakeKmh: fast enough to aim for close passes
inline constexpr float kPilotPassTopFactor = 1.1f;    // of kOvertakeKmh: a bike this fast will be soon
inline constexpr float kPilotPassBehind = 1;          // a vehicle overlapping the front by this much is still passed
inline constexpr float kPilotPassRange = 120;         // world units ahead it looks for close passes
inline constexpr float kPilotPassMinClosing = 2;      // world units per second faster than the vehicle, at least
inline constexpr float kPilotPassBonus = 2;           // score of a close pass right ahead, falling over the range
inline constexpr float kPilotPathMargin = 0.2f;       // side gap of the bike's own path for braking
inline constexpr float kPilotPathBehind = 0.5f;       // a vehicle this far behind the front is still in the path
inline constexpr float kPilotBrakeLead = 0.2f;        // s of closing added to the stopping distance
inline constexpr float kPilotCrashStop = 6;           // world units kept when closing would be a crash
inline constexpr float kPilotBumpStop = 3;            // otherwise
inline constexpr float kPilotSteerGain = 3;           // 1/s: wanted speed across per world unit off the target
inline constexpr float kPilotSteerMax = 7;            // world units per second across, at most
inline constexpr float kPilotSteerDeadband = 0.4f;    // world units per second of error before it steers
inline constexpr float kPilotRailKeep = 0.4f;         // world units kept off the rail's crash line when steering
inline constexpr float kPilotRailDrift = 0.5f;        // world units per second towards the rail that it corrects

}  // namespace kestrio::tuning
