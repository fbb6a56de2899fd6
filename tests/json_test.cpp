/*
 * Checks how records become JSON text and return from it, and what a key-value store does with a
 * value that cannot be read. A record's Visit passes its members by name to whatever visitor it is
 * given, so one member list serves both ToJson and FromJson. Sample provides a record full of
 * non-default values and ExpectSame compares two records, so a failed read over a Sample reveals
 * any field it touched. The JsonStore tests go through StoreRecord and LoadRecord with log output
 * captured, and look for the copies kept under a "corrupt-" key.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

// The gap makes Combo 6 although it is the third name, so the expected text shows that the enum's
// value is written and not its position.
enum class Kind { Ride, Checkpoint = 5, Combo };

struct Gear {
  int gear = 1;
  float topSpeed = 10.0f;
  template <class V>
  void Visit(V& v) {
    v("gear", gear);
    v("topSpeed", topSpeed);
  }
};

struct Inner {
  std::string label = "in";
  int count = 2;
  template <class V>
  void Visit(V& v) {
    v("label", label);
    v("count", count);
  }
};

// Covers the field types under test. `std::vector<bool>` matters because its elements are proxies,
// so a visitor cannot bind a `bool&` to them as it can with other vectors.
struct Record {
  std::string name = "bike";
  int level = 1;
  float speed = 2.5f;
  bool owned = false;
  Kind kind = Kind::Ride;
  Inner inner;
  std::vector<Gear> gears;
  std::vector<bool> flags;
  template <class V>
  void Visit(V& v) {
    // The order of these calls is the order of members in the text, and the names return in error
    // paths. Reordering them breaks the exact comparison in the writing test.
    v("name", name);
    v("level", level);
    v("speed", speed);
    v("owned", owned);
    v("kind", kind);
    v("inner", inner);
    v("gears", gears);
    v("flags", flags);
  }
};

struct FloatBox {
  float value = 0.0f;
  template <class V>
  void Visit(V& v) { v("value", value); }
};

// Each field differs from its default, so a member that was skipped on writing or reading cannot
// go unnoticed.
Record Sample() {
  Record r;
  r.name = "Quote \" and \\ and\nnewline é";
  r.level = -7;
  r.speed = 0.1f;
  r.owned = true;
  r.kind = Kind::Combo;
  r.inner = {"nested", 9};
  r.gears = {{1, 12.5f}, {2, 33.3f}};
  r.flags = {true, false, true};
  return r;
}

void ExpectSame(const Record& a, const Record& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.level, b.level);
  // Comparing bits tells -0.0 from 0.0 and lets a NaN match itself, neither of which `==` does.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(a.speed), std::bit_cast<std::uint32_t>(b.speed));
  EXPECT_EQ(a.owned, b.owned);
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.inner.label, b.inner.label);
  EXPECT_EQ(a.inner.count, b.inner.count);
  // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test
  // carries on.
  ASSERT_EQ(a.gears.size(), b.gears.size());
  for (std::size_t i = 0; i < a.gears.size(); ++i) {
    EXPECT_EQ(a.gears[i].gear, b.gears[i].gear);
    EXPECT_EQ(a.gears[i].topSpeed, b.gears[i].topSpeed);
  }
  EXPECT_EQ(a.flags, b.flags);
}

TEST(Json, WritesMembersInDeclarationOrderPrettyPrinted) {
  // The whole text is compared, so the two-space indent, the line for each array element and the
  // final newline are all part of the format.
  const std::string expected =
      "{\n"
      "  \"name\": \"Quote \\\" and \\\\ and\\nnewline é\",\n"
      "  \"level\": -7,\n"
      "  \"speed\": 0.1,\n"
      "  \"owned\": true,\n"
      "  \"kind\": 6,\n"
      "  \"inner\": {\n"
      "    \"label\": \"nested\",\n"
      "    \"count\": 9\n"
      "  },\n"
      "  \"gears\": [\n"
      "    {\n"
      "      \"gear\": 1,\n"
      "      \"topSpeed\": 12.5\n"
      "    },\n"
      "    {\n"
      "      \"gear\": 2,\n"
      "      \"topSpeed\": 33.3\n"
      "    }\n"
      "  ],\n"
      "  \"flags\": [\n"
      "    true,\n"
      "    false,\n"
      "    true\n"
      "  ]\n"
      "}\n";
  EXPECT_EQ(ToJson(Sample()), expected);
}

TEST(Json, RoundTripsEveryKindOfField) {
  Record written = Sample();
  Record read;
  read.flags = {false};  // vectors are replaced, not merged
  std::string error;
  ASSERT_TRUE(FromJson(ToJson(written), read, &error)) << error;
  ExpectSame(read, written);

  // An empty record is read over a full one: `[]` has to clear two gears and three flags.
  Record empty;
  Record back = Sample();
  ASSERT_TRUE(FromJson(ToJson(empty), back));
  EXPECT_TRUE(back.gears.empty());
  EXPECT_TRUE(back.flags.empty());
  EXPECT_NE(ToJson(empty).find("\"gears\": []"), std::string::npos);
}

struct FloatCase {
  float value;
  const char* text;  // expected spelling in the output, or null when any exact form will do
};

TEST(Json, FloatsRoundTripExactlyInTheirShortestForm) {
  // The expected text has just enough digits to give the same float back: a third needs eight,
  // 0.33333334. Whole values keep a ".0", and negative zero keeps its sign.
  const FloatCase cases[] = {
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.33333334"},
      {1e-7f, "1e-07"},
      {123456.7f, "123456.7"},
      {-0.0f, "-0.0"},
      {12.5f, "12.5"},
      {16777216.0f, "16777216.0"},
      {FLT_MAX, "3.4028235e+38"},
      {FLT_MIN, "1.1754944e-38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {-2.7182817f, "-2.7182817"},
      {0.3f, nullptr},
      {9.999999e-5f, nullptr},
  };
  for (const auto& c : cases) {
    FloatBox box{c.value};
    std::string text = ToJson(box);
    if (c.text) {
      EXPECT_EQ(text, std::string("{\n  \"value\": ") + c.text + "\n}\n");
    }
    // Starts at 42, which is none of the cases, so a read that left the field alone would fail.
    FloatBox back{42.0f};
    std::string error;
    ASSERT_TRUE(FromJson(text, back, &error)) << text << error;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back.value), std::bit_cast<std::uint32_t>(c.value)) << text;
  }
}

TEST(Json, NonFiniteFloatIsWrittenAsNullAndKeepsTheFieldOnRead) {
  // A NaN that slipped into a record must not make the whole record unreadable.
  Record r;
  r.speed = std::numeric_limits<float>::quiet_NaN();
  r.level = 12;
  std::string text = ToJson(r);
  EXPECT_NE(text.find("\"speed\": null"), std::string::npos) << text;
  Record back;
  // The 7 must survive the null while `level` from the same text is still taken. A null inside the
  // `flags` array is an error instead, as the wrong-type cases show.
  back.speed = 7.0f;
  ASSERT_TRUE(FromJson(text, back));
  EXPECT_EQ(back.speed, 7.0f);
  EXPECT_EQ(back.level, 12);
}

TEST(Json, AbsentMembersKeepValuesAndUnknownOnesAreIgnored) {
  Record r = Sample();
  // Nested records merge too: `inner` gives only a count, so its label stays "nested" from the
  // Sample.
  ASSERT_TRUE(FromJson(R"({"level": 3, "speed": 4, "future": {"x": [1, 2]}, "inner": {"count": 5}})", r));
  EXPECT_EQ(r.level, 3);
  EXPECT_EQ(r.speed, 4.0f);  // an integer is a fine float
  EXPECT_EQ(r.inner.count, 5);
  EXPECT_EQ(r.inner.label, "nested");
  EXPECT_EQ(r.name, Sample().name);
  EXPECT_EQ(r.kind, Kind::Combo);
  EXPECT_EQ(r.flags, Sample().flags);

  // Array elements start from their defaults, not from the old elements.
  ASSERT_TRUE(FromJson(R"({"gears": [{"gear": 4}]})", r));
  ASSERT_EQ(r.gears.size(), 1u);
  EXPECT_EQ(r.gears[0].gear, 4);
  // The first gear held 12.5 before the read; 10 is the initial value in Gear.
  EXPECT_EQ(r.gears[0].topSpeed, 10.0f);
}

TEST(Json, AWrongTypeAnywhereFailsTheWholeReadWithoutChange) {
  // `member` is the path the error must quote: dots lead into nested records and indexes count
  // from 0, so `gears[1].gear` is in the second element.
  struct Case {
    const char* text;
    const char* member;
  };
  // All but one of these texts give a valid new name before the bad member, so a reader that
  // stored fields as it went would leave "changed" behind. 3000000000 is above the int maximum of
  // 2147483647, and 18446744073709551615 would become -1 if it were cut to 32 bits. A kind of 2.0
  // is refused although its value is whole.
  const Case cases[] = {
      {R"({"name": "changed", "level": 1.5})", "level"},
      {R"({"name": "changed", "level": "3"})", "level"},
      {R"({"name": "changed", "level": 3000000000})", "level"},
      {R"({"name": "changed", "level": 18446744073709551615})", "level"},
      {R"({"name": "changed", "owned": 1})", "owned"},
      {R"({"name": 5})", "name"},
      {R"({"name": "changed", "speed": "fast"})", "speed"},
      {R"({"name": "changed", "kind": 2.0})", "kind"},
      {R"({"name": "changed", "inner": []})", "inner"},
      {R"({"name": "changed", "inner": {"count": false}})", "inner.count"},
      {R"({"name": "changed", "gears": {}})", "gears"},
      {R"({"name": "changed", "gears": [{"gear": 2}, {"gear": true}]})", "gears[1].gear"},
      {R"({"name": "changed", "gears": [3]})", "gears[0]"},
      {R"({"name": "changed", "flags": [true, 1]})", "flags[1]"},
      {R"({"name": "changed", "flags": [null]})", "flags[0]"},
  };
  for (const auto& c : cases) {
    Record r = Sample();
    std::string error;
    EXPECT_FALSE(FromJson(c.text, r, &error)) << c.text;
    EXPECT_NE(error.find(std::string("\"") + c.member + "\""), std::string::npos) << c.text << " -> " << error;
    ExpectSame(r, Sample());
  }
}

TEST(Json, TextThatDoesNotParseOrIsNotAnObjectFails) {
  // The texts fail for different reasons. 1e39 is well-formed but above the largest float, about
  // 3.4e38, while the array, number, string and null are valid JSON without being an object.
  for (const char* text : {"", "{", "not json", "{\"level\": 3,}", "{\"speed\": 1e39}", "[1, 2]", "42", "\"text\"",
                           "null", "{} {}"}) {
    Record r = Sample();
    std::string error;
    EXPECT_FALSE(FromJson(text, r, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    ExpectSame(r, Sample());
  }
}

TEST(Json, InvalidUtf8InAStringDoesNotThrow) {
  Record r;
  // The bytes FF and FE never occur in UTF-8. Only the readable part is checked afterwards, so
  // what takes their place is left open.
  r.name = "bad \xff\xfe name";
  std::string text;
  EXPECT_NO_THROW(text = ToJson(r));
  Record back;
  EXPECT_TRUE(FromJson(text, back));
  EXPECT_NE(back.name.find("bad"), std::string::npos);
}

// GoogleTest builds a new fixture for each test, so each one starts with its own empty in-memory
// store.
class JsonStore : public ::testing::Test {
 protected:
  void SetUp() override { log::CaptureForTests(true); }
  void TearDown() override { log::CaptureForTests(false); }
  std::unique_ptr<KeyValueStore> store = KeyValueStore::Open(":memory:");
};

TEST_F(JsonStore, StoreAndLoadRecord) {
  StoreRecord(*store, "bike", Sample());
  Record r;
  ASSERT_TRUE(LoadRecord(*store, "bike", r));
  ExpectSame(r, Sample());
  // An absent key returns false like an unreadable one, but it is no fault: nothing may be logged.
  EXPECT_FALSE(LoadRecord(*store, "absent", r));
  EXPECT_TRUE(log::TakeCaptured().empty());
}

TEST_F(JsonStore, UnreadableTextIsKeptAndLogged) {
  struct Case {
    std::string text;
    const char* reason;
  };
  // Deep nesting followed by another member once overflowed the stack while it was read.
  const std::string deep = "{\"a\": " + std::string(90000, '[') + std::string(90000, ']') + ", \"level\": 3}";
  // The deep text closes all its brackets, so it is refused for its nesting and not for its
  // syntax.
  const Case cases[] = {{"{\"level\": ", "parse error"}, {R"({"level": "ten"})", "\"level\""}, {deep, "deeper than 64"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // Removes the copy kept for the previous case; otherwise the count of one below would fail
    // from the second case on.
    for (const auto& k : store->KeysWithPrefix("save.")) store->DeleteKey(k);
    store->SetString("save", c.text);
    Record r = Sample();
    EXPECT_FALSE(LoadRecord(*store, "save", r));
    ExpectSame(r, Sample());
    auto kept = store->KeysWithPrefix("save.corrupt-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(store->GetString(kept[0]), c.text);
    std::string logged = log::TakeCaptured();
    // Taking the log in each round leaves only this case's output to count. The cut to 300
    // characters keeps a failure message short even if the 180,000 brackets were logged.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged.substr(0, 300);
    EXPECT_NE(logged.find("\"save\""), std::string::npos) << logged.substr(0, 300);
    EXPECT_NE(logged.find(c.reason), std::string::npos) << logged.substr(0, 300);
  }
}

// Whatever sits under a record key is kept as it is stored: an integer, a
// real or a blob keeps its type and bytes, and each fault keeps its own copy.
TEST_F(JsonStore, WhatDoesNotReadIsKeptWithItsTypeOnceForEachFault) {
  // A file on disk is needed because the test changes the stored value through its own SQLite
  // connection, which could not reach an in-memory store.
  test::TempDir dir;
  const std::string path = dir.File("store.db");
  auto file = KeyValueStore::Open(path);
  file->SetInt("prefs", 3);
  Record r;
  EXPECT_FALSE(LoadRecord(*file, "prefs", r));
  // Saving and closing the store puts its changes in the file before the direct connection opens
  // it. The same order is repeated for each change.
  file->Save();
  file.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The blob begins with a zero byte, so a copy made as a C string would come out empty.
  ASSERT_EQ(sqlite3_exec(db, "UPDATE kv SET value = X'00ff10' WHERE key = 'prefs'", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  file = KeyValueStore::Open(path);
  EXPECT_FALSE(LoadRecord(*file, "prefs", r));
  file->Save();
  file.reset();
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE kv SET value = 2.5 WHERE key = 'prefs'", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  file = KeyValueStore::Open(path);
  EXPECT_FALSE(LoadRecord(*file, "prefs", r));
  const auto kept = file->KeysWithPrefix("prefs.corrupt-");
  file.reset();

  ASSERT_EQ(kept.size(), 3u);
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::vector<std::string> seen;
  for (const auto& key : kept) {
    sqlite3_stmt* st = nullptr;
    // For a number, `hex` encodes its text form: 3 gives 33 and 2.5 gives 322E35. `typeof` is read
    // as well, to tell a kept number from the same characters stored as text.
    sqlite3_prepare_v2(db, "SELECT typeof(value), hex(value) FROM kv WHERE key = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // SQLite owns the returned column text and frees it at finalize, so it is copied into a string
    // first.
    seen.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + ":" +
                   reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    // Each statement is finalized before the close below, since sqlite3_close refuses a connection
    // that still has open statements.
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  // Sorting makes the comparison independent of the order in which the kept keys are listed.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"blob:00FF10", "integer:33", "real:322E35"}));
  EXPECT_NE(log::TakeCaptured().find("\"prefs\""), std::string::npos);
}

}  // namespace
}  // namespace kestrio
