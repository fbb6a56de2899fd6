// Runs one play case: NAME.jsonl is played headless by the game on a fresh
// data folder, and NAME.expect.json (next to it) says how the run must end:
//
//   {"args": ["--autopilot"],          extra options for the game
//    "status": 0,                      its exit status (default 0)
//    "store": {"save": {"reward": 328}},   store keys: a number or string is
//                                      matched exactly; an object or array is
//                                      matched field by field against the
//                                      JSON record saved under the key
//    "stdout": ["..."], "stderr": ["..."],  text each must contain
//    "saved": false}                   no save was written at all
//
// Usage: kestrio_play KESTRIO_BINARY CASE.jsonl
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/KeyValueStore.h"
#include "support/TestSupport.h"

using nlohmann::json;

namespace {

int failures = 0;

void Fail(const std::string& what) {
  std::fprintf(stderr, "FAILED: %s\n", what.c_str());
  ++failures;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Every member of `want` is in `got` with the same value (arrays element by element).
void Match(const json& want, const json& got, const std::string& where) {
  if (want.is_object()) {
    if (!got.is_object()) return Fail(where + " is not an object: " + got.dump());
    for (auto it = want.begin(); it != want.end(); ++it) {
      if (!got.contains(it.key())) {
        Fail(where + "." + it.key() + " is missing");
        continue;
      }
      Match(it.value(), got[it.key()], where + "." + it.key());
    }
  } else if (want.is_array()) {
    if (!got.is_array() || got.size() < want.size())
      return Fail(where + " is not an array of at least " + std::to_string(want.size()) + ": " + got.dump());
    for (std::size_t i = 0; i < want.size(); ++i) Match(want[i], got[i], where + "[" + std::to_string(i) + "]");
  } else if (want.is_number() && got.is_number()) {
    if (want.get<double>() != got.get<double>()) Fail(where + " is " + got.dump() + ", expected " + want.dump());
  } else if (want != got) {
    Fail(where + " is " + got.dump() + ", expected " + want.dump());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kestrio_play KESTRIO_BINARY CASE.jsonl\n");
    return 2;
  }
  const std::string binary = argv[1], script = argv[2];
  const std::string expectPath = std::filesystem::path(script).replace_extension(".expect.json").string();
  json expect = json::object();
  if (std::ifstream(expectPath).good()) {
    try {
      expect = json::parse(ReadFile(expectPath));
    } catch (const json::exception& e) {
      std::fprintf(stderr, "%s: %s\n", expectPath.c_str(), e.what());
      return 2;
    }
  }

  kestrio::test::TempDir dir;
  std::string command = Quote(binary) + " --headless --data-dir " + Quote(dir.path()) + " --input " + Quote(script);
  for (const json& a : expect.value("args", json::array())) {
    command += ' ';
    command += Quote(a.get<std::string>());
  }
  command += " 2>" + Quote(dir.File("stderr.txt"));
  std::string out;
  const int status = kestrio::test::RunCommand(command, &out);
  const std::string err = ReadFile(dir.File("stderr.txt"));
  std::printf("%s\nexit status %d\n--- stdout\n%s--- stderr\n%s---\n", command.c_str(), status, out.c_str(), err.c_str());

  if (status != expect.value("status", 0))
    Fail("exit status " + std::to_string(status) + ", expected " + std::to_string(expect.value("status", 0)));
  for (const char* stream : {"stdout", "stderr"})
    for (const json& part : expect.value(stream, json::array()))
      if ((stream[3] == 'o' ? out : err).find(part.get<std::string>()) == std::string::npos)
        Fail(std::string(stream) + " does not contain \"" + part.get<std::string>() + "\"");

  if (expect.contains("saved") && std::filesystem::exists(dir.File("kestrio.db")) != expect["saved"].get<bool>())
    Fail(expect["saved"].get<bool>() ? "no save was written" : "a save was written");
  if (expect.contains("store")) {
    auto store = kestrio::KeyValueStore::Open(dir.File("kestrio.db"));
    if (!store) return Fail("no save was written"), 1;
    for (auto it = expect["store"].begin(); it != expect["store"].end(); ++it) {
      const std::string& key = it.key();
      const json& want = it.value();
      if (!store->HasKey(key)) {
        Fail("store key " + key + " is missing");
      } else if (want.is_number_integer()) {
        Match(want, json(store->GetInt(key, -1)), key);
      } else if (want.is_string()) {
        Match(want, json(store->GetString(key, "")), key);
      } else {
        try {
          Match(want, json::parse(store->GetString(key, "")), key);
        } catch (const json::exception&) {
          Fail("store key " + key + " is not a JSON record");
        }
      }
    }
  }
  std::printf("%s\n", failures ? "FAILED" : "passed");
  return failures ? 1 : 0;
}
