// Object lifecycle and the order of one frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace kestrio {
namespace {

// Drives a bare Engine and checks when callbacks reach components, how objects are copied, moved
// and destroyed, and how a manager keeps a single instance. The lifecycle tests attach Recorders,
// which append to the vector this pointer names; a test then steps the engine and compares the
// journal with the exact sequence expected. The fixture sets the pointer before each of its tests
// and clears it afterwards, since the vector is its own member. The EngineObjects tests use no
// journal and look at components, transforms and lookups directly.
std::vector<std::string>* gJournal = nullptr;

// Writes every callback it gets into the shared journal as "name:Callback".
class Recorder : public ComponentOf<Recorder> {
 public:
  std::string tagName = "r";
  void Note(const char* what) {
    // The pointer is null outside a fixture test, and a callback arriving then is dropped.
    if (gJournal) gJournal->push_back(tagName + ":" + what);
  }
  void OnCreate() override { Note("Create"); }
  void OnFirstEnable() override { Note("FirstEnable"); }
  void OnFrame() override { Note("Frame"); }
  void OnPhysicsStep() override { Note("Physics"); }
  void OnAfterFrame() override { Note("AfterFrame"); }
  void OnEnabled() override { Note("Enabled"); }
  void OnDisabled() override { Note("Disabled"); }
  void OnDestroyed() override { Note("Destroyed"); }
  void OnAppPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
  void OnAppQuit() override { Note("Quit"); }
};

class EngineLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    log::SetStderr(false);
    gJournal = &journal;
  }
  // The vector dies with the fixture, so the pointer must not outlast it.
  void TearDown() override { gJournal = nullptr; }
  // Tests that compare names either clear the journal after this call or pass "r", the name a
  // Recorder starts with.
  Recorder& Add(GameObject& o, const std::string& name) {
    auto& r = o.AddComponent<Recorder>();
    r.tagName = name;
    return r;
  }
  // Empties the journal as it returns it, so each expectation covers just what happened since the
  // previous one.
  std::vector<std::string> Take() {
    auto j = journal;
    journal.clear();
    return j;
  }
  std::vector<std::string> journal;
};

TEST_F(EngineLifecycle, FrameRunsPhasesInOrder) {
  Engine engine;
  GameObject& o = engine.CreateObject("o");
  // Recorder's name is set after AddComponent, so creation is journalled under the default name.
  Add(o, "a");
  journal.clear();
  // A routine and a tween note their phase too.
  struct Host : ComponentOf<Host> {};
  auto& host = o.AddComponent<Host>();
  // The journal comes in as a parameter because a coroutine copies its parameters into its own
  // frame, whereas a lambda's captures stay in the lambda object and dangle if the routine
  // outlives it.
  auto routine = [](std::vector<std::string>* j) -> Routine {
    for (;;) {
      co_await WaitFrame{};
      j->push_back("routine");
    }
  };
  engine.Step(0.02f);  // first frame: first enable, one physics step, frame ...
  host.StartRoutine(routine(&journal));
  // Lasts 10 seconds, so it is still running during the 0.02 second step under test.
  engine.tweens().Float(0, 1, 10, [this](float) { journal.push_back("tween"); });
  engine.SetDrawHook([this](Engine&) { journal.push_back("draw"); });
  // Drops the notes of the first frame and of the setting up, leaving one steady frame to compare.
  journal.clear();
  engine.Step(0.02f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:Physics", "a:Frame", "routine", "tween", "a:AfterFrame", "draw"}));
}

TEST_F(EngineLifecycle, CreationEnableAndFirstEnableOnce) {
  Engine engine;
  GameObject& o = engine.CreateObject("o");
  auto& r = o.AddComponent<Recorder>();
  // Creation and enabling happen inside AddComponent, before a frame has run; the first-enable
  // callback waits for the next Step.
  EXPECT_EQ(Take(), (std::vector<std::string>{"r:Create", "r:Enabled"}));
  engine.Step(0.01f);  // no physics step due yet
  EXPECT_EQ(Take(), (std::vector<std::string>{"r:FirstEnable", "r:Frame", "r:AfterFrame"}));
  // The steps of this test add up to 0.01 + 0.005 + 0.001 = 0.016 seconds, which is still short of
  // a physics step, so no Physics note may appear.
  engine.Step(0.005f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"r:Frame", "r:AfterFrame"}));
  r.SetEnabled(false);
  // Switching off and on repeats Disabled and Enabled at once, but FirstEnable has been used up
  // and must not come again.
  r.SetEnabled(true);
  engine.Step(0.001f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"r:Disabled", "r:Enabled", "r:Frame", "r:AfterFrame"}));
}

TEST_F(EngineLifecycle, DisabledAtCreationStartsWhenFirstEnabled) {
  Engine engine;
  GameObject& o = engine.CreateObject("o");
  o.SetActive(false);
  Add(o, "r");
  engine.Step(0.001f);
  // Creation does not wait for the object to be active, but enabling and frames do.
  EXPECT_EQ(Take(), (std::vector<std::string>{"r:Create"}));
  o.SetActive(true);
  engine.Step(0.001f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"r:Enabled", "r:FirstEnable", "r:Frame", "r:AfterFrame"}));
}

TEST_F(EngineLifecycle, ActivationPropagatesToChildrenOnlyWhenTheirStateChanges) {
  Engine engine;
  GameObject& parent = engine.CreateObject("parent");
  GameObject& child = engine.CreateObject("child", &parent);
  GameObject& hidden = engine.CreateObject("hidden", &parent);
  // Switched off by its own flag, so it is inactive for two reasons once the parent goes off as
  // well.
  hidden.SetActive(false);
  Add(parent, "p");
  Add(child, "c");
  Add(hidden, "h");
  journal.clear();
  parent.SetActive(false);
  // The hidden child was already inactive, so it gets no second Disabled.
  EXPECT_EQ(Take(), (std::vector<std::string>{"p:Disabled", "c:Disabled"}));
  EXPECT_FALSE(child.activeInHierarchy());
  // The child's own flag is untouched by its parent, which is what lets it come back when the
  // parent does.
  EXPECT_TRUE(child.activeSelf());
  hidden.SetActive(true);  // parent still off: nothing changes in the hierarchy
  EXPECT_TRUE(Take().empty());
  parent.SetActive(true);
  // The hidden child is included now: its own flag was turned on while the parent was off, and
  // both conditions are met here for the first time.
  EXPECT_EQ(Take(), (std::vector<std::string>{"p:Enabled", "c:Enabled", "h:Enabled"}));
  // Reparenting under an inactive object deactivates.
  GameObject& off = engine.CreateObject("off");
  off.SetActive(false);
  // The child's own flag stays on, but it now hangs below an inactive object, so it is disabled at
  // the moment of the move.
  child.transform().SetParent(&off.transform());
  EXPECT_EQ(Take(), (std::vector<std::string>{"c:Disabled"}));
}

TEST_F(EngineLifecycle, DestroyTakesEffectAtEndOfFrameWithChildren) {
  Engine engine;
  GameObject& parent = engine.CreateObject("parent");
  GameObject& child = engine.CreateObject("child", &parent);
  Add(parent, "p");
  Add(child, "c");
  engine.Step(0.001f);
  journal.clear();

  struct Killer : ComponentOf<Killer> {
    GameObject* victim = nullptr;
    // Asks for the destruction in the middle of a frame, and clears the pointer so that later
    // frames don't use a destroyed object.
    void OnFrame() override {
      if (victim) engine().Destroy(*victim);
      victim = nullptr;
    }
  };
  GameObject& k = engine.CreateObject("killer");
  k.AddComponent<Killer>().victim = &parent;
  // The AfterFrame notes are the proof of the delay, since they follow the Destroy call. At the
  // end of the frame the whole tree is disabled first and destroyed second, parent before child in
  // both passes, so a Destroyed callback runs when its relatives are already disabled.
  engine.Step(0.001f);
  // Still updated in the frame of the call; gone at its end.
  EXPECT_EQ(Take(), (std::vector<std::string>{"p:Frame", "c:Frame", "p:AfterFrame", "c:AfterFrame", "p:Disabled",
                                              "c:Disabled", "p:Destroyed", "c:Destroyed"}));
  EXPECT_EQ(engine.Find("parent"), nullptr);
  EXPECT_EQ(engine.Find("child"), nullptr);
  // What remains is the killer; the child went with its parent without being named.
  EXPECT_EQ(engine.objects().size(), 1u);
  engine.Step(0.001f);
  EXPECT_TRUE(Take().empty());
}

TEST_F(EngineLifecycle, PauseReachesActiveComponentsAndQuitDestroysEverything) {
  Engine engine;
  Add(engine.CreateObject("on"), "on");
  GameObject& off = engine.CreateObject("off");
  off.SetActive(false);
  Add(off, "off");
  journal.clear();
  engine.NotifyAppPause(true);
  engine.NotifyAppPause(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"on:Pause", "on:Resume"}));
  engine.Quit();
  EXPECT_TRUE(engine.device().quitRequested);
  // The inactive object hears neither the pause nor the quit, and has no Disabled because it was
  // never enabled. It was created, though, so it still gets its Destroyed.
  EXPECT_EQ(Take(), (std::vector<std::string>{"on:Quit", "on:Disabled", "on:Destroyed", "off:Destroyed"}));
  EXPECT_TRUE(engine.objects().empty());
}

TEST_F(EngineLifecycle, EngineTeardownRunsDestroyCallbacks) {
  {
    Engine engine;
    Add(engine.CreateObject("o"), "r");
    journal.clear();
  }
  // Taken after the inner scope, because the notes come from the engine's destructor, which must
  // run while the journal is still in place.
  EXPECT_EQ(Take(), (std::vector<std::string>{"r:Disabled", "r:Destroyed"}));
}

}  // namespace
}  // namespace kestrio

namespace kestrio {
namespace {

// Remembers what it saw at creation so copies can be told apart.
class Marker : public ComponentOf<Marker> {
 public:
  int value = 0;
  // Count calls instead of noting them, so a missing callback and a repeated one both show.
  int creates = 0, enables = 0;
  bool activeAtCreate = false;
  bool sawSibling = false;
  void OnCreate() override {
    ++creates;
    activeAtCreate = gameObject().activeInHierarchy();
    // Looks for a neighbour under the same parent. A root has no parent and reads false here.
    sawSibling = gameObject().transform().parent() &&
                 gameObject().transform().parent()->Find("sibling") != nullptr;
  }
  void OnEnabled() override { ++enables; }
};

TEST(EngineObjects, InstantiateMakesADeepIndependentCopy) {
  log::SetStderr(false);
  Engine engine;
  engine.RegisterModel("Props/Cone", [](GameObject& root) {
    root.SetTag("Prop");
    root.SetLayer(3);
    root.transform().SetLocalPosition({1, 2, 3});
    root.AddComponent<Marker>().value = 7;
    GameObject& tip = root.engine().CreateObject("tip", &root);
    tip.transform().SetLocalPosition({0, 1, 0});
    tip.SetActive(false);
    tip.AddComponent<Marker>().value = 8;
    // Added after the tip on purpose: if creation ran while the parts were still being copied, the
    // tip would look for this object too early and miss it.
    root.engine().CreateObject("sibling", &root);
  });
  // The builder runs behind this call and its result is kept; the object is named after the last
  // part of the path, "Cone".
  const GameObject* templ = engine.LoadModel("Props/Cone");
  ASSERT_NE(templ, nullptr);
  EXPECT_EQ(engine.LoadModel("Props/Cone"), templ);  // built once
  EXPECT_EQ(engine.LoadModel("Props/Missing"), nullptr);
  EXPECT_TRUE(templ->isTemplate());
  // Templates get no callbacks and cannot be found.
  EXPECT_EQ(templ->GetComponent<Marker>()->creates, 0);
  EXPECT_EQ(engine.Find("Cone"), nullptr);
  EXPECT_EQ(engine.Find("tip"), nullptr);
  EXPECT_EQ(engine.FindWithTag("Prop"), nullptr);
  EXPECT_EQ(engine.FindComponent<Marker>(), nullptr);

  GameObject& copy = engine.Instantiate(*templ);
  EXPECT_FALSE(copy.isTemplate());
  EXPECT_EQ(copy.name(), "Cone");
  EXPECT_EQ(copy.tag(), "Prop");
  EXPECT_EQ(copy.layer(), 3);
  EXPECT_EQ(copy.transform().position(), Vec3(1, 2, 3));
  ASSERT_EQ(copy.transform().childCount(), 2u);
  GameObject& tip = copy.transform().GetChild(0)->gameObject();
  EXPECT_FALSE(tip.isTemplate());
  EXPECT_FALSE(tip.activeSelf());
  // The tip's local offset (0, 1, 0) is added to the root's (1, 2, 3), so the copy's child hangs
  // under the copy.
  EXPECT_EQ(tip.transform().position(), Vec3(1, 3, 3));
  auto* m = copy.GetComponent<Marker>();
  auto* tm = tip.GetComponent<Marker>();
  ASSERT_TRUE(m && tm);
  EXPECT_NE(m, templ->GetComponent<Marker>());
  EXPECT_EQ(m->value, 7);
  EXPECT_EQ(tm->value, 8);
  // Creation ran after the whole copy existed; only active parts were enabled.
  EXPECT_EQ(m->creates, 1);
  EXPECT_TRUE(tm->sawSibling);
  EXPECT_EQ(m->enables, 1);
  // The tip was copied with its own flag off, so it is created but not enabled.
  EXPECT_EQ(tm->enables, 0);
  EXPECT_EQ(engine.Find("Cone"), &copy);
  EXPECT_EQ(engine.Find("tip"), nullptr);  // inactive
  EXPECT_EQ(engine.FindWithTag("Prop"), &copy);

  // Changing the copy leaves the template alone.
  copy.transform().GetChild(0)->SetLocalPosition({5, 5, 5});
  m->value = 99;
  EXPECT_EQ(templ->transform().GetChild(0)->localPosition(), Vec3(0, 1, 0));
  EXPECT_EQ(templ->GetComponent<Marker>()->value, 7);

  // The given pose replaces the template's (1, 2, 3). A quarter turn about Y takes forward from +Z
  // to +X, hence the 1 in x.
  GameObject& placed = engine.Instantiate(*templ, Vec3(0, 0, 50), QuatEuler(0, 90, 0));
  EXPECT_NEAR(placed.transform().position().z, 50.0f, 1e-5f);
  EXPECT_NEAR(placed.transform().forward().x, 1.0f, 1e-5f);
  // Two copies are found; the template carries the same tag but is not counted.
  EXPECT_EQ(engine.FindAllWithTag("Prop").size(), 2u);
}

TEST(EngineObjects, TransformHierarchyKeepsWorldPoseOnReparent) {
  Engine engine;
  GameObject& a = engine.CreateObject("a");
  GameObject& b = engine.CreateObject("b");
  a.transform().SetPosition({10, 0, 0});
  a.transform().SetRotation(QuatEuler(0, 90, 0));
  a.transform().SetLocalScale({2, 2, 2});
  b.transform().SetPosition({10, 0, 4});
  // The second argument asks for the world pose to be kept, so the local values are worked out
  // again. The offset from the parent is (0, 0, 4); undoing the 90 degree turn gives (-4, 0, 0),
  // and dividing by the scale of 2 gives (-2, 0, 0). The local scale becomes 0.5 for the same
  // reason.
  b.transform().SetParent(&a.transform(), true);
  EXPECT_NEAR(glm::length(b.transform().position() - Vec3(10, 0, 4)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(b.transform().localPosition() - Vec3(-2, 0, 0)), 0.0f, 1e-5f);
  a.transform().SetPosition({0, 0, 0});  // children follow their parent
  EXPECT_NEAR(glm::length(b.transform().position() - Vec3(0, 0, 4)), 0.0f, 1e-5f);
  EXPECT_EQ(a.transform().Find("b"), &b.transform());
  EXPECT_EQ(b.transform().lossyScale(), Vec3(1, 1, 1));  // world scale kept too
  EXPECT_EQ(b.transform().localScale(), Vec3(0.5f, 0.5f, 0.5f));
  // A cycle is refused.
  a.transform().SetParent(&b.transform());
  EXPECT_EQ(a.transform().parent(), nullptr);
}

TEST(EngineObjects, RootPositionReadsTheSameBitsAsItsWorldMatrix) {
  // Races replay bit for bit, so the shortcut for roots must agree with the full matrix exactly, -0 included.
  Engine engine;
  GameObject& root = engine.CreateObject("root");
  GameObject& child = engine.CreateObject("child", &root);
  child.transform().SetLocalPosition({0, 0, 1});
  struct Case {
    Vec3 position, euler, scale;
  };
  // Chosen to upset a matrix that does more than copy the position: negative zeros, 3e-39, which
  // is too small for a normal float, mirrored axes, and scales of zero.
  const Case cases[] = {
      {{-0.0f, 0, -300}, {0, 0, 0}, {1, 1, 1}},          {{1.5625f, -0.0f, 1234.567f}, {0, 137, 0}, {1, 1, 1}},
      {{-4.6875f, 1, 0.1f}, {10, 200, -30}, {2, -1, 0.5f}}, {{3e-39f, -7, -0.0f}, {90, 0, 0}, {-1, 0, 1}},
      {{-123.25f, 0, 6120.28f}, {0, 0, -12.5f}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Transform& t = root.transform();
    t.SetLocalPosition(c.position);
    t.SetLocalRotation(QuatEuler(c.euler));
    t.SetLocalScale(c.scale);
    const Vec3 fast = t.position();  // read before the matrix is built
    // The fourth column of a glm matrix holds the translation.
    const Vec3 full(t.localToWorldMatrix()[3]);
    // Compares bytes because == treats -0 and 0 as equal and would let a lost sign through.
    EXPECT_EQ(std::memcmp(&fast, &full, sizeof fast), 0) << c.position.x << "," << c.position.y << "," << c.position.z;
    const Vec3 again = t.position();  // and after
    EXPECT_EQ(std::memcmp(&again, &full, sizeof again), 0);
  }
  // Reading a root's position leaves its children to follow its later moves.
  root.transform().SetLocalScale({1, 1, 1});
  root.transform().SetLocalRotation(QuatIdentity());
  root.transform().SetPosition({5, 0, 0});
  (void)root.transform().position();
  EXPECT_EQ(child.transform().position(), Vec3(5, 0, 1));
  root.transform().SetPosition({7, 0, 0});
  (void)root.transform().position();
  // If reading the root's position marked its matrix as up to date without rebuilding it, the
  // child would still be at (5, 0, 1).
  EXPECT_EQ(child.transform().position(), Vec3(7, 0, 1));
}

// A manager with one live instance.
class Director : public ComponentOf<Director>, public SingleInstance<Director> {
 public:
  bool claimed = false;
  void OnCreate() override { claimed = ClaimInstance(this); }
  // Runs for a refused duplicate as well, so releasing must leave the slot alone unless this
  // object holds it.
  void OnDestroyed() override { ReleaseInstance(this); }
};

TEST(EngineObjects, SingleInstanceKeepsTheFirstAndDropsDuplicates) {
  {
    Engine engine;
    GameObject& first = engine.CreateObject("first");
    auto& d1 = first.AddComponent<Director>();
    GameObject& second = engine.CreateObject("second");
    // The failed claim is what removes this object; the test never destroys it. The reference must
    // not be used after the Step below.
    auto& d2 = second.AddComponent<Director>();
    EXPECT_TRUE(d1.claimed);
    EXPECT_FALSE(d2.claimed);
    EXPECT_EQ(Director::Instance(), &d1);
    EXPECT_EQ(engine.Find("second"), nullptr);  // going at the end of the frame
    engine.Step(0.01f);
    EXPECT_EQ(engine.objects().size(), 1u);
    // The duplicate has now gone through its own OnDestroyed, and the first instance is still
    // registered.
    EXPECT_EQ(Director::Instance(), &d1);
    engine.Destroy(first);
    engine.Step(0.01f);
    EXPECT_EQ(Director::Instance(), nullptr);
    // Once the holder is destroyed the slot is free, and a newcomer can claim it.
    engine.CreateObject("third").AddComponent<Director>();
    EXPECT_NE(Director::Instance(), nullptr);
  }
  // The engine going away releases the instance too.
  EXPECT_EQ(Director::Instance(), nullptr);
}

}  // namespace
}  // namespace kestrio
