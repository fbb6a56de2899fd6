// The main menu on the shipped layout, headless: the garage's action area,
// the play button's power table, the back key, the first-time free upgrade,
// the free ride and free coins paid by rewarded adverts, the stats formats
// and the widget list the layout must carry.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/BaseManager.h"
#include "data/BikeManager.h"
#include "data/MissionManager.h"
#include "data/PPBikesData.h"
#include "data/Rivals.h"
#include "data/SettingsManager.h"
#include "data/UserExperienceManager.h"
#include "hud/HUDManager.h"
#include "menu/BikeTumbnail.h"
#include "menu/GameModeScroll.h"
#include "menu/MenuManager.h"
#include "menu/MenuText.h"
#include "menu/MissionTumbnail.h"
#include "platform/Assets.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/ui/UiBind.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiToggle.h"
#include "flow/GameManager.h"
#include "scenes/GameLevelScene.h"
#include "scenes/MainMenuScene.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/PopupManager.h"
#include "support/GameStart.h"
#include "support/TextHeight.h"

namespace kestrio {
namespace {

using MS = Enums::MissionState;

// The persistent managers over one store, and the "MainMenu" scene on demand.
class Menu : public ::testing::Test {
 protected:
  // The fixture object is new for each test, so each test gets its own store. The store is opened
  // before Restart(), which hands it to the game by reference.
  void SetUp() override {
    log::SetStderr(false);
    store_ = KeyValueStore::Open(":memory:");
    Restart();
  }
  // A new run of the app on the same store.
  void Restart() {
    // The old run is destroyed by hand first. Assigning the new pointer alone would build the
    // second game while the first was still alive, and both would share one store and one set of
    // Instance() managers.
    game_.reset();
    game_ = std::make_unique<test::GameStart>(*store_, test::ShippedCatalogue(4, 6));
  }
  // A fresh install: the previous run quits (and saves) before the store is cleared.
  void Fresh() {
    // Clearing the store while the old run still lived would let its save on quitting write the
    // old progress back into the empty store.
    game_.reset();
    store_->DeleteAll();
    Restart();
  }
  // These helpers look the object up again on each call, so after Restart() they reach the new
  // run. A reference taken before Restart() must not be used after it.
  Engine& engine() { return game_->engine(); }
  UserStats& stats() { return BaseManager::Instance()->stats; }
  UX& ux() { return UserExperienceManager::Instance()->ux; }
  BikeManager& bikes() { return *BikeManager::Instance(); }
  MissionManager& missions() { return *MissionManager::Instance(); }

  // The menu scene loaded and started.
  MenuManager& Open() {
    // A test may open the menu several times on one engine, as after a race, so the scene is
    // registered just once per engine. Loading it again gives a new menu, and references to the
    // earlier one must be dropped.
    if (!engine().HasScene("MainMenu")) RegisterMainMenuScene(engine());
    engine().LoadScene("MainMenu");
    // The load and the menu's start-up happen inside frames, so a few must run before Instance()
    // is read.
    Frames(3);
    MenuManager* m = MenuManager::Instance();
    EXPECT_NE(m, nullptr);
    return *m;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) game_->Frame();
  }
  // Time passes as whole frames at 60 a second. Adding 0.5 rounds to the nearest frame, so 0.6 s
  // gives 36 frames even when the product falls a hair below 36.
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
  // Presses the key for one frame. A popup it dismisses has barely begun to slide when this
  // returns, so tests wait 0.6 s before the next press.
  void Back() {
    engine().device().backPressedThisFrame = true;
    game_->Frame();
  }
  // A player past the first race who has taken the free upgrade.
  void Veteran() {
    // With nxt set and upgd clear, opening the menu brings up the free upgrade offer in place of
    // the normal action button. Setting all four gives the ordinary garage, so call this before
    // Open().
    ux().nxt = ux().upgd = ux().tut = ux().rtn = true;
  }
  // Long enough for an advert to load and play through, with 0.2 s (12 frames) to spare for the
  // payout to reach the menu.
  double AdvertSeconds() {
    const AdService* s = AdsManager::Instance()->service();
    return s->settings.loadSeconds + s->settings.rewardedSeconds + 0.2;
  }
  // A null pointer counts as not shown, and so does an object whose parent is inactive. The
  // template below does the same for components through their game object.
  static bool Shown(const GameObject* o) { return o && o->activeInHierarchy(); }
  template <class C>
  static bool Shown(const C* c) { return c && c->gameObject().activeInHierarchy(); }
  // The play button's look is told by sprite identity: the pointer is compared with the menu's own
  // normal, warning and disable sprites.
  static const UiSprite* PlayLook(const MenuManager& m) {
    return m.missions.loadLevelButton->gameObject().GetComponent<UiImage>()->sprite;
  }

  // Declared before game_ because members are destroyed in reverse order: the game quits and saves
  // while the store is still open.
  std::unique_ptr<KeyValueStore> store_;
  std::unique_ptr<test::GameStart> game_;
};

// The builder collects the names of widgets it could not bind. Comparing that list with an empty
// one makes a failure print the missing names.
TEST_F(Menu, TheLayoutCarriesEveryDeclaredWidget) {
  const auto text = assets::LoadText("menu/layout.json");
  ASSERT_TRUE(text);
  std::vector<std::string> missing;
  MenuManager* m = BuildMainMenuSceneFrom(engine(), *text, &missing);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(missing, std::vector<std::string>{});
  // An empty list of missing widgets proves little if hardly any were looked for, so the number of
  // declared names is checked too.
  EXPECT_GT(UiWidgetNames(*m).size(), 90u);
  // One thumbnail per catalogue bike and mission, each bound to its own parts.
  ASSERT_EQ(m->home.bikeTumbnail.size(), bikes().bikeCount());
  ASSERT_EQ(m->missions.missionTumbnail.size(), missions().missionCount());
  // Two thumbnails sharing one name widget would mean they were bound to the first match in the
  // scene and not to their own children.
  EXPECT_NE(m->home.bikeTumbnail[2]->name, m->home.bikeTumbnail[1]->name);
  for (const UiSprite* s : {m->home.spriteLock, m->home.thumbUnlock, m->missions.normal, m->missions.warning,
                            m->missions.disable, m->missions.needed, m->popups._50})
    EXPECT_NE(s, nullptr);
}

// The first menu, opened on an empty store, shows the placeholder texts. The records are then
// written straight to the store, and a second menu must pick them up as it opens.
TEST_F(Menu, TheStatsPopupListsTheRecordsAndTheDailyRoadAsSaved) {
  {
    MenuManager& m = Open();
    EXPECT_EQ(m.popups.statRecords->text(), "No missions finished yet");
    EXPECT_EQ(m.popups.statDaily->text(), "No daily rides yet");
  }
  PersonalRecords records;
  // Mission index 2 is listed as 3, and 83.46 s reads 1:23.5, rounded to a tenth. The best time
  // and the best score each carry their own date.
  AddMissionFinish(records, 2, 83.46f, 1520, {2027, 1, 2});
  DailyResults daily;
  AddDailyRun(daily, {2027, 1, 2}, {2027, 1, 3}, 900, 1.25f);
  AddDailyRun(daily, {2027, 1, 3}, {2027, 1, 3}, 2458, 1.21f);
  // A worse second run on the same day: 1000 after 2458. The day keeps 2458 and still takes one
  // line.
  AddDailyRun(daily, {2027, 1, 3}, {2027, 1, 3}, 1000, 3.0f);
  Rivals::StoreRecords(*store_, records);
  Rivals::StoreDaily(*store_, daily);
  store_->Save();
  MenuManager& m = Open();  // back from a race: a new menu
  m.popups.Stats(true);
  EXPECT_EQ(m.popups.statRecords->text(), "3  1:23.5 2027-01-02  1520 2027-01-02");
  EXPECT_EQ(m.popups.statRecords2->text(), "") << "one record fills the first column only";
  EXPECT_EQ(m.popups.statDaily->text(), "2027-01-03  2458") << "newest first, one a column";
  EXPECT_EQ(m.popups.statDaily2->text(), "2027-01-02  900");
  EXPECT_EQ(m.popups.statDaily3->text(), "");
}

// Each row sets up one bike's ownership, level, lock and free-ride state, opens a new menu on it
// and checks the whole action area, hidden parts included.
TEST_F(Menu, TheActionAreaFollowsTheBikesState) {
  struct Case {
    const char* what;
    int bike;
    int level;
    // The first applies to bike 0 and the other two to the bike shown. A row with lifted set opens
    // that bike's lock directly, whatever the level; bike 0 is open in all rows.
    bool upgraded, rentUsed, lifted;
    const char* caption;
    bool interactable, costShown, buyButton, lockBadge, hint, unlockOffer, rideOffer;
  };
  // The two rows at level 3 differ in the free ride alone. While it is left, the action button
  // sells the bike beside the ride offer; once it is used, the separate buy button takes the
  // action button's place.
  const Case cases[] = {
      {"owned, not upgraded", 0, 0, false, false, false, "UPGRADE", true, true, false, false, false, false, false},
      {"owned, upgraded", 0, 0, true, false, false, "UPGRADED", false, false, false, false, false, false, false},
      // Reaching a bike's level lifts its lock too (mission progress).
      {"level reached, free ride left", 1, 3, false, false, true, "BUY", true, true, false, false, false, false, true},
      {"level reached, free ride used", 1, 3, false, true, true, "BUY", true, true, true, false, false, false, false},
      {"lock lifted below its level", 1, 0, false, false, true, "BUY", true, true, false, false, false, false, true},
      {"below its level", 2, 1, false, false, false, "LOCKED", false, true, false, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A used free ride is remembered by bike name, and several rows use bike 1. Without a fresh
    // install the ride spent in one row would hide the offer in the next.
    Fresh();
    Veteran();
    stats().level = c.level;
    bikes().collection.bdata[0].beenUpgraded = c.upgraded;
    bikes().collection._unlocked[static_cast<std::size_t>(c.bike)] = c.lifted || c.bike == 0;
    if (c.rentUsed) PPBikesData::setRentStatus(bikes().collection.bdata[static_cast<std::size_t>(c.bike)].name, true);
    MenuManager& m = Open();
    m.home.SetBikeIndex(c.bike);
    const BikeData& b = bikes().collection.bdata[static_cast<std::size_t>(c.bike)];

    EXPECT_EQ(m.home.actionText->text(), c.caption);
    EXPECT_EQ(m.home.actionButton->interactable(), c.interactable);
    EXPECT_EQ(Shown(m.home.costHolder), c.costShown);
    if (c.costShown) {
      // Bike 0 is owned, so its cost is that of the upgrade; the other bikes show their purchase
      // price.
      EXPECT_EQ(m.home.actionCost->text(), std::to_string(c.bike == 0 ? b.upgradePrice : b.price));
    }
    EXPECT_EQ(Shown(m.home.buyBikeButton), c.buyButton);
    EXPECT_EQ(Shown(m.home.actionButton), !c.buyButton);
    if (c.buyButton) {
      EXPECT_EQ(m.home.buyBikeCost->text(), std::to_string(b.price));
    }
    EXPECT_EQ(m.home.status->enabled(), c.lockBadge);
    // Bike 0 is compared with itself because its badge is off and no particular picture is
    // required of it. The other bikes must carry the lock or the open lock.
    EXPECT_EQ(m.home.status->sprite,
              c.lockBadge ? m.home.spriteLock : (c.bike == 0 ? m.home.status->sprite : m.home.spriteUnlock));
    EXPECT_EQ(m.home.actionHint->enabled(), c.hint);
    // The hint's text is filled in for all bikes, even where the hint is switched off, so it is
    // checked in every row.
    EXPECT_EQ(m.home.actionHint->text(), "unlock at level " + std::to_string(b.unlockLevel));
    EXPECT_EQ(Shown(m.home._freeUnlock), c.unlockOffer);
    EXPECT_EQ(Shown(m.home._freeRent), c.rideOffer);
    EXPECT_EQ(m.home.prevButton->interactable(), c.bike > 0);
  }
}

// Power blocks a mission only when the needed figure is above the bike's: with a bike of 40,
// needing 41 disables the button and needing 40 does not. In the same way, a recommended 40 gives
// the normal look and 45 the warning.
TEST_F(Menu, ThePlayButtonFollowsThePowerTableWithStrictComparisons) {
  struct Case {
    const char* what;
    MS state;
    // The caption and figure show the needed power for a locked mission or a bike too weak, and
    // the recommended power otherwise. A completed mission shows the recommended figure whatever
    // the bike's power.
    float needed, recommended;  // against the bike's power s (bike 0: 40)
    bool endless, usable;
    const char* caption;
    float figure;
    const char* badge;  // current, recommended, needed
    const char* look;   // normal, warning, disable
    bool playable;
  };
  const float s = 40;
  // A completed mission needing 60 stays playable with a bike of 40, and so does Endless on an
  // unlocked one. Endless lifts the power rule alone: a locked mission or a bike the player may
  // not ride still disables the button.
  const Case cases[] = {
      {"locked", MS::Locked, 30, 50, false, true, "Needed", 30, "current", "disable", false},
      {"needs more power", MS::Unlocked, s + 1, s + 5, false, true, "Needed", s + 1, "needed", "disable", false},
      {"needed power equal", MS::Unlocked, s, s + 5, false, true, "recommended", s + 5, "recommended", "warning", true},
      {"recommended power equal", MS::Unlocked, s - 10, s, false, true, "recommended", s, "current", "normal", true},
      {"completed, under-powered", MS::Completed, s + 20, s + 30, false, true, "recommended", s + 30, "current", "normal", true},
      {"Endless overrides the power", MS::Unlocked, s + 20, s + 30, true, true, "Needed", s + 20, "needed", "normal", true},
      {"Endless on a locked mission", MS::Locked, 10, 20, true, true, "Needed", 10, "current", "disable", false},
      {"bike neither owned nor rented", MS::Unlocked, 10, 20, false, false, "recommended", 20, "current", "disable", false},
      {"Endless without a usable bike", MS::Unlocked, 10, 20, true, false, "recommended", 20, "current", "disable", false},
  };
  Veteran();
  stats().level = 5;
  MenuManager& m = Open();
  // The rows are built around 40, so the test stops here if the catalogue's bike 0 has another
  // power, rather than failing row by row.
  ASSERT_EQ(bikes().collection.bdata[0].ui_speed, s);
  // Turns the table's words into the menu's sprites; any word not listed falls through to the
  // disable sprite.
  const auto sprite = [&m](const std::string& n) {
    return n == "current"       ? m.missions.current
           : n == "recommended" ? m.missions.recommended
           : n == "needed"      ? m.missions.needed
           : n == "normal"      ? m.missions.normal
           : n == "warning"     ? m.missions.warning
                                : m.missions.disable;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MissionData& md = missions().collection.mdata[1];
    md.state = c.state;
    md.neededPower = c.needed;
    md.recommendedPower = c.recommended;
    missions()._isEndless = c.endless;
    m.home.SetBikeIndex(c.usable ? 0 : 1);  // bike 1 is not owned
    // Selecting the mission comes last, once its record, the mode and the bike are all in place,
    // so the widgets are read after a refresh that sees all of them.
    m.missions.SetMission(1);
    EXPECT_EQ(m.missions.powerText->text(), c.caption);
    EXPECT_EQ(m.missions.curBikeNeeded->text(), FormatFloat(c.figure));
    EXPECT_EQ(m.missions.currentPowerBG->sprite, sprite(c.badge));
    EXPECT_EQ(PlayLook(m), sprite(c.look));
    EXPECT_EQ(m.missions.loadLevelButton->interactable(), c.playable);
  }
}

// One open menu serves all the rows: SetMission() reads the edited record again, and each
// objective sentence picks the figures its type needs. The checkpoint sentence shows neither its 3
// km nor its 60 s.
TEST_F(Menu, MissionDetailsReadTheirTexts) {
  struct Case {
    Enums::MissionType type;
    float distance, time;
    int overtake, combo;
    const char* objective;
  };
  // Distances drop needless decimals: 5 reads 5km and 1.5 reads 1.5km.
  const Case cases[] = {
      {Enums::MissionType::Ride, 5, 120, 0, 0, "ride 5km in 120sec"},
      {Enums::MissionType::Ride, 1.5f, 90, 0, 0, "ride 1.5km in 90sec"},
      {Enums::MissionType::Checkpoint, 3, 60, 0, 0, "Reach finish line in time"},
      {Enums::MissionType::Overtake, 0, 65, 12, 0, "12 near miss in 65sec"},
      {Enums::MissionType::DistanceOvertake, 2.5f, 0, 8, 0, "8 near miss before 2.5km"},
      {Enums::MissionType::Combo, 0, 45, 0, 4, "4 near miss combo 45sec"},
  };
  MenuManager& m = Open();
  for (const Case& c : cases) {
    MissionData& md = missions().collection.mdata[2];
    md.type = c.type;
    md.targetDistance = c.distance;
    md.timeCounter = c.time;
    md.targetOvertake = c.overtake;
    md.targetCombo = c.combo;
    md.missionReward = 725;
    m.missions.SetMission(2);
    EXPECT_EQ(m.missions.missionObjective->text(), c.objective);
    // Missions are numbered from one on screen, so index 2 reads 3.
    EXPECT_EQ(m.missions._mission->text(), "mission 3");
    EXPECT_EQ(m.missions.missionReward->text(), "725");
  }
  // An Endless record leaves the previous objective.
  missions().collection.mdata[2].type = Enums::MissionType::Endless;
  m.missions.SetMission(2);
  EXPECT_EQ(m.missions.missionObjective->text(), "4 near miss combo 45sec");
  // A score of zero must read 0 and not stay blank. The label follows the saved score when
  // MissionStatUpdate() is called.
  for (auto [score, shown] : {std::pair{7, "7"}, std::pair{0, "0"}, std::pair{1234, "1234"}}) {
    stats().highscore = score;
    m.missions.MissionStatUpdate();
    EXPECT_EQ(m.missions._EndlessScore->text(), shown);
  }
}

// Three popups are put up at once, and the back key takes them down as stats, settings, then
// reward. With none up, the key acts on the page: quit popup on the home page, return home from
// the mission page.
TEST_F(Menu, TheBackKeyClosesOnePopupAtATimeInItsOrder) {
  Veteran();
  MenuManager& m = Open();
  PopupManager& popups = *PopupManager::Instance();
  m.popups.Stats(true);
  m.popups.Settings(true);
  m.popups.Reward(true);
  // Lets all three slides finish, so that the first press meets popups at rest.
  Seconds(0.6);
  ASSERT_TRUE(m.popups.StatsUp() && m.popups.SettingsUp() && m.popups.RewardUp());
  Back();
  EXPECT_FALSE(m.popups.StatsUp()) << "stats first";
  EXPECT_TRUE(m.popups.SettingsUp());
  EXPECT_TRUE(m.popups.RewardUp());
  Back();  // the stats popup is still sliding out: a second quick press does nothing more
  EXPECT_TRUE(m.popups.SettingsUp());
  EXPECT_TRUE(m.popups.RewardUp());
  Seconds(0.6);
  Back();
  EXPECT_FALSE(m.popups.SettingsUp());
  EXPECT_TRUE(m.popups.RewardUp());
  Seconds(0.6);
  Back();
  EXPECT_FALSE(m.popups.RewardUp());
  Seconds(0.6);
  // The popup stops counting as up on the key press, but its canvas is switched off later, when
  // the slide ends.
  EXPECT_FALSE(Shown(m.popups.canvasStat)) << "a popup taken down hides its canvas";

  // Home page: the quit popup comes and goes.
  ASSERT_TRUE(m.HomeShown());
  Back();
  EXPECT_TRUE(popups.quitPopup.shown());
  Back();
  EXPECT_FALSE(popups.quitPopup.shown());

  // The mission page returns home, resetting a mission beyond the last one open.
  m.MissionPanel();
  Seconds(0.6);
  // Opening the mission page can raise the upgrade popup. It would take the next back press for
  // itself, so it is dismissed first and the press below reaches the page.
  if (m.popups.UpgradeUp()) Back();
  missions().curMission = 3;
  Back();
  EXPECT_TRUE(m.HomeShown());
  EXPECT_EQ(missions().curMission, missions().lastMission);
}

// The popups' state is kept apart from their slides: a popup put back up
// while it slides out must stay up once the slide it cut short would have
// ended, and the back key must still find it.
TEST_F(Menu, APopupPutBackUpWhileSlidingOutStaysUp) {
  Veteran();
  MenuManager& m = Open();
  m.popups.Stats(true);
  Seconds(0.6);
  m.popups.Stats(false);
  // 12 frames into the slide: the popup no longer counts as up, yet it is still moving.
  Seconds(0.2);
  EXPECT_FALSE(m.popups.StatsUp()) << "sliding out";
  EXPECT_TRUE(m.popups.AnySlidingOut());
  m.popups.Stats(true);
  EXPECT_FALSE(m.popups.AnySlidingOut());
  // Longer than what was left of the slide out. If that slide were still running, its end would
  // hide the canvas checked below.
  Seconds(0.6);
  EXPECT_TRUE(m.popups.StatsUp());
  EXPECT_TRUE(Shown(m.popups.canvasStat)) << "the cut-short slide no longer hides it";
  EXPECT_EQ(m.popups.BackTarget(), MenuPopup::Stats);
  Back();
  Seconds(0.6);
  EXPECT_FALSE(m.popups.StatsUp());
  EXPECT_FALSE(Shown(m.popups.canvasStat));
  EXPECT_FALSE(m.popups.AnyUp());
  EXPECT_FALSE(m.popups.AnySlidingOut());
}

// Two separate gates: before nxt is set the key does not even close a popup, and until upgd is set
// it closes popups but does not leave the mission page.
TEST_F(Menu, TheBackKeyWaitsForTheFirstRaceAndTheFreeUpgrade) {
  {
    MenuManager& m = Open();  // fresh profile: no race yet
    EXPECT_TRUE(m.HomeShown());
    EXPECT_TRUE(Shown(m.home.playBG));
    EXPECT_TRUE(Shown(m.home.playTG));
    m.popups.Stats(true);
    Seconds(0.6);
    Back();
    EXPECT_TRUE(m.popups.StatsUp()) << "before the first race the back key does nothing";
  }
  ux().nxt = true;  // a race started; the free upgrade is offered and not taken
  MenuManager& m = Open();
  m.MissionPanel();
  Seconds(0.6);
  if (m.popups.UpgradeUp()) Back();
  Seconds(0.6);
  // By now no popup is left to take the key, so this press is aimed at the page itself.
  Back();
  EXPECT_TRUE(m.MissionPageShown()) << "no way home by the back key before the free upgrade";
}

TEST_F(Menu, TheFreeUpgradeIsOfferedOnTheFirstReturnAndTakenOnce) {
  ux().nxt = true;
  // An odd balance, so that a charge or a refund anywhere in the offer would show.
  stats().reward = 123;
  MenuManager& m = Open();
  EXPECT_TRUE(Shown(m.home.actionBtn));
  EXPECT_FALSE(Shown(m.home.actionButton));
  EXPECT_TRUE(Shown(m.home.upgBG));
  EXPECT_EQ(m.home.actionCost->text(), "free");
  // While the offer stands, the home panel is drawn at its own sort order. Taking the offer must
  // put the panel back at the normal order, which is checked further down.
  EXPECT_EQ(m.home.homePanel->GetComponent<UiLayer>()->sortOrder, MenuHome::kOfferOrder);
  EXPECT_TRUE(ux().rtn && ux().tut);
  // A copy, not a reference: the upgrade writes over the bike's record, and the old record holds
  // the figures it should now have.
  const BikeData before = bikes().collection.bdata[0];
  const UiSprite* generic = m.popups.popBikeSprite ? m.popups.popBikeSprite->sprite : nullptr;

  m.home.actionBtn->Click();
  m.home.actionBtn->Click();  // a second tap while the popup slides in takes nothing more
  const BikeData& after = bikes().collection.bdata[0];
  EXPECT_TRUE(after.beenUpgraded);
  // The upgrade replaces the riding and the displayed figures with the upgrade values kept in the
  // same record; one of each kind is checked.
  EXPECT_EQ(after.speed, before.speedUpgrade);
  EXPECT_EQ(after.ui_brake, before.ui_brakeUpgrade);
  EXPECT_EQ(stats().reward, 123) << "no coins taken";
  EXPECT_EQ(m.popups.popUpgrade->text(), "bike upgraded");
  EXPECT_EQ(m.popups.popBikeName->text(), bikes().bikeUI[0].dispName) << "the popup names the bike";
  ASSERT_NE(m.popups.popBikeSprite, nullptr);
  EXPECT_NE(m.popups.popBikeSprite->sprite, generic) << "and shows its picture";
  EXPECT_NE(m.popups.popBikeSprite->sprite, nullptr);
  EXPECT_TRUE(m.popups.PurchaseUp());
  EXPECT_TRUE(ux().upgd);
  EXPECT_FALSE(Shown(m.home.actionBtn));
  EXPECT_TRUE(Shown(m.home.actionButton));
  EXPECT_EQ(m.home.actionText->text(), "UPGRADED");
  EXPECT_EQ(m.home.homePanel->GetComponent<UiLayer>()->sortOrder, MenuHome::kHomeOrder);

  // The next start of the app makes no offer.
  Restart();
  EXPECT_TRUE(ux().upgd);
  EXPECT_TRUE(bikes().collection.bdata[0].beenUpgraded);
  MenuManager& again = Open();
  EXPECT_FALSE(Shown(again.home.actionBtn));
  EXPECT_FALSE(Shown(again.home.upgBG));
}

// A player who upgraded with coins before the first race end: the offer
// moves to an owned bike that can take it, or ends when there is none, and
// the back key works again either way.
TEST_F(Menu, TheFreeUpgradeOfferNeverWaitsOnABikeThatCannotTakeIt) {
  // Bike 0 is already upgraded in both rounds. With a second owned bike the menu must select it
  // and offer the upgrade there; without one the offer must be closed.
  for (bool secondBike : {false, true}) {
    SCOPED_TRACE(secondBike ? "another owned bike can take it" : "no owned bike can take it");
    Fresh();
    ux().nxt = true;
    BikeData& first = bikes().collection.bdata[0];
    first.beenOwned = first.beenUpgraded = true;
    if (secondBike) bikes().collection.bdata[1].beenOwned = true;
    bikes().curBike = 0;
    MenuManager& m = Open();
    if (secondBike) {
      // Opening the menu moved the selection from bike 0 to the bike that can still be upgraded.
      EXPECT_EQ(bikes().curBike, 1);
      ASSERT_TRUE(Shown(m.home.actionBtn));
      EXPECT_EQ(m.home.actionCost->text(), "free");
      m.home.actionBtn->Click();
      EXPECT_TRUE(bikes().collection.bdata[1].beenUpgraded);
      Seconds(0.6);
      Back();  // the done popup
      Seconds(0.6);
    } else {
      EXPECT_EQ(bikes().curBike, 0);
      EXPECT_FALSE(Shown(m.home.actionBtn));
      EXPECT_FALSE(Shown(m.home.upgBG));
      EXPECT_EQ(m.home.homePanel->GetComponent<UiLayer>()->sortOrder, MenuHome::kHomeOrder);
    }
    // Both ways end with upgd set, by taking the offer or by having none to make. The back key
    // depends on this flag, so the steps below would stick on the mission page without it.
    EXPECT_TRUE(ux().upgd);
    m.MissionPanel();
    Seconds(0.6);
    if (m.popups.UpgradeUp()) {
      Back();
      Seconds(0.6);
    }
    Back();
    EXPECT_TRUE(m.HomeShown()) << "the back key leaves the mission page";
    Back();
    EXPECT_TRUE(PopupManager::Instance()->quitPopup.shown());
  }
}

// The same button is pressed twice, first 120 coins short and then with the exact price. The first
// press must change neither ownership nor the last usable bike; the second leaves a balance of 0.
TEST_F(Menu, BuyingShowsTheDonePopupOrTheMissingCoins) {
  Veteran();
  stats().level = 3;
  MenuManager& m = Open();
  m.home.NextBikeIndex();
  // Read after moving to the next bike, because data follows the bike on show.
  const int price = bikes().data->price;
  stats().reward = price - 120;
  m.home.actionButton->Click();
  EXPECT_TRUE(m.popups.RewardUp());
  EXPECT_EQ(m.popups.popRewardHeading->text(), "need more coins!");
  EXPECT_EQ(m.popups.popRewardHeading->color, (Color{0.98f, 0.31f, 0.31f, 1}));
  EXPECT_EQ(m.popups.popRewardValue->text(), "120 more") << "how many more, not a pile of coins won";
  EXPECT_EQ(m.popups.popHolder->sprite, m.popups._50);
  EXPECT_FALSE(bikes().data->beenOwned);
  EXPECT_EQ(bikes().lastBike, 0) << "looking at a bike not owned keeps the last usable one";

  m.popups.Reward(false);
  stats().reward = price;
  m.home.actionButton->Click();
  EXPECT_TRUE(bikes().data->beenOwned);
  EXPECT_TRUE(m.popups.PurchaseUp());
  EXPECT_EQ(m.popups.popUpgrade->text(), "bike purchased");
  EXPECT_EQ(m.popups.popBikeName->text(), bikes().bikeUI[1].dispName);
  EXPECT_EQ(m.home.playerBalance->text(), "0");
  // The button moves on to the next thing to buy for this bike, its upgrade.
  EXPECT_EQ(m.home.actionText->text(), "UPGRADE");
  EXPECT_FALSE(m.home.bikeTumbnail[1]->isLocked->enabled());
  EXPECT_EQ(bikes().lastBike, 1);
  Restart();
  EXPECT_EQ(bikes().curBike, 1) << "the menu reopens on the bike bought";
}

// Follows one rental through the advert, a race, the return home and a restart. Being rented ends
// with the race, but the mark that the free ride was used is saved for good.
TEST_F(Menu, AFreeRideLastsOneRaceAndIsNeverOfferedAgain) {
  Veteran();
  GameLevelOptions level;
  // The test needs the level's managers and result screen, so the scene is set up without its
  // world.
  level.world = false;
  RegisterGameLevelScene(engine(), level);
  // Held by pointer because the race replaces the menu; the pointer is taken again from Instance()
  // after the return.
  MenuManager* m = &Open();
  m->home.SetBikeIndex(1);
  ASSERT_TRUE(Shown(m->home._freeRent));
  ASSERT_FALSE(m->missions.loadLevelButton->interactable());
  m->home.freeRide->Click();
  Seconds(AdvertSeconds());
  EXPECT_TRUE(m->popups.PurchaseUp());
  EXPECT_EQ(m->popups.popUpgrade->text(), "bike rented");
  EXPECT_TRUE(m->home.PurchasedStat());
  EXPECT_TRUE(m->missions.loadLevelButton->interactable());
  EXPECT_FALSE(Shown(m->home._freeRent));
  EXPECT_EQ(bikes().lastBike, 1) << "the rented bike is the one raced";

  // One race on it, then home.
  m->missions.loadLevelButton->Click();
  Seconds(1);
  ASSERT_NE(GameManager::Instance(), nullptr);
  EXPECT_TRUE(GameManager::Instance()->_Rented);
  // Leaves the race by way of the result screen, which loads the menu again.
  HUDManager::Instance()->result.HomeScreen(true);
  Seconds(1);
  m = MenuManager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(bikes().rented);
  EXPECT_NE(bikes().curBike, 1) << "the menu opens on a bike the player may ride";
  // The menu has moved off the rented bike, so it is selected again to see that the rental and its
  // offer are both gone.
  m->home.SetBikeIndex(1);
  EXPECT_FALSE(m->home.PurchasedStat());
  EXPECT_FALSE(m->missions.loadLevelButton->interactable());
  EXPECT_FALSE(Shown(m->home._freeRent));

  Restart();
  MenuManager& later = Open();
  later.home.SetBikeIndex(1);
  EXPECT_FALSE(Shown(later.home._freeRent)) << "not even after a restart";
}

// With no advert to show, or one that fails to show, the three rewards (coins, unlock, ride) must
// all be withheld and the internet popup put up instead.
TEST_F(Menu, AnAdvertThatDoesNotPayChangesNothing) {
  struct Case {
    const char* what;
    AdFill fill;
  };
  for (const Case& c : {Case{"no fill", AdFill::NoFill}, Case{"fails to show", AdFill::FailToShow}}) {
    SCOPED_TRACE(c.what);
    Fresh();
    Veteran();
    stats().reward = 10;
    MenuManager& m = Open();
    // Set after Open() and before the clicks, because a fresh install has built a new run and with
    // it a new AdsManager.
    AdsManager::Instance()->mode = c.fill;
    // Bike 2 lies above the level of a fresh profile, so it carries both the unlock and the ride
    // offers needed below.
    m.home.SetBikeIndex(2);
    m.home.freeReward->Click();
    Seconds(AdvertSeconds());
    EXPECT_TRUE(m.popups.InternetUp());
    EXPECT_EQ(stats().reward, 10);
    m.popups.internetClose->Click();
    m.home.freeUnlock->Click();
    Seconds(AdvertSeconds());
    EXPECT_FALSE(bikes().collection._unlocked[2]);
    EXPECT_EQ(m.home.actionText->text(), "LOCKED");
    m.home.freeRide->Click();
    Seconds(AdvertSeconds());
    EXPECT_FALSE(bikes().rented);
    // A failed advert must not use up the one free ride the bike has.
    EXPECT_FALSE(PPBikesData::getRentStatus(bikes().collection.bdata[2].name));
    EXPECT_TRUE(m.popups.InternetUp());
  }
}

// The unlock lifts the level rule without giving the bike away: the button turns from LOCKED to
// BUY, the level hint and the offer go, and the thumbnail swaps its lock picture.
TEST_F(Menu, AFreeUnlockLetsTheBikeBeBoughtAtAnyLevel) {
  Veteran();
  MenuManager& m = Open();
  m.home.SetBikeIndex(2);
  m.home.freeUnlock->Click();
  Seconds(AdvertSeconds());
  EXPECT_EQ(m.popups.popUpgrade->text(), "bike unlocked");
  EXPECT_TRUE(bikes().collection._unlocked[2]);
  EXPECT_EQ(m.home.actionText->text(), "BUY");
  EXPECT_FALSE(m.home.actionHint->enabled());
  EXPECT_FALSE(Shown(m.home._freeUnlock));
  EXPECT_EQ(m.home.bikeTumbnail[2]->isLocked->sprite, m.home.thumbUnlock);
}

TEST_F(Menu, FreeCoinsTwiceGiveOneHundredInWhiteAfterAMissingCoinsMessage) {
  Veteran();
  MenuManager& m = Open();
  m.home.SetBikeIndex(1);
  stats().reward = 0;
  // The missing-coins message and the free reward share one popup, so its red heading must not
  // carry over to the rewards that follow.
  m.home.Action();  // short: the red heading
  ASSERT_EQ(m.popups.popRewardHeading->text(), "need more coins!");
  m.popups.Reward(false);
  // The second round shows that a new advert can be watched after the first, and that each pays
  // once: 2 x 50 = 100 coins from 2 calls.
  for (int i = 0; i < 2; ++i) {
    m.home.freeReward->Click();
    Seconds(AdvertSeconds());
    EXPECT_TRUE(m.popups.RewardUp());
    EXPECT_EQ(m.popups.popRewardHeading->text(), "free reward!");
    EXPECT_EQ(m.popups.popRewardHeading->color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(m.popups.popRewardValue->text(), "50");
    m.popups.rewardClose->Click();
    Seconds(0.6);
  }
  EXPECT_EQ(stats().reward, 100);
  EXPECT_EQ(m.home.playerBalance->text(), "100");
  EXPECT_EQ(m.freeCoinsCalls, 2);
  Restart();
  EXPECT_EQ(stats().reward, 100) << "saved";
}

// The order goes from the first mission to the last and back to the second, so the list has to
// scroll both ways.
TEST_F(Menu, TheMissionPageScrollsTheSelectedMissionIntoView) {
  Veteran();
  MenuManager& m = Open();
  for (int mission : {0, 5, missions().missionCount() - 1, 1}) {
    SCOPED_TRACE(mission);
    missions().curMission = mission;
    // Moved along with curMission so that the selection is never beyond the last mission open,
    // which is reset on the way home.
    missions().lastMission = mission;
    m.MissionPanel();
    Seconds(0.6);
    if (m.popups.UpgradeUp()) m.popups.Upgrade(false);
    GameObject* grid = engine().Find("missionScroll");
    ASSERT_NE(grid, nullptr);
    const UiBox v = grid->GetComponent<UiRect>()->ScreenRect();
    const UiBox t = m.missions.missionTumbnail[mission]->gameObject().GetComponent<UiRect>()->ScreenRect();
    // The thumbnail's box must lie inside the scroll area on all four sides, with 1 pixel allowed
    // for rounding.
    EXPECT_GE(t.y, v.y - 1);
    EXPECT_LE(t.yMax(), v.yMax() + 1);
    EXPECT_GE(t.x, v.x - 1);
    EXPECT_LE(t.xMax(), v.xMax() + 1);
    m.HomePanel();
  }
}

// The popup follows the same strict rule as the play button: needing 40 with a power of 40 raises
// nothing, needing 50 does. Both of its buttons lead to the garage, one with the same bike and one
// with another.
TEST_F(Menu, AnUnderPoweredBikeMeetsTheForceUpgradePopupAndItsTwoWaysOut) {
  Veteran();
  stats().level = 3;
  MissionData& hard = missions().collection.mdata[1];
  hard.state = MS::Unlocked;
  hard.neededPower = 40;  // Bramblet's own power is enough
  missions().lastMission = 1;
  MenuManager& m = Open();
  m.MissionPanel();
  EXPECT_FALSE(m.popups.UpgradeUp());
  m.HomePanel();
  hard.neededPower = 50;  // above it
  m.MissionPanel();
  EXPECT_TRUE(m.popups.UpgradeUp());
  EXPECT_FALSE(m.missions.loadLevelButton->interactable());
  m.popups.popForceUpgrade->Click();
  EXPECT_FALSE(m.popups.UpgradeUp());
  EXPECT_TRUE(m.HomeShown());
  EXPECT_EQ(bikes().curBike, 0) << "back to the garage with the same bike, to upgrade it";

  m.MissionPanel();
  ASSERT_TRUE(m.popups.UpgradeUp());
  m.popups.popNewBike->Click();
  EXPECT_TRUE(m.HomeShown());
  EXPECT_EQ(bikes().curBike, 1) << "the newest bike within reach (level 3)";
  // The popup's button selects the new bike but does not buy it.
  EXPECT_EQ(m.home.actionText->text(), "BUY");
}

TEST_F(Menu, TheSettingsLinksOpenOnlyWebLinks) {
  MenuManager& m = Open();
  m.settings.termsLink = "https://example.org/terms";
  m.settings.privacyLink = "file:///etc/passwd";
  m.home.settingButton->Click();
  Seconds(0.6);
  m.settings.terms->Click();
  // This link is not a web address, so the click must leave the list of opened addresses with the
  // first one alone.
  m.settings.policy->Click();
  EXPECT_EQ(engine().device().openedUrls, std::vector<std::string>{"https://example.org/terms"});
  m.settings.Sound(false);
  m.settings.Music(false);
  EXPECT_FALSE(m.settings.sound->isOn());
  // Gives the knob time to reach its off position before its place is measured.
  Seconds(0.5);
  const Transform* knob = m.settings.sound->gameObject().transform().Find("soundKnob");
  ASSERT_NE(knob, nullptr) << "the knob slides on the switch that takes the click";
  EXPECT_NEAR(knob->gameObject().GetComponent<UiRect>()->anchoredPosition().x, MenuSettings::kKnobOff, 0.01f);
  // The race-records switch: the player's tap turns collection off.
  ASSERT_TRUE(m.settings.analytics->isOn());
  m.settings.analytics->SetIsOn(false);
  EXPECT_FALSE(SettingsManager::Instance()->prefs.analytics);
  EXPECT_FALSE(AnalyticsManager::CollectionAllowed());
  // The ghost switch: on until the player turns it off.
  ASSERT_TRUE(m.settings.ghost->isOn());
  m.settings.ghost->SetIsOn(false);
  EXPECT_FALSE(SettingsManager::Instance()->prefs.ghost);
  // Graphics: each press steps on and wraps; the frame rate applies at once.
  struct Step {
    UiButton* button;
    const char* shows;
  } steps[] = {{m.settings.qualityButton, "HIGH"},
               {m.settings.qualityButton, "LOW"},
               {m.settings.frameRateButton, "30"},
               {m.settings.frameRateButton, "60"},
               {m.settings.frameRateButton, "NO LIMIT"}};
  EXPECT_EQ(m.settings.qualityText->text(), "MEDIUM");
  EXPECT_EQ(m.settings.frameRateText->text(), "AUTO");
  const int levelBefore = engine().device().qualityLevel;
  for (const Step& st : steps) {
    st.button->Click();
    EXPECT_EQ((st.button == m.settings.qualityButton ? m.settings.qualityText : m.settings.frameRateText)->text(),
              st.shows);
    if (st.button == m.settings.qualityButton) {
      // Neither HIGH nor LOW equals the MEDIUM the loop started from, so the device's level must
      // differ after either press.
      EXPECT_NE(engine().device().qualityLevel, levelBefore) << "at once";
    }
  }
  EXPECT_EQ(engine().device().qualityLevel, SettingsManager::kQualityLow);
  // NO LIMIT is passed to the device as a target of 0, while AUTO below gives the rate chosen for
  // this device.
  EXPECT_EQ(engine().device().targetFrameRate, 0);
  m.settings.frameRateButton->Click();
  EXPECT_EQ(m.settings.frameRateText->text(), "AUTO");
  EXPECT_EQ(engine().device().targetFrameRate, SettingsManager::DefaultFrameRate(engine().device()));
  m.settings.frameRateButton->Click();  // 30, kept for the next start
  EXPECT_EQ(m.settings.vsyncText->text(), "ON");
  m.settings.vsyncButton->Click();
  EXPECT_EQ(m.settings.vsyncText->text(), "OFF");
  EXPECT_FALSE(engine().device().vsync) << "the window switches it at once";
  // Nothing is saved by hand here: the new run must find all the changed settings in the store,
  // and the new menu must show its switches to match.
  Restart();
  EXPECT_FALSE(SettingsManager::Instance()->prefs.music) << "remembered on the next start";
  EXPECT_FALSE(SettingsManager::Instance()->prefs.analytics);
  EXPECT_FALSE(SettingsManager::Instance()->prefs.ghost);
  EXPECT_EQ(SettingsManager::Instance()->prefs.quality, SettingsManager::kQualityLow);
  EXPECT_EQ(SettingsManager::Instance()->prefs.frameRateCap, 30);
  EXPECT_FALSE(SettingsManager::Instance()->prefs.vsync);
  MenuManager& again = Open();
  EXPECT_EQ(again.settings.vsyncText->text(), "OFF");
  EXPECT_FALSE(again.settings.music->isOn());
  EXPECT_FALSE(again.settings.analytics->isOn());
  EXPECT_FALSE(again.settings.ghost->isOn());
}

TEST_F(Menu, TheModeSwitchTurnsEndlessOnAndOff) {
  Veteran();
  MissionData& hard = missions().collection.mdata[0];
  hard.neededPower = 90;  // Bramblet (40) cannot ride it in the career
  MenuManager& m = Open();
  ASSERT_NE(m.modeScroll, nullptr);
  m.MissionPanel();
  Seconds(0.6);
  // The weak bike raises the upgrade popup on the mission page; it is put away so that the mode
  // switch is tested alone.
  m.popups.Upgrade(false);
  EXPECT_FALSE(m.missions.loadLevelButton->interactable());
  m.ToggleMode();  // Tab, as a swipe to the Endless page
  Seconds(0.6);
  EXPECT_TRUE(missions()._isEndless);
  EXPECT_TRUE(m.HomeShown()) << "entering Endless shows the garage";
  // The mission still needs 90 against the bike's 40, but Endless ignores the needed power. Back
  // in Career the same mission is barred again.
  EXPECT_TRUE(m.missions.loadLevelButton->interactable());
  EXPECT_EQ(m.modeScroll->_mode->text(), "Endless");
  // The row under the switch, as the keys' focus presses it.
  GameObject* row = engine().Find("modeButton");
  ASSERT_NE(row, nullptr);
  row->GetComponent<UiButton>()->Click();
  Seconds(0.6);
  EXPECT_FALSE(missions()._isEndless);
  EXPECT_FALSE(m.missions.loadLevelButton->interactable());
  EXPECT_EQ(m.modeScroll->_mode->text(), "Career");
}

TEST(MenuText, StatsFormats) {
  char buf[48];
  struct Time {
    float seconds;
    const char* shown;
  };
  // Seconds are cut, not rounded, so 59.9 reads 59. 3725 s is 1 h, 2 min and 5 s. Hours may grow
  // to three digits, as 360000 / 3600 = 100, and a negative time reads as zero.
  for (const Time& t : {Time{0, "00:00:00"}, Time{59.9f, "00:00:59"}, Time{3725, "01:02:05"},
                        Time{360000, "100:00:00"}, Time{-5, "00:00:00"}}) {
    MenuText::PlayTime(buf, sizeof buf, t.seconds);
    EXPECT_STREQ(buf, t.shown) << t.seconds;
  }
  struct Figure {
    float value;
    const char* shown;
  };
  // Two decimals at most, with trailing zeros dropped: 1.999 rounds to 2.00 and reads 2. The
  // values 0.125 and 0.375 are exact in binary, so they are true ties and go to the even digit,
  // 0.12 and 0.38.
  for (const Figure& d : {Figure{3, "3 km"}, Figure{2.5f, "2.5 km"}, Figure{12.5f, "12.5 km"}, Figure{0.125f, "0.12 km"},
                          Figure{0.375f, "0.38 km"}, Figure{1.999f, "2 km"}}) {
    MenuText::Distance(buf, sizeof buf, d.value);
    EXPECT_STREQ(buf, d.shown) << d.value;
  }
  // Whole numbers, with ties going to the even one: 90.5 reads 90 and 91.5 reads 92. Rounding
  // halves up would give 91 for the first.
  for (const Figure& s : {Figure{90.4f, "90 km/h"}, Figure{90.5f, "90 km/h"}, Figure{91.5f, "92 km/h"}, Figure{0, "0 km/h"}}) {
    MenuText::Speed(buf, sizeof buf, s.value);
    EXPECT_STREQ(buf, s.shown) << s.value;
  }
}


// On the smallest common desktop window every word of the menu, shown now or
// in a popup later, is drawn at least 12 px tall.
TEST_F(Menu, EveryTextIsAtLeastTwelvePixelsOnA1280x800Window) {
  // The window size is set before the scene is loaded, so the menu is laid out for it from the
  // start.
  engine().device().screenWidth = 1280;
  engine().device().screenHeight = 800;
  Open();
  Frames(2);
  const int checked = test::ExpectTextsAtLeast(engine(), 12.0f);
  // The helper returns how many texts it measured; a search that found next to none would
  // otherwise pass.
  EXPECT_GT(checked, 50) << "the menu's texts were found";
}

}  // namespace
}  // namespace kestrio
