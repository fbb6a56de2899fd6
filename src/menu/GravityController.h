#pragma once
// A marker the menu's layout puts on objects; it has no fields and does nothing.
#include "platform/Engine.h"

namespace kestrio {

class GravityController : public ComponentOf<GravityController> {};

}  // namespace kestrio
