// The items of a dialog box apart from their windows: the text a button starts with, what a
// typed key does to it, a click on an on/off switch, and how "OK" writes the text back into
// what the item edits. Nothing here talks to the X server.
#pragma once

#include "display/vanplot/vpdefs.h"

namespace vanplot {

constexpr int VP_NUMBER_FIELD = 3;  // the item edits a float
constexpr int VP_TEXT_FIELD = 7;    // the item edits a std::string
constexpr int VP_MAX_TEXT = 39;     // characters a field holds

// An item that switches a flag of an int: any type but a field or a plain button.
bool Is_Switch(int type);

// The text of item i of n when the dialog opens: a number with "%g", a copy of a text of at
// most 39 characters, "ON" or "OFF" for a switch, "OK" and "CANCEL" for the last two.
void Item_Start_Text(dialogbox_item& item, int i, int n);

// A key typed into a field, as its key symbol and the character it gives (0 for none).
// Return deselects the field; Delete and BackSpace take the last character off; otherwise a
// character a field of its kind accepts is appended while the text has room. Returns true
// when the button must be painted again.
bool Item_Key(dialogbox_item& item, KeySym sym, char c);

// A click on a switch: its text turns between "ON" and "OFF" and it is deselected; the flag
// itself changes only on "OK".
void Item_Flip(dialogbox_item& item);

// "OK": the item's text into what it edits. A number field that holds no number, or none a
// float can hold, leaves its value (the latter with a message); a text field shown cut to 39
// characters and not edited keeps its full text.
void Item_Apply(const dialogbox_item& item);

}  // namespace vanplot
