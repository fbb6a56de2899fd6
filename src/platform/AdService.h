#pragma once
// The local ad service: interstitial and rewarded units that load, show and
// report like a networked service, filled with the game's own house adverts.
// Requests complete on the engine's unscaled clock; every event is queued and
// delivered from the service's frame, so handlers only ever run on the main
// thread, inside an engine frame, never inside the call that caused them.
//
// Order of events: loaded (or failed to load), shown, reward (rewarded units,
// only when the advert played to its end), closed / dismissed. A rewarded
// advert that cannot be shown reports "failed to play" and then "closed", so a
// caller always hears one of "failed to load" or "closed" for each request.
//
// The service draws its adverts with the interface toolkit on a top canvas
// when `present` is set (windowed runs); headless runs play them on game
// frames without drawing and close them themselves when `autoClose` is set.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Callback.h"
#include "platform/Engine.h"

namespace kestrio {

class UiButton;
class UiText;
class UiImage;

enum class AdFill : uint8_t { Ok, NoFill, FailToShow };

struct AdServiceSettings {
  std::string interstitialUnit;
  std::vector<std::string> rewardedUnits;
  float loadSeconds = 1.5f;               // a request answers after this much unscaled time
  float rewardedSeconds = 5;              // a rewarded advert's length: the reward needs all of it
  float interstitialCloseSeconds = 2;     // an interstitial can be closed after this
  float expirySeconds = 3600;             // a loaded advert not shown by then expires
  AdFill fill = AdFill::Ok;
};

// The settings of the build from the asset "shell/ads.json"; the defaults
// (and a log line) for a missing or broken asset or an id that is not 32 hex digits.
AdServiceSettings LoadAdServiceSettings();
bool IsAdUnitId(std::string_view id);

// A house advert: what the service shows.
struct HouseAdvert {
  std::string headline;  // "New in the garage: Bramblet"
  std::string caption;
  std::string sprite;    // interface sprite name
};

class AdService : public ComponentOf<AdService> {
 public:
  using UnitEvent = Callback<void(const std::string& unit)>;
  using ErrorEvent = Callback<void(const std::string& unit, const std::string& error)>;
  using RewardEvent = Callback<void(const std::string& unit, const std::string& label, float amount)>;

  struct Events {
    UnitEvent interstitialLoaded, interstitialExpired, interstitialShown, interstitialClicked, interstitialDismissed;
    ErrorEvent interstitialFailed, interstitialFailedToShow;
    UnitEvent rewardedLoaded, rewardedExpired, rewardedShown, rewardedClosed, rewardedClicked,
        rewardedLeavingApplication;
    ErrorEvent rewardedFailed, rewardedFailedToPlay;
    RewardEvent rewardedReceivedReward;
  } events;

  AdServiceSettings settings;
  bool present = false;    // draw the adverts (set from the engine: windowed runs)
  bool autoClose = false;  // close an advert as soon as its close control becomes active (headless runs)
  bool closeNext = false;  // like autoClose, for the next advert shown only
  std::vector<HouseAdvert> adverts;  // shown in turn; a plain card when empty
  int interstitialRequests = 0, rewardedRequests = 0;  // requests received (diagnostics)
  std::string rewardLabel = "reward";
  float rewardAmount = 1;

  static constexpr double kNoLocation = 99999;

  AdService();
  AdService(const AdService& other);

  // The service's operations.
  void Initialize(std::string_view adUnitId);
  void PrepareInterstitialNetworks(const std::vector<std::string>& units);
  void PrepareRewardedNetworks(const std::vector<std::string>& units);
  void RequestInterstitial(std::string_view unit, std::string_view keywords = {}, std::string_view userDataKeywords = {});
  void ShowInterstitial(std::string_view unit);
  void RequestRewardedVideo(std::string_view unit, std::string_view mediationSettings = {}, std::string_view keywords = {},
                            std::string_view userDataKeywords = {}, double latitude = kNoLocation,
                            double longitude = kNoLocation, std::string_view customerId = {});
  void ShowRewardedVideo(std::string_view unit, std::string_view customData = {});

  // The viewer's controls (the close button, the advert itself); tests call them directly.
  void Close();   // a rewarded advert closed before its end pays nothing
  void Click();

  bool initialized() const { return initialized_; }
  bool showing() const { return showing_ >= 0; }
  bool closeActive() const { return closeActive_; }
  // The last advert to close was closed by the viewer (Close), not by itself.
  bool closedByViewer() const { return closedByViewer_; }
  bool IsReady(std::string_view unit) const;
  // Unscaled seconds left of the advert on screen (0 once it can be closed).
  float secondsLeft() const;

  void OnCreate() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  enum class State : uint8_t { Idle, Loading, Ready, Showing };
  enum class Kind : uint8_t { Interstitial, Rewarded };
  struct Unit {
    std::string id;
    Kind kind = Kind::Interstitial;
    State state = State::Idle;
    double until = 0;  // load answer or expiry, unscaled seconds
  };
  enum class Ev : uint8_t {
    InterstitialLoaded, InterstitialFailed, InterstitialExpired, InterstitialShown, InterstitialClicked,
    InterstitialDismissed, InterstitialFailedToShow, RewardedLoaded, RewardedFailed, RewardedExpired, RewardedShown,
    RewardedClosed, RewardedClicked, RewardedFailedToPlay, RewardedReward, RewardedLeaving
  };
  struct Pending {
    Ev ev;
    int unit;
    const std::string* error;
  };
  static constexpr int kQueue = 64;
  static constexpr int kUnknown = -2;  // a request for a unit that was never prepared

  int Find(std::string_view id, Kind kind) const;
  int Prepare(const std::string& id, Kind kind);
  void Request(std::string_view unit, Kind kind);
  void Post(Ev ev, int unit, const std::string* error = nullptr);
  void Deliver(const Pending& p);
  double Now() const;
  bool IsRewarded(int unit) const;
  double ShowSeconds() const;
  void Advance();
  void BeginShow(int unit);
  void EndShow();
  void Finish();  // the advert on screen closes
  void BuildView();
  void UpdateView();

  bool initialized_ = false;
  std::vector<Unit> units_;
  std::string unknownUnit_;
  Pending queue_[kQueue]{};
  int head_ = 0, size_ = 0;
  int showing_ = -1;  // unit on screen
  double shownAt_ = 0;
  bool closeActive_ = false;
  bool closedByViewer_ = false;
  std::size_t nextAdvert_ = 0;
  static constexpr int kCountdownOver = -2;
  int shownSeconds_ = -1;  // countdown value on screen, or kCountdownOver; -1: nothing yet

  // The drawn advert (present only).
  GameObject* view_ = nullptr;
  UiText* headline_ = nullptr;
  UiText* caption_ = nullptr;
  UiText* countdown_ = nullptr;
  UiText* tag_ = nullptr;
  UiImage* picture_ = nullptr;
  UiImage* progress_ = nullptr;
  UiButton* close_ = nullptr;
  char countdownText_[48]{};
};

}  // namespace kestrio
