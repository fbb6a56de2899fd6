#pragma once
// `kestrio --replay FILE`: watches a recorded race in the window.

namespace kestrio {

struct AppSession;

int RunReplayWindow(AppSession& session);

}  // namespace kestrio
