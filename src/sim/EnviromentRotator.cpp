/*
 * Shows a scenery piece unturned or turned by 180 degrees, with its first two children's layers
 * swapped to match. The draw is made on disabling, so enabling only applies it again.
 */
#include "sim/EnviromentRotator.h"

#include "platform/Math.h"

namespace kestrio {

void EnviromentRotator::OnDisabled() {
  _random = engine().random().RangeInt(0, 100);
  Apply();
}

void EnviromentRotator::OnEnabled() { Apply(); }

void EnviromentRotator::Apply() {
  Transform& t = transform();
  const bool plain = _random <= 50;
  t.SetLocalRotation(plain ? QuatIdentity() : QuatEuler(0, 180, 0));
  if (t.childCount() > 0) t.GetChild(0)->gameObject().SetLayer(plain ? 9 : 8);
  if (t.childCount() > 1) t.GetChild(1)->gameObject().SetLayer(plain ? 8 : 9);
}

}  // namespace kestrio
