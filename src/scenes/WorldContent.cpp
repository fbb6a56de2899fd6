#include "scenes/WorldContent.h"

#include "platform/Engine.h"

namespace kestrio {

void BuildRoadWorld(Engine& /*engine*/, bool /*endless*/) {}

}  // namespace kestrio
