#include "menu/RivalsText.h"

#include "data/Rivals.h"
#include "platform/KeyValueStore.h"
#include "platform/ui/UiText.h"

namespace kestrio {

void ShowRivalsLines(KeyValueStore* store, UiText* records, UiText* daily) {
  if (!store) return;
  if (records) records->SetText(RecordLines(Rivals::LoadRecords(*store)));
  if (daily) daily->SetText(DailyLines(Rivals::LoadDaily(*store)));
}

}  // namespace kestrio
