// The crosshair read-out: a small window beside one plot window that shows the data
// coordinates of the point clicked in its plot area. While it is on, the run is held.
#include <cmath>
#include <cstdio>

#include "display/vanplot/vpdefs.h"

namespace vanplot {

namespace {

// The read-out goes to the left of the window, or to its right when there is no room.
IconSpot readout_place(WindowType w) {
  XSizeHints hints{};
  long supplied = 0;
  XGetWMNormalHints(theDisplay, w->xwin, &hints, &supplied);
  const int left = hints.x - 203;
  return {left < 0 ? hints.x + hints.width + 10 : left, hints.y};
}

// One display field of the read-out: "X = …" (id 0) above "Y = …" (id 1).
void add_field(Window readout, int id, const char* text) {
  ButtonType b = Vp_New_Button(
      readout, id, text, 0, id * (theFontHeight + 19), 198,
      static_cast<unsigned>(theFontHeight + 16), ButtonPressMask | ButtonReleaseMask | ExposureMask,
      false, "Vanplot(Init_Crosshair): Not enough memory to allocate a new button\n");
  b->state = 1;
  b->next = theXYCrosshairWindow.button_list;
  theXYCrosshairWindow.button_list = b;
}

// The value at a pixel: a linear map, or a power of ten on a logarithmic axis.
float value_at(int pixel, float m, float b, bool log) {
  const float v = static_cast<float>(pixel) * m + b;
  return log ? static_cast<float>(std::pow(10.0, static_cast<double>(v))) : v;
}

// Slope and offset from pixel to value, pixel p1 reading lo and p2 reading hi: linear in
// single precision, in decades (in double) on a logarithmic axis.
void pixel_map(bool log, int p1, float lo, int p2, float hi, float& m, float& b) {
  if (log) {
    m = static_cast<float>(std::log10(static_cast<double>(hi / lo)) / (p2 - p1));
    b = static_cast<float>(
        (std::log10(static_cast<double>(lo)) * p2 - std::log10(static_cast<double>(hi)) * p1) /
        (p2 - p1));
  } else {
    m = (hi - lo) / static_cast<float>(p2 - p1);
    b = (static_cast<float>(p2) * lo - static_cast<float>(p1) * hi) / static_cast<float>(p2 - p1);
  }
}

}  // namespace

void Init_Crosshair(WindowType theWindow) {
  if (theCrosshairedWindow != nullptr) {
    std::printf("Vanplot: Can't crosshair more than one window at a time!!\n");
    std::printf(" This option should be available in the next version..\n");
    return;
  }
  if (theOpenDialogBox == nullptr) Vp_Hold_Run();
  theCrosshairedWindow = theWindow;
  theWindow->state |= VP_CROSSHAIRED;
  XDefineCursor(theDisplay, theWindow->xwin, theCrosshairCursor);

  const IconSpot at = readout_place(theWindow);
  const Window readout =
      Vp_Top_Level_Window(at.x, at.y, 200, static_cast<unsigned>(2 * (theFontHeight + 19)),
                          theBlackPixel, "Crosshair Coordinates", NormalState, nullptr);
  XSelectInput(theDisplay, readout, ExposureMask | StructureNotifyMask | SubstructureNotifyMask);
  Vp_Ask_For_Close(readout);
  theXYCrosshairWindow.xwin = readout;
  add_field(readout, 0, "X = 0.0");
  add_field(readout, 1, "Y = 0.0");
  SetCrosshairParameters();
  XMapSubwindows(theDisplay, readout);
  XMapWindow(theDisplay, readout);
}

void SetCrosshairParameters() {
  const WindowType w = theCrosshairedWindow;
  if (w == nullptr) return;
  const LabelType l = w->label;
  // the plot area, inside the frame
  const int x1 = w->ulxc + 1, y1 = w->ulyc + 1, x2 = w->lrxc - 1, y2 = w->lryc - 1;
  theCrosshairx1 = x1;
  theCrosshairy1 = y1;
  theCrosshairx2 = x2;
  theCrosshairy2 = y2;
  // pixel x1 reads X_Min and x2 X_Max; the top pixel y1 reads Y_Max and y2 Y_Min
  pixel_map(w->state & VP_LOGX, x1, l->X_Min, x2, l->X_Max, theCrosshairmx, theCrosshairbx);
  pixel_map(w->state & VP_LOGY, y2, l->Y_Min, y1, l->Y_Max, theCrosshairmy, theCrosshairby);
}

void UpdateCrosshair(int x, int y) {
  const WindowType w = theCrosshairedWindow;
  if (w == nullptr) return;
  // the frame and the labels read nothing
  if (x < theCrosshairx1 || x > theCrosshairx2 || y < theCrosshairy1 || y > theCrosshairy2) return;
  const float vx = value_at(x, theCrosshairmx, theCrosshairbx, w->state & VP_LOGX);
  const float vy = value_at(y, theCrosshairmy, theCrosshairby, w->state & VP_LOGY);
  for (ButtonType b = theXYCrosshairWindow.button_list; b != nullptr; b = b->next) {
    std::snprintf(b->Label, sizeof b->Label, b->id == 0 ? "X = %g" : "Y = %g",
                  static_cast<double>(b->id == 0 ? vx : vy));
    Paint_Button(b);
  }
}

void DestroyCrosshair(WindowType theWindow) {
  theWindow->state &= ~VP_CROSSHAIRED;
  XUndefineCursor(theDisplay, theWindow->xwin);
  theCrosshairedWindow = nullptr;
  if (theOpenDialogBox == nullptr) theRunFlag = thePrevRunFlag;
  for (ButtonType b = theXYCrosshairWindow.button_list; b != nullptr;) {
    ButtonType next = b->next;
    XDestroyWindow(theDisplay, b->xwin);
    Vp_Free_Button(b);
    b = next;
  }
  XDestroyWindow(theDisplay, theXYCrosshairWindow.xwin);
  theXYCrosshairWindow = MenuType{};
}

}  // namespace vanplot
