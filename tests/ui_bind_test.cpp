// Binding a screen's declared widget list to a built layout.
#include <gtest/gtest.h>

#include "platform/ui/UiBind.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiText.h"
#include "support/UiTestSupport.h"

namespace kestrio {
namespace {

// A handle that needs two objects: the panel and its "name.box".
struct TwoPart {
  GameObject* panel = nullptr;
  UiRect* box = nullptr;
  // Both parts must be found for the handle to count as bound. For the name "popup" the second
  // lookup is "popup.box", so renaming the panel in a layout means renaming its box too.
  bool Bind(GameObject* o, const UiNameIndex& index, std::string_view name) {
    panel = o;
    box = index.Get<UiRect>(std::string(name) + ".box");
    return panel && box;
  }
};

struct Screen {
  GameObject* header = nullptr;
  UiText* balance = nullptr;
  UiText* notAText = nullptr;  // names an object without text
  TwoPart popup;
  UiImage* absent = nullptr;
  // The order of these calls matters: the tests compare both the missing names and the full list
  // of names in this order.
  template <class V>
  void VisitWidgets(V& v) {
    v("header", header);
    v("balance", balance);
    v("notAText", notAText);
    v("popup", popup);
    v("absent", absent);
  }
};

TEST(UiBind, FieldsFollowTheirNamesAndTheMissingAreReported) {
  test::UiWorld w;
  UiLayout layout = BuildUiLayoutFromText(w.engine, R"({
    "canvas": {"name": "Menu", "reference": [1920, 1080]},
    "widgets": [
      {"name": "header", "children": [
        {"name": "balance", "text": {"text": "0"}},
        {"name": "notAText", "image": {}}]},
      {"name": "popup", "children": [{"name": "popup.box"}]}
    ]})");
  ASSERT_TRUE(layout);
  Screen s;
  const auto missing = UiBindWidgets(*layout.root, s);
  // "notAText" does exist in the layout but carries an image, so a field of the wrong widget type
  // is reported just like a name that is not there.
  EXPECT_EQ(missing, (std::vector<std::string>{"notAText", "absent"}));
  ASSERT_NE(s.header, nullptr);
  EXPECT_EQ(s.header->name(), "header");
  ASSERT_NE(s.balance, nullptr);
  EXPECT_EQ(s.balance->text(), "0");
  EXPECT_NE(s.popup.panel, nullptr);
  EXPECT_NE(s.popup.box, nullptr);
  // The list of names comes from the declaration, so it still holds the two that were not bound.
  EXPECT_EQ(UiWidgetNames(s), (std::vector<std::string>{"header", "balance", "notAText", "popup", "absent"}));
}

TEST(UiBind, TheFirstOfTwoObjectsOfOneNameInTreeOrderWins) {
  test::UiWorld w;
  GameObject& holder = CreateUiObject(w.engine, "holder", &w.root()).gameObject();
  UiRect& first = CreateUiObject(w.engine, "twin", &holder);
  UiRect& second = CreateUiObject(w.engine, "twin", &w.root());
  // Built once both twins exist. The first twin sits one level deeper, but its holder comes before
  // the second twin, so a depth-first walk meets it first.
  UiNameIndex index(w.root());
  EXPECT_EQ(index.Find("twin"), &first.gameObject());
  EXPECT_NE(index.Find("twin"), &second.gameObject());
  EXPECT_EQ(index.Find("nothing"), nullptr);
}

}  // namespace
}  // namespace kestrio
