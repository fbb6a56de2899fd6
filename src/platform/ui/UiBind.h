#pragma once
// A screen's widgets are declared once. The screen lists its widget fields
// in one member, in declaration order:
//
//   template <class V> void VisitWidgets(V& v) {
//     v("playerBalance", playerBalance);   // UiText*
//     v("homePanel", homePanel);           // GameObject*
//     v("canvasStat", canvasStat);         // a handle type with its own Bind
//   }
//
// and that one list binds the fields to a built layout by object name
// (UiBindWidgets), tells a check which names the layout lacks, and gives
// tools and tests the names (UiWidgetNames). Nothing else repeats the list.
//
// Field kinds: GameObject* (the object itself), a pointer to any component
// type (found on the named object), or a handle with
//   bool Bind(GameObject* object, const UiNameIndex& index, std::string_view name)
// which takes what it needs (for example a second object named "name.box")
// and returns false when the layout lacks it.
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/GameObject.h"

namespace kestrio {

// Objects of a built tree by name; the first in depth-first order wins.
class UiNameIndex {
 public:
  explicit UiNameIndex(GameObject& root) { Add(root); }
  GameObject* Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
  }
  template <class T>
  T* Get(std::string_view name) const {
    GameObject* o = Find(name);
    return o ? o->GetComponent<T>() : nullptr;
  }

 private:
  // Iterative, so a deep tree cannot exhaust the stack.
  void Add(GameObject& root) {
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      byName_.emplace(o->name(), o);
      const auto& kids = o->transform().children();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
  }
  std::unordered_map<std::string, GameObject*> byName_;
};

namespace ui_bind_detail {

template <class T>
concept HasBind = requires(T& t, GameObject* o, const UiNameIndex& i, std::string_view n) {
  { t.Bind(o, i, n) } -> std::convertible_to<bool>;
};

struct Binder {
  const UiNameIndex& index;
  std::vector<std::string>& missing;

  template <class T>
  void operator()(std::string_view name, T& field) {
    GameObject* o = index.Find(name);
    bool found = false;
    if constexpr (std::is_same_v<T, GameObject*>) {
      field = o;
      found = o != nullptr;
    } else if constexpr (std::is_pointer_v<T>) {
      field = o ? o->GetComponent<std::remove_pointer_t<T>>() : nullptr;
      found = field != nullptr;
    } else {
      static_assert(HasBind<T>, "a widget field is an object, a component pointer or a handle with Bind");
      found = field.Bind(o, index, name);
    }
    if (!found) missing.emplace_back(name);
  }
};

struct NameCollector {
  std::vector<std::string>& names;
  template <class T>
  void operator()(std::string_view name, T&) { names.emplace_back(name); }
};

}  // namespace ui_bind_detail

// Points every declared field at the widget of its name below `root`.
// Returns the declared names the tree lacks (or whose object lacks the
// field's component); empty when the layout has every widget.
template <class Screen>
std::vector<std::string> UiBindWidgets(GameObject& root, Screen& screen) {
  UiNameIndex index(root);
  std::vector<std::string> missing;
  ui_bind_detail::Binder binder{index, missing};
  screen.VisitWidgets(binder);
  return missing;
}

// The declared names, in declaration order.
template <class Screen>
std::vector<std::string> UiWidgetNames(Screen& screen) {
  std::vector<std::string> names;
  ui_bind_detail::NameCollector collector{names};
  screen.VisitWidgets(collector);
  return names;
}

}  // namespace kestrio
