// The items of a dialog box without a display: the text each starts with, what typed keys do
// to a number or a text field, the on/off switches, and what "OK" writes back.
#include <gtest/gtest.h>

#include <string>

#include "display/vanplot/vpitems.h"
// Xlib's key symbols last: their macros must not meet the other headers
#include <X11/keysym.h>

namespace tesmo::testing {

namespace vp = vanplot;

namespace {

// An item with its button record, as an open dialog holds it.
struct Item {
  vp::win_button button;
  vp::dialogbox_item item;
  Item(int type, void* target) : item{type, "name", target, &button} {}
  std::string text() const { return button.Label; }
  // Keys typed as characters; '\b' stands for BackSpace and '\r' for Return.
  void type(const std::string& keys) {
    for (char c : keys) {
      const KeySym sym = c == '\b' ? XK_BackSpace : c == '\r' ? XK_Return : XK_a;
      vp::Item_Key(item, sym, c == '\b' || c == '\r' ? '\0' : c);
    }
  }
};

}  // namespace

// The text of each kind of item when a dialog of four items opens.
TEST(DialogItems, StartingTexts) {
  float value = 2.5e-7f;
  std::string name(45, 'n');
  int flags = vp::VP_AUTOY | vp::VP_MAPPED;
  Item number(vp::VP_NUMBER_FIELD, &value), text(vp::VP_TEXT_FIELD, &name),
      on(vp::VP_AUTOY, &flags), off(vp::VP_AUTOX, &flags);
  number.button.state = 1;
  vp::Item_Start_Text(number.item, 0, 6);
  vp::Item_Start_Text(text.item, 1, 6);
  vp::Item_Start_Text(on.item, 2, 6);
  vp::Item_Start_Text(off.item, 3, 6);
  EXPECT_EQ(number.text(), "2.5e-07");
  EXPECT_EQ(number.button.state, 0);
  EXPECT_EQ(text.text(), std::string(39, 'n'));
  EXPECT_EQ(on.text(), "ON");
  EXPECT_EQ(off.text(), "OFF");
  Item ok(0, nullptr), cancel(0, nullptr);
  vp::Item_Start_Text(ok.item, 4, 6);
  vp::Item_Start_Text(cancel.item, 5, 6);
  EXPECT_EQ(ok.text(), "OK");
  EXPECT_EQ(cancel.text(), "CANCEL");
}

// What a field makes of the keys typed into it.
TEST(DialogItems, TypedKeys) {
  struct Case {
    int type;
    std::string start, keys, text;
  };
  const Case cases[] = {
      // a number field takes digits, e, E, '.', '-', '+' only
      {vp::VP_NUMBER_FIELD, "", "1a.5xe-3Ez+q9", "1.5e-3E+9"},
      // a text field takes space to '}', not '~' or control characters
      {vp::VP_TEXT_FIELD, "", "a b}~\t{", "a b}{"},
      // BackSpace takes the last character; on an empty field it does nothing
      {vp::VP_NUMBER_FIELD, "12", "\b\b\b\b7", "7"},
      // at most 39 characters: the 40th key is ignored
      {vp::VP_TEXT_FIELD, std::string(38, 'x'), "yz", std::string(38, 'x') + "y"},
      // a switch takes no keys
      {vp::VP_AUTOX, "ON", "1a", "ON"},
  };
  for (const Case& c : cases) {
    Item i(c.type, nullptr);
    vp::Vp_Set_Label(i.button.Label, c.start.c_str());
    i.button.state = 1;
    i.type(c.keys);
    EXPECT_EQ(i.text(), c.text) << c.keys;
    EXPECT_EQ(i.button.state, 1) << c.keys;
  }
  // Return deselects the field and keeps its text; only changes ask for a repaint
  Item i(vp::VP_TEXT_FIELD, nullptr);
  i.button.state = 1;
  EXPECT_FALSE(vp::Item_Key(i.item, XK_BackSpace, '\0'));
  EXPECT_FALSE(vp::Item_Key(i.item, XK_asciitilde, '~'));
  EXPECT_TRUE(vp::Item_Key(i.item, XK_a, 'a'));
  EXPECT_TRUE(vp::Item_Key(i.item, XK_Return, '\r'));
  EXPECT_EQ(i.button.state, 0);
  EXPECT_EQ(i.text(), "a");
}

// A switch clicked twice shows what it showed, and "OK" then leaves its flag as it was.
TEST(DialogItems, SwitchesChangeTheirFlagOnlyOnOk) {
  for (int start : {0, vp::VP_AUTOX}) {
    int flags = start | vp::VP_MAPPED;
    Item s(vp::VP_AUTOX, &flags);
    vp::Item_Start_Text(s.item, 0, 3);
    const std::string shown = s.text();
    s.button.state = 1;
    vp::Item_Flip(s.item);
    EXPECT_EQ(s.button.state, 0);
    EXPECT_NE(s.text(), shown);
    EXPECT_EQ(flags, start | vp::VP_MAPPED);  // not yet
    vp::Item_Flip(s.item);
    EXPECT_EQ(s.text(), shown);
    vp::Item_Apply(s.item);
    EXPECT_EQ(flags, start | vp::VP_MAPPED);
    vp::Item_Flip(s.item);
    vp::Item_Apply(s.item);
    EXPECT_EQ(flags, (start ^ vp::VP_AUTOX) | vp::VP_MAPPED);  // the other flags stay
  }
}

// "OK" reads a number field with "%g"; text that holds no number, or a number beyond a float,
// leaves the value.
TEST(DialogItems, NumbersWrittenBack) {
  struct Case {
    const char* text;
    float value;
    const char* message;
  };
  const Case cases[] = {
      {"1e-3", 1e-3f, ""},
      {"-2.5E+2", -250.0f, ""},
      {"7e", 7.0f, ""},
      {"", 42.0f, ""},
      {"e-", 42.0f, ""},
      {"1e99", 42.0f, "Vanplot: name: 1e99 is beyond the range of a float; the value stays 42\n"},
  };
  for (const Case& c : cases) {
    float value = 42;
    Item i(vp::VP_NUMBER_FIELD, &value);
    vp::Vp_Set_Label(i.button.Label, c.text);
    ::testing::internal::CaptureStdout();
    vp::Item_Apply(i.item);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.message) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

// "OK" copies a text field into its target; a long file name, shown cut to 39 characters,
// stays whole unless its text was changed.
TEST(DialogItems, TextsWrittenBack) {
  std::string name = "output.dmp";
  Item i(vp::VP_TEXT_FIELD, &name);
  vp::Item_Start_Text(i.item, 0, 3);
  i.button.state = 1;
  i.type("\b\b\bsav");
  vp::Item_Apply(i.item);
  EXPECT_EQ(name, "output.sav");

  const std::string path = "/home/somebody/runs/sheath/with/a/long/path/run.dmp";
  std::string target = path;
  Item cut(vp::VP_TEXT_FIELD, &target);
  vp::Item_Start_Text(cut.item, 0, 3);
  vp::Item_Apply(cut.item);
  EXPECT_EQ(target, path);
  cut.type("\bX");
  vp::Item_Apply(cut.item);
  EXPECT_EQ(target, path.substr(0, 38) + "X");
}

}  // namespace tesmo::testing
