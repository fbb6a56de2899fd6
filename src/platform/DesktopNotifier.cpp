/*
 * Queues calls to the notification service and runs them one at a time on a detached worker
 * thread. The public functions wrap their arguments in a closure and push it; the closure then
 * does the libnotify work, or calls the test service if one is set. The maps from the caller's id
 * to what is on screen are touched inside these closures, while the queue and the busy flag are
 * shared between threads under the worker's mutex. Finish and SetServiceForTests wait for the
 * queue to drain.
 */
#include "platform/DesktopNotifier.h"

#include <libnotify/notify.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/Log.h"

namespace kestrio::desktop {

namespace {

// The desktop thread and its queue. Never destroyed: a call the service never
// answers keeps its thread to the end of the process.
struct Worker {
  // Guards queue and busy. The two maps need no lock while just the worker's closures use them;
  // SetServiceForTests clears one, but with the worker idle and this mutex held.
  std::mutex mutex;
  std::condition_variable wake, idle;
  std::deque<std::function<void()>> queue;
  bool busy = false;
  std::map<int, NotifyNotification*> shown;  // desktop thread only
  std::map<int, uint32_t> testShown;         // the same for a test's stand-in
  TestService* test = nullptr;               // set while the queue is empty

  Worker() {
    std::thread([this] { Run(); }).detach();
  }

  void Run() {
    for (;;) {
      std::function<void()> call;
      {
        std::unique_lock<std::mutex> lock(mutex);
        // Cleared under the lock, so a waiter that sees an empty queue and no busy flag knows the
        // last call has returned, not merely been taken off the queue.
        busy = false;
        idle.notify_all();
        wake.wait(lock, [this] { return !queue.empty(); });
        call = std::move(queue.front());
        queue.pop_front();
        busy = true;
      }
      // Runs with the mutex released, so Push never waits for a slow service.
      call();
    }
  }

  void Push(std::function<void()> call) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      queue.push_back(std::move(call));
    }
    wake.notify_one();
  }
};

// With start false this returns null if nothing was ever asked, which lets Finish return without
// starting a thread.
Worker* TheWorker(bool start = true) {
  static std::mutex made;
  static Worker* worker = nullptr;
  std::lock_guard<std::mutex> lock(made);
  if (!worker && start) worker = new Worker;
  return worker;
}

bool Ready() {
  static const bool ready = notify_init("Kestrio");
  return ready;
}

void CloseNow(Worker& w, int id) {
  if (w.test) {
    auto it = w.testShown.find(id);
    if (it == w.testShown.end()) return;
    if (w.test->close) w.test->close(it->second);
    w.testShown.erase(it);
    return;
  }
  auto it = w.shown.find(id);
  if (it == w.shown.end()) return;
  notify_notification_close(it->second, nullptr);
  g_object_unref(it->second);
  w.shown.erase(it);
}

}  // namespace

void Show(int id, const std::string& title, const std::string& text, const std::string& iconPath,
          const std::string& imagePath, std::function<void(uint32_t)> shown) {
  Worker* w = TheWorker();
  w->Push([w, id, title, text, iconPath, imagePath, shown = std::move(shown)] {
    uint32_t serviceId = 0;
    if (w->test) {
      serviceId = w->test->show ? w->test->show(title, text) : 0;
      if (serviceId) {
        // The earlier notification under this id is closed after its replacement got a service id,
        // so a failed show leaves the old one up.
        CloseNow(*w, id);
        w->testShown[id] = serviceId;
      }
      if (shown) shown(serviceId);
      return;
    }
    NotifyNotification* n = Ready() ? notify_notification_new(title.c_str(), text.c_str(),
                                                               iconPath.empty() ? nullptr : iconPath.c_str())
                                    : nullptr;
    if (n) {
      if (!imagePath.empty()) notify_notification_set_hint(n, "image-path", g_variant_new_string(imagePath.c_str()));
      // Names the game's desktop entry, so the desktop shows the reminder under the game's launcher and icon.
      notify_notification_set_hint(n, "desktop-entry", g_variant_new_string(KESTRIO_APP_ID));
      notify_notification_set_urgency(n, NOTIFY_URGENCY_NORMAL);
      GError* error = nullptr;
      if (notify_notification_show(n, &error)) {
        gint given = 0;
        // The service assigns the id during the show call, so it can be read after that succeeds
        // and not before.
        g_object_get(n, "id", &given, nullptr);
        serviceId = static_cast<uint32_t>(given);
        CloseNow(*w, id);
        // The map takes over the reference from notify_notification_new; CloseNow releases it. The
        // failure branch below has no owner to pass it to and unrefs at once.
        w->shown[id] = n;
      } else {
        log::Warn(std::string("desktop notifications: ") + (error ? error->message : "no service answered"));
        if (error) g_error_free(error);
        g_object_unref(n);
      }
    }
    if (shown) shown(serviceId);
  });
}

void Close(int id) {
  Worker* w = TheWorker();
  w->Push([w, id] { CloseNow(*w, id); });
}

void CloseAll() {
  Worker* w = TheWorker();
  w->Push([w] {
    while (!w->shown.empty()) CloseNow(*w, w->shown.begin()->first);
    while (!w->testShown.empty()) CloseNow(*w, w->testShown.begin()->first);
  });
}

void CloseByServiceId(uint32_t serviceId) {
  // Zero is what Show reports when no service answered, so there is nothing to withdraw.
  if (serviceId == 0) return;
  Worker* w = TheWorker();
  w->Push([w, serviceId] {
    if (w->test) {
      if (w->test->close) w->test->close(serviceId);
      return;
    }
    if (!Ready()) return;
    // A stand-in carrying the old id: closing it asks the service to withdraw that one.
    NotifyNotification* n = notify_notification_new("", nullptr, nullptr);
    if (!n) return;
    g_object_set(n, "id", static_cast<gint>(serviceId), nullptr);
    notify_notification_close(n, nullptr);
    g_object_unref(n);
  });
}

void Finish(int ms) {
  Worker* w = TheWorker(false);
  if (!w) return;
  std::unique_lock<std::mutex> lock(w->mutex);
  // The wait releases the mutex, so the worker can go on draining. On timeout the result is
  // ignored and the caller carries on.
  w->idle.wait_for(lock, std::chrono::milliseconds(ms), [w] { return w->queue.empty() && !w->busy; });
}

void SetServiceForTests(TestService* service) {
  Worker* w = TheWorker();
  std::unique_lock<std::mutex> lock(w->mutex);
  // Waits without a time limit, then keeps the lock while swapping, so no closure can see the
  // service change halfway through.
  w->idle.wait(lock, [w] { return w->queue.empty() && !w->busy; });
  w->test = service;
  w->testShown.clear();
}

}  // namespace kestrio::desktop
