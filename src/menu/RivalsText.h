#pragma once
// The stats popup's personal records and daily road lists.
namespace kestrio {

class KeyValueStore;
class UiText;

// Writes both lists from the store; either text may be missing.
void ShowRivalsLines(KeyValueStore* store, UiText* records, UiText* daily);

}  // namespace kestrio
