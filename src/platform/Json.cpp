/*
 * Turns records into JSON text and back through an in-memory document, and moves such texts in and
 * out of the key-value store. Writing starts with MakeWriter, whose calls grow a tree under a
 * stack of open nodes, and ends with Finish, which prints it. Reading starts with MakeReader,
 * which checks the nesting, parses the text and returns a cursor that walks the tree with a
 * similar stack and remembers the first fault. The store functions serve the header's record
 * templates: a value that does not read is copied aside before a backup text replaces it.
 */
#include "platform/Json.h"

#include <charconv>
#include <cmath>
#include <climits>
#include <cstdint>
#include <ctime>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace kestrio {

// Counts open brackets outside strings in one pass, without recursion. With a limit of 2, "[[[" is
// refused at byte 2, while "[[" passes because a depth equal to the limit is allowed. Only depth
// is judged here; mismatched brackets are left for the parser to reject.
std::optional<std::string> JsonDepthProblem(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;  // the escaped character cannot close the string
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > limit)
          return "the text nests deeper than " + std::to_string(limit) + " levels (at byte " + std::to_string(i) + ")";
        break;
      case ']':
      case '}':
        // A stray closing bracket must not take the count below zero, or later openings would be
        // undercounted.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return std::nullopt;
}

}  // namespace kestrio

namespace kestrio::json_detail {

namespace {

// Members keep insertion order; numbers with a fraction are held as float, so
// the parser reads them with strtof and nothing passes through a double.
using Doc = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                 std::uint64_t, float>;

// Dumping a one-string document lets the library add the quotes and escapes.
void AppendString(std::string& out, const std::string& s) {
  // Invalid UTF-8 (a broken name from a file) is replaced, never thrown.
  out += Doc(s).dump(-1, ' ', false, Doc::error_handler_t::replace);
}

// Writes the shortest digits that read back as the same float. 12 comes out of to_chars as "12"
// and gets ".0", while 1e+20 already has an "e" and stays. Without the suffix the parser would
// read an integer, and "-0" would lose its sign.
void AppendFloat(std::string& out, float f) {
  if (!std::isfinite(f)) {
    // JSON has no spelling for these; the reader keeps the field's value.
    out += "null";
    return;
  }
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  out += text;
  // Keep the number a fraction in the text: "12.0", and "-0.0" keeps its sign.
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void Indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth) * 2, ' '); }

// Recurses once per nesting level, with members two spaces deeper than the brackets around them:
// in {"a": [1]} the key is indented by two spaces and the 1 by four. The separator goes before
// every entry but the first, so no comma trails.
void Print(const Doc& j, std::string& out, int depth) {
  switch (j.type()) {
    case Doc::value_t::object: {
      if (j.empty()) {
        out += "{}";
        return;
      }
      out += "{\n";
      bool first = true;
      for (const auto& [key, value] : j.items()) {
        if (!first) out += ",\n";
        first = false;
        Indent(out, depth + 1);
        AppendString(out, key);
        out += ": ";
        Print(value, out, depth + 1);
      }
      out += '\n';
      Indent(out, depth);
      out += '}';
      return;
    }
    case Doc::value_t::array: {
      if (j.empty()) {
        out += "[]";
        return;
      }
      out += "[\n";
      bool first = true;
      for (const auto& value : j) {
        if (!first) out += ",\n";
        first = false;
        Indent(out, depth + 1);
        Print(value, out, depth + 1);
      }
      out += '\n';
      Indent(out, depth);
      out += ']';
      return;
    }
    case Doc::value_t::string:
      AppendString(out, j.get_ref<const std::string&>());
      return;
    case Doc::value_t::boolean:
      out += j.get<bool>() ? "true" : "false";
      return;
    case Doc::value_t::number_integer:
      out += std::to_string(j.get<std::int64_t>());
      return;
    case Doc::value_t::number_unsigned:
      out += std::to_string(j.get<std::uint64_t>());
      return;
    case Doc::value_t::number_float:
      AppendFloat(out, j.get<float>());
      return;
    default:
      out += "null";
      return;
  }
}

class DocWriter final : public Writer {
 public:
  // The root stays at the bottom of the stack, so there is always an open node to add to.
  DocWriter() : root_(Doc::object()) { stack_.push_back(&root_); }

  void Int(const char* name, long long v) override { Add(name, Doc(static_cast<std::int64_t>(v))); }
  void Float(const char* name, float v) override { Add(name, Doc(v)); }
  void Bool(const char* name, bool v) override { Add(name, Doc(v)); }
  void String(const char* name, const std::string& v) override { Add(name, Doc(v)); }
  // Add returns the value where it sits in the tree, so later calls fill that node in place rather
  // than a copy.
  void BeginObject(const char* name) override { stack_.push_back(&Add(name, Doc::object())); }
  void EndObject() override { Pop(); }
  void BeginArray(const char* name) override { stack_.push_back(&Add(name, Doc::array())); }
  void EndArray() override { Pop(); }

  std::string Text() const {
    std::string out;
    Print(root_, out, 0);
    out += '\n';
    return out;
  }

 private:
  // Children are only added to the innermost open node, so the pointers held
  // for its ancestors stay valid.
  Doc& Add(const char* name, Doc value) {
    Doc& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return parent.back();
    }
    // Writing the same name twice in one object replaces the value and keeps its first position.
    Doc& slot = parent[name ? name : ""];
    slot = std::move(value);
    return slot;
  }
  void Pop() {
    if (stack_.size() > 1) stack_.pop_back();
  }

  Doc root_;
  std::vector<Doc*> stack_;
};

class DocReader final : public Reader {
 public:
  // The frames point into doc_, which must stay unchanged while they are in use. The error string
  // belongs to the caller and must outlive the reader.
  DocReader(Doc doc, std::string* error) : doc_(std::move(doc)), error_(error) {
    stack_.push_back({&doc_, std::string()});
  }

  bool Int(const char* name, long long& v) override {
    const Doc* n = Find(name);
    if (!n) return false;
    // The parser stores non-negative whole numbers as unsigned, and is_number_integer is true for
    // both kinds. So -5 is taken here and 7 by the next branch, while 9223372036854775808, one
    // above LLONG_MAX, fails as out of range. A number with a fraction, even 3.0, is not an
    // integer.
    if (n->is_number_integer() && !n->is_number_unsigned()) {
      v = n->get<std::int64_t>();
      return true;
    }
    if (n->is_number_unsigned() && n->get<std::uint64_t>() <= static_cast<std::uint64_t>(LLONG_MAX)) {
      v = static_cast<long long>(n->get<std::uint64_t>());
      return true;
    }
    Fail(name, n->is_number_unsigned() ? "is out of range" : "should be an integer");
    return false;
  }

  bool Float(const char* name, float& v) override {
    const Doc* n = Find(name);
    if (!n || n->is_null()) return false;  // null: written for a value JSON cannot hold
    if (n->is_number_float()) {
      float f = n->get<float>();
      if (!std::isfinite(f)) {
        Fail(name, "is out of range");
        return false;
      }
      v = f;
      return true;
    }
    // Whole numbers are accepted for float fields too. Large ones round to the nearest float:
    // 16777217 becomes 16777216.
    if (n->is_number_integer()) {
      v = n->is_number_unsigned() ? static_cast<float>(n->get<std::uint64_t>())
                                  : static_cast<float>(n->get<std::int64_t>());
      return true;
    }
    Fail(name, "should be a number");
    return false;
  }

  bool Bool(const char* name, bool& v) override {
    const Doc* n = Find(name);
    if (!n) return false;
    if (!n->is_boolean()) {
      Fail(name, "should be true or false");
      return false;
    }
    v = n->get<bool>();
    return true;
  }

  bool String(const char* name, std::string& v) override {
    const Doc* n = Find(name);
    if (!n) return false;
    if (!n->is_string()) {
      Fail(name, "should be a string");
      return false;
    }
    v = n->get_ref<const std::string&>();
    return true;
  }

  // Enter calls push a frame only when they return true, so the matching Leave call belongs only
  // after a success.
  bool EnterObject(const char* name) override {
    const Doc* n = Find(name);
    if (!n) return false;
    if (!n->is_object()) {
      Fail(name, "should be an object");
      return false;
    }
    Push(n, name);
    return true;
  }
  void LeaveObject() override { Pop(); }

  bool EnterArray(const char* name, std::size_t& size) override {
    const Doc* n = Find(name);
    if (!n) return false;
    if (!n->is_array()) {
      Fail(name, "should be an array");
      return false;
    }
    Push(n, name);
    size = n->size();
    return true;
  }

  // Extends the path with the index, so a fault in a member "price" of the third entry of "gear"
  // is reported as "gear[2].price".
  bool EnterElement(std::size_t index) override {
    const Doc* cur = stack_.back().node;
    if (!cur->is_array() || index >= cur->size()) {
      Fail(nullptr, "has no such element");
      return false;
    }
    stack_.push_back({&(*cur)[index], stack_.back().path + "[" + std::to_string(index) + "]"});
    return true;
  }
  void LeaveElement() override { Pop(); }
  void LeaveArray() override { Pop(); }

  bool failed() const override { return failed_; }

  // Only sets the flag and the message; reading goes on, and the caller must check failed() before
  // it uses the values.
  void Fail(const char* name, const char* why) override {
    if (failed_) return;  // the first fault is the one worth reporting
    failed_ = true;
    if (error_) *error_ = "member \"" + PathOf(name) + "\" " + why;
  }

 private:
  struct Frame {
    const Doc* node;
    std::string path;
  };

  // A null name stands for the current node itself (an array element).
  const Doc* Find(const char* name) const {
    const Doc* cur = stack_.back().node;
    if (!name) return cur;
    // A named lookup in something other than an object counts as an absent member, not as a fault.
    if (!cur->is_object()) return nullptr;
    auto it = cur->find(name);
    return it == cur->end() ? nullptr : &*it;
  }
  std::string PathOf(const char* name) const {
    const std::string& base = stack_.back().path;
    if (!name) return base;
    return base.empty() ? std::string(name) : base + "." + name;
  }
  void Push(const Doc* n, const char* name) { stack_.push_back({n, PathOf(name)}); }
  void Pop() {
    // An extra Leave call cannot remove the root frame, which the other methods read without
    // checking.
    if (stack_.size() > 1) stack_.pop_back();
  }

  Doc doc_;
  std::string* error_;
  std::vector<Frame> stack_;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<Writer> MakeWriter() { return std::make_unique<DocWriter>(); }

// The cast is unchecked, so w must come from MakeWriter.
std::string Finish(Writer& w) { return static_cast<DocWriter&>(w).Text(); }

std::unique_ptr<Reader> MakeReader(std::string_view text, std::string* error) {
  if (error) error->clear();
  // Must run before the parse, so that text nested too deeply never becomes a document.
  if (auto deep = JsonDepthProblem(text)) {
    if (error) *error = *deep;
    return nullptr;
  }
  Doc doc;
  try {
    doc = Doc::parse(text.begin(), text.end());
  } catch (const Doc::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
  if (!doc.is_object()) {
    if (error) *error = std::string("the text holds ") + doc.type_name() + ", not an object";
    return nullptr;
  }
  return std::make_unique<DocReader>(std::move(doc), error);
}

void StoreText(KeyValueStore& store, std::string_view key, const std::string& text) {
  store.SetString(key, text);
  store.Save();
}

// An empty result means either no such key or a value that is not text. KeepCorrupt leaves the key
// in place, so LoadRecord can tell the two apart with HasKey and go on to the backups.
std::optional<std::string> LoadText(KeyValueStore& store, std::string_view key) {
  auto text = store.GetString(key);
  // Something other than text where a record belongs: keep it before the
  // caller writes fresh defaults over the key.
  if (!text && store.HasKey(key)) KeepCorrupt(store, key, "the value is not text");
  return text;
}

void KeepCorrupt(KeyValueStore& store, std::string_view key, const std::string& why) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  const std::string base = std::string(key) + ".corrupt-" + stamp;
  std::string kept = base;
  // The stamp counts whole seconds, so faults of one key within the same second share a base name:
  // the first keeps it bare, the next get "-2" and "-3".
  for (int n = 2; store.HasKey(kept); ++n) kept = base + "-" + std::to_string(n);
  store.CopyValue(key, kept);
  store.Save();
  log::Warn("store: the value of \"" + std::string(key) + "\" does not read (" + why + "); kept it under \"" + kept +
            "\"");
}

// Plain forwarding lets the header's templates work with KeyValueStore only declared.
bool HasKey(KeyValueStore& store, std::string_view key) { return store.HasKey(key); }

std::vector<std::string> BackupTexts(KeyValueStore& store, std::string_view key) { return store.BackupValues(key); }

// LoadRecord calls this after the unreadable value has been copied aside and the backup text has
// parsed into the record, so overwriting the key here does not discard the only copy.
void UseBackupCopy(KeyValueStore& store, std::string_view key, const std::string& text) {
  store.SetString(key, text);
  store.Save();
  log::Warn("store: took \"" + std::string(key) + "\" from the backup, where it reads");
}

}  // namespace kestrio::json_detail
