// Reminders in the browser: its Notification API, only once the player has
// allowed it; otherwise the reminder is logged and the permission asked for
// the next time.
#include <emscripten.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/DesktopNotifier.h"
#include "platform/Log.h"

namespace kestrio::desktop {

void Show(int id, const std::string& title, const std::string& text, const std::string& /*iconPath*/,
          const std::string& /*imagePath*/, std::function<void(uint32_t serviceId)> shown) {
  const int given = EM_ASM_INT({
    if (!('Notification' in window)) return 0;
    if (Notification.permission === 'default') Notification.requestPermission().catch(() => {});
    if (Notification.permission !== 'granted') return 0;
    const note = new Notification(UTF8ToString($1), {body: UTF8ToString($2), tag: 'kestrio-' + $0, icon: 'icon-192.png'});
    (Module.kestrioNotes = Module.kestrioNotes || {})[$0] = note;
    return $0;
  }, id, title.c_str(), text.c_str());
  if (!given) log::Info("reminder (notifications not allowed): " + title + ": " + text);
  // The page's notifications go by the reminder's id; no other service to wait for.
  if (shown) shown(given > 0 ? static_cast<uint32_t>(given) : 0);
}

void Close(int id) {
  EM_ASM({
    const notes = Module.kestrioNotes || {};
    if (notes[$0]) notes[$0].close();
    delete notes[$0];
  }, id);
}

void CloseByServiceId(uint32_t serviceId) { Close(static_cast<int>(serviceId)); }

void Finish(int /*ms*/) {}

void CloseAll() {
  EM_ASM({
    for (const note of Object.values(Module.kestrioNotes || {})) note.close();
    Module.kestrioNotes = {};
  });
}

}  // namespace kestrio::desktop
