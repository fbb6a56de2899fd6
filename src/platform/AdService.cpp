/*
 * Plays the part of an ad network locally: a unit goes from idle through loading and ready to
 * showing and back to idle, timed on the unscaled clock. Requests, shows and viewer actions change
 * that state and post events to a fixed ring queue. Each frame first advances the timers, then
 * hands the queued events to the handlers. A unit must be prepared and the service initialized
 * before a request can load it. Events and the advert on screen refer to a unit by its index,
 * which stays valid because the unit list only grows.
 */
#include "platform/AdService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Assets.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiText.h"

namespace kestrio {

namespace {

// Error texts are made once: delivering an event allocates nothing.
const std::string kNoFill = "no fill";
// Queued events carry pointers to these texts, so an error passed to Post has to outlive its
// delivery.
const std::string kFailedToShow = "failed to show";
const std::string kNotReady = "not ready";
const std::string kNotInitialized = "not initialized";
const std::string kUnknownUnit = "unknown ad unit";

constexpr const char* kSettingsAsset = "shell/ads.json";
constexpr const char* kViewAsset = "shell/advert.json";

// Placeholder units of this build; the shipped asset names the real ones.
AdServiceSettings Defaults() {
  AdServiceSettings s;
  s.interstitialUnit = "4b3e0c1d9a7f42e6b5c8d0e1f2a3b4c5";
  // The number of entries here is also the length LoadAdServiceSettings demands of the asset's
  // list.
  s.rewardedUnits = {"7d10a2b3c4d5e6f708192a3b4c5d6e7f", "7d10a2b3c4d5e6f708192a3b4c5d6e80",
                     "7d10a2b3c4d5e6f708192a3b4c5d6e81", "7d10a2b3c4d5e6f708192a3b4c5d6e82",
                     "7d10a2b3c4d5e6f708192a3b4c5d6e83"};
  return s;
}

}  // namespace

// Both letter cases pass, but Find compares ids exactly, so the same digits in another case name a
// different unit.
bool IsAdUnitId(std::string_view id) {
  if (id.size() != 32) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

// Starts from the defaults and overwrites them field by field, so one bad value costs that field
// alone. The fill mode is not read from the asset.
AdServiceSettings LoadAdServiceSettings() {
  AdServiceSettings s = Defaults();
  auto text = assets::LoadText(kSettingsAsset);
  if (!text) {
    log::Warn(std::string("ad settings ") + kSettingsAsset + " missing: placeholder units");
    return s;
  }
  using nlohmann::json;
  // A reported depth problem becomes a null document without parsing, which then fails the object
  // test below. The parse itself is told not to throw and yields a discarded value for bad text.
  json doc = JsonDepthProblem(*text) ? json(nullptr) : json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    log::Error(std::string("ad settings ") + kSettingsAsset + " do not read: placeholder units");
    return s;
  }
  auto id = [](const json& j, std::string& out, const char* what) {
    if (j.is_string() && IsAdUnitId(j.get<std::string>())) out = j.get<std::string>();
    else log::Error(std::string("ad settings: ") + what + " is not a 32-hex-digit unit id; keeping the placeholder");
  };
  if (auto it = doc.find("interstitialUnit"); it != doc.end()) id(*it, s.interstitialUnit, "interstitialUnit");
  if (auto it = doc.find("rewardedUnits"); it != doc.end()) {
    // The list is refused as a whole at any other length. At the right length each entry is judged
    // alone, and a bad one keeps the placeholder at its own index.
    if (it->is_array() && it->size() == s.rewardedUnits.size()) {
      for (std::size_t i = 0; i < s.rewardedUnits.size(); ++i) id((*it)[i], s.rewardedUnits[i], "a rewarded unit");
    } else {
      log::Error("ad settings: rewardedUnits must list 5 unit ids; keeping the placeholders");
    }
  }
  auto seconds = [&doc](const char* key, float& out) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    // Zero is accepted and makes the wait end at the next advance; a negative or non-numeric value
    // keeps the default.
    if (it->is_number() && it->get<float>() >= 0) out = it->get<float>();
    else log::Error(std::string("ad settings: ") + key + " must be a number of seconds");
  };
  seconds("loadSeconds", s.loadSeconds);
  seconds("rewardedSeconds", s.rewardedSeconds);
  seconds("interstitialCloseSeconds", s.interstitialCloseSeconds);
  seconds("expirySeconds", s.expirySeconds);
  return s;
}

AdService::AdService() { units_.reserve(16); }

// Copies the configuration only. Units, queued events, handlers, counters and the drawn view start
// fresh, so a copy has to be initialized and prepared itself and does not share the original's
// view.
AdService::AdService(const AdService& o)
    : ComponentOf<AdService>(o),
      settings(o.settings),
      present(o.present),
      autoClose(o.autoClose),
      adverts(o.adverts),
      rewardLabel(o.rewardLabel),
      rewardAmount(o.rewardAmount) {
  // Up to 16 units fit without the list moving, which keeps the id reference that Deliver passes
  // to a handler valid while that handler prepares more units.
  units_.reserve(16);
}

void AdService::OnCreate() {
  // With a viewer (a window, or a script in its place) the advert is shown and
  // waits for its close button; other headless runs play it out and close it.
  const bool viewer = engine().config().playerAnswers();
  present = viewer;
  autoClose = !viewer;
}

void AdService::OnDestroyed() {
  // BuildView keeps the view across scenes, so it is destroyed here explicitly instead of being
  // left to a scene change.
  if (view_) engine().Destroy(*view_);
  view_ = nullptr;
}

double AdService::Now() const { return engine().time().unscaledTime; }

// Indexes without a check: callers must hold a real unit index, neither kUnknown nor the -1 that
// showing_ has when nothing is on screen.
bool AdService::IsRewarded(int unit) const { return units_[static_cast<std::size_t>(unit)].kind == Kind::Rewarded; }

// How long the advert on screen runs before it can be closed.
double AdService::ShowSeconds() const {
  return IsRewarded(showing_) ? settings.rewardedSeconds : settings.interstitialCloseSeconds;
}

// The kind is part of the key, so one id prepared as both kinds gives two units with separate
// states.
int AdService::Find(std::string_view id, Kind kind) const {
  for (std::size_t i = 0; i < units_.size(); ++i)
    if (units_[i].kind == kind && units_[i].id == id) return static_cast<int>(i);
  return -1;
}

// Preparing a known unit again returns its index and leaves its state alone, so a load in progress
// is not restarted.
int AdService::Prepare(const std::string& id, Kind kind) {
  if (int i = Find(id, kind); i >= 0) return i;
  Unit u;
  u.id = id;
  u.kind = kind;
  units_.push_back(std::move(u));
  return static_cast<int>(units_.size()) - 1;
}

// Opens the gate that Request checks. An empty id initializes the service without preparing a
// unit.
void AdService::Initialize(std::string_view adUnitId) {
  initialized_ = true;
  if (!adUnitId.empty()) Prepare(std::string(adUnitId), Kind::Interstitial);
}

void AdService::PrepareInterstitialNetworks(const std::vector<std::string>& units) {
  for (const auto& u : units) Prepare(u, Kind::Interstitial);
}

void AdService::PrepareRewardedNetworks(const std::vector<std::string>& units) {
  for (const auto& u : units) Prepare(u, Kind::Rewarded);
}

// Appends behind the newest event, wrapping round the ring: with head 60 and 10 events waiting,
// the next goes to slot 70 % 64 = 6. When the ring is full the new event is lost and the older
// ones stay.
void AdService::Post(Ev ev, int unit, const std::string* error) {
  if (size_ == kQueue) {
    log::Warn("ad service: event queue full, event dropped");
    return;
  }
  queue_[(head_ + size_) % kQueue] = Pending{ev, unit, error};
  ++size_;
}

// The answer comes through events, not from the call. Each request is counted, including those
// that fail or are ignored.
void AdService::Request(std::string_view unit, Kind kind) {
  ++(kind == Kind::Rewarded ? rewardedRequests : interstitialRequests);
  const Ev failed = kind == Kind::Rewarded ? Ev::RewardedFailed : Ev::InterstitialFailed;
  const int i = Find(unit, kind);
  if (i < 0) {
    unknownUnit_ = std::string(unit);
    Post(failed, kUnknown, &kUnknownUnit);
    return;
  }
  // Tested after the lookup, so an unprepared unit reports "unknown ad unit" even before
  // initialization.
  if (!initialized_) {
    Post(failed, i, &kNotInitialized);
    return;
  }
  Unit& u = units_[static_cast<std::size_t>(i)];
  switch (u.state) {
    case State::Loading:
    case State::Showing: return;  // already on its way
    // Reports the loaded advert once more without extending its expiry.
    case State::Ready: Post(kind == Kind::Rewarded ? Ev::RewardedLoaded : Ev::InterstitialLoaded, i); return;
    case State::Idle:
      u.state = State::Loading;
      // A request at 10.0 with a 1.5 second load is answered by the first Advance at about 11.5.
      u.until = Now() + settings.loadSeconds;
      return;
  }
}

void AdService::RequestInterstitial(std::string_view unit, std::string_view, std::string_view) {
  Request(unit, Kind::Interstitial);
}

// The unit alone decides what happens; the other arguments are ignored.
void AdService::RequestRewardedVideo(std::string_view unit, std::string_view, std::string_view, std::string_view, double,
                                     double, std::string_view) {
  Request(unit, Kind::Rewarded);
}

bool AdService::IsReady(std::string_view unit) const {
  for (const auto& u : units_)
    if (u.id == unit && u.state == State::Ready) return true;
  return false;
}

void AdService::ShowInterstitial(std::string_view unit) {
  const int i = Find(unit, Kind::Interstitial);
  // Refusing an interstitial posts no event, unlike the rewarded path, so a caller waiting for a
  // dismissal has to check IsReady first.
  if (i < 0 || units_[static_cast<std::size_t>(i)].state != State::Ready || showing()) {
    log::Info("ad service: no interstitial ready");
    return;
  }
  if (settings.fill == AdFill::FailToShow) {
    // A failed show uses up the loaded advert; the unit needs a new request.
    units_[static_cast<std::size_t>(i)].state = State::Idle;
    Post(Ev::InterstitialFailedToShow, i, &kFailedToShow);
    return;
  }
  BeginShow(i);
}

void AdService::ShowRewardedVideo(std::string_view unit, std::string_view) {
  const int i = Find(unit, Kind::Rewarded);
  if (i < 0) {
    log::Warn("ad service: show for an unknown unit");
    return;
  }
  Unit& u = units_[static_cast<std::size_t>(i)];
  // A loaded unit also counts as not ready while another advert is on screen.
  const bool ready = u.state == State::Ready && !showing();
  if (!ready || settings.fill == AdFill::FailToShow) {
    // The refused advert is used up if it was loaded. A unit that is still loading or showing
    // keeps its state.
    if (u.state == State::Ready) u.state = State::Idle;
    // closeNext is meant for one advert; left set here it would close a later one by itself.
    closeNext = false;
    closedByViewer_ = false;
    // A failure to play is always followed by a close, so the caller can finish.
    Post(Ev::RewardedFailedToPlay, i, ready ? &kFailedToShow : &kNotReady);
    Post(Ev::RewardedClosed, i);
    return;
  }
  BeginShow(i);
}

// Callers have already checked that the unit is ready and that nothing else is on screen.
void AdService::BeginShow(int unit) {
  units_[static_cast<std::size_t>(unit)].state = State::Showing;
  showing_ = unit;
  shownAt_ = Now();
  closeActive_ = false;
  closedByViewer_ = false;
  // -1 is neither a count of seconds nor kCountdownOver, so the first UpdateView is sure to write
  // the countdown text.
  shownSeconds_ = -1;
  const bool rewarded = IsRewarded(unit);
  Post(rewarded ? Ev::RewardedShown : Ev::InterstitialShown, unit);
  if (present) {
    // Built at the first drawn advert and tried again at the next one if the layout failed.
    // Without a view the advert still runs on its timer and posts its events.
    if (!view_) BuildView();
    if (view_) {
      if (!adverts.empty()) {
        // The index wraps, so three adverts come up as 0, 1, 2, 0. It moves on only when an advert
        // is drawn.
        const HouseAdvert& ad = adverts[nextAdvert_++ % adverts.size()];
        if (headline_) headline_->SetText(ad.headline);
        if (caption_) caption_->SetText(ad.caption);
        if (picture_) picture_->sprite = ad.sprite.empty() ? nullptr : UiSpriteNamed(ad.sprite);
      }
      if (tag_) tag_->SetText(rewarded ? "Rewarded video" : "Advert");
      view_->SetActive(true);
      UpdateView();
    }
  }
}

void AdService::EndShow() {
  closeNext = false;
  if (showing_ >= 0) units_[static_cast<std::size_t>(showing_)].state = State::Idle;  // a shown advert is used up
  showing_ = -1;
  closeActive_ = false;
  if (view_) view_->SetActive(false);
}

float AdService::secondsLeft() const {
  if (!showing()) return 0;
  // A 5 second advert shown at 10.0 has 2.5 left at 12.5; past its end the result is held at 0.
  return static_cast<float>(std::max(0.0, shownAt_ + ShowSeconds() - Now()));
}

// Works at any moment of the show. The reward is posted by Advance at the end of the advert, so
// closing earlier skips it.
void AdService::Close() {
  if (!showing()) return;
  closedByViewer_ = true;
  Finish();
}

void AdService::Finish() {
  // Taken before EndShow, which resets showing_. The unit is idle again by the time the close
  // event is delivered, so its handler can request the next advert at once.
  const int unit = showing_;
  const bool rewarded = IsRewarded(unit);
  EndShow();
  Post(rewarded ? Ev::RewardedClosed : Ev::InterstitialDismissed, unit);
}

void AdService::Click() {
  if (!showing()) return;
  const bool rewarded = IsRewarded(showing_);
  Post(rewarded ? Ev::RewardedClicked : Ev::InterstitialClicked, showing_);
}

// Moves the units' load and expiry timers first, then the advert on screen. A unit takes one step
// per call: one that has just become ready cannot expire in the same call, however long the frame
// was.
void AdService::Advance() {
  const double now = Now();
  // Absorbs rounding in the clock sums, so a frame that lands less than a microsecond early still
  // counts as on time.
  constexpr double kEps = 1e-6;
  for (std::size_t k = 0; k < units_.size(); ++k) {
    Unit& u = units_[k];
    const int i = static_cast<int>(k);
    const bool rewarded = u.kind == Kind::Rewarded;
    if (u.state == State::Loading && now + kEps >= u.until) {
      if (settings.fill == AdFill::NoFill) {
        u.state = State::Idle;
        if (rewarded) closeNext = false;  // the advert it was meant for never comes
        Post(rewarded ? Ev::RewardedFailed : Ev::InterstitialFailed, i, &kNoFill);
      } else {
        u.state = State::Ready;
        // The same field now holds the expiry, counted from this frame and not from the request:
        // ready at 100 with 3600 seconds expires at 3700.
        u.until = now + settings.expirySeconds;
        Post(rewarded ? Ev::RewardedLoaded : Ev::InterstitialLoaded, i);
      }
    } else if (u.state == State::Ready && now + kEps >= u.until) {
      u.state = State::Idle;
      Post(rewarded ? Ev::RewardedExpired : Ev::InterstitialExpired, i);
    }
  }
  // closeActive_ stays set until the advert ends, so this block runs once per advert and the
  // reward is posted once.
  if (showing() && !closeActive_ && secondsLeft() <= kEps) {
    closeActive_ = true;
    // Has to come before Finish, which clears showing_ and queues the close: handlers hear the
    // reward first, then the close.
    if (IsRewarded(showing_)) Post(Ev::RewardedReward, showing_);
    if (autoClose || closeNext) {
      closedByViewer_ = false;
      Finish();
    }
  }
}

// Turns a queued entry back into a handler call. Events without a handler are dropped silently.
void AdService::Deliver(const Pending& p) {
  const std::string& unit = p.unit == kUnknown ? unknownUnit_ : units_[static_cast<std::size_t>(p.unit)].id;
  static const std::string kNone;
  const std::string& error = p.error ? *p.error : kNone;
  auto call = [&unit](const UnitEvent& e) { if (e) e(unit); };
  auto fail = [&unit, &error](const ErrorEvent& e) { if (e) e(unit, error); };
  switch (p.ev) {
    case Ev::InterstitialLoaded: call(events.interstitialLoaded); break;
    case Ev::InterstitialFailed: fail(events.interstitialFailed); break;
    case Ev::InterstitialExpired: call(events.interstitialExpired); break;
    case Ev::InterstitialShown: call(events.interstitialShown); break;
    case Ev::InterstitialClicked: call(events.interstitialClicked); break;
    case Ev::InterstitialDismissed: call(events.interstitialDismissed); break;
    case Ev::InterstitialFailedToShow: fail(events.interstitialFailedToShow); break;
    case Ev::RewardedLoaded: call(events.rewardedLoaded); break;
    case Ev::RewardedFailed: fail(events.rewardedFailed); break;
    case Ev::RewardedExpired: call(events.rewardedExpired); break;
    case Ev::RewardedShown: call(events.rewardedShown); break;
    case Ev::RewardedClosed: call(events.rewardedClosed); break;
    case Ev::RewardedClicked: call(events.rewardedClicked); break;
    case Ev::RewardedFailedToPlay: fail(events.rewardedFailedToPlay); break;
    case Ev::RewardedReward:
      if (events.rewardedReceivedReward) events.rewardedReceivedReward(unit, rewardLabel, rewardAmount);
      break;
    case Ev::RewardedLeaving: call(events.rewardedLeavingApplication); break;
  }
}

void AdService::OnFrame() {
  Advance();
  // Handlers may call the service again; what they cause is delivered in the same pass.
  for (int guard = 0; size_ > 0 && guard < 4 * kQueue; ++guard) {
    // The entry is copied and its slot freed before the handler runs, so events the handler posts
    // may reuse it. One pass delivers at most 4 * 64 = 256 events; the rest wait for the next
    // frame, so handlers that keep triggering each other cannot hang this one.
    const Pending p = queue_[head_];
    head_ = (head_ + 1) % kQueue;
    --size_;
    Deliver(p);
  }
  // Checked after delivery, because a handler may have closed the advert or started another.
  if (view_ && showing()) UpdateView();
}

// ---------------------------------------------------------------- the drawn advert

void AdService::BuildView() {
  // The widgets found here are tested for null wherever they are used, so the advert still works
  // when the layout lacks one of them.
  UiLayout layout = BuildUiLayout(engine(), kViewAsset);
  if (!layout) return;
  view_ = layout.root;
  view_->KeepAcrossScenes();
  headline_ = layout.Get<UiText>("Card/Headline");
  caption_ = layout.Get<UiText>("Card/Caption");
  picture_ = layout.Get<UiImage>("Card/Picture");
  tag_ = layout.Get<UiText>("Tag");
  countdown_ = layout.Get<UiText>("Countdown");
  progress_ = layout.Get<UiImage>("Progress/Fill");
  close_ = layout.Get<UiButton>("Close");
  // The wait is enforced here, since Close itself would end the advert at any time.
  if (close_) close_->onClick.Add([this] { if (closeActive_) Close(); });
  if (UiButton* card = layout.Get<UiButton>("Card")) card->onClick.Add([this] { Click(); });
  view_->SetActive(false);
}

// Needs an advert on screen, because showing_ is used as an index.
void AdService::UpdateView() {
  const bool rewarded = IsRewarded(showing_);
  const double length = ShowSeconds();
  const float left = secondsLeft();
  // With 2 of 5 seconds left the bar is 0.6 full. A length of zero counts as full and avoids the
  // division.
  if (progress_) progress_->SetFillAmount(length > 0 ? static_cast<float>(1.0 - left / length) : 1.0f);
  if (close_) close_->SetInteractable(closeActive_);
  // Rounded up, so 4.2 seconds left read as 5 and the last second reads as 1.
  const int whole = static_cast<int>(std::ceil(left));
  const int shown = closeActive_ ? kCountdownOver : whole;
  // The text is rewritten when the number changes, not each frame. The bar and the button are set
  // above this return because they must follow every update.
  if (shown == shownSeconds_) return;
  shownSeconds_ = shown;
  if (countdown_) {
    if (closeActive_) std::snprintf(countdownText_, sizeof countdownText_, "%s", rewarded ? "Reward earned" : "");
    else std::snprintf(countdownText_, sizeof countdownText_, rewarded ? "Reward in %d" : "Close in %d", whole);
    countdown_->SetText(countdownText_);
  }
}

}  // namespace kestrio
