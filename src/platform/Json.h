#pragma once
// The JSON mapper: records to and from pretty-printed JSON. A record lists its
// fields once, in declaration order, in a Visit member:
//
//   template <class V> void Visit(V& v) { v("name", name); v("price", price); v("gearData", gearData); }
//
// Enums are written as integers. Reading: absent members keep the current
// values, unknown members are ignored; text that does not parse or a member of
// the wrong type leaves the record unchanged and reports failure.
// The JSON library stays inside Json.cpp; this header is light.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kestrio {

// Every JSON text the game reads (saved records, assets, layouts) nests at
// most this deep; real ones stay under ten. Checked on the raw text before a
// document is built, so hostile nesting never reaches a recursive walk.
constexpr int kJsonMaxDepth = 64;

// Nothing when text nests arrays and objects no deeper than limit, else why.
std::optional<std::string> JsonDepthProblem(std::string_view text, int limit = kJsonMaxDepth);

namespace json_detail {

// Type-erased document cursor implemented over the JSON library.
class Writer {
 public:
  virtual ~Writer() = default;
  virtual void Int(const char* name, long long v) = 0;
  virtual void Float(const char* name, float v) = 0;  // shortest text that reads back exactly
  virtual void Bool(const char* name, bool v) = 0;
  virtual void String(const char* name, const std::string& v) = 0;
  virtual void BeginObject(const char* name) = 0;  // name null inside arrays / at the root
  virtual void EndObject() = 0;
  virtual void BeginArray(const char* name) = 0;
  virtual void EndArray() = 0;
};

class Reader {
 public:
  virtual ~Reader() = default;
  // Each returns false when the member is absent (value untouched); a member
  // of the wrong type marks the whole read failed.
  virtual bool Int(const char* name, long long& v) = 0;
  virtual bool Float(const char* name, float& v) = 0;
  virtual bool Bool(const char* name, bool& v) = 0;
  virtual bool String(const char* name, std::string& v) = 0;
  virtual bool EnterObject(const char* name) = 0;       // name null: current array element
  virtual void LeaveObject() = 0;
  virtual bool EnterArray(const char* name, std::size_t& size) = 0;
  virtual bool EnterElement(std::size_t index) = 0;    // inside an array
  virtual void LeaveElement() = 0;
  virtual void LeaveArray() = 0;
  virtual bool failed() const = 0;
  // Marks the read failed for a member whose value the record cannot hold.
  virtual void Fail(const char* name, const char* why) = 0;
};

std::unique_ptr<Writer> MakeWriter();
std::string Finish(Writer& w);  // pretty-printed text of the root object
std::unique_ptr<Reader> MakeReader(std::string_view text, std::string* error);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

struct WriteVisitor {
  Writer& w;
  template <class T>
  void operator()(const char* name, const T& v) { WriteValue(w, name, v); }

  template <class T>
  static void WriteValue(Writer& w, const char* name, const T& v) {
    if constexpr (std::is_same_v<T, bool>) w.Bool(name, v);
    else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) w.Int(name, static_cast<long long>(v));
    else if constexpr (std::is_floating_point_v<T>) w.Float(name, static_cast<float>(v));
    else if constexpr (std::is_same_v<T, std::string>) w.String(name, v);
    else if constexpr (IsVector<T>::value) {
      w.BeginArray(name);
      // The cast makes a vector<bool>'s proxy a bool on every C++ library.
      for (const auto& e : v) WriteValue(w, nullptr, static_cast<const typename T::value_type&>(e));
      w.EndArray();
    } else {
      w.BeginObject(name);
      WriteVisitor inner{w};
      const_cast<T&>(v).Visit(inner);
      w.EndObject();
    }
  }
};

struct ReadVisitor {
  Reader& r;
  template <class T>
  void operator()(const char* name, T& v) { ReadValue(r, name, v); }

  template <class T>
  static void ReadValue(Reader& r, const char* name, T& v) {
    if constexpr (std::is_same_v<T, bool>) r.Bool(name, v);
    else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
      long long x;
      if (!r.Int(name, x)) return;
      // A number the field cannot hold is a type error, not a silent wrap.
      using U = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
      bool fits = static_cast<long long>(static_cast<U>(x)) == x && !(std::is_unsigned_v<U> && x < 0);
      if (fits) v = static_cast<T>(x);
      else r.Fail(name, "is out of range");
    } else if constexpr (std::is_floating_point_v<T>) {
      float x;
      if (r.Float(name, x)) v = static_cast<T>(x);
    } else if constexpr (std::is_same_v<T, std::string>) r.String(name, v);
    else if constexpr (IsVector<T>::value) {
      std::size_t n = 0;
      if (!r.EnterArray(name, n)) return;
      T out(n);  // array elements start from their defaults
      for (std::size_t i = 0; i < n; ++i) {
        if (!r.EnterElement(i)) break;
        typename T::value_type e = out[i];  // vector<bool> has no element references
        ReadValue(r, nullptr, e);
        out[i] = std::move(e);
        r.LeaveElement();
      }
      r.LeaveArray();
      if (!r.failed()) v = std::move(out);
    } else {
      if (!r.EnterObject(name)) return;
      ReadVisitor inner{r};
      v.Visit(inner);
      r.LeaveObject();
    }
  }
};

}  // namespace json_detail

template <class T>
std::string ToJson(const T& record) {
  auto w = json_detail::MakeWriter();
  json_detail::WriteVisitor v{*w};
  const_cast<T&>(record).Visit(v);
  return json_detail::Finish(*w);
}

// Reads text over record. On failure the record is left exactly as it was,
// error (when given) says why, and false is returned.
template <class T>
bool FromJson(std::string_view text, T& record, std::string* error = nullptr) {
  auto r = json_detail::MakeReader(text, error);
  if (!r) return false;
  T copy = record;
  json_detail::ReadVisitor v{*r};
  copy.Visit(v);
  if (r->failed()) {
    if (error && error->empty()) *error = "a member has the wrong type";
    return false;
  }
  record = std::move(copy);
  return true;
}

class KeyValueStore;
// Store helpers used by every manager: write a record under a key; read it
// back over a record. A stored value that does not read is kept under
// key + ".corrupt-<UTC time>" and logged; the record keeps its values.
template <class T>
void StoreRecord(KeyValueStore& store, std::string_view key, const T& record);
template <class T>
bool LoadRecord(KeyValueStore& store, std::string_view key, T& record);

namespace json_detail {
void StoreText(KeyValueStore& store, std::string_view key, const std::string& text);
std::optional<std::string> LoadText(KeyValueStore& store, std::string_view key);
// Copies the stored value of key, bytes and type as they are, to
// key + ".corrupt-<UTC time>[-n]" (a second fault never overwrites the first).
void KeepCorrupt(KeyValueStore& store, std::string_view key, const std::string& why);
bool HasKey(KeyValueStore& store, std::string_view key);
std::vector<std::string> BackupTexts(KeyValueStore& store, std::string_view key);
// Writes a backup's copy of key back over the value that did not read.
void UseBackupCopy(KeyValueStore& store, std::string_view key, const std::string& text);
}  // namespace json_detail

template <class T>
void StoreRecord(KeyValueStore& store, std::string_view key, const T& record) {
  json_detail::StoreText(store, key, ToJson(record));
}
// A value that does not read is taken from the newest backup whose copy
// reads (written back, and logged); false only when none does.
template <class T>
bool LoadRecord(KeyValueStore& store, std::string_view key, T& record) {
  auto text = json_detail::LoadText(store, key);
  if (!text && !json_detail::HasKey(store, key)) return false;
  std::string why;
  if (text && FromJson(*text, record, &why)) return true;
  if (text) json_detail::KeepCorrupt(store, key, why);
  for (const std::string& copy : json_detail::BackupTexts(store, key)) {
    if (!FromJson(copy, record)) continue;
    json_detail::UseBackupCopy(store, key, copy);
    return true;
  }
  return false;
}

}  // namespace kestrio
