/*
 * Runs Xvfb as a child process and keeps its process id and display name between Start and Stop.
 * Start forks the server, reads the display number it reports through a pipe, then probes its Unix
 * socket before it changes DISPLAY. Once the child exists, failures go through Stop, which ends
 * and reaps it.
 */
#include "platform/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace kestrio {

namespace {

// Tries the PATH entries from left to right and returns the first match, or an empty string. With
// "/a::/b" the empty middle entry is skipped, so it does not stand for the current directory.
std::string FindProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    auto colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (dir.empty()) continue;
    std::string full = dir + "/" + name;
    if (access(full.c_str(), X_OK) == 0) return full;
  }
  return {};
}

// A completed connect is the test, because a socket file can exist with nobody listening. The
// zeroed address and the copy that stops one byte short keep sun_path null-terminated.
bool SocketAccepts(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

}  // namespace

bool VirtualDisplay::Available() { return !FindProgram("Xvfb").empty(); }

VirtualDisplay::~VirtualDisplay() { Stop(); }

bool VirtualDisplay::Start(int width, int height) {
  if (running()) return true;
  std::string program = FindProgram("Xvfb");
  if (program.empty()) {
    error_ = "Xvfb is not installed";
    return false;
  }
  // The server chooses a free display itself and writes its number to the pipe.
  int fds[2];
  if (pipe(fds) != 0) {
    error_ = "pipe failed";
    return false;
  }
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::string fdArg = std::to_string(fds[1]);
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    error_ = "fork failed";
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    setpgid(0, 0);  // signals sent to the test's group do not reach it twice
    execl(program.c_str(), "Xvfb", "-displayfd", fdArg.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
          "-noreset", static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  // The parent must drop its write end, or the read below would not see end of file when the
  // server exits.
  close(fds[1]);
  pid_ = pid;

  std::string number;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char buf[32];
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<std::size_t>(n));
      // The number may arrive in pieces, and only the newline shows that it is complete.
      if (number.find('\n') != std::string::npos) break;
    }
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is reaped here, so its id may be reused; -1 keeps Stop from signalling it.
      pid_ = -1;
      break;
    }
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
  if (pid_ < 0 || number.empty()) {
    error_ = "Xvfb did not start";
    Stop();
    return false;
  }
  display_ = ":" + number;
  std::string socketPath = "/tmp/.X11-unix/X" + number;
  while (std::chrono::steady_clock::now() < deadline && !SocketAccepts(socketPath)) usleep(20000);
  // The socket wait shares the 15-second deadline with the wait for the number.
  if (!SocketAccepts(socketPath)) {
    error_ = "Xvfb socket " + socketPath + " never accepted";
    Stop();
    return false;
  }
  if (const char* prev = std::getenv("DISPLAY")) {
    hadPreviousDisplay_ = true;
    previousDisplay_ = prev;
  }
  setenv("DISPLAY", display_.c_str(), 1);
  return true;
}

void VirtualDisplay::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status;
    // Allows about two seconds (100 waits of 20 ms) for a clean exit before SIGKILL.
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      usleep(20000);
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }
  if (!display_.empty()) {
    if (hadPreviousDisplay_) setenv("DISPLAY", previousDisplay_.c_str(), 1);
    else unsetenv("DISPLAY");
    display_.clear();
  }
}

}  // namespace kestrio
