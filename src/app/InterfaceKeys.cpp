#include "app/InterfaceKeys.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "data/SettingsManager.h"
#include "hud/HUDManager.h"
#include "menu/MenuManager.h"
#include "menu/MissionTumbnail.h"
#include "platform/AdService.h"
#include "platform/Engine.h"
#include "platform/ui/UiButton.h"
#include "sim/RaceState.h"
#include "services/AdsManager.h"
#include "services/PopupManager.h"
#include "services/Services.h"

namespace kestrio {

namespace {

bool PadUsed(const ControllerState& pad) {
  if (!pad.connected) return false;
  for (const ButtonState* b : {&pad.a, &pad.b, &pad.start, &pad.back, &pad.x, &pad.y, &pad.leftShoulder,
                               &pad.rightShoulder, &pad.dpadUp, &pad.dpadDown, &pad.dpadLeft, &pad.dpadRight})
    if (b->pressed) return true;
  return std::fabs(pad.leftStickX) > InterfaceKeys::kStickPress ||
         std::fabs(pad.leftStickY) > InterfaceKeys::kStickPress || pad.leftTrigger > 0.5f || pad.rightTrigger > 0.5f;
}

bool PointerPressed(const Input& in) {
  for (const Pointer& p : in.pointers())
    if (p.pressed) return true;
  return false;
}

}  // namespace

InterfaceKeys::InterfaceKeys(Engine& engine, UiEventSystem& events, const Services* services,
                             SettingsManager* settings)
    : engine_(&engine), services_(services), settings_(settings), focus_(engine, events), card_(engine, settings) {}

bool InterfaceKeys::AdvertShown() const {
  const AdsManager* ads = services_ ? services_->ads : nullptr;
  const AdService* service = ads ? ads->service() : nullptr;
  return service && service->showing();
}

bool InterfaceKeys::Riding(const HUDManager* hud) const {
  const RaceState* gm = RaceState::Current();
  return gm && hud && gm->gameState == Enums::GameState::Running && !hud->flow().Up(RacePanel::PauseMenu) &&
         !AdvertShown();
}

void InterfaceKeys::ShowTouchControls(HUDManager* hud, bool shown) {
  const RaceState* gm = RaceState::Current();
  if (!hud) {
    touchRace_ = 0;
    return;
  }
  const uint64_t race = gm ? gm->raceNumber : 0;
  if (race != 0 && race == touchRace_ && shown == touchShown_) return;
  touchRace_ = race;
  touchShown_ = shown;
  RaceHud& screen = hud->race;
  for (UiButton* pedal : {screen.accelerator, screen.brake})
    if (pedal) pedal->gameObject().SetActive(shown);
  if (screen.steerButtons) screen.steerButtons->SetActive(shown && (!gm || gm->steering == Enums::SteeringType::Button));
}

void InterfaceKeys::NoteDevice(const Input& in, DeviceState& device) {
  if (PointerPressed(in)) device.lastInput = InputDevice::Pointer;
  else if (PadUsed(in.controller())) device.lastInput = InputDevice::Controller;
  else if (in.AnyKeyDown()) device.lastInput = InputDevice::Keyboard;
}

bool InterfaceKeys::StickLean(const ControllerState& pad, UiDirection& dir) {
  // The stick presses once per lean, like a d-pad.
  int lean = -1;
  if (pad.connected) {
    if (pad.leftStickY > kStickPress) lean = static_cast<int>(UiDirection::Up);
    else if (pad.leftStickY < -kStickPress) lean = static_cast<int>(UiDirection::Down);
    else if (pad.leftStickX < -kStickPress) lean = static_cast<int>(UiDirection::Left);
    else if (pad.leftStickX > kStickPress) lean = static_cast<int>(UiDirection::Right);
  }
  const bool fresh = lean >= 0 && lean != stickHeld_;
  stickHeld_ = lean;
  if (fresh) dir = static_cast<UiDirection>(lean);
  return fresh;
}

MenuManager* InterfaceKeys::Garage() {
  MenuManager* menu = MenuManager::Instance();
  return menu && !RaceState::Current() && menu->HomeShown() ? menu : nullptr;
}

bool InterfaceKeys::PickBike(int step, bool always) {
  MenuManager* menu = Garage();
  if (!menu) return false;
  // Left and Right pick the bike while the bike arrows have the focus, or
  // nothing visibly has it; elsewhere on the page they move the focus.
  const UiPressable* at = focus_.ringShown() ? focus_.focused() : nullptr;
  if (!always && at && at != menu->home.prevButton && at != menu->home.nextButton) return false;
  // A popup over the garage keeps the arrows for its own buttons.
  if (PopupOver(*menu)) return false;
  // Through the arrow itself, as a tap: the first bike has no previous one.
  focus_.Press(step < 0 ? menu->home.prevButton : menu->home.nextButton);
  return true;
}

bool InterfaceKeys::PopupOver(const MenuManager& menu) const {
  const PopupManager* popups = services_ ? services_->popups : nullptr;
  return menu.popups.AnyUp() || (popups && popups->quitPopup.shown());
}

void InterfaceKeys::TurnMode() {
  // The mode switch is a swiped carousel: Tab, or the pad's Y, turns it as
  // a swipe would (its caption says so); the focus can press its row too.
  MenuManager* menu = Garage();
  if (!menu) return;
  if (PopupOver(*menu)) return;
  menu->ToggleMode();
}

void InterfaceKeys::FollowMissions() {
  // A mission thumbnail that takes the focus brings its row into view, as
  // the grid does for the selected mission, so the arrows reach every row.
  MenuManager* menu = MenuManager::Instance();
  if (!menu || !menu->MissionPageShown()) return;
  const GameObject* at = focus_.focusedObject();
  const auto& thumbs = menu->missions.missionTumbnail;
  for (int i = 0; i < thumbs.size(); ++i)
    if (thumbs[i]->btn && &thumbs[i]->btn->gameObject() == at) {
      menu->missions.ScrollMissionsTo(i);
      return;
    }
}

void InterfaceKeys::Frame(const Input& in) {
  DeviceState& device = engine_->device();
  NoteDevice(in, device);
  // The race's screens, when a race is on (looked up once: the keys do not change the scene).
  HUDManager* hud = HUDManager::Instance();
  ShowTouchControls(hud, device.lastInput == InputDevice::Pointer);
  const ControllerState& pad = in.controller();
  const bool riding = Riding(hud);
  const bool advert = AdvertShown();

  // The back key: Escape and the phone's back key (the platform reports
  // both), the pad's Back button, and its B off the road (on it B brakes).
  if (pad.b.pressed && !in.GetKeyDown(Key::Escape) && !in.GetKeyDown(Key::Back)) device.backPressedThisFrame = !riding;
  if (pad.back.pressed) device.backPressedThisFrame = true;
  // An advert on top takes the keys: nothing underneath hears them.
  if (advert) device.backPressedThisFrame = false;

  // The settings' and the pause menu's Controls buttons open the card here.
  if (SettingsManager* settings = settings_; settings && !settings->openControls)
    settings->openControls = [this] {
      card_.Open();
      focus_.Follow(nullptr);  // the next key starts on the card, not under it
    };
  const bool card = card_.open();
  if (card && card_.Frame(in, device)) {
    if (!card_.open()) focus_.Follow(nullptr);  // back on the screen under it, from its first widget
    focus_.Update();
    return;
  }

  focus_.Update();  // follows a pointer press, drops a focus that went away
  if (device.lastInput == InputDevice::Pointer || riding) focus_.ShowRing(false);

  const bool pauseKey = in.GetKeyDown(Key::P) || pad.start.pressed;
  // P and Start are the pause button (and on the pause menu its resume
  // button): they do what a tap there would do now, so nothing while the
  // first race's guides still hide it.
  if (pauseKey && hud && !advert && !card) {
    const PauseScreen& pause = hud->pause;
    focus_.Press(hud->flow().Up(RacePanel::PauseMenu) ? pause.pauseContinue : pause.pauseButton);
    return;
  }
  if (riding && !card) return;  // the other keys ride (RaceControls)
  // This frame's presses and moves, in the order they came (events that
  // queued up arrive in one frame). Start accepts too off the race; a race
  // keeps it for pausing.
  enum class Do : uint8_t { Accept, Move, PrevBike, NextBike, Mode };
  struct Act {
    uint32_t order;
    Do what;
    UiDirection dir;
  };
  std::array<Act, 20> acts{};
  std::size_t n = 0;
  auto add = [&](const ButtonState& b, Do what, UiDirection dir = UiDirection::Down) {
    if (b.pressed && n < acts.size()) acts[n++] = {b.order, what, dir};
  };
  add(in.KeyState(Key::Enter), Do::Accept);
  add(in.KeyState(Key::Space), Do::Accept);
  add(in.KeyState(Key::Up), Do::Move, UiDirection::Up);
  add(in.KeyState(Key::Down), Do::Move, UiDirection::Down);
  add(in.KeyState(Key::Left), Do::Move, UiDirection::Left);
  add(in.KeyState(Key::Right), Do::Move, UiDirection::Right);
  add(in.KeyState(Key::Tab), Do::Mode);
  if (pad.connected) {
    add(pad.a, Do::Accept);
    if (!RaceState::Current()) add(pad.start, Do::Accept);
    add(pad.dpadUp, Do::Move, UiDirection::Up);
    add(pad.dpadDown, Do::Move, UiDirection::Down);
    add(pad.dpadLeft, Do::Move, UiDirection::Left);
    add(pad.dpadRight, Do::Move, UiDirection::Right);
    add(pad.leftShoulder, Do::PrevBike);
    add(pad.rightShoulder, Do::NextBike);
    add(pad.y, Do::Mode);
  }
  UiDirection lean = UiDirection::Down;
  if (StickLean(pad, lean) && n < acts.size()) acts[n++] = {0, Do::Move, lean};
  std::sort(acts.begin(), acts.begin() + static_cast<std::ptrdiff_t>(n),
            [](const Act& x, const Act& y) { return x.order < y.order; });
  for (std::size_t i = 0; i < n; ++i) {
    const Act& a = acts[i];
    switch (a.what) {
      case Do::Move:
        if ((a.dir == UiDirection::Left || a.dir == UiDirection::Right) &&
            PickBike(a.dir == UiDirection::Left ? -1 : 1, false))
          break;
        if (focus_.Move(a.dir)) FollowMissions();
        break;
      case Do::PrevBike: PickBike(-1, true); break;
      case Do::NextBike: PickBike(1, true); break;
      case Do::Mode: TurnMode(); break;
      case Do::Accept:
        // The first key shows where the focus is before anything is pressed.
        if (!focus_.ringShown()) {
          focus_.ShowRing(true);
          focus_.Update();  // drops a focus that went away meanwhile
          if (!focus_.focused()) focus_.Move(UiDirection::Down);
        } else if (!focus_.focused()) {
          focus_.Move(UiDirection::Down);
        } else {
          focus_.Activate();
        }
        break;
    }
  }
}

}  // namespace kestrio
