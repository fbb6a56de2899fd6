// Scene switching: what survives, when creation callbacks run, and the held async load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace kestrio {
namespace {

// Checks scene changes by logging lifecycle callbacks in this global list and comparing their
// exact order. The fixture registers two scenes whose builders create objects carrying a Probe,
// and each Probe appends its id and the callback name. Loading only files a request; the switch
// happens at the end of the next Step, so tests request, step and then look. The list outlives a
// single test, so SetUp clears it.
std::vector<std::string> gCalls;

class Probe : public ComponentOf<Probe> {
 public:
  std::string id;
  explicit Probe(std::string n = "") : id(std::move(n)) {}
  bool otherExistedAtCreate = false;
  void OnCreate() override {
    gCalls.push_back(id + ":Create");
    // Looks up the other object of scene One during creation, which shows whether the whole scene
    // is built before the first OnCreate runs.
    otherExistedAtCreate = engine().Find(id == "a" ? "B" : "A") != nullptr;
  }
  void OnEnabled() override { gCalls.push_back(id + ":Enabled"); }
  void OnFirstEnable() override { gCalls.push_back(id + ":FirstEnable"); }
  void OnDestroyed() override { gCalls.push_back(id + ":Destroyed"); }
};

class EngineScenes : public ::testing::Test {
 protected:
  void SetUp() override {
    log::SetStderr(false);
    gCalls.clear();
    engine.RegisterScene("One", [](Engine& e) {
      e.CreateObject("A").AddComponent<Probe>("a");
      e.CreateObject("B").AddComponent<Probe>("b");
    });
    engine.RegisterScene("Two", [](Engine& e) { e.CreateObject("C").AddComponent<Probe>("c"); });
  }
  Engine engine;
};

TEST_F(EngineScenes, SceneBuildRunsAllCreationsBeforeEnables) {
  engine.LoadScene("One");
  EXPECT_TRUE(gCalls.empty());  // takes effect at the end of the frame
  engine.Step(0.01f);
  EXPECT_EQ(engine.activeScene(), "One");
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a:Create", "b:Create", "a:Enabled", "b:Enabled"}));
  // Both objects existed when either was created.
  EXPECT_TRUE(engine.Find("A")->GetComponent<Probe>()->otherExistedAtCreate);
  gCalls.clear();
  engine.Step(0.01f);
  // FirstEnable waits for the frame after the build, because the scene appeared only at the end of
  // the previous one.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a:FirstEnable", "b:FirstEnable"}));
}

TEST_F(EngineScenes, LoadReplacesEverythingNotKept) {
  GameObject& keeper = engine.CreateObject("Keeper");
  keeper.AddComponent<Probe>("k");
  keeper.KeepAcrossScenes();
  // Never marked itself: it survives because its parent is kept.
  GameObject& keptChild = engine.CreateObject("KeptChild", &keeper);
  engine.LoadScene("One");
  engine.Step(0.01f);
  // Drops the entries of the keeper and of building scene One, leaving only what the switch to Two
  // causes.
  gCalls.clear();
  engine.LoadScene("Two");
  engine.Step(0.01f);
  // The old scene still has its frame, then goes before the new one is built.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a:FirstEnable", "b:FirstEnable", "a:Destroyed", "b:Destroyed",
                                              "c:Create", "c:Enabled"}));
  EXPECT_EQ(engine.Find("A"), nullptr);
  // Comparing addresses shows that it is the same object, not a rebuilt one. The missing k entries
  // above show that it got no callbacks during the switch.
  EXPECT_EQ(engine.Find("Keeper"), &keeper);
  EXPECT_EQ(engine.Find("KeptChild"), &keptChild);
  EXPECT_NE(engine.Find("C"), nullptr);
}

TEST_F(EngineScenes, UnknownSceneLogsAndChangesNothing) {
  log::CaptureForTests(true);
  engine.LoadScene("One");
  engine.Step(0.01f);
  engine.LoadScene("Nowhere");
  SceneLoad& load = engine.LoadSceneAsync("Nowhere");
  for (int i = 0; i < 5; ++i) engine.Step(0.01f);
  // A failed load never reports completion, so code waiting on isDone alone would wait forever.
  EXPECT_FALSE(load.isDone);
  EXPECT_EQ(engine.activeScene(), "One");
  EXPECT_NE(engine.Find("A"), nullptr);
  std::string logged = log::TakeCaptured();
  // Capture is global, so it is switched off again before other tests run.
  log::CaptureForTests(false);
  EXPECT_NE(logged.find("[error] unknown scene: Nowhere"), std::string::npos);
}

TEST_F(EngineScenes, AsyncLoadHoldsAtNinetyPercentUntilAllowed) {
  SceneLoad& load = engine.LoadSceneAsync("One");
  // Has to be set before the next Step, since the scene would otherwise be activated at the end of
  // that frame.
  load.allowSceneActivation = false;
  EXPECT_FLOAT_EQ(load.progress, 0.0f);
  std::vector<float> progress;
  for (int i = 0; i < 6; ++i) {
    engine.Step(0.01f);
    progress.push_back(load.progress);
  }
  // Nothing loads in the background: ready at the end of the frame that asked, then held.
  for (float p : progress) EXPECT_FLOAT_EQ(p, 0.9f);
  EXPECT_FALSE(load.isDone);
  EXPECT_EQ(engine.Find("A"), nullptr);
  // A held load still counts as loading, even though nothing more happens until it is released.
  EXPECT_TRUE(engine.isLoadingScene());

  load.allowSceneActivation = true;
  // One frame after the release is enough: the scene is built and progress jumps from 0.9 to 1.
  engine.Step(0.01f);
  EXPECT_TRUE(load.isDone);
  EXPECT_FLOAT_EQ(load.progress, 1.0f);
  EXPECT_EQ(engine.activeScene(), "One");
  EXPECT_NE(engine.Find("A"), nullptr);
  EXPECT_FALSE(engine.isLoadingScene());

  // The finished operation stays readable while another load runs.
  SceneLoad& next = engine.LoadSceneAsync("Two");
  engine.Step(0.01f);
  EXPECT_TRUE(load.isDone);
  // The second load gets its own object, so the reference to the first keeps its finished state.
  EXPECT_NE(&next, &load);
}

}  // namespace
}  // namespace kestrio
