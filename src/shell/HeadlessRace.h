#pragma once
// `kestrio --headless --race N | --endless`: runs one race in 1/60 s frames
// as fast as possible and prints a JSON summary line (and, with --trace, one
// line per second of game time).
#include <cstdio>

namespace kestrio {

struct Options;
class Engine;

int RunHeadlessRace(const Options& opts, Engine& engine);
int RunHeadlessRace(const Options& opts, Engine& engine, std::FILE* out);

}  // namespace kestrio
