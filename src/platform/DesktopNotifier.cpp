#include "platform/DesktopNotifier.h"

#include <libnotify/notify.h>

#include <map>

#include "platform/Log.h"

namespace kestrio::desktop {

namespace {
std::map<int, NotifyNotification*>& Shown() {
  static std::map<int, NotifyNotification*> shown;
  return shown;
}
bool Ready() {
  static const bool ready = notify_init("Kestrio");
  return ready;
}
}  // namespace

bool Show(int id, const std::string& title, const std::string& text, const std::string& iconPath,
          const std::string& imagePath) {
  if (!Ready()) return false;
  NotifyNotification* n = notify_notification_new(title.c_str(), text.c_str(), iconPath.empty() ? nullptr : iconPath.c_str());
  if (!n) return false;
  if (!imagePath.empty()) notify_notification_set_hint(n, "image-path", g_variant_new_string(imagePath.c_str()));
  // Names the game's desktop entry, so the desktop shows the reminder under the game's launcher and icon.
  notify_notification_set_hint(n, "desktop-entry", g_variant_new_string(KESTRIO_APP_ID));
  notify_notification_set_urgency(n, NOTIFY_URGENCY_NORMAL);
  GError* error = nullptr;
  if (!notify_notification_show(n, &error)) {
    log::Warn(std::string("desktop notifications: ") + (error ? error->message : "no service answered"));
    if (error) g_error_free(error);
    g_object_unref(n);
    return false;
  }
  Close(id);
  Shown()[id] = n;
  return true;
}

void Close(int id) {
  auto& shown = Shown();
  auto it = shown.find(id);
  if (it == shown.end()) return;
  notify_notification_close(it->second, nullptr);
  g_object_unref(it->second);
  shown.erase(it);
}

void CloseAll() {
  auto& shown = Shown();
  while (!shown.empty()) Close(shown.begin()->first);
}

}  // namespace kestrio::desktop
