/*
 * Splits a text into lines and deals them out in consecutive runs over the given columns; the
 * stats popup's two lists are loaded from the store and both go through that split.
 */
#include "menu/RivalsText.h"

#include <string>
#include <vector>

#include "data/Rivals.h"
#include "platform/KeyValueStore.h"
#include "platform/ui/UiText.h"

namespace kestrio {

void FillColumns(std::string_view text, std::initializer_list<UiText*> columns) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  // Rounded up, so 7 lines over 3 columns give 3 per column, dealt as 3, 3 and 1. Zero columns
  // skip the division.
  const std::size_t per = columns.size() ? (lines.size() + columns.size() - 1) / columns.size() : 0;
  std::size_t next = 0;
  for (UiText* column : columns) {
    std::string part;
    for (std::size_t i = 0; i < per && next < lines.size(); ++i, ++next) {
      if (i) part += '\n';
      part += lines[next];
    }
    if (column) column->SetText(part);
  }
}

void ShowRivalsLines(KeyValueStore* store, std::initializer_list<UiText*> records, std::initializer_list<UiText*> daily) {
  if (!store) return;
  FillColumns(RecordLines(Rivals::LoadRecords(*store)), records);
  FillColumns(DailyLines(Rivals::LoadDaily(*store)), daily);
}

}  // namespace kestrio
