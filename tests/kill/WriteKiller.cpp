// Preloaded into the game by the kill test: counts the writes, syncs and
// renames that touch the save's files (kestrio.db and everything beside it
// named after it) and, when asked, kills the process with SIGKILL just
// before or just after one of them.
//
//   KESTRIO_KILL_AT=N        the Nth such call (1-based)
//   KESTRIO_KILL_BEFORE=1    before it is made (else after)
//   KESTRIO_COUNT_TO=FILE    at exit, write how many there were
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<long> calls{0};
long killAt = 0;
bool before = false;

struct Setup {
  Setup() {
    if (const char* at = getenv("KESTRIO_KILL_AT")) killAt = atol(at);
    before = getenv("KESTRIO_KILL_BEFORE") != nullptr;
  }
  ~Setup() {
    if (const char* to = getenv("KESTRIO_COUNT_TO"))
      if (FILE* f = fopen(to, "w")) {
        fprintf(f, "%ld\n", calls.load());
        fclose(f);
      }
  }
} setup;

bool SavePath(const char* path) { return path && strstr(path, "kestrio.db") != nullptr; }

bool SaveFd(int fd) {
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  return SavePath(path);
}

// Around one counted call: the kill comes before or after it.
template <class F>
auto Around(bool counted, F call) {
  const long n = counted ? ++calls : 0;
  if (counted && before && n == killAt) kill(getpid(), SIGKILL);
  auto result = call();
  if (counted && !before && n == killAt) kill(getpid(), SIGKILL);
  return result;
}

template <class T>
T Next(const char* name) {
  return reinterpret_cast<T>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t n) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  return Around(fd > 2 && SaveFd(fd), [&] { return real(fd, buf, n); });
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  return Around(SaveFd(fd), [&] { return real(fd, buf, n, at); });
}

int fdatasync(int fd) {
  static auto real = Next<int (*)(int)>("fdatasync");
  return Around(SaveFd(fd), [&] { return real(fd); });
}

int fsync(int fd) {
  static auto real = Next<int (*)(int)>("fsync");
  return Around(SaveFd(fd), [&] { return real(fd); });
}

int rename(const char* from, const char* to) {
  static auto real = Next<int (*)(const char*, const char*)>("rename");
  return Around(SavePath(from) || SavePath(to), [&] { return real(from, to); });
}

}  // extern "C"
