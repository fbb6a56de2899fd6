#pragma once
// The local analytics service: events with named parameters, a user id and
// user properties, appended to an SQLite event log of its own in the data
// folder (analytics.db). Nothing leaves the machine.
//
// One writer: the service's own thread opens the log (the availability
// check), then writes what the game hands over, so the game's thread never
// waits on the disk. The check's answer is delivered from the service's
// frame, on the main thread. Until collection has been switched on or off,
// events wait in memory; switched off, nothing is kept.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Engine.h"

namespace kestrio {

enum class AnalyticsStatus : uint8_t {
  Available,
  UnavailableNoStorage,    // the log could not be opened or written
  UnavailablePending,      // the check has not answered yet
};
const char* AnalyticsStatusName(AnalyticsStatus status);

// A parameter's value is a 64-bit integer or a text.
struct AnalyticsParameter {
  AnalyticsParameter(std::string_view n, int64_t v) : name(n), number(v), isText(false) {}
  AnalyticsParameter(std::string_view n, std::string_view v) : name(n), text(v), isText(true) {}
  AnalyticsParameter(std::string_view n, const char* v) : name(n), text(v), isText(true) {}
  std::string name;
  int64_t number = 0;
  std::string text;
  bool isText;
};

// One row of the event log.
struct AnalyticsRecord {
  std::string time;        // UTC, "2026-12-24T10:00:00.123Z"
  std::string name;
  std::string parameters;  // JSON object, {} for none
};

class AnalyticsService : public ComponentOf<AnalyticsService> {
 public:
  // The service's own names for its standard event, parameters and property.
  static constexpr const char* kEventLevelStart = "level_start";
  static constexpr const char* kParameterLevel = "level";
  static constexpr const char* kParameterLevelName = "level_name";
  static constexpr const char* kUserPropertySignUpMethod = "sign_up_method";
  static constexpr const char* kFileName = "analytics.db";
  static constexpr std::size_t kMaxWaiting = 256;  // events kept while collection is undecided

  // Empty: the data folder's analytics.db; without a data folder the log is in memory.
  std::string databasePath;

  AnalyticsService();
  AnalyticsService(const AnalyticsService&);
  ~AnalyticsService() override;

  // Opens the log on the service's thread; `done` runs on the main thread in a later frame.
  void CheckAndFixDependenciesAsync(std::function<void(AnalyticsStatus)> done);
  void SetAnalyticsCollectionEnabled(bool on);
  void SetUserProperty(std::string_view name, std::string_view value);
  void SetUserId(std::string_view id);
  void LogEvent(std::string_view name);
  void LogEvent(std::string_view name, std::initializer_list<AnalyticsParameter> parameters);

  // Blocks until the check has answered and delivers the answer now (at quit,
  // so events handed over before the answer are not lost).
  void WaitForAnswer() { Deliver(true); }
  bool collecting() const { return collection_ == Collection::On; }
  AnalyticsStatus status() const;
  // Waits for the check's answer (delivering it here if no frame has yet) and
  // until everything handed over is written, then reads the log (tools and tests).
  std::vector<AnalyticsRecord> Events();
  std::string UserValue(std::string_view key);  // user id under "user_id", else the property

  void OnFrame() override;
  void OnDestroyed() override;

  // What the writer is handed: an event row or a user value.
  struct Op {
    bool event = true;
    std::string name;
    std::string value;  // parameters as JSON, or the user value
    std::string time;
  };
  struct Writer;

 private:
  enum class Collection : uint8_t { Undecided, On, Off };
  void Hand(Op op);
  void Deliver(bool wait);

  Collection collection_ = Collection::Undecided;
  std::vector<Op> waiting_;  // held while collection is undecided
  std::function<void(AnalyticsStatus)> done_;
  bool answered_ = false;
  std::shared_ptr<Writer> writer_;
};

// The rows of an event log file, oldest first (empty when it cannot be read).
std::vector<AnalyticsRecord> ReadAnalyticsLog(const std::string& path);

}  // namespace kestrio
