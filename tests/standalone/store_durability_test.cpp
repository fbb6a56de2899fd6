// A killed process keeps every change saved before Save() returned. The
// children here die by SIGKILL, so nothing of theirs runs at exit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/KeyValueStore.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

void ExpectKilled(pid_t pid) {
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << status;
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST(StoreDurability, SavedValueSurvivesAKillAndUnsavedOneDoesNot) {
  test::TempDir dir;
  const std::string path = dir.File("store.db");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto store = KeyValueStore::Open(path);
    store->SetString("save", "{\n  \"level\": 4\n}");
    store->SetInt("privacy_policy_status", 1);
    store->Save();
    store->SetString("unsaved", "lost");
    store->SetInt("privacy_policy_status", 0);
    raise(SIGKILL);
    _exit(0);  // not reached
  }
  ExpectKilled(pid);

  EXPECT_TRUE(std::filesystem::exists(path + "-wal"));  // the kill left the log unfolded
  auto store = KeyValueStore::Open(path);
  EXPECT_TRUE(store->movedAsidePath().empty());
  EXPECT_EQ(store->GetString("save"), "{\n  \"level\": 4\n}");
  EXPECT_EQ(store->GetInt("privacy_policy_status"), 1);
  EXPECT_FALSE(store->HasKey("unsaved"));
}

TEST(StoreDurability, KillDuringSavesLeavesTheLastReportedSaveWhole) {
  test::TempDir dir;
  const std::string path = dir.File("store.db");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    auto store = KeyValueStore::Open(path);
    for (int n = 1;; ++n) {
      // Two keys changed in one save: a reopen must never see one without the other.
      store->SetInt("a", n);
      store->SetString("b", std::string(static_cast<std::size_t>(100 + n % 900), 'x') + std::to_string(n));
      store->Save();
      if (write(fds[1], &n, sizeof n) != sizeof n) _exit(1);
    }
  }
  close(fds[1]);
  int last = 0;
  for (int i = 0; i < 200; ++i) ASSERT_EQ(read(fds[0], &last, sizeof last), static_cast<ssize_t>(sizeof last));
  kill(pid, SIGKILL);
  ExpectKilled(pid);
  close(fds[0]);

  auto store = KeyValueStore::Open(path);
  EXPECT_TRUE(store->movedAsidePath().empty());
  int a = store->GetInt("a", -1);
  EXPECT_GE(a, last);
  EXPECT_EQ(store->GetString("b"), std::string(static_cast<std::size_t>(100 + a % 900), 'x') + std::to_string(a));
}

}  // namespace
}  // namespace kestrio
