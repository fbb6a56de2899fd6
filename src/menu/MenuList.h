#pragma once
#include <string_view>
#include <vector>

#include "platform/Engine.h"

namespace kestrio {

class UiNameIndex;

// The components of one kind on the children of a named container, in
// child order: the scene makes one thumbnail per catalogue entry there.
template <class T>
class MenuList {
 public:
  std::vector<T*> items;
  bool Bind(GameObject* container, const UiNameIndex&, std::string_view) {
    items.clear();
    if (!container) return false;
    for (Transform* child : container->transform().children())
      if (T* item = child->gameObject().template GetComponent<T>()) items.push_back(item);
    return true;
  }
  int size() const { return static_cast<int>(items.size()); }
  T* operator[](int i) const { return i >= 0 && i < size() ? items[static_cast<std::size_t>(i)] : nullptr; }
};

}  // namespace kestrio
