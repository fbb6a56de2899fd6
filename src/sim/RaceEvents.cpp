/*
 * Keeps one frame's events in a fixed list and calls the listeners within Push, even when the list
 * is full.
 */
#include "sim/RaceEvents.h"

namespace kestrio {

void RaceEvents::Push(const RaceEvent& event, uint64_t frame) {
  if (frame != frame_) {
    frame_ = frame;
    count_ = 0;
  }
  if (count_ < kCapacity) list_[static_cast<std::size_t>(count_++)] = event;
  else ++dropped_;
  for (RaceListener* l : listeners_)
    if (l) l->OnRaceEvent(event);
}

bool RaceEvents::Listen(RaceListener* listener) {
  for (RaceListener* l : listeners_)
    if (l == listener) return true;
  for (RaceListener*& l : listeners_)
    if (!l) {
      l = listener;
      return true;
    }
  return false;
}

void RaceEvents::Unlisten(const RaceListener* listener) {
  // Clearing the slot without moving the others lets a listener leave during Push and nobody be
  // skipped.
  for (RaceListener*& l : listeners_)
    if (l == listener) l = nullptr;
}

}  // namespace kestrio
