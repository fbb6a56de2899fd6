#pragma once
// Shared test helpers.
#include <string>

namespace kestrio::test {

// A fresh directory under the system temp folder, removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs a shell command, returns its exit status and fills output with stdout.
int RunCommand(const std::string& command, std::string* output = nullptr);

}  // namespace kestrio::test
