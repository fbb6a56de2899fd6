// The popups' shared slide and their state, the stats figures, the done and
// reward popups and the free-coins advert.
#include "menu/MenuPopups.h"

#include "data/BaseManager.h"
#include "menu/MenuManager.h"
#include "menu/MenuPanel.h"
#include "menu/MenuText.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTween.h"
#include "services/AdsManager.h"

namespace kestrio {

namespace {
const Color kWhite{1, 1, 1, 1};
const Color kNeedCoinsColor{0.98f, 0.31f, 0.31f, 1};
}  // namespace

MenuPopups::Parts MenuPopups::PartsOf(MenuPopup which) const {
  switch (which) {
    case MenuPopup::Stats: return {canvasStat, statPanel};
    case MenuPopup::Settings: return {menu_->settings.canvasSetting, menu_->settings.settingPanel};
    case MenuPopup::Internet: return {canvasInternet, noInternet};
    case MenuPopup::Purchase: return {canvasOwned, owned};
    case MenuPopup::Upgrade: return {canvasUpgrade, forceUpgrade};
    case MenuPopup::Reward: break;
  }
  return {canvasReward, rewardPopup};
}

void MenuPopups::BindButtons() {
  UIButtonSound* sounds = menu_->buttonSound;
  MenuManager* m = menu_;
  menu::Bind(sounds, popNewBike, [m] {
    m->home.SelectNewestReachable();
    m->HomePanel();
    m->popups.Upgrade(false);
  });
  menu::Bind(sounds, popForceUpgrade, [m] {
    m->HomePanel();
    m->popups.Upgrade(false);
  });
  menu::Bind(
      sounds, statClose, [this] { Stats(false); }, ButtonSound::Close);
  menu::Bind(
      sounds, internetClose, [this] { Internet(false); }, ButtonSound::Close);
  menu::Bind(
      sounds, ownedClose, [this] { Purchase(false); }, ButtonSound::Close);
  menu::Bind(
      sounds, rewardClose, [this] { Reward(false); }, ButtonSound::Close);
  menu::Bind(
      sounds, upgradeClose, [this] { Upgrade(false); }, ButtonSound::Close);
}

// Put up: opacity 0, panel at y 1440, canvas shown, then both to their rest
// linearly over 0.5 s. Take down: the reverse; the canvas is hidden when the
// fade ends. A popup sliding out no longer counts as up, so the back key
// moves on to the next popup instead of closing this one twice.
void MenuPopups::Set(MenuPopup which, bool show) {
  if (which == MenuPopup::Stats) UserStatUpdate();  // the figures as they are now, also when closing
  State& state = state_[Index(which)];
  const Parts p = PartsOf(which);
  if (!p.canvas || !p.panel) {
    state = show ? State::Up : State::Down;  // no widgets (a bare controller): only the state
    return;
  }
  if (show) {
    state = State::Up;
    UiTween::ShowPanel(*p.canvas, *p.panel);
    return;
  }
  if (state == State::Down) return;
  state = State::SlidingOut;
  // A slide-in started meanwhile kills this fade, and with it this step.
  UiTween::HidePanel(*p.canvas, *p.panel, [&state] { state = State::Down; });
}

bool MenuPopups::AnyUp() const {
  for (State s : state_)
    if (s == State::Up) return true;
  return false;
}

bool MenuPopups::AnySlidingOut() const {
  for (State s : state_)
    if (s == State::SlidingOut) return true;
  return false;
}

std::optional<MenuPopup> MenuPopups::BackTarget() const {
  for (MenuPopup which : kBackOrder)
    if (Up(which)) return which;
  return std::nullopt;
}

// ---- Stats ----

void MenuPopups::UserStatUpdate() {
  const BaseManager* base = menu_->game.base;
  if (!base) return;
  const UserStats& s = base->stats;
  MenuText::Int(statLevel, s.level);
  MenuText::Int(statHighscore, s.highscore);
  MenuText::Int(statGameCount, s.count);
  char buf[48];
  if (statTime)
    statTime->SetText(std::string_view(buf, static_cast<std::size_t>(MenuText::PlayTime(buf, sizeof buf, s.time))));
  if (statDistance)
    statDistance->SetText(
        std::string_view(buf, static_cast<std::size_t>(MenuText::Distance(buf, sizeof buf, s.distance))));
  MenuText::Int(statCrash, s.crash);
  if (statSpeed)
    statSpeed->SetText(std::string_view(buf, static_cast<std::size_t>(MenuText::Speed(buf, sizeof buf, s.speed))));
  MenuText::Int(statOvertake, s.overtake);
}

void MenuPopups::ShowBalance(int coins) { MenuText::Int(currentBalance, coins); }

// ---- Done popup ----

void MenuPopups::ShowDone(const std::string& bike, const char* line, std::optional<const UiSprite*> picture) {
  if (popBikeName) popBikeName->SetText(bike);
  if (popUpgrade) popUpgrade->SetText(line);
  if (picture && popBikeSprite) popBikeSprite->sprite = *picture;
  Purchase(true);
}

// ---- Reward popup ----

void MenuPopups::FreeCoins(bool paid) {
  if (!paid) {
    Internet(true);
    return;
  }
  BaseManager* base = menu_->game.base;
  if (base) base->stats.reward += kFreeCoins;
  if (popRewardHeading) {
    popRewardHeading->SetText("free reward!");
    popRewardHeading->color = kWhite;
  }
  if (popHolder) popHolder->sprite = _50;
  MenuText::Int(popRewardValue, kFreeCoins);
  Reward(true);
  menu_->RewardStatUpdate();
  if (base) base->Save();
}

void MenuPopups::NeedMoreCoins(int shortfall) {
  if (popRewardHeading) {
    popRewardHeading->SetText("need more coins!");
    popRewardHeading->color = kNeedCoinsColor;
  }
  if (popHolder) popHolder->sprite = _50;
  // The shortfall, worded as one: a bare number under a coin pile reads as a reward.
  MenuText::Printf(popRewardValue, "%d more", shortfall < 0 ? -shortfall : shortfall);
  Reward(true);
}

void MenuPopups::RequestFreeCoins() { menu::RequestAdvert(menu_->services.ads, Enums::RewardedAds::FreeCoins); }

}  // namespace kestrio
