/*
 * Runs the shared rev-counter step every frame, passing this dial's own sweep.
 */
#include "presentation/RPM3.h"

namespace kestrio {

void RPM3::OnFrame() { Step(kSweep, engine().time().deltaTime); }

}  // namespace kestrio
