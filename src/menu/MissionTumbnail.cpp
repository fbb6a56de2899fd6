/*
 * Binds the thumbnail's widgets by name on creation and takes the button from its own object.
 */
#include "menu/MissionTumbnail.h"

#include "platform/ui/UiBind.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace kestrio {

void MissionTumbnail::BindChildren() {
  UiBindWidgets(gameObject(), *this);
  btn = gameObject().GetComponent<UiButton>();
}

}  // namespace kestrio
