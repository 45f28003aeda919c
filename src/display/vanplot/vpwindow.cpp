// Plot windows and their data sets: the axis and data records, the X window with its
// window-manager hints and its four buttons, and the placement of the icons.
#include <cstdio>
#include <cstring>

#include "display/vanplot/vpdefs.h"

namespace vanplot {

namespace {

// A fault of the calling program: a data set or a refresh needs a window to go to.
void need_window(const char* who, const char* what = "the data set") {
  if (theWindowList != nullptr) return;
  std::printf("Vanplot(%s): no window to attach %s to\n", who, what);
  throw VpExit{255};
}

// The record keeps the caller's pointers, and each paint or print reads the arrays and *npoints
// again, so they must outlive the window and may change between paints. The set goes to the head
// of theWindowList, the window made last, and to the front of its data list, so a set attached
// later is painted first and lies under the earlier ones. A negative color wraps too: -1 gives
// entry 8.
void attach(float* x_array, float* y_array, int* npoints, int color, int state, const char* who) {
  // Checked before the record is allocated, so the throw leaves nothing behind.
  need_window(who);
  DataType d = SetupDataStruct();
  d->y = y_array;
  d->x = x_array;
  d->npoints = npoints;
  // the palette has nine colours; further sets take them round again
  d->color = Color[(color % 9 + 9) % 9];
  d->state = state;
  d->next = theWindowList->data;
  theWindowList->data = d;
}

// "Rescale", "Trace", "Print", "Crosshair" side by side along the top edge; the list runs
// from the last to the first.
void create_buttons(WindowType w) {
  static const char* const labels[4] = {"Rescale", "Trace", "Print", "Crosshair"};
  int offset = 0;
  // The ids are the cases Local_Window_Menu switches on, so the order of the labels fixes what
  // each button does. A label 50 pixels wide makes a button of 68, and the next one starts 72
  // further on.
  for (int id = 0; id < 4; id++) {
    const int tw = XTextWidth(theFontStruct, labels[id], static_cast<int>(std::strlen(labels[id])));
    ButtonType b =
        Vp_New_Button(w->xwin, id, labels[id], offset, 0, static_cast<unsigned>(tw + 18),
                      static_cast<unsigned>(theFontHeight + 16),
                      ButtonPressMask | ButtonReleaseMask | ExposureMask, true,
                      "Vanplot(SetupWindow): Not enough memory to allocate a new button\n");
    b->next = w->button_list;
    w->button_list = b;
    offset += tw + 22;
  }
}

}  // namespace

// 11 characters take 93.5 pixels; the fraction is dropped only when Place_Icon advances ulx.
double Icon_Slot_Width(std::size_t n) { return n <= 10 ? 85.0 : 8.5 * static_cast<double>(n); }

// Moves ulx and uly on for the next icon. A slot may end exactly at the screen edge; beyond it a
// new row starts 40 pixels higher. With a screen of 1000, ulx 920 and w 85, the sum 1005 is too
// wide: the icon goes to x = 2 and ulx becomes 87.
IconSpot Place_Icon(double w, int& ulx, int& uly, int screen_width) {
  if (ulx + w > screen_width) {
    ulx = 2;
    uly -= 40;
  }
  const IconSpot spot{ulx, uly};
  ulx = static_cast<int>(ulx + w);
  return spot;
}

void Vp_Set_Label(char (&Label)[40], const char* text) {
  std::snprintf(Label, sizeof Label, "%s", text != nullptr ? text : "");
}

// The button is neither mapped nor put in a list; the caller does both. It is returned even when
// its graphics context could not be made, so xwingc may be null.
ButtonType Vp_New_Button(Window parent, int id, const char* text, int x, int y, unsigned w,
                         unsigned h, long events, bool hand, const char* nomem, unsigned border) {
  ButtonType b = Vp_New<win_button>(nomem);
  b->state = 0;
  b->id = id;
  Vp_Set_Label(b->Label, text);
  b->xwin =
      XCreateSimpleWindow(theDisplay, parent, x, y, w, h, border, GrayShade[5], theBlackPixel);
  XSelectInput(theDisplay, b->xwin, events);
  if (hand) XDefineCursor(theDisplay, b->xwin, theButtonCursor);
  b->xwingc = XCreateGC(theDisplay, b->xwin, 0, nullptr);
  if (b->xwingc != nullptr) XSetFont(theDisplay, b->xwingc, theFont);
  return b;
}

GC Vp_Window_GC(Window xwin) {
  GC gc = XCreateGC(theDisplay, xwin, 0, nullptr);
  if (gc == nullptr) return nullptr;
  XSetForeground(theDisplay, gc, theWhitePixel);
  XSetBackground(theDisplay, gc, theBlackPixel);
  XSetFont(theDisplay, gc, theFont);
  return gc;
}

// Frees the context and the record, not the X window or the link in a list, so the button must be
// unlinked first. The context is skipped once the display is gone, because XFreeGC needs the
// connection.
void Vp_Free_Button(ButtonType b) {
  if (b->xwingc != nullptr && theDisplay != nullptr) XFreeGC(theDisplay, b->xwingc);
  b->~win_button();
  ::operator delete(b);
}

Window Vp_Top_Level_Window(int x, int y, unsigned width, unsigned height, unsigned long background,
                           const char* name, int initial_state, const IconSpot* icon) {
  XSetWindowAttributes attrs{};
  attrs.background_pixel = background;
  // The border needs a pixel of its own: by default it is copied from the parent, which X refuses
  // when the depths differ.
  attrs.border_pixel = theWhitePixel;
  const Window xwin =
      XCreateWindow(theDisplay, theRootWindow, x, y, width, height, 2, theDepth, InputOutput,
                    CopyFromParent, CWBackPixel | CWBorderPixel, &attrs);
  XWMHints hints{};
  hints.flags = StateHint | IconPixmapHint;
  hints.initial_state = initial_state;
  hints.icon_pixmap = theIcon;
  if (icon != nullptr) {
    hints.flags |= IconPositionHint;
    hints.icon_x = icon->x;
    hints.icon_y = icon->y;
  }
  // The window is returned unmapped with its hints set, because a window manager reads the initial
  // state when the window is first mapped.
  XSetWMHints(theDisplay, xwin, &hints);
  XStoreName(theDisplay, xwin, name);
  XSizeHints size{};
  size.flags = USPosition | USSize;
  size.x = x;
  size.y = y;
  size.width = static_cast<int>(width);
  size.height = static_cast<int>(height);
  XSetWMNormalHints(theDisplay, xwin, &size);
  return xwin;
}

LabelType SetupLabelStruct() {
  return Vp_New<label>("\aVanplot: Not enough memory to allocate a new axis record\n");
}

DataType SetupDataStruct() {
  return Vp_New<data>("\aVanplot: Not enough memory to allocate a new data set\n");
}

// label_ptr must not be null, and the window keeps it for its ranges and labels.
void SetupWindow(int WINTYPE, int PLOTTYPE, LabelType label_ptr, DataType data_ptr, int STATE,
                 int ulx, int uly) {
  if (WINTYPE != 0) return;  // plot windows are the only kind
  WindowType w =
      Vp_New<window_struct>("\aVanplot(SetupWindow): Not enough memory to allocate a new window\n");
  w->state = 0;
  w->data = data_ptr;
  w->label = label_ptr;
  w->next = theWindowList;
  // As head of the list, this window receives the VpCurve, VpScat2D and VpRefresh calls that
  // follow, even if its context fails below.
  theWindowList = w;
  w->ps_file_name = thePSFile;
  w->width = 400;
  w->height = 300;
  const char* title = label_ptr->Y_Label != nullptr ? label_ptr->Y_Label : "";
  // Only the title for the printed page is cut to 39 characters; the window name and the icon
  // width use the full text.
  w->plot_title = std::string(title).substr(0, 39);

  const IconSpot icon =
      Place_Icon(Icon_Slot_Width(std::strlen(title)), theIconULX, theIconULY, theDisplayWidth);
  w->xwin = Vp_Top_Level_Window(ulx, uly, 400, 300, GrayShade[3], title,
                                STATE == 0 ? NormalState : IconicState, &icon);

  w->xwingc = Vp_Window_GC(w->xwin);
  if (w->xwingc == nullptr) {
    // the record stays in the list, without a window and never mapped
    std::printf("Vanplot: can't create a GC for the %s window.", title);
    XDestroyWindow(theDisplay, w->xwin);
    w->xwin = 0;
    return;
  }
  // Events are selected before the window is mapped, or the first Expose could be missed.
  XSelectInput(theDisplay, w->xwin,
               ButtonPressMask | ExposureMask | StructureNotifyMask | SubstructureNotifyMask);
  Vp_Ask_For_Close(w->xwin);  // closing it turns it into its icon, the run goes on
  // With no pixmap yet, the first paint creates one and draws the frame and both axes in full.
  w->pixmap_buffer = 0;

  create_buttons(w);
  XMapSubwindows(theDisplay, w->xwin);
  w->paint_function = Paint_Window;
  w->print_function = PostScriptOpenWindow;

  // The numbers are the positions in the types table of VpSet2D, where the first half of a name is
  // the x axis: "linlog" is 1 and sets only VP_LOGY, "loglin" is 3 and sets only VP_LOGX.
  if (PLOTTYPE == 2 || PLOTTYPE == 3) w->state |= VP_LOGX;
  if (PLOTTYPE == 1 || PLOTTYPE == 2) w->state |= VP_LOGY;
  if (label_ptr->Y_Auto_Rescale) w->state |= VP_AUTOY;
  if (label_ptr->X_Auto_Rescale) w->state |= VP_AUTOX;
  if (STATE == 0) w->state |= VP_MAPPED;
  XMapWindow(theDisplay, w->xwin);  // drawn at its first Expose or the next repaint
}

int VpSet2D(const char* PlotType, const char* X_Label, const char* Y_Label, const char* State,
            int ulx, int uly, float X_Scale, float Y_Scale, int X_Auto_Rescale, int Y_Auto_Rescale,
            float X_Min, float X_Max, float Y_Min, float Y_Max) {
  // the strings are checked before the axis record is made, so that a refused window leaves
  // nothing behind
  static const char* const types[4] = {"linlin", "linlog", "loglog", "loglin"};
  int PLOTTYPE = -1;
  for (int i = 0; i < 4; i++)
    if (std::strcmp(PlotType, types[i]) == 0) PLOTTYPE = i;
  if (PLOTTYPE < 0) {
    std::printf("Unrecognized plot string '%s' for Window '%s'.\n", PlotType, Y_Label);
    throw VpExit{255};
  }
  int STATE = -1;
  if (std::strcmp(State, "open") == 0) STATE = 0;
  if (std::strcmp(State, "iconic") == 0) STATE = 1;
  if (STATE < 0) {
    std::printf("Unrecognized state string '%s' for Window '%s'.\n", State, Y_Label);
    throw VpExit{255};
  }

  LabelType l = SetupLabelStruct();
  // Both labels are kept as pointers, so the strings must live as long as the window.
  l->Y_Label = Y_Label;
  // The limits are in scaled units: with a scale of 1000, a value of 0.002 lies in the middle of a
  // linear axis from 0 to 4. On an axis that rescales itself, they are recomputed from the data at
  // each paint.
  l->Y_Min = Y_Min;
  l->Y_Max = Y_Max;
  l->Y_Scale = Y_Scale;
  l->Y_Auto_Rescale = Y_Auto_Rescale;
  l->X_Label = X_Label;
  l->X_Min = X_Min;
  l->X_Max = X_Max;
  l->X_Scale = X_Scale;
  l->X_Auto_Rescale = X_Auto_Rescale;
  SetupWindow(0, PLOTTYPE, l, nullptr, STATE, ulx, uly);
  return 1;
}

// There is one save function for the whole display, so a second call replaces the first.
void VpSave(void (*save)(const char* file, void* arg), void* arg) {
  theSaveFunction = save;
  theSaveArg = arg;
}

// The function runs at the start of each paint, before the ranges are taken, and again before a
// print, so it can fill the arrays the data sets point to. A window holds one; a later call
// replaces it.
void VpRefresh(void (*refresh)(void*), void* arg) {
  need_window("VpRefresh", "the refresh");
  theWindowList->refresh = refresh;
  theWindowList->refresh_arg = arg;
}

void VpCurve(float* x_array, float* y_array, int* npoints, int color) {
  attach(x_array, y_array, npoints, color, 0, "VpCurve");
}

void VpScat2D(float* x_array, float* y_array, int* npoints, int color) {
  attach(x_array, y_array, npoints, color, VP_SCATTER, "VpScat2D");
}

}  // namespace vanplot
