// Editing the value of a dialog item in its button's label.
#include "display/vanplot/vpitems.h"

#include <X11/keysym.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace vanplot {

namespace {

// Checks single characters only, not their order; whether the text forms a number is decided by
// sscanf in Item_Apply.
bool number_character(char c) {
  return (c >= '0' && c <= '9') || c == 'e' || c == 'E' || c == '.' || c == '-' || c == '+';
}

// the printable characters up to '}'
bool text_character(char c) { return c >= 0x20 && c <= 0x7D; }

}  // namespace

// Every other nonzero type is a switch, and its value serves as a bit mask.
bool Is_Switch(int type) { return type != 0 && type != VP_NUMBER_FIELD && type != VP_TEXT_FIELD; }

// Requires the button to exist and, for fields and switches, ptr to be set. The place is tested
// before the type, because OK and CANCEL are known only by their index.
void Item_Start_Text(dialogbox_item& item, int i, int n) {
  ButtonType b = item.xbutton;
  b->state = 0;
  if (i == n - 2) {
    Vp_Set_Label(b->Label, "OK");
  } else if (i == n - 1) {
    Vp_Set_Label(b->Label, "CANCEL");
  } else if (item.type == VP_NUMBER_FIELD) {
    std::snprintf(b->Label, sizeof b->Label, "%g",
                  static_cast<double>(*static_cast<float*>(item.ptr)));
  } else if (item.type == VP_TEXT_FIELD) {
    Vp_Set_Label(b->Label, static_cast<std::string*>(item.ptr)->c_str());
  } else if (Is_Switch(item.type)) {
    Vp_Set_Label(b->Label, (*static_cast<int*>(item.ptr) & item.type) ? "ON" : "OFF");
  } else {
    Vp_Set_Label(b->Label, "");
  }
}

// Returns true when the button must be repainted. Return merely deselects the field; the value is
// stored when OK applies it.
bool Item_Key(dialogbox_item& item, KeySym sym, char c) {
  ButtonType b = item.xbutton;
  if (sym == XK_Return) {
    b->state = 0;
    return true;
  }
  const std::size_t len = std::strlen(b->Label);
  if (sym == XK_Delete || sym == XK_BackSpace) {
    if (len == 0) return false;
    b->Label[len - 1] = '\0';
    return true;
  }
  // Tested after deletion, so a full field can still be shortened. The character and its
  // terminator go to len and len + 1, so Label needs at least VP_MAX_TEXT + 1 bytes.
  if (len >= VP_MAX_TEXT) return false;
  const bool accepted = item.type == VP_NUMBER_FIELD ? number_character(c)
                        : item.type == VP_TEXT_FIELD ? text_character(c)
                                                     : false;
  if (!accepted) return false;
  b->Label[len] = c;
  b->Label[len + 1] = '\0';
  return true;
}

// Changes only the label, so CANCEL leaves the flags untouched. Clearing the state makes the next
// click select the switch again; otherwise that click would only deselect it.
void Item_Flip(dialogbox_item& item) {
  ButtonType b = item.xbutton;
  Vp_Set_Label(b->Label, std::strcmp(b->Label, "ON") == 0 ? "OFF" : "ON");
  b->state = 0;
}

// The label is the only copy of the edit, so text is taken even if Return was never pressed.
void Item_Apply(const dialogbox_item& item) {
  const char* text = item.xbutton->Label;
  if (item.type == VP_NUMBER_FIELD) {
    float v;
    // An empty label or one such as "--" does not parse, and the old value stays.
    if (std::sscanf(text, "%g", &v) != 1) return;
    // a typed number beyond the float range would reach the axes as an infinity
    if (!std::isfinite(v)) {
      std::printf("Vanplot: %s: %s is beyond the range of a float; the value stays %g\n",
                  item.name != nullptr ? item.name : "value", text,
                  static_cast<double>(*static_cast<float*>(item.ptr)));
      return;
    }
    *static_cast<float*>(item.ptr) = v;
  } else if (item.type == VP_TEXT_FIELD) {
    std::string& target = *static_cast<std::string*>(item.ptr);
    // a long file name is shown cut; the cut copy must not replace it unless edited
    if (target.size() > VP_MAX_TEXT && target.compare(0, VP_MAX_TEXT, text) == 0) return;
    target = text;
  } else if (Is_Switch(item.type)) {
    // Only the item's own bit changes, since the same word holds other flags of the window.
    int& flags = *static_cast<int*>(item.ptr);
    if (std::strcmp(text, "ON") == 0)
      flags |= item.type;
    else
      flags &= ~item.type;
  }
}

}  // namespace vanplot
