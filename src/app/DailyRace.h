#pragma once
// The daily road from the command line.
#include "data/CivilDate.h"
#include "app/CommandLine.h"

namespace kestrio {

// --daily: the date (today's local date unless --date gave one) and its road's
// seed, ridden as Endless. Other runs are left as they are.
void ResolveDaily(Options& options, CivilDate today);

}  // namespace kestrio
