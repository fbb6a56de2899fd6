#pragma once
// The desktop's notification service (the freedesktop interface, through
// libnotify). Kept apart so only this file sees its headers.
//
// Every call runs on a thread of its own, in order: a service that answers
// late or never holds that thread, never the game's frame.
#include <cstdint>
#include <functional>
#include <string>

namespace kestrio::desktop {

// Shows a notification under `id`. `shown` runs on the desktop thread with
// the id the desktop's service gave it (0 when none answered).
void Show(int id, const std::string& title, const std::string& text, const std::string& iconPath,
          const std::string& imagePath, std::function<void(uint32_t serviceId)> shown = {});
void Close(int id);
void CloseAll();
// Withdraws a notification an earlier run showed, by the service's own id.
void CloseByServiceId(uint32_t serviceId);
// At quit: waits up to `ms` for what was asked, then leaves a stuck call behind.
void Finish(int ms);

// Stands in for the desktop's service in tests (null: the real one). Both run
// on the desktop thread; show returns the service's id (0: no answer).
struct TestService {
  std::function<uint32_t(const std::string& title, const std::string& text)> show;
  std::function<void(uint32_t serviceId)> close;
};
void SetServiceForTests(TestService* service);

}  // namespace kestrio::desktop
