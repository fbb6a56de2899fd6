#pragma once
// Links handed to the desktop's browser: http or https only, one line of
// printable characters (nothing a shell or an intent parser could split).
#include <string_view>

namespace kestrio {

inline bool IsWebLink(std::string_view url) {
  auto starts = [url](std::string_view prefix) { return url.substr(0, prefix.size()) == prefix; };
  if (!starts("https://") && !starts("http://")) return false;
  for (unsigned char c : url)
    if (c <= ' ' || c == 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\') return false;
  return url.size() > 8;
}

}  // namespace kestrio
