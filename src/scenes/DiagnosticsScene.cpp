/*
 * Builds a panel whose buttons drive one ActiveselfTest component. The layout is loaded first, its
 * widgets are bound to the component by name, and the click listeners come last. If the layout
 * fails to load, the component and the overlay are still created, only without widgets.
 */
#include "scenes/DiagnosticsScene.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/UiBind.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiText.h"
#include "diagnostics/ActiveselfTest.h"
#include "diagnostics/DiagnosticsOverlay.h"

namespace kestrio {

void BuildDiagnosticsScene(Engine& engine) {
  GameObject& object = engine.CreateObject("ActiveselfTest");
  ActiveselfTest& test = object.AddComponent<ActiveselfTest>();
  UiLayout layout = BuildUiLayout(engine, "shell/diagnostics.json", &object);
  if (layout) {
    for (const std::string& missing : UiBindWidgets(*layout.root, test))
      log::Warn("shell/diagnostics.json has no widget " + missing);
    UiNameIndex index(*layout.root);
    test.GOA = index.Find("GOA");
    test.GOB = index.Find("GOB");
    test.GOC = index.Find("GOC");
    ActiveselfTest* t = &test;
    if (auto* a = index.Get<UiButton>("ButtonA")) a->onClick.Add([t] { t->A(); });
    if (auto* b = index.Get<UiButton>("ButtonB")) b->onClick.Add([t] { t->B(); });
    if (auto* c = index.Get<UiButton>("ButtonC")) c->onClick.Add([t] { t->C(); });
    GameObject* parent = index.Find("GOAParent");
    // The listener keeps the raw parent pointer and dereferences it on each click, so it is added
    // only when both the button and the parent were found.
    if (auto* p = index.Get<UiButton>("ButtonParent"); p && parent)
      p->onClick.Add([parent] { parent->SetActive(!parent->activeSelf()); });
  }
  EnsureDiagnosticsOverlay(engine, true);
}

void RegisterDiagnosticsScene(Engine& engine) { engine.RegisterScene(kDiagnosticsScene, BuildDiagnosticsScene); }

}  // namespace kestrio
