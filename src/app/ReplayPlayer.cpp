#include "app/ReplayPlayer.h"

#include "app/CommandLine.h"
#include "data/BaseManager.h"
#include "data/BikeManager.h"
#include "data/MissionManager.h"
#include "data/ReplayStore.h"
#include "hud/HUDManager.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "services/AdsManager.h"
#include "sim/RaceState.h"

namespace kestrio {

ReplayPlayer::ReplayPlayer(Replay replay) : replay_(std::move(replay)), cursor_(replay_) {}

bool ReplayPlayer::BeginFrame(Engine& engine, float& dt) {
  const uint32_t at = cursor_.step();
  ReplayFrame f;
  if (!cursor_.Next(f)) {
    dt = kReplayFrameSeconds;
    seconds_ += dt;
    return false;
  }
  engine.SetTimeScale(f.scale);
  engine_ = &engine;
  current_ = {f.input.steer, f.input.throttle, f.input.brake};
  dt = f.dt;
  seconds_ += dt;
  Decisions(at);
  return true;
}

void ReplayPlayer::Decisions(uint32_t frame) {
  // The answers the race gave come from the file: each offer is answered by
  // the next continue decision, and the advert pays as the next advert did.
  const ReplayDecision* answer = nullptr;
  const ReplayDecision* advert = nullptr;
  const ReplayDecision* closed = nullptr;  // the next advert the player closed by hand
  const ReplayDecision* popup = nullptr;   // the next popup the player answered
  bool offerBeforePopup = false;
  for (const ReplayDecision& d : replay_.decisions) {
    if (d.step < frame) continue;
    switch (d.kind) {
      case ReplayDecisionKind::Continue:
        if (!answer) answer = &d;
        if (!popup) offerBeforePopup = true;
        break;
      case ReplayDecisionKind::Advert: if (!advert) advert = &d; break;
      case ReplayDecisionKind::AdvertClosed: if (!closed) closed = &d; break;
      case ReplayDecisionKind::Popup: if (!popup) popup = &d; break;
    }
    if (answer && advert && closed && popup) break;
  }
  if (!hud_) hud_ = engine_->FindComponent<HUDManager>();
  if (!ads_) ads_ = engine_->FindComponent<AdsManager>();
  // As the service was before any hold (a restart may find the same one held).
  if (const AdService* service = ads_ ? ads_->service() : nullptr; service && !autoCloseKnown_) {
    autoClose_ = service->autoClose;
    autoCloseKnown_ = true;
  }
  // An offer is answered in the frame the race answered it: as it arrives
  // (as a race nobody watches answers), or, when the player took longer, by
  // pressing its button once that frame has run (EndFrame). Until then an
  // open offer waits; otherwise the last answer stands for what follows it.
  answerNow_ = nullptr;
  if (HUDManager* hud = hud_) {
    hud->answerForPlayer = true;
    if (answer && answer->step == frame) {
      hud->continueChoice = answer->value ? HUDManager::ContinueChoice::Accept : HUDManager::ContinueChoice::Decline;
      answerNow_ = answer;
    } else if (OfferOpen()) {
      hud->continueChoice = HUDManager::ContinueChoice::None;
    }
    // A popup the player answered waits for that frame instead of failing by itself.
    if (popup && !offerBeforePopup) {
      hud->continueChoice = HUDManager::ContinueChoice::None;
      if (popup->step == frame) popupNow_ = popup;
    }
  }
  // An advert the player closed by hand stays up until the frame its close
  // reached the race; closed at that frame's start, it reaches it in that frame.
  if (AdService* service = ads_ ? ads_->service() : nullptr) {
    const bool byHand = closed && advert && closed->step == advert->step;
    service->autoClose = byHand ? false : autoClose_;
    if (byHand) service->closeNext = false;
    if (byHand && closed->step == frame) service->Close();
  }
  if (AdsManager* ads = ads_; ads && advert)
    ads->fill = advert->value || ads->mode != AdFill::Ok ? AdsManager::Fill::Paid : AdsManager::Fill::NotPaid;
}

void ReplayPlayer::Rewind() {
  cursor_ = ReplayCursor(replay_);
  current_ = {};
  seconds_ = 0;
  hud_ = nullptr;  // the race's screens are built again with it
  ads_ = nullptr;
  answerNow_ = nullptr;
  popupNow_ = nullptr;
}

bool ReplayPlayer::OfferOpen() const {
  const RaceState* race = RaceState::Current();
  return hud_ && race && race->gameState == Enums::GameState::Continue && !hud_->pause.adsResponse;
}

void ReplayPlayer::EndFrame() {
  const ReplayDecision* popup = popupNow_;
  popupNow_ = nullptr;
  if (const ReplayDecision* answer = answerNow_; answer && OfferOpen()) {
    if (answer->value) hud_->pause.AdsYes();
    else hud_->pause.AdsNo();
  }
  answerNow_ = nullptr;
  if (!popup || !hud_ || !hud_->flow().Up(RacePanel::NoInternet)) return;
  if (popup->value) hud_->pause.PopFail();
  else hud_->Internet(false);
}

ReplayRead ReadReplayFor(const std::string& path, const GameData& game) {
  ReplayProfile profile;
  if (const MissionManager* missions = game.missions) {
    profile.missionCount = missions->missionCount();
    for (const MissionData& m : missions->collection.mdata) profile.missionOpen.push_back(m.state != Enums::MissionState::Locked);
  }
  if (const BikeManager* bikes = game.bikes) profile.bikeCount = bikes->bikeCount();
  return ReadReplayFile(path, profile);
}

Options ReplayOptions(const Options& given, const Replay& replay) {
  Options o = given;
  o.race.reset();
  o.endless = false;
  o.daily = false;
  o.date.reset();
  switch (replay.mode) {
    case ReplayMode::Mission: o.race = replay.mission + 1; break;
    case ReplayMode::Daily:
      o.daily = true;
      o.date = replay.day;
      [[fallthrough]];
    case ReplayMode::Endless: o.endless = true; break;
  }
  o.seed = replay.seed;
  o.bike = replay.bike + 1;
  o.autopilot = replay.autopilot;
  o.ads = replay.advertFill == 1 ? AdsMode::NoFill : replay.advertFill == 2 ? AdsMode::Fail : AdsMode::Ok;
  return o;
}

void RideReplayStart(const Replay& replay, const GameData& game) {
  if (BaseManager* base = game.base) base->stats.level = replay.level;
  if (MissionManager* missions = game.missions; missions && replay.mode == ReplayMode::Mission &&
                                                 replay.mission < missions->missionCount()) {
    MissionData& m = missions->collection.mdata[static_cast<std::size_t>(replay.mission)];
    if (replay.missionDone) m.state = Enums::MissionState::Completed;
    else if (m.state == Enums::MissionState::Completed) m.state = Enums::MissionState::Unlocked;
  }
  BikeManager* bikes = game.bikes;
  if (!bikes || !bikes->data || replay.bike < 0 || replay.bike >= static_cast<int>(bikes->bikeUI.size())) return;
  BikeData& d = *bikes->data;
  if (replay.upgraded == d.beenUpgraded) return;
  if (replay.upgraded) {
    d.TakeUpgradeFigures();
  } else {
    // The plain figures are the catalogue's; the profile only holds the upgraded ones now.
    BikeData plain;
    const auto text = assets::LoadText(bikes->bikeUI[static_cast<std::size_t>(replay.bike)].name);
    if (!text || !FromJson(*text, plain)) return;
    d.ui_speed = plain.ui_speed;
    d.speed = plain.speed;
    d.ui_starfe = plain.ui_starfe;
    d.starfe = plain.starfe;
    d.ui_brake = plain.ui_brake;
    d.brake = plain.brake;
  }
  d.beenUpgraded = replay.upgraded;  // in memory only: a replay saves nothing
}

}  // namespace kestrio
