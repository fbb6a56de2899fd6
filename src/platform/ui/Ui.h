#pragma once
// The interface toolkit in one include.
//
// Widgets are components on game objects, each object carrying a UiRect;
// trees hang under a UiCanvas (CreateUiCanvas / CreateUiObject build them).
// The app drives it every frame:
//   1. window size -> engine.device().screenWidth / screenHeight (same units as pointer positions);
//   2. pointer events -> UiEventSystem::PointerDown / PointerMove / PointerUp (handlers run at once);
//   3. engine.Step(dt): components, tweens and scroll inertia run;
//   4. after the 3D scene: UiRenderer::Draw(engine, drawableWidth, drawableHeight).
// Headless runs skip step 4; layout and touches behave the same.
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiFont.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiToggle.h"
#include "platform/ui/UiTween.h"
