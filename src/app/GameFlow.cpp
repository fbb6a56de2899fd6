#include "app/GameFlow.h"
#include "app/ReplayPlayer.h"

#include <cstdio>
#include <utility>

#include "data/BaseManager.h"
#include "data/BikeManager.h"
#include "data/MissionManager.h"
#include "menu/MenuHome.h"
#include "platform/Engine.h"
#include "scenes/GameLevelScene.h"
#include "scenes/HudLayout.h"
#include "scenes/MainMenuScene.h"
#include "scenes/PersistentObjects.h"
#include "scenes/PersistentScene.h"
#include "scenes/SoundContent.h"
#include "app/CommandLine.h"
#include "app/StartScreen.h"

namespace kestrio {

AdFill AdFillFor(const Options& opts) {
  switch (opts.ads) {
    case AdsMode::Ok: return AdFill::Ok;
    case AdsMode::NoFill: return AdFill::NoFill;
    case AdsMode::Fail: return AdFill::FailToShow;
  }
  return AdFill::Ok;
}

int LoadGameData(Engine& engine, GameData& game) {
  if (!game.base) {
    game = CreateGameData(engine);
    engine.Step(1.0f / 60.0f);  // first-enable steps: the save is loaded
  }
  if (!game.base || !game.bikes || !game.missions) {
    std::fprintf(stderr, "kestrio: the game data did not load\n");
    return 1;
  }
  return 0;
}

int LoadGameData(Engine& engine) {
  GameData game = GameData::Current();
  return LoadGameData(engine, game);
}

void RegisterRaceScene(Engine& engine, const Options& opts, const GameData& game, const ReplayPlayer* player) {
  GameLevelOptions level;
  level.autopilot = opts.autopilot;
  level.acceptContinue = opts.continueAnswer == ContinueAnswer::Accept;
  // An input script answers for itself; otherwise a --continue given on the command line stands in a window too.
  level.answerForPlayer = opts.continueGiven && opts.input.empty();
  level.advertPays = true;  // the ad service's own fill decides
  // Nobody sees or hears a headless race that writes no sound file.
  level.presentation = !(opts.headless && opts.audioOut.empty());
  if (player) {
    // As it was ridden; nothing is recorded or kept.
    level.replay = &player->replay();
    level.input = player;
    if (player->replay().autopilot) level.autopilotMistakes = player->replay().autopilotSlips;
  } else {
    level.replaysDir = engine.config().dataDir;
  }
  RegisterGameLevelScene(engine, level, game);
}

int SelectRace(const Options& opts, const GameData& game) {
  BikeManager* bikes = game.bikes;
  MissionManager* missions = game.missions;
  if (!bikes || !missions) {
    std::fprintf(stderr, "kestrio: the game data did not load\n");
    return 1;
  }
  // The bike: the profile's current one, or --bike N (ridden as a free ride when not owned).
  if (opts.bike) {
    const int b = *opts.bike - 1;
    if (b < 0 || b >= bikes->bikeCount()) {
      std::fprintf(stderr, "kestrio: there is no bike %d (the garage has %d)\n", *opts.bike, bikes->bikeCount());
      return 2;
    }
    bikes->curBike = b;
    bikes->Load();
    if (!bikes->data->beenOwned) {
      bikes->rented = true;
      bikes->rentIndex = b;
    }
  }
  missions->daily = opts.daily && opts.date ? *opts.date : CivilDate{};
  if (opts.endless) {
    missions->_isEndless = true;
  } else if (opts.race) {
    const int m = *opts.race - 1;
    if (m < 0 || m >= missions->missionCount()) {
      std::fprintf(stderr, "kestrio: there is no mission %d (the career has %d)\n", *opts.race, missions->missionCount());
      return 2;
    }
    if (missions->collection.mdata[static_cast<std::size_t>(m)].state == Enums::MissionState::Locked) {
      std::fprintf(stderr, "kestrio: mission %d is still locked on this profile\n", *opts.race);
      return 2;
    }
    missions->_isEndless = false;
    missions->curMission = m;
  }
  missions->Load();
  return 0;
}

bool RaceChosen(const Options& opts) { return opts.race.has_value() || opts.endless; }

int StartGameFlow(Engine& engine, const Options& opts, GameData& game, Services* services, const ReplayPlayer* replay) {
  if (const int status = LoadGameData(engine, game)) return status;
  if (const int status = SelectRace(opts, game)) return status;
  if (replay) RideReplayStart(replay->replay(), game);
  RegisterRaceScene(engine, opts, game, replay);
  RegisterMainMenuScene(engine, game);

  PersistentSceneOptions persistent;
  persistent.ads = AdFillFor(opts);
  persistent.services = services;
  // A race option goes straight to that race; otherwise the menu comes first.
  persistent.startScene = RaceChosen(opts) ? "GameLevel" : "MainMenu";
  RegisterPersistentScene(engine, persistent);
  engine.LoadScene("Persistent");
  return 0;
}

int StartGameFlow(Engine& engine, const Options& opts) {
  GameData game = GameData::Current();
  return StartGameFlow(engine, opts, game);
}

int StartAppFlow(Engine& engine, const Options& opts, GameData& game, Services* services,
                 std::vector<std::function<void()>> warmSteps) {
  if (const int status = StartGameFlow(engine, opts, game, services)) return status;
  // While the start screen is up, the screens that follow it are made ready out of sight.
  const bool race = RaceChosen(opts);
  warmSteps.insert(warmSteps.begin(), [race] { PreloadSceneClips(race); });
  if (!race)
    warmSteps.push_back([bikes = game.bikes] {
      if (bikes) MenuHome::WarmBikePictures(*bikes);
    });
  RegisterStartScreen(engine, {kLoadingLayout, kPopupsLayout, race ? kHudLayout : kMainMenuLayout},
                      std::move(warmSteps));
  engine.LoadScene(StartScreen::kSceneName);  // in place of the queued "Persistent"
  return 0;
}

int StartAppFlow(Engine& engine, const Options& opts) {
  GameData game = GameData::Current();
  return StartAppFlow(engine, opts, game, nullptr);
}

}  // namespace kestrio
