#pragma once
// The menu's popups: which of them is up, which is sliding out, and the
// order the back key closes them in, held here rather than read off the
// widgets. The settings page is one of them (its widgets are MenuSettings');
// the others are the stats, no-internet, done, force-upgrade and reward
// popups, whose widgets are declared here.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Engine.h"

namespace kestrio {

class MenuManager;
class UiButton;
class UiImage;
class UiLayer;
class UiRect;
class UiText;
struct UiSprite;

enum class MenuPopup : std::uint8_t { Stats, Settings, Internet, Purchase, Upgrade, Reward };

class MenuPopups {
 public:
  static constexpr int kCount = 6;
  static constexpr int kFreeCoins = 50;
  // The back key closes the first of these that is up.
  static constexpr std::array<MenuPopup, kCount> kBackOrder = {MenuPopup::Stats,   MenuPopup::Settings,
                                                               MenuPopup::Reward,  MenuPopup::Purchase,
                                                               MenuPopup::Upgrade, MenuPopup::Internet};

  UiRect* statPanel = nullptr;
  UiRect* noInternet = nullptr;
  UiRect* owned = nullptr;
  UiRect* forceUpgrade = nullptr;
  UiRect* rewardPopup = nullptr;
  UiLayer* canvasStat = nullptr;
  UiLayer* canvasInternet = nullptr;
  UiLayer* canvasOwned = nullptr;
  UiLayer* canvasUpgrade = nullptr;
  UiLayer* canvasReward = nullptr;
  UiButton* statClose = nullptr;
  UiButton* internetClose = nullptr;
  UiButton* ownedClose = nullptr;
  UiButton* rewardClose = nullptr;
  UiButton* upgradeClose = nullptr;
  // Stats: the totals, each finished mission's best time and score, and the
  // daily road's last 30 days, as columns of one list each.
  UiText* statLevel = nullptr;
  UiText* statHighscore = nullptr;
  UiText* statGameCount = nullptr;
  UiText* statTime = nullptr;
  UiText* statDistance = nullptr;
  UiText* statCrash = nullptr;
  UiText* statSpeed = nullptr;
  UiText* statOvertake = nullptr;
  UiText* statRecords = nullptr;
  UiText* statRecords2 = nullptr;
  UiText* statDaily = nullptr;
  UiText* statDaily2 = nullptr;
  UiText* statDaily3 = nullptr;
  UiText* statDaily4 = nullptr;
  // Done (bought, upgraded, unlocked, rented).
  UiText* popBikeName = nullptr;
  UiText* popUpgrade = nullptr;
  UiImage* popBikeSprite = nullptr;
  // Force upgrade: the balance, and the ways back to the garage.
  UiText* currentBalance = nullptr;
  UiButton* popForceUpgrade = nullptr;
  UiButton* popNewBike = nullptr;
  // Reward: free coins, or the coins missing.
  UiText* popRewardHeading = nullptr;
  UiText* popRewardValue = nullptr;
  UiImage* popHolder = nullptr;
  const UiSprite* _50 = nullptr;

  template <class V>
  void VisitWidgets(V& v) {
    v("statPanel", statPanel);
    v("noInternet", noInternet);
    v("owned", owned);
    v("forceUpgrade", forceUpgrade);
    v("rewardPopup", rewardPopup);
    v("canvasStat", canvasStat);
    v("canvasInternet", canvasInternet);
    v("canvasOwned", canvasOwned);
    v("canvasUpgrade", canvasUpgrade);
    v("canvasReward", canvasReward);
    v("statClose", statClose);
    v("internetClose", internetClose);
    v("ownedClose", ownedClose);
    v("rewardClose", rewardClose);
    v("upgradeClose", upgradeClose);
    v("statLevel", statLevel);
    v("statHighscore", statHighscore);
    v("statGameCount", statGameCount);
    v("statTime", statTime);
    v("statDistance", statDistance);
    v("statCrash", statCrash);
    v("statSpeed", statSpeed);
    v("statOvertake", statOvertake);
    v("statRecords", statRecords);
    v("statRecords2", statRecords2);
    v("statDaily", statDaily);
    v("statDaily2", statDaily2);
    v("statDaily3", statDaily3);
    v("statDaily4", statDaily4);
    v("popBikeName", popBikeName);
    v("popUpgrade", popUpgrade);
    v("popBikeSprite", popBikeSprite);
    v("currentBalance", currentBalance);
    v("popForceUpgrade", popForceUpgrade);
    v("popNewBike", popNewBike);
    v("popRewardHeading", popRewardHeading);
    v("popRewardValue", popRewardValue);
    v("popHolder", popHolder);
  }
  template <class V>
  void VisitSprites(V& v) {
    v("_50", _50);
  }

  void Attach(MenuManager& menu) { menu_ = &menu; }
  void BindButtons();

  // true puts it up (sliding in), false takes it down (sliding out).
  void Set(MenuPopup which, bool show);
  void Stats(bool show) { Set(MenuPopup::Stats, show); }
  void Settings(bool show) { Set(MenuPopup::Settings, show); }
  void Internet(bool show) { Set(MenuPopup::Internet, show); }
  void Purchase(bool show) { Set(MenuPopup::Purchase, show); }
  void Upgrade(bool show) { Set(MenuPopup::Upgrade, show); }
  void Reward(bool show) { Set(MenuPopup::Reward, show); }

  // Up from the start of its slide-in to the start of its slide-out.
  bool Up(MenuPopup which) const { return state_[Index(which)] == State::Up; }
  bool StatsUp() const { return Up(MenuPopup::Stats); }
  bool SettingsUp() const { return Up(MenuPopup::Settings); }
  bool InternetUp() const { return Up(MenuPopup::Internet); }
  bool PurchaseUp() const { return Up(MenuPopup::Purchase); }
  bool UpgradeUp() const { return Up(MenuPopup::Upgrade); }
  bool RewardUp() const { return Up(MenuPopup::Reward); }
  bool AnyUp() const;
  bool AnySlidingOut() const;
  // The popup the back key closes, if any is up.
  std::optional<MenuPopup> BackTarget() const;

  void UserStatUpdate();
  // The balance on the force-upgrade popup.
  void ShowBalance(int coins);
  // The done popup for a bike; its picture is left as it was when there is none to show.
  void ShowDone(const std::string& bike, const char* line, std::optional<const UiSprite*> picture);
  void FreeCoins(bool paid);
  void NeedMoreCoins(int shortfall);
  void RequestFreeCoins();

 private:
  enum class State : std::uint8_t { Down, Up, SlidingOut };
  static constexpr std::size_t Index(MenuPopup which) { return static_cast<std::size_t>(which); }
  struct Parts {
    UiLayer* canvas;
    UiRect* panel;
  };
  Parts PartsOf(MenuPopup which) const;

  MenuManager* menu_ = nullptr;
  std::array<State, kCount> state_{};
};

}  // namespace kestrio
