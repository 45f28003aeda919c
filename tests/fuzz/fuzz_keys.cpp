// Fuzz target: arbitrary bytes as keys typed into a number field, a text field and a field of
// a long file name of a dialog box, then "OK". Byte 8 stands for BackSpace, 127 for Delete
// and 13 for Return; every other byte is the character of a key.
#include <X11/keysym.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/vanplot/vpitems.h"

namespace vp = vanplot;

namespace {

KeySym symbol(std::uint8_t b) {
  if (b == 8) return XK_BackSpace;
  if (b == 127) return XK_Delete;
  if (b == 13) return XK_Return;
  return b;
}

void check_label(const vp::win_button& b) {
  if (std::strlen(b.Label) > vp::VP_MAX_TEXT) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  float value = 1.5f;
  std::string text = "output.ps";
  const std::string long_name(50, 'p');
  std::string name = long_name;
  vp::win_button buttons[3];
  vp::dialogbox_item items[3] = {{vp::VP_NUMBER_FIELD, "ymax", &value, &buttons[0]},
                                 {vp::VP_TEXT_FIELD, "File name", &text, &buttons[1]},
                                 {vp::VP_TEXT_FIELD, "Plot title", &name, &buttons[2]}};
  for (int i = 0; i < 3; i++) vp::Item_Start_Text(items[i], i, 5);
  // the first byte picks the field, every later byte is a key
  if (size == 0) return 0;
  vp::dialogbox_item& item = items[data[0] % 3];
  for (size_t i = 1; i < size; i++) {
    vp::Item_Key(item, symbol(data[i]), static_cast<char>(data[i]));
    check_label(*item.xbutton);
  }
  for (vp::dialogbox_item& each : items) vp::Item_Apply(each);
  // what "OK" wrote: a finite number, texts of what a field accepts
  if (!std::isfinite(value)) std::abort();
  for (const std::string* t : {&text, &name}) {
    if (t->size() > vp::VP_MAX_TEXT && *t != long_name) std::abort();
    for (char c : *t)
      if (c < 0x20 || c > 0x7D) std::abort();
  }
  return 0;
}
