/*
 * Turns JSON layout text into live widgets under a new canvas or a given parent. BuildUiLayout
 * loads the asset and hands its text to BuildUiLayoutFromText, which parses it, settles the root,
 * copies the settings and calls BuildWidget for each top-level widget; BuildWidget then recurses
 * into the children. One Reader goes through the whole build, carrying the widget count and a
 * reference to the layout's error, so a noted problem does not stop the build. CheckUiLayoutText
 * tests depth, JSON form and widget count without creating anything.
 */
#include "platform/ui/UiLayout.h"

#include <nlohmann/json.hpp>

#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiFont.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiToggle.h"

namespace kestrio {

namespace {

using nlohmann::json;

// Reads members without exceptions: a member of the wrong type is noted and skipped.
struct Reader {
  std::string& error;
  int widgets = 0;

  // Only the first problem is kept, so correcting one may bring up the next. A widget Play under
  // Canvas with a malformed size reads "Canvas/Play.size should be [x, y]".
  void Note(const std::string& where, const char* key, const char* want) {
    if (error.empty()) error = where + "." + key + " should be " + want;
  }
  // The pointer leads into the parsed document and lives only as long as it does. A JSON null
  // counts as present, so the typed readers below note it as a wrong type.
  const json* Member(const json& j, const char* key) const {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
  }
  // The readers return true only when they wrote out. On false, for an absent or mistyped member
  // alike, out keeps what the caller put there, which is how defaults work throughout.
  bool Number(const json& j, const char* key, float& out, const std::string& where) {
    const json* m = Member(j, key);
    if (!m) return false;
    if (!m->is_number()) { Note(where, key, "a number"); return false; }
    out = m->get<float>();
    return true;
  }
  bool Flag(const json& j, const char* key, bool& out, const std::string& where) {
    const json* m = Member(j, key);
    if (!m) return false;
    if (!m->is_boolean()) { Note(where, key, "true or false"); return false; }
    out = m->get<bool>();
    return true;
  }
  bool Text(const json& j, const char* key, std::string& out, const std::string& where) {
    const json* m = Member(j, key);
    if (!m) return false;
    if (!m->is_string()) { Note(where, key, "a string"); return false; }
    out = m->get<std::string>();
    return true;
  }
  bool Floats(const json& j, const char* key, float* out, std::size_t n, const std::string& where) {
    const json* m = Member(j, key);
    if (!m) return false;
    if (!m->is_array() || m->size() != n) { Note(where, key, n == 2 ? "[x, y]" : "a list of 4 numbers"); return false; }
    // Every element is checked before the first is copied, so a list such as [1, "a"] leaves out
    // untouched instead of half written.
    for (std::size_t i = 0; i < n; ++i)
      if (!(*m)[i].is_number()) { Note(where, key, "a list of numbers"); return false; }
    for (std::size_t i = 0; i < n; ++i) out[i] = (*m)[i].get<float>();
    return true;
  }
  bool Pair(const json& j, const char* key, Vec2& out, const std::string& where) {
    float v[2];
    if (!Floats(j, key, v, 2, where)) return false;
    out = {v[0], v[1]};
    return true;
  }
  bool Tint(const json& j, const char* key, Color& out, const std::string& where) {
    std::string s;
    if (!Text(j, key, s, where)) return false;
    if (!ParseUiColor(s, out)) { Note(where, key, "a colour #rrggbb or #rrggbbaa"); return false; }
    return true;
  }
};

// Unknown words for mode, fill or origin are noted and leave the field as it was. The three are
// read independently, so a fill or origin given without mode "fill" is stored but does not switch
// the mode.
void ReadImage(Reader& r, const json& j, UiImage& image, const std::string& where) {
  std::string sprite;
  if (r.Text(j, "sprite", sprite, where) && !sprite.empty()) image.sprite = UiSpriteNamed(sprite);
  r.Tint(j, "color", image.color, where);
  std::string mode, fill, origin;
  if (r.Text(j, "mode", mode, where)) {
    if (mode == "nineSlice") image.mode = UiImageMode::NineSlice;
    else if (mode == "fill") image.mode = UiImageMode::Fill;
    else if (mode == "stretch") image.mode = UiImageMode::Stretch;
    else r.Note(where, "mode", "stretch, nineSlice or fill");
  }
  if (r.Text(j, "fill", fill, where)) {
    if (fill == "horizontal") image.fillMethod = UiFillMethod::Horizontal;
    else if (fill == "vertical") image.fillMethod = UiFillMethod::Vertical;
    else if (fill == "radial") image.fillMethod = UiFillMethod::Radial360;
    else r.Note(where, "fill", "horizontal, vertical or radial");
  }
  if (r.Text(j, "origin", origin, where)) {
    if (origin == "left") image.fillOrigin = UiFillOrigin::Left;
    else if (origin == "right") image.fillOrigin = UiFillOrigin::Right;
    else if (origin == "bottom") image.fillOrigin = UiFillOrigin::Bottom;
    else if (origin == "top") image.fillOrigin = UiFillOrigin::Top;
    else r.Note(where, "origin", "left, right, bottom or top");
  }
  float amount = 1;
  // Goes through SetFillAmount for its clamp: an amount of 1.5 is stored as 1 and -0.2 as 0.
  if (r.Number(j, "amount", amount, where)) image.SetFillAmount(amount);
  r.Flag(j, "keepAspect", image.preserveAspect, where);
  r.Number(j, "sliceScale", image.sliceScale, where);
  r.Flag(j, "touch", image.touchTarget, where);
}

void ReadText(Reader& r, const json& j, UiText& text, const std::string& where) {
  std::string s, align, valign, font;
  if (r.Text(j, "text", s, where)) text.SetText(s);
  r.Number(j, "size", text.fontSize, where);
  r.Tint(j, "color", text.color, where);
  if (r.Text(j, "align", align, where)) {
    if (align == "left") text.alignH = UiHAlign::Left;
    else if (align == "right") text.alignH = UiHAlign::Right;
    else if (align == "center") text.alignH = UiHAlign::Center;
    else r.Note(where, "align", "left, center or right");
  }
  if (r.Text(j, "valign", valign, where)) {
    if (valign == "top") text.alignV = UiVAlign::Top;
    else if (valign == "bottom") text.alignV = UiVAlign::Bottom;
    else if (valign == "middle") text.alignV = UiVAlign::Middle;
    else r.Note(where, "valign", "top, middle or bottom");
  }
  if (r.Text(j, "font", font, where)) {
    if (font == "regular") text.font = UiFont::Regular();
    else if (font != "bold") r.Note(where, "font", "bold or regular");
  }
  r.Flag(j, "wrap", text.wrap, where);
}

// Builds one widget and then, by recursion, its children. The steps depend on their order: the
// rectangle first, then the components, then the children, then the toggle that looks among them,
// and last the active flag.
void BuildWidget(Engine& engine, Reader& r, const json& j, GameObject& parent, const std::string& parentPath) {
  if (!j.is_object()) {
    r.Note(parentPath, "children", "a list of widgets");
    return;
  }
  // Counted before anything is created, so widgets past the limit, along with their children, are
  // never made. The message is set once, at the first widget over, and replaces any problem noted
  // earlier.
  if (++r.widgets > kUiLayoutMaxWidgets) {
    if (r.widgets == kUiLayoutMaxWidgets + 1)
      r.error = "more than " + std::to_string(kUiLayoutMaxWidgets) + " widgets (the limit)";
    return;
  }
  std::string name = "Widget";
  r.Text(j, "name", name, parentPath);
  const std::string where = parentPath + "/" + name;
  UiRect& rect = CreateUiObject(engine, name, &parent);

  bool stretch = false;
  r.Flag(j, "stretch", stretch, where);
  if (stretch) {
    rect.Stretch();
    // Margins run left, bottom, right, top. With anchors on the parent's edges and a centred
    // pivot, [10, 20, 30, 40] gives size (-40, -60) and position (-10, -10): in a parent 400 wide
    // the widget is 360 wide with its centre at 190, so it spans 10 to 370.
    float m[4] = {0, 0, 0, 0};
    r.Floats(j, "margin", m, 4, where);
    rect.size = {-(m[0] + m[2]), -(m[1] + m[3])};
    rect.SetAnchoredPosition({(m[0] - m[2]) * 0.5f, (m[1] - m[3]) * 0.5f});
  }
  Vec2 anchor;
  // A single anchor pins both corners to one point. The more specific anchorMin and anchorMax come
  // after it and can override either corner, and an explicit size or pos likewise replaces what
  // stretch worked out above.
  if (r.Pair(j, "anchor", anchor, where)) rect.SetAnchors(anchor, anchor);
  r.Pair(j, "anchorMin", rect.anchorMin, where);
  r.Pair(j, "anchorMax", rect.anchorMax, where);
  r.Pair(j, "pivot", rect.pivot, where);
  r.Pair(j, "size", rect.size, where);
  Vec2 pos;
  if (r.Pair(j, "pos", pos, where)) rect.SetAnchoredPosition(pos);
  float scale = 1, rotation = 0;
  if (r.Number(j, "scale", scale, where)) rect.transform().SetLocalScale({scale, scale, 1});
  if (r.Number(j, "rotation", rotation, where)) rect.transform().SetLocalEulerAngles({0, 0, rotation});

  GameObject& o = rect.gameObject();
  if (const json* layer = r.Member(j, "layer"); layer && layer->is_object()) {
    UiLayer& l = o.AddComponent<UiLayer>();
    r.Number(*layer, "alpha", l.alpha, where + ".layer");
    r.Flag(*layer, "blocksTouches", l.blocksTouches, where + ".layer");
    r.Flag(*layer, "interactable", l.interactable, where + ".layer");
    float order = 0;
    // SetSortOrder also turns on ownSortOrder, so a layer without this key keeps drawing in its
    // parent's order. The cast drops the fraction: 2.9 becomes 2.
    if (r.Number(*layer, "sortOrder", order, where + ".layer")) l.SetSortOrder(static_cast<int>(order));
  }
  const json* image = r.Member(j, "image");
  const json* text = r.Member(j, "text");
  // The image wins when both are objects, and the text is then not built, only noted below.
  if (image && image->is_object()) ReadImage(r, *image, o.AddComponent<UiImage>(), where + ".image");
  else if (text && text->is_object()) ReadText(r, *text, o.AddComponent<UiText>(), where + ".text");
  if (image && text) r.Note(where, "text", "on a widget of its own (one graphic per widget)");
  if (const json* button = r.Member(j, "button"); button && (button->is_object() || button->is_boolean())) {
    // Both "button": true and an object add a button, even an empty object; "button": false adds
    // none.
    if (!button->is_boolean() || button->get<bool>()) {
      UiButton& b = o.AddComponent<UiButton>();
      if (button->is_object()) r.Flag(*button, "firstFocus", b.firstFocus, where + ".button");
    }
  }

  if (const json* children = r.Member(j, "children")) {
    if (!children->is_array()) r.Note(where, "children", "a list of widgets");
    else
      for (const json& child : *children) BuildWidget(engine, r, child, o, where);
  }
  // "toggle" {"checkmark": child name, "on": bool}: after the children, so the mark exists.
  if (const json* toggle = r.Member(j, "toggle"); toggle && toggle->is_object()) {
    UiToggle& t = o.AddComponent<UiToggle>();
    std::string mark;
    // Only direct children are searched, and the loop does not stop at a match, so of two children
    // with the same name the later one becomes the checkmark. A name that matches none leaves
    // checkmark unset, without a note.
    if (r.Text(*toggle, "checkmark", mark, where + ".toggle"))
      for (Transform* child : o.transform().children())
        if (child->gameObject().name() == mark) t.checkmark = &child->gameObject();
    bool on = false;
    r.Flag(*toggle, "on", on, where + ".toggle");
    t.SetIsOnWithoutNotify(on);
  }
  bool active = true;
  if (r.Flag(j, "active", active, where)) o.SetActive(active);
}

}  // namespace

// Accepts upper or lower case digits; without the last pair, alpha stays 1. "#ff8000" gives 1,
// 128/255 (about 0.5), 0 and 1. The length check keeps the pairwise loop inside the string and c
// within four channels, and out is written only on success.
bool ParseUiColor(std::string_view hex, Color& out) {
  if (hex.empty() || hex[0] != '#' || (hex.size() != 7 && hex.size() != 9)) return false;
  float c[4] = {1, 1, 1, 1};
  for (std::size_t i = 1, k = 0; i < hex.size(); i += 2, ++k) {
    int v = 0;
    for (std::size_t d = i; d < i + 2; ++d) {
      const char ch = hex[d];
      int n;
      if (ch >= '0' && ch <= '9') n = ch - '0';
      else if (ch >= 'a' && ch <= 'f') n = ch - 'a' + 10;
      else if (ch >= 'A' && ch <= 'F') n = ch - 'A' + 10;
      else return false;
      v = v * 16 + n;
    }
    c[k] = static_cast<float>(v) / 255.0f;
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

// An empty path means the root itself. Null comes back both when nothing was built and when the
// path matches nothing.
GameObject* UiLayout::Find(std::string_view path) const {
  if (!root) return nullptr;
  if (path.empty()) return root;
  Transform* t = root->transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

// Returns a copy, so the result does not depend on the layout or the fallback staying alive. A
// setting present with an empty string is returned as it is, not replaced by the fallback.
std::string UiLayout::Setting(std::string_view key, std::string_view fallback) const {
  auto it = settings.find(key);
  return it == settings.end() ? std::string(fallback) : it->second;
}

// Returns the problem, or nullopt when the text passes. Passing says nothing about member types: a
// mistyped size shows up only as a note when the layout is built.
std::optional<std::string> CheckUiLayoutText(std::string_view text) {
  if (auto deep = JsonDepthProblem(text)) return deep;
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return "not a JSON object";
  // Counted with a list of pending widgets rather than by recursion.
  std::vector<const json*> pending;
  if (auto it = doc.find("widgets"); it != doc.end() && it->is_array())
    for (const json& w : *it) pending.push_back(&w);
  std::size_t count = 0;
  while (!pending.empty()) {
    const json* w = pending.back();
    pending.pop_back();
    // Entries that are not objects count here too, whereas BuildWidget turns them away before
    // counting.
    if (++count > static_cast<std::size_t>(kUiLayoutMaxWidgets))
      return "more than " + std::to_string(kUiLayoutMaxWidgets) + " widgets (the limit)";
    if (!w->is_object()) continue;
    if (auto it = w->find("children"); it != w->end() && it->is_array())
      for (const json& c : *it) pending.push_back(&c);
  }
  return std::nullopt;
}

// A non-empty error does not mean an empty result: after a mistyped member the layout still has
// its root and the widgets that could be built. The early returns below leave the root unset.
UiLayout BuildUiLayoutFromText(Engine& engine, std::string_view text, GameObject* parent) {
  UiLayout layout;
  if (auto deep = JsonDepthProblem(text)) {
    layout.error = *deep;
    return layout;
  }
  // The false argument turns exceptions off; malformed text yields a discarded value, tested next.
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    layout.error = "not a JSON object";
    return layout;
  }
  // Binds to the error inside the layout being returned, so notes need no copying back.
  Reader r{layout.error};
  GameObject* root = parent;
  if (const json* c = r.Member(doc, "canvas"); c && c->is_object()) {
    std::string name = "Canvas";
    r.Text(*c, "name", name, "canvas");
    float match = 0, order = 0;
    r.Number(*c, "match", match, "canvas");
    r.Number(*c, "sortOrder", order, "canvas");
    UiCanvas& canvas = CreateUiCanvas(engine, name, match, static_cast<int>(order));
    r.Pair(*c, "reference", canvas.reference, "canvas");
    std::string fit;
    if (r.Text(*c, "fit", fit, "canvas")) {
      if (fit == "whole") canvas.fit = UiFit::Whole;
      else if (fit == "cover") canvas.fit = UiFit::Cover;
      else if (fit != "match" && layout.error.empty()) layout.error = "canvas.fit should be whole, cover or match";
    }
    if (parent) canvas.transform().SetParent(&parent->transform(), false);
    // With both a parent and a canvas, the canvas hangs under the parent and becomes the root for
    // the widgets.
    root = &canvas.gameObject();
  }
  if (!root) {
    layout.error = "no canvas and no parent to build under";
    return layout;
  }
  // Without a canvas this is the caller's own parent object, so its earlier children are also
  // within reach of Find.
  layout.root = root;
  if (const json* s = r.Member(doc, "settings"); s && s->is_object())
    for (auto it = s->begin(); it != s->end(); ++it) {
      // Values are not converted: a number or boolean is noted and left out, so Setting gives the
      // fallback for it.
      if (it.value().is_string()) layout.settings[it.key()] = it.value().get<std::string>();
      else r.Note("settings", it.key().c_str(), "a string");
    }
  if (const json* widgets = r.Member(doc, "widgets")) {
    if (!widgets->is_array()) r.Note("layout", "widgets", "a list of widgets");
    else
      for (const json& w : *widgets) BuildWidget(engine, r, w, *root, root->name());
  }
  return layout;
}

UiLayout BuildUiLayout(Engine& engine, std::string_view asset, GameObject* parent) {
  auto text = assets::LoadText(asset);
  if (!text) {
    log::Error("layout " + std::string(asset) + " is missing");
    UiLayout none;
    none.error = "missing";
    return none;
  }
  UiLayout layout = BuildUiLayoutFromText(engine, *text, parent);
  // Logged once here with the asset's name; callers of BuildUiLayoutFromText must look at error
  // themselves.
  if (!layout.error.empty()) log::Error("layout " + std::string(asset) + ": " + layout.error);
  return layout;
}

}  // namespace kestrio
