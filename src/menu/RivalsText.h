#pragma once
// The stats popup's personal records and daily road lists.
#include <initializer_list>
#include <string_view>

namespace kestrio {

class KeyValueStore;
class UiText;

// Writes both lists from the store, each spread over its columns in order
// (the first columns take the extra line); a missing column is skipped.
void ShowRivalsLines(KeyValueStore* store, std::initializer_list<UiText*> records, std::initializer_list<UiText*> daily);

// Spreads the lines of `text` over the columns.
void FillColumns(std::string_view text, std::initializer_list<UiText*> columns);

}  // namespace kestrio
