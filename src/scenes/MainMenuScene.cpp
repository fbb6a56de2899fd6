#include "scenes/MainMenuScene.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "data/BaseManager.h"
#include "data/BikeManager.h"
#include "data/MissionManager.h"
#include "menu/BikeTumbnail.h"
#include "menu/CustomCanvasScaler.h"
#include "menu/GameModeScroll.h"
#include "menu/MenuManager.h"
#include "menu/MenuText.h"
#include "menu/MissionScroll.h"
#include "menu/MissionTumbnail.h"
#include "menu/ThumbnailScroll.h"
#include "platform/Assets.h"
#include "platform/AudioListener.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/UiBind.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiToggle.h"
#include "presentation/MenuMusic.h"
#include "presentation/UIButtonSound.h"
#include "scenes/BikeStand.h"
#include "scenes/GameLevelScene.h"
#include "scenes/MissionGridLayout.h"
#include "scenes/SoundContent.h"

namespace kestrio {

namespace {

constexpr float kStandSideways = 1.1f;  // metres: the stand sits in the left part of the view
const Vec3 kStandStepBack{0, -0.45f, -1.6f};  // in the camera's own axes

// The fallback covers only a missing or empty setting. Text that does not start with a number is
// read by atof as 0, so callers that cannot take 0 have to clamp the result.
float SettingNumber(const UiLayout& layout, const char* key, float fallback) {
  const std::string v = layout.Setting(key);
  return v.empty() ? fallback : static_cast<float>(std::atof(v.c_str()));
}

// One copy of the template per entry, laid out by `place`; the template
// itself is entry 0. Entry i is named `prefix` and i + 1 (the number players
// and scripts know it by).
template <class Thumb, class Place>
void CopyTemplate(Engine& engine, UiNameIndex& index, const char* templateName, const char* prefix, int count,
                  Place place) {
  GameObject* tmpl = index.Find(templateName);
  if (!tmpl) {
    log::Warn(std::string("menu layout: no ") + templateName);
    return;
  }
  // Copies go under the template's own parent, so they share its coordinate space and scroll with
  // it.
  GameObject* container = tmpl->transform().parent() ? &tmpl->transform().parent()->gameObject() : nullptr;
  tmpl->SetName(std::string(prefix) + "1");
  // The component is added before any copy is made, so that each copy brings its own along and the
  // loop below can fetch it.
  tmpl->AddComponent<Thumb>().BindChildren();
  // With nothing to show the template is hidden, otherwise it would appear as an entry that has no
  // bike or mission behind it.
  if (count <= 0) {
    tmpl->SetActive(false);
    return;
  }
  place(*tmpl->GetComponent<UiRect>(), 0);
  for (int i = 1; i < count; ++i) {
    GameObject& copy = engine.Instantiate(*tmpl, container);
    copy.SetName(prefix + std::to_string(i + 1));
    // Bound again for the copy, so that its child references lead to its own children and not to
    // the template's.
    copy.GetComponent<Thumb>()->BindChildren();
    place(*copy.GetComponent<UiRect>(), i);
  }
}

void AddScrollView(GameObject* view, GameObject* content, bool horizontal) {
  if (!view || !content) return;
  UiScrollView& scroll = view->AddComponent<UiScrollView>();
  scroll.content = content->GetComponent<UiRect>();
  scroll.horizontal = horizontal;
  scroll.vertical = !horizontal;
  scroll.inertia = true;
}

void AddToggle(GameObject* knob, const std::string& checkmarkName, const UiNameIndex& index) {
  if (!knob) return;
  UiToggle& t = knob->AddComponent<UiToggle>();
  t.checkmark = index.Find(checkmarkName);
}

// A field without a setting keeps the value it already had, and the missing key is logged.
struct SpriteBinder {
  const UiLayout& layout;
  void operator()(std::string_view name, const UiSprite*& field) {
    const std::string key = "sprite:" + std::string(name);
    const std::string sprite = layout.Setting(key);
    if (!sprite.empty()) field = UiSpriteNamed(sprite);
    else log::Warn("menu layout: no setting " + key);
  }
};

// Unlike sprites, an absent colour is not reported: the controller's default simply stays. Only
// text that fails to parse is logged.
struct ColorBinder {
  const UiLayout& layout;
  void operator()(std::string_view name, Color& field) {
    const std::string hex = layout.Setting("color:" + std::string(name));
    if (!hex.empty() && !ParseUiColor(hex, field)) log::Warn("menu layout: bad colour " + std::string(name));
  }
};

MenuManager* Build(Engine& engine, const UiLayout& layout, std::vector<std::string>* missingOut, const GameData& game) {
  EnsureServiceManagers(engine);

  // The camera carries the listener and the menu music (the garage stand is seen through it).
  GameObject& camera = engine.CreateObject("Main Camera");
  camera.SetTag("MainCamera");
  camera.transform().SetPosition(Vec3(0, 1.4f, -4.5f));
  camera.AddComponent<Camera>().fieldOfView = 40;
  camera.AddComponent<AudioListener>();
  MenuMusic& music = AddMenuMusic(camera);
  UIButtonSound& clicks = AddButtonSounds(camera);

  // The garage's turning stand, left of the figures; the menu's canvas draws over it.
  GameObject& standObject = CreateBikeStand(engine, game.bikes);
  BikeStand* stand = standObject.GetComponent<BikeStand>();
  stand->AimCamera(camera.transform(), kStandSideways);
  // A step back and down: the whole bike and its plinth clear the thumbnail row.
  Transform& view = camera.transform();
  view.SetPosition(view.position() + view.rotation() * kStandStepBack);

  // The controller comes last: its creation step reads the bound widgets.
  auto makeMenu = [&engine, &game](MenuManager& prepared) {
    prepared.game = game;
    prepared.services = Services::Find(engine);
    return &engine.CreateObject("MenuManager").AddComponent<MenuManager>(prepared);
  };
  if (!layout) {
    log::Error("menu layout missing: the menu runs without widgets");
    MenuManager bare;
    bare.settings.menuMusic = &music;
    bare.buttonSound = &clicks;
    return makeMenu(bare);
  }
  if (!layout.error.empty()) log::Warn("menu layout: " + layout.error);

  UiNameIndex index(*layout.root);
  // The whole layout stays on any screen, with room to spare along one axis.
  layout.root->AddComponent<CustomCanvasScaler>();
  const BikeManager* bikes = game.bikes;
  const MissionManager* missions = game.missions;
  const int bikeCount = bikes ? bikes->bikeCount() : 0;
  const int missionCount = missions ? missions->missionCount() : 0;

  const float bikeW = SettingNumber(layout, "bikeItemWidth", 310);
  CopyTemplate<BikeTumbnail>(engine, index, "BikeThumbTemplate", "bikeThumb", bikeCount, [bikeW](UiRect& r, int i) {
    r.SetAnchoredPosition({10 + bikeW * static_cast<float>(i), 0});
  });
  if (GameObject* c = index.Find("bikeTumbnail"))
    if (UiRect* r = c->GetComponent<UiRect>()) r->size.x = bikeW * static_cast<float>(std::max(bikeCount, 1));

  const int columns = std::max(1, static_cast<int>(SettingNumber(layout, "missionColumns", 4)));
  const float mw = SettingNumber(layout, "missionItemWidth", 250), mh = SettingNumber(layout, "missionItemHeight", 200);
  CopyTemplate<MissionTumbnail>(engine, index, "MissionThumbTemplate", "missionThumb", missionCount, [=](UiRect& r, int i) {
    r.SetAnchoredPosition({10 + mw * static_cast<float>(i % columns), -10 - mh * static_cast<float>(i / columns)});
  });
  if (GameObject* c = index.Find("missionTumbnail"))
    if (UiRect* r = c->GetComponent<UiRect>()) {
      const int rows = (std::max(missionCount, 1) + columns - 1) / columns;
      r->size = {mw * static_cast<float>(columns), mh * static_cast<float>(rows) + 20};
    }

  AddScrollView(index.Find("thumbnailHolder"), index.Find("bikeTumbnail"), true);
  AddScrollView(index.Find("missionScroll"), index.Find("missionTumbnail"), false);
  AddScrollView(index.Find("modeViewport"), index.Find("modeContent"), true);
  AddToggle(index.Find("sound"), "soundOn", index);
  AddToggle(index.Find("music"), "musicOn", index);
  AddToggle(index.Find("analytics"), "analyticsOn", index);
  AddToggle(index.Find("ghost"), "ghostOn", index);

  // The header's player level is scene content the controller never writes.
  if (const BaseManager* base = game.base)
    MenuText::Printf(index.Get<UiText>("playerLevel"), "Level %d", base->stats.level);

  // Bound on a detached controller, then copied onto the live one before its creation step runs.
  MenuManager menu;
  menu.settings.menuMusic = &music;
  menu.buttonSound = &clicks;
  menu.home.stand = &standObject;
  menu.home.onBikeShown = [stand](int bike) { stand->Show(bike); };
  // The stand shows the bike in 3D: the flat picture and backdrop give way to it.
  if (GameObject* backdrop = index.Find("backdrop")) backdrop->SetActive(false);
  if (GameObject* shadow = index.Find("StandShadow")) shadow->SetActive(false);
  if (UiImage* picture = index.Get<UiImage>("bikeSprite")) picture->SetEnabled(false);
  std::vector<std::string> missing = UiBindWidgets(*layout.root, menu);
  for (const std::string& name : missing) log::Warn("menu layout: no widget " + name);
  if (missingOut) *missingOut = std::move(missing);
  SpriteBinder sprites{layout};
  menu.VisitSprites(sprites);
  ColorBinder colors{layout};
  menu.VisitColors(colors);
  const std::string terms = layout.Setting("termsLink"), privacy = layout.Setting("privacyLink");
  if (!terms.empty()) menu.settings.termsLink = terms;
  if (!privacy.empty()) menu.settings.privacyLink = privacy;
  MenuManager* live = makeMenu(menu);

  // The carousels after the controller: their start steps call it.
  if (GameObject* holder = index.Find("thumbnailHolder")) holder->AddComponent<ThumbnailScroll>();
  if (GameObject* grid = index.Find("missionScroll")) {
    MissionGridLayout& arrange = grid->AddComponent<MissionGridLayout>();
    arrange.columns = columns;
    arrange.itemHeight = mh;
    MissionScroll& scroll = grid->AddComponent<MissionScroll>();
    scroll.missions = game.missions;
    for (MissionTumbnail* t : menu.missions.missionTumbnail.items) scroll._tumbnail.push_back(&t->gameObject());
  }
  if (GameObject* mode = index.Find("modeViewport")) {
    GameModeScroll& scroll = mode->AddComponent<GameModeScroll>();
    scroll.game = game;
    scroll.menu = live;
    scroll._mode = index.Get<UiText>("_mode");
    scroll._bullet1 = index.Get<UiImage>("_bullet1");
    scroll._bullet2 = index.Get<UiImage>("_bullet2");
  }
  // The row under the mode switch turns it: the keys' and pad's way to reach it.
  if (UiButton* turn = index.Get<UiButton>("modeButton"))
    turn->onClick.Add([live] { live->ToggleMode(); });
  return live;
}

}  // namespace

MenuManager* BuildMainMenuSceneFrom(Engine& engine, std::string_view layoutText, std::vector<std::string>* missing) {
  return Build(engine, BuildUiLayoutFromText(engine, layoutText), missing, GameData::Current());
}

MenuManager* BuildMainMenuScene(Engine& engine, const GameData& game) {
  return Build(engine, BuildUiLayout(engine, kMainMenuLayout), nullptr, game);
}

MenuManager* BuildMainMenuScene(Engine& engine) { return BuildMainMenuScene(engine, GameData::Current()); }

void RegisterMainMenuScene(Engine& engine, const GameData& game) {
  engine.RegisterScene("MainMenu", [game](Engine& e) { BuildMainMenuScene(e, game); });
}

void RegisterMainMenuScene(Engine& engine) {
  engine.RegisterScene("MainMenu", [](Engine& e) { BuildMainMenuScene(e); });
}

}  // namespace kestrio
