/*
 * Advances the shared gear model and needle once per frame with this dial's sweep.
 */
#include "presentation/RPM1.h"

namespace kestrio {

void RPM1::OnFrame() { Step(kSweep, engine().time().deltaTime); }

}  // namespace kestrio
