/*
 * Registers one model builder per catalogue bike and a scene builder that assembles the race. The
 * scene builder first settles the random state, then creates the service managers, the flow object
 * with its controls, and the HUD wired to the flow manager; road, camera and sound depend on the
 * options. Controls take one of two routes: a supplied input drives the race itself, or a recorder
 * takes the player's or the autopilot's controls as its source and notes the starting conditions.
 */
#include "scenes/GameLevelScene.h"

#include <algorithm>
#include <string>

#include "data/BaseManager.h"
#include "data/BikeManager.h"
#include "data/MissionManager.h"
#include "data/Rivals.h"
#include "hud/HUDManager.h"
#include "platform/Engine.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleEffect.h"
#include "platform/Physics.h"
#include "presentation/AudioManager.h"
#include "sim/Autopilot.h"
#include "sim/BikeController.h"
#include "flow/GameManager.h"
#include "flow/RaceRecorder.h"
#include "data/Replay.h"
#include "data/UserExperienceManager.h"
#include "sim/InputController.h"
#include "scenes/BikeDash.h"
#include "scenes/BikeModels.h"
#include "scenes/GhostContent.h"
#include "scenes/HudLayout.h"
#include "scenes/KeptManager.h"
#include "scenes/RaceCamera.h"
#include "scenes/SoundContent.h"
#include "scenes/WorldContent.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/NotificationManager.h"
#include "services/PopupManager.h"

namespace kestrio {

namespace {

// Four lanes 3.125 wide centred on +-1.5625 and +-4.6875: the rails sit just
// outside the edge lines, so the bike scrapes them at the road's edge.
constexpr float kRoadBorder = 6.0f;

// Without presentation the engine sound and the dash are left out, but the controller, the trigger
// volume and the body meshes stay, so the bike's collision box is the same either way.
void BuildBike(GameObject& root, const BikeData* record, int modelIndex, bool presentation) {
  root.SetTag("Player");
  BikeController& bike = root.AddComponent<BikeController>();
  if (presentation) AddEngineSound(root);
  bike.leftBorder = -kRoadBorder;
  bike.rightBorder = kRoadBorder;
  bike.halfLength = 1;
  // A record 1.2 wide gives 0.6 to each side; with no record the box is 1.5 wide. The centre
  // height equals the half height, so the box reaches from the root's own level up to 1.4.
  const float halfWidth = record ? record->width * 0.5f : 0.75f;
  TriggerVolume& volume = root.AddComponent<TriggerVolume>();
  volume.detector = true;
  volume.halfExtents = Vec3(halfWidth, 0.7f, 1.0f);
  volume.center = Vec3(0, 0.7f, 0);

  Engine& engine = root.engine();
  GameObject& model = engine.CreateObject("Model", &root);
  model.AddComponent<MeshRenderer>(BikeBodyModel(modelIndex));
  GameObject& bar = engine.CreateObject("Handlebar", &model);
  bar.transform().SetLocalPosition(Vec3(kBikeBarPivot[0], kBikeBarPivot[1], kBikeBarPivot[2]));
  bar.AddComponent<MeshRenderer>(BikeBarModel(modelIndex));
  if (presentation) BuildBikeDash(root, modelIndex);
}

void BuildScene(Engine& engine, GameLevelOptions options, const GameData& game) {
  // Every ride of a daily road starts from that date's seed, a retry too.
  const MissionManager* missions = game.missions;
  // This has to come before the replay branch, whose restored state replaces the seed, and before
  // the recorder copies the random state as the ride's start.
  if (missions && missions->_isEndless && missions->daily.valid()) engine.random().Seed(DailySeed(missions->daily));
  // A replay starts where its race started: the random numbers, the physics
  // clock's carry and the first-time flags that change the ride.
  if (const Replay* replay = options.replay) {
    engine.random().SetState(replay->random);
    engine.SetPhysicsCarry(replay->physicsCarry);
    if (UserExperienceManager* ux = game.ux) ApplyReplayHints(replay->hints, ux->ux);
  }
  EnsureServiceManagers(engine);
  // Looked up on the objects: inside a scene build the new managers have not claimed their instance yet.
  if (AdsManager* ads = engine.FindComponent<AdsManager>())
    ads->fill = options.advertPays ? AdsManager::Fill::Paid : AdsManager::Fill::NotPaid;

  // The race flow manager first: every other race component reads it at creation.
  GameObject& flow = engine.CreateObject("GameManager");
  flow.AddComponent<InputController>();
  // The autopilot's steering eases where the player's does: before the flow manager's frame.
  if (options.autopilot) flow.AddComponent<AutopilotSteering>();
  GameManager& gm = flow.AddComponent<GameManager>();
  gm.services = Services::Find(engine);
  gm.game = game;
  gm.steering = options.steering;
  if (options.presentation) gm.speed = &engine.CreateObject("SpeedLines").AddComponent<ParticleEffect>();
  if (options.autopilot) {
    Autopilot& pilot = flow.AddComponent<Autopilot>();
    // A negative value means no override and keeps the component's own chance; 0 is a real setting
    // that turns the mistakes off.
    if (options.autopilotMistakes >= 0) pilot.mistakeChance = options.autopilotMistakes;
    gm.controls = &pilot;
    // Riding a replay, it only draws its random numbers as it did: the bike rides the replay.
  }
  // A supplied input replaces the autopilot as the controls even when both are set, and no
  // recorder is created, so a ride driven this way is not recorded again.
  if (options.input) {
    gm.raceInput = options.input;
    gm.controls = options.input;  // the camera brakes and leans with the race as it was ridden
  } else {
    RaceRecorder& recorder = flow.AddComponent<RaceRecorder>();
    // The controls are set by now only if the autopilot was added; otherwise the recorder listens
    // to the input component created on the same object above.
    recorder.source = gm.controls ? gm.controls : flow.GetComponent<InputController>();
    recorder.dataDir = options.replaysDir;
    gm.raceInput = &recorder;
    gm.recorder = &recorder;
    Replay start;
    // Daily rides note the date's seed, others the engine's configured one. The replay branch
    // above restores the random state saved next to it, not this seed.
    start.seed = missions && missions->_isEndless && missions->daily.valid() ? DailySeed(missions->daily) : engine.config().seed;
    start.random = engine.random().State();
    start.physicsCarry = engine.physicsCarry();
    if (const BikeManager* bikes = game.bikes) {
      start.bike = std::max(0, bikes->curBike);
      start.upgraded = bikes->data && bikes->data->beenUpgraded;
    }
    // Read back from the component rather than from the options, so the noted chance is the one in
    // force, whether overridden or left at its default.
    if (const Autopilot* pilot = flow.GetComponent<Autopilot>()) {
      start.autopilot = true;
      start.autopilotSlips = pilot->mistakeChance;
    }
    if (missions && missions->_isEndless) {
      start.mode = missions->daily.valid() ? ReplayMode::Daily : ReplayMode::Endless;
      start.day = missions->daily;
    } else {
      start.mode = ReplayMode::Mission;
      start.mission = missions ? std::max(0, missions->curMission) : 0;
      // The mission number was raised to at least 0 above, so this upper check is enough to keep
      // the index inside the list; an empty list skips the lookup.
      if (missions && start.mission < missions->missionCount())
        start.missionDone = missions->collection.mdata[static_cast<std::size_t>(start.mission)].state == Enums::MissionState::Completed;
    }
    // Keeps the level within 16 unsigned bits: 70000 would be noted as 65535 and a negative level
    // as 0.
    if (game.base) start.level = std::clamp(game.base->stats.level, 0, 0xFFFF);
    if (const UserExperienceManager* ux = game.ux) start.hints = ReplayHintsOf(ux->ux);
    if (const AdsManager* ads = engine.FindComponent<AdsManager>()) start.advertFill = static_cast<uint8_t>(ads->mode);
    // Start conditions are handed over only here, once every field above is filled in.
    recorder.Begin(start, game.base);
  }

  GameObject& hudObject = engine.CreateObject("HUDManager");
  HUDManager& hud = hudObject.AddComponent<HUDManager>();
  gm.screens = &hud;
  hud.SetFlow(&gm.flow);
  hud.services = gm.services;
  hud.game = gm.game;
  hud.continueChoice = options.acceptContinue ? HUDManager::ContinueChoice::Accept : HUDManager::ContinueChoice::Decline;
  hud.answerForPlayer = options.answerForPlayer;
  BuildHudLayout(engine, hud, gm.steering);

  if (options.presentation) {
    engine.CreateObject("AudioManager").AddComponent<AudioManager>();
    BuildRaceCamera(engine);
  }

  const MissionManager* mm = game.missions;
  if (options.world) BuildRoadWorld(engine, mm && mm->_isEndless);
  AddGhostIfAny(engine, game, options.presentation);
  if (options.presentation) AddRaceSound(engine);
}

}  // namespace

// Returns the four managers for callers that want them at once; BuildScene ignores the result and
// collects them again through Services::Find.
Services EnsureServiceManagers(Engine& engine) {
  Services s;
  s.ads = EnsureKeptManager<AdsManager>(engine, "AdsManager");
  s.analytics = EnsureKeptManager<AnalyticsManager>(engine, "AnalyticsManager");
  s.notifications = EnsureKeptManager<NotificationManager>(engine, "NotificationManager");
  s.popups = EnsureKeptManager<PopupManager>(engine, "PopupManager");
  return s;
}

// The model number wraps while the name does not: entry 10 of a longer catalogue gets body 1 again
// but is registered under its own display name.
void RegisterBikeModels(Engine& engine, const BikeManager* bikes, bool presentation) {
  if (!bikes) return;
  for (std::size_t i = 0; i < bikes->bikeUI.size(); ++i) {
    const int modelIndex = BikeModelNumber(static_cast<int>(i));
    const std::size_t index = i;
    // The builder keeps the manager's pointer and an index, not a pointer to the record, so it
    // sees the records as they are when a bike is built. The manager must therefore outlive the
    // registration. A catalogue entry without a matching record builds with the default width.
    engine.RegisterModel("Bikes/" + bikes->bikeUI[i].dispName, [bikes, index, modelIndex, presentation](GameObject& root) {
      const BikeData* record = index < bikes->collection.bdata.size() ? &bikes->collection.bdata[index] : nullptr;
      BuildBike(root, record, modelIndex, presentation);
    });
  }
}

namespace {

void BuildLevel(Engine& e, const GameLevelOptions& options, const GameData& game) {
  // The catalogue may have been configured after the scene was registered.
  const BikeManager* bikes = game.bikes;
  // The first bike's name stands in for the whole catalogue: if it loads, the models count as
  // registered and are not added twice. An empty catalogue has no name to probe and is skipped.
  if (bikes && !bikes->bikeUI.empty() && !e.LoadModel("Bikes/" + bikes->bikeUI.front().dispName))
    RegisterBikeModels(e, bikes, options.presentation);
  BuildScene(e, options, game);
}

}  // namespace

// The scene keeps its own copy of the game data, so each build uses the managers that were passed
// in here.
void RegisterGameLevelScene(Engine& engine, GameLevelOptions options, const GameData& game) {
  RegisterBikeModels(engine, game.bikes, options.presentation);
  engine.RegisterScene("GameLevel", [options, game](Engine& e) { BuildLevel(e, options, game); });
}

// Here the current game data is looked up again at each build, so managers replaced after
// registration are picked up by the next race.
void RegisterGameLevelScene(Engine& engine, GameLevelOptions options) {
  RegisterBikeModels(engine, GameData::Current().bikes, options.presentation);
  engine.RegisterScene("GameLevel", [options](Engine& e) { BuildLevel(e, options, GameData::Current()); });
}

}  // namespace kestrio
