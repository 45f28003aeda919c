// The four dialog boxes: saving the state, printing a window, rescaling a window and
// confirming Quit. Each is defined once at start-up; its window and item buttons exist only
// while it is open, and while it is open the run is held.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "display/vanplot/vpitems.h"

namespace vanplot {

namespace {

// A definition and room for its items: the largest, rescaling, has eight.
struct Definition {
  // The box's button_list points into the items array beside it, so a definition is filled in
  // place and must keep its address while its box is in use.
  dialogbox box;
  dialogbox_item items[8];
};
Definition theDefinitions[4];  // save, PostScript, rescale, message

// Fills one slot and returns a pointer into the static array, so the result stays valid until
// Release_DialogBoxes blanks the slot. The list may hold at most eight items and must end with OK
// and CANCEL, because DialogBox_Menu recognises these two only by their index from the end.
DialogBoxType define(int slot, const char* name, const char* msg,
                     std::initializer_list<dialogbox_item> items) {
  Definition& d = theDefinitions[slot];
  d = Definition{};
  d.box.name = name;
  std::snprintf(d.box.msg, sizeof d.box.msg, "%s", msg);
  int i = 0;
  for (const dialogbox_item& item : items) d.items[i++] = item;
  d.box.number = i;
  d.box.button_list = d.items;
  return &d.box;
}

// The last two items of every dialog: plain buttons, told apart by their place.
constexpr dialogbox_item ok{}, cancel{};

int text_width(const char* text) {
  return XTextWidth(theFontStruct, text, static_cast<int>(std::strlen(text)));
}

// Frees the buttons but keeps the item definitions for the next opening. An entry may still be
// null when the window could not be completed, and each one is nulled after release so that a
// second call does nothing. Without a display only the records are freed.
void release_item_buttons(DialogBoxType d) {
  for (int i = 0; i < d->number; i++) {
    if (ButtonType b = d->button_list[i].xbutton) {
      if (theDisplay != nullptr) XDestroyWindow(theDisplay, b->xwin);
      Vp_Free_Button(b);
    }
    d->button_list[i].xbutton = nullptr;
  }
}

// The window of an open dialog, at (400, 400), and its item buttons in a column.
void create_window(DialogBoxType d) {
  // lw becomes the width of the widest item name; items without a name do not count.
  int lw = 0;
  for (int i = 0; i < d->number; i++)
    if (const char* name = d->button_list[i].name) lw = std::max(lw, text_width(name));
  // Names start at x = 10 and buttons 20 pixels beyond the widest name. With lw = 60 the buttons
  // run from 80 to 280 in a window 300 wide, unless a longer message widens it.
  const int x0 = lw + 20;
  // The button's top lies 10 pixels above the top of its name's text. With ascent 12 and font
  // height 15, VpInit sets the label baseline to 62, so y0 is 40; the spacing is 43 and the
  // buttons are 31 high.
  const int y0 = theDialogBoxButtonLabelY - theFontAscent - 10;
  const int msg_width = text_width(d->msg) + 20;
  d->width = lw + 240 > msg_width ? lw + 240 : msg_width;
  const int height = theDialogBoxButtonSpacing * d->number + y0;

  d->xwin =
      Vp_Top_Level_Window(400, 400, static_cast<unsigned>(d->width), static_cast<unsigned>(height),
                          GrayShade[3], d->name, NormalState, nullptr);
  d->xwingc = Vp_Window_GC(d->xwin);
  // A zero xwin tells DialogBox that the creation failed. No item button exists yet at this point,
  // so there is nothing else to undo.
  if (d->xwingc == nullptr) {
    std::printf("Vanplot: can't create a GC for the Dialogbox");
    XDestroyWindow(theDisplay, d->xwin);
    d->xwin = 0;
    return;
  }
  XSelectInput(theDisplay, d->xwin, ExposureMask | StructureNotifyMask | SubstructureNotifyMask);
  Vp_Ask_For_Close(d->xwin);

  const long events =
      KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | ExposureMask;
  for (int i = 0; i < d->number; i++) {
    dialogbox_item& item = d->button_list[i];
    item.xbutton =
        Vp_New_Button(d->xwin, i, "", x0, y0 + i * theDialogBoxButtonSpacing, 200,
                      static_cast<unsigned>(theFontHeight + 16), events, true,
                      "Vanplot(DialogBox): Not enough memory to allocate a new button\n", 2);
    // The label is taken from the value behind item.ptr, so the pointers of fields and switches
    // must be set before the dialog is opened.
    Item_Start_Text(item, i, d->number);
  }
}

}  // namespace

// A window that does not announce this protocol may have its whole connection cut by the window
// manager when the user closes it; with it, the program gets a ClientMessage instead.
void Vp_Ask_For_Close(Window xwin) {
  Atom del = XInternAtom(theDisplay, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(theDisplay, xwin, &del, 1);
}

// Other protocols also arrive as WM_PROTOCOLS messages, so the first data word must be compared as
// well; it is meaningful as an atom only in format 32.
bool Vp_Is_Close_Request(const XClientMessageEvent& e) {
  return e.format == 32 && e.message_type == XInternAtom(theDisplay, "WM_PROTOCOLS", False) &&
         static_cast<Atom>(e.data.l[0]) == XInternAtom(theDisplay, "WM_DELETE_WINDOW", False);
}

// Only a dialog and the crosshair read-out are really destroyed. A plot window is iconified and
// stays in theWindowList, and a window that matches nothing is ignored.
void Vp_Closed_By_User(Window xwin) {
  if (theOpenDialogBox != nullptr && xwin == theOpenDialogBox->xwin) {
    DestroyDialogBox(theOpenDialogBox);  // as CANCEL
  } else if (theCrosshairedWindow != nullptr && xwin == theXYCrosshairWindow.xwin) {
    DestroyCrosshair(theCrosshairedWindow);
  } else if (xwin == theMainMenu.xwin) {
    // the control panel: asked as its Quit button asks, so that nothing ends unsaved
    if (theOpenDialogBox != nullptr)
      SorryMessage();
    else
      ExitMessage("Do you really want to exit?");
  } else {
    for (WindowType w = theWindowList; w != nullptr; w = w->next)
      if (w->xwin == xwin) XIconifyWindow(theDisplay, xwin, DefaultScreen(theDisplay));
  }
}

// Must not be called twice without restoring in between: with the run going, the first call saves
// 1 and sets 0, and a second would save that 0, leaving the run stopped afterwards.
void Vp_Hold_Run() {
  thePrevRunFlag = theRunFlag;
  theRunFlag = 0;
}

// The dump name is a global, so its address can be bound once here; the PostScript and rescale
// items are bound to a window at each opening.
void Init_DF_DialogBox() {
  theDFDB = define(0, "Save Dialog Box", "Dumping the present state into a file",
                   {{VP_TEXT_FIELD, "File name", &theDumpFile, nullptr}, ok, cancel});
}

void Init_PS_DialogBox() {
  thePSDB = define(1, "PostScript Dialog Box", "",
                   {{VP_TEXT_FIELD, "File name", nullptr, nullptr},
                    {VP_TEXT_FIELD, "Plot title", nullptr, nullptr},
                    ok,
                    cancel});
}

// The type of a switch is also the bit it controls in the window's state. The order of the items
// must match the targets array in RescaleWindow.
void Init_Rescale_DialogBox() {
  theRescaleDB = define(2, "Rescale Dialog Box", "",
                        {{VP_NUMBER_FIELD, "ymax", nullptr, nullptr},
                         {VP_NUMBER_FIELD, "ymin", nullptr, nullptr},
                         {VP_AUTOY, "Autorescale Y", nullptr, nullptr},
                         {VP_NUMBER_FIELD, "xmax", nullptr, nullptr},
                         {VP_NUMBER_FIELD, "xmin", nullptr, nullptr},
                         {VP_AUTOX, "Autorescale X", nullptr, nullptr},
                         ok,
                         cancel});
}

void Init_Message_DialogBox() { theMessageDB = define(3, "Message Dialog Box", "", {ok, cancel}); }

// Must run before VpClose closes the display and clears theOpenDialogBox. The dialog is still open
// here because the VpExit thrown by DispatchMessage skips the DestroyDialogBox that would follow
// it. The window itself is left to the closing of the connection.
void Release_DialogBoxes() {
  if (DialogBoxType d = theOpenDialogBox) {
    // still open when the program ends: a confirmed Quit
    release_item_buttons(d);
    if (d->xwingc != nullptr && theDisplay != nullptr) XFreeGC(theDisplay, d->xwingc);
  }
  for (Definition& d : theDefinitions) d = Definition{};
  theDFDB = thePSDB = theRescaleDB = theMessageDB = nullptr;
}

// theOpenDialogBoxWindow must be set by the caller; it also tells DispatchMessage later which
// window to redraw.
void RescaleWindow() {
  WindowType w = theOpenDialogBoxWindow;
  DialogBoxType d = theRescaleDB;
  std::snprintf(d->msg, sizeof d->msg, "Rescaling the %s window", w->label->Y_Label);
  LabelType l = w->label;
  // One target per item, in item order: ymax, ymin, the Y switch, xmax, xmin, the X switch. Both
  // switches share w->state and change different bits of it.
  void* targets[6] = {&l->Y_Max, &l->Y_Min, &w->state, &l->X_Max, &l->X_Min, &w->state};
  for (int i = 0; i < 6; i++) d->button_list[i].ptr = targets[i];
  DialogBox(d);
}

void PostScriptWindow() {
  WindowType w = theOpenDialogBoxWindow;
  DialogBoxType d = thePSDB;
  std::snprintf(d->msg, sizeof d->msg, "Write the %s window into a PostScript file",
                w->label->Y_Label);
  d->button_list[0].ptr = &w->ps_file_name;
  d->button_list[1].ptr = &w->plot_title;
  DialogBox(d);
}

void ExitMessage(const char* Message) {
  DialogBoxType d = theMessageDB;
  // Item 0 is the OK button of this two-item dialog, so the name appears to the left of it.
  d->button_list[0].name = "Exit   ";
  std::snprintf(d->msg, sizeof d->msg, "%s", Message);
  DialogBox(d);
}

// Returns as soon as the window is mapped; clicks and keys reach the dialog later through
// theOpenDialogBox. With a crosshair up the run flag is left alone, and DestroyDialogBox makes the
// same test before restoring it.
void DialogBox(DialogBoxType theDialogBox) {
  if (theCrosshairedWindow == nullptr) Vp_Hold_Run();
  theOpenDialogBox = theDialogBox;
  create_window(theDialogBox);
  if (theDialogBox->xwin == 0) {
    // without a context the dialog cannot be drawn: it is closed again at once
    DestroyDialogBox(theDialogBox);
    return;
  }
  // The buttons are mapped before their parent, so they appear together with it.
  XMapSubwindows(theDisplay, theDialogBox->xwin);
  XMapWindow(theDisplay, theDialogBox->xwin);  // drawn at its first Expose
}

// The message is centred in the stored width: 180 pixels of text in a width of 300 start at x =
// 60. Each name uses the same spacing as the buttons in create_window, which keeps it level with
// its button.
void Paint_DialogBox(DialogBoxType d) {
  if (d->xwingc == nullptr) return;
  XSetForeground(theDisplay, d->xwingc, theDBTextColor);
  const int len = static_cast<int>(std::strlen(d->msg));
  XDrawString(theDisplay, d->xwin, d->xwingc, (d->width - text_width(d->msg)) / 2,
              theFontHeight + 6, d->msg, len);
  for (int i = 0; i < d->number; i++)
    if (const char* name = d->button_list[i].name)
      XDrawString(theDisplay, d->xwin, d->xwingc, theDialogBoxButtonLabelX,
                  theDialogBoxButtonLabelY + i * theDialogBoxButtonSpacing, name,
                  static_cast<int>(std::strlen(name)));
}

// Acts on the selected item, the one whose state is 1, once the mouse button is released. After
// DestroyDialogBox the buttons are freed, so neither the item nor its button may be used again.
void DialogBox_Menu(DialogBoxType d) {
  int i = 0;
  while (i < d->number && d->button_list[i].xbutton->state != 1) i++;
  if (i == d->number) return;
  dialogbox_item& item = d->button_list[i];
  if (i == d->number - 2) {  // OK: every value in order, then the dialog's work
    // For rescaling, OK is item 6 and items 0 to 5 are applied. This precedes DispatchMessage,
    // which works with the new values, and the dialog is destroyed last because that clears
    // theOpenDialogBoxWindow.
    for (int k = 0; k < i; k++) Item_Apply(d->button_list[k]);
    DispatchMessage(d);
    DestroyDialogBox(d);
  } else if (i == d->number - 1) {  // CANCEL: nothing applied
    DestroyDialogBox(d);
  } else if (Is_Switch(item.type)) {
    Item_Flip(item);
    Paint_Button(item.xbutton);
  }
  // a field stays selected and takes the keys typed
}

void ReadFromKeyborad(XKeyEvent* theEvent) {
  DialogBoxType d = theOpenDialogBox;
  if (d == nullptr) return;
  for (int i = 0; i < d->number; i++) {
    dialogbox_item& item = d->button_list[i];
    if (item.xbutton->state != 1) continue;
    if (item.type == 0) return;
    char c[2] = {};
    KeySym sym = NoSymbol;
    // A key without a character, such as an arrow, leaves c at zero, which no field accepts; the
    // key symbol still lets Return and Delete work.
    if (XLookupString(theEvent, c, 1, &sym, nullptr) != 1) c[0] = '\0';
    if (Item_Key(item, sym, c[0])) Paint_Button(item.xbutton);
    return;
  }
}

void DispatchMessage(DialogBoxType d) {
  if (d == theRescaleDB) {
    WindowType w = theOpenDialogBoxWindow;
    // everything is drawn anew for the new axes
    if (w->pixmap_buffer != 0) XFreePixmap(theDisplay, w->pixmap_buffer);
    w->pixmap_buffer = 0;
    w->state &= ~VP_BUFFERED;
    w->paint_function(w);
    if (w == theCrosshairedWindow) SetCrosshairParameters();
  } else if (d == theDFDB) {
    if (theSaveFunction != nullptr)
      theSaveFunction(theDumpFile.c_str(), theSaveArg);
    else
      std::printf("Vanplot: there is no state to save\n");
  } else if (d == thePSDB) {
    theOpenDialogBoxWindow->print_function();
  } else if (d == theMessageDB) {
    // the confirmed Quit: a normal end of the run
    for (WindowType w = theWindowList; w != nullptr; w = w->next) {
      // The handles are zeroed because VpClose walks the same list and would otherwise free the
      // contexts a second time.
      if (w->pixmap_buffer != 0) XFreePixmap(theDisplay, w->pixmap_buffer);
      w->pixmap_buffer = 0;
      if (w->xwingc != nullptr) XFreeGC(theDisplay, w->xwingc);
      w->xwingc = nullptr;
    }
    std::fflush(stdout);
    throw VpExit{0};
  }
}

// Also cleans up after a failed create_window, since each handle is tested first. The item buttons
// go before the dialog window: destroying the parent would destroy its children, and their own
// XDestroyWindow calls would then fail.
void DestroyDialogBox(DialogBoxType d) {
  theOpenDialogBox = nullptr;
  theOpenDialogBoxWindow = nullptr;
  if (theCrosshairedWindow == nullptr) theRunFlag = thePrevRunFlag;
  release_item_buttons(d);
  if (d->xwingc != nullptr) XFreeGC(theDisplay, d->xwingc);
  d->xwingc = nullptr;
  if (d->xwin != 0) XDestroyWindow(theDisplay, d->xwin);
  d->xwin = 0;
}

}  // namespace vanplot
