// Object lifecycle and the order of one frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace kestrio {
namespace {

std::vector<std::string>* gJournal = nullptr;

// Writes every callback it gets into the shared journal as "name:Callback".
class Recorder : public ComponentOf<Recorder> {
 public:
  std::string tagName = "r";
  void Note(const char* what) {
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
};

class EngineLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    log::SetStderr(false);
    gJournal = &journal;
  }
  void TearDown() override { gJournal = nullptr; }
  Recorder& Add(GameObject& o, const std::string& name) {
    auto& r = o.AddComponent<Recorder>();
    r.tagName = name;
    return r;
  }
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
  auto routine = [](std::vector<std::string>* j) -> Routine {
    for (;;) {
      co_await WaitFrame{};
      j->push_back("routine");
    }
  };
  engine.Step(0.02f);  // first frame: first enable, one physics step, frame ...
  host.StartRoutine(routine(&journal));
  engine.tweens().Float(0, 1, 10, [this](float) { journal.push_back("tween"); });
  engine.SetDrawHook([this](Engine&) { journal.push_back("draw"); });
  journal.clear();
  engine.Step(0.02f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:Physics", "a:Frame", "routine", "tween", "a:AfterFrame", "draw"}));
}

TEST_F(EngineLifecycle, CreationEnableAndFirstEnableOnce) {
  Engine engine;
  GameObject& o = engine.CreateObject("o");
  auto& r = o.AddComponent<Recorder>();
  EXPECT_EQ(Take(), (std::vector<std::string>{"r:Create", "r:Enabled"}));
  engine.Step(0.01f);  // no physics step due yet
  EXPECT_EQ(Take(), (std::vector<std::string>{"r:FirstEnable", "r:Frame", "r:AfterFrame"}));
  engine.Step(0.005f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"r:Frame", "r:AfterFrame"}));
  r.SetEnabled(false);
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
  hidden.SetActive(false);
  Add(parent, "p");
  Add(child, "c");
  Add(hidden, "h");
  journal.clear();
  parent.SetActive(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"p:Disabled", "c:Disabled"}));
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  hidden.SetActive(true);  // parent still off: nothing changes in the hierarchy
  EXPECT_TRUE(Take().empty());
  parent.SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"p:Enabled", "c:Enabled", "h:Enabled"}));
  // Reparenting under an inactive object deactivates.
  GameObject& off = engine.CreateObject("off");
  off.SetActive(false);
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
    void OnFrame() override {
      if (victim) engine().Destroy(*victim);
      victim = nullptr;
    }
  };
  GameObject& k = engine.CreateObject("killer");
  k.AddComponent<Killer>().victim = &parent;
  engine.Step(0.001f);
  // Still updated in the frame of the call; gone at its end.
  EXPECT_EQ(Take(), (std::vector<std::string>{"p:Frame", "c:Frame", "p:AfterFrame", "c:AfterFrame", "p:Disabled",
                                              "c:Disabled", "p:Destroyed", "c:Destroyed"}));
  EXPECT_EQ(engine.Find("parent"), nullptr);
  EXPECT_EQ(engine.Find("child"), nullptr);
  EXPECT_EQ(engine.objects().size(), 1u);
  engine.Step(0.001f);
  EXPECT_TRUE(Take().empty());
}

TEST_F(EngineLifecycle, EngineTeardownRunsDestroyCallbacks) {
  {
    Engine engine;
    Add(engine.CreateObject("o"), "r");
    journal.clear();
  }
  EXPECT_EQ(Take(), (std::vector<std::string>{"r:Disabled", "r:Destroyed"}));
}

}  // namespace
}  // namespace kestrio
