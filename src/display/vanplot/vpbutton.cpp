// Drawing a button: a bevelled rectangle, lit from the upper left when raised and from the
// lower right when sunken, with its label centred.
#include <array>
#include <cstring>

#include "display/vanplot/vpdefs.h"

namespace vanplot {

namespace {

// The six open polylines of the bevel, two pixels wide each side: the outer edge and two
// inner ones, upper-left first.
void bevel(Window win, GC gc, int w, int h, unsigned long upper, unsigned long upper_mid,
           unsigned long lower, unsigned long lower_mid) {
  auto line = [&](unsigned long shade, std::array<XPoint, 6> pts) {
    XSetForeground(theDisplay, gc, shade);
    XDrawLines(theDisplay, win, gc, pts.data(), static_cast<int>(pts.size()), CoordModeOrigin);
  };
  auto P = [](int x, int y) { return XPoint{static_cast<short>(x), static_cast<short>(y)}; };
  line(upper, {P(0, h), P(0, 0), P(w, 0), P(w - 1, 1), P(1, 1), P(1, h - 1)});
  line(upper_mid, {P(2, h - 2), P(2, 2), P(w - 2, 2), P(w - 3, 3), P(3, 3), P(3, h - 3)});
  line(upper_mid, {P(4, h - 4), P(4, 4), P(w - 4, 4), P(w - 5, 5), P(5, 5), P(5, h - 5)});
  line(lower, {P(0, h), P(w, h), P(w, 0), P(w - 1, 1), P(w - 1, h - 1), P(1, h - 1)});
  line(lower_mid,
       {P(2, h - 2), P(w - 2, h - 2), P(w - 2, 2), P(w - 3, 3), P(w - 3, h - 3), P(3, h - 3)});
  line(lower_mid,
       {P(4, h - 4), P(w - 4, h - 4), P(w - 4, 4), P(w - 5, 5), P(w - 5, h - 5), P(5, h - 5)});
}

}  // namespace

void Paint_Button(ButtonType b) {
  if (b == nullptr || b->xwingc == nullptr) return;
  Window root;
  int x, y;
  unsigned w, h, border, depth;
  if (!XGetGeometry(theDisplay, b->xwin, &root, &x, &y, &w, &h, &border, &depth)) return;
  const bool sunken = b->state == 1;
  const unsigned long bkgd = sunken ? GrayShade[5] : GrayShade[7];
  const unsigned long text = sunken ? theWhitePixel : theBlackPixel;
  XSetWindowBackground(theDisplay, b->xwin, bkgd);
  XClearWindow(theDisplay, b->xwin);
  const int iw = static_cast<int>(w), ih = static_cast<int>(h);
  if (sunken)
    bevel(b->xwin, b->xwingc, iw, ih, GrayShade[2], GrayShade[5], GrayShade[8], GrayShade[5]);
  else
    bevel(b->xwin, b->xwingc, iw, ih, GrayShade[10], GrayShade[9], GrayShade[1], GrayShade[4]);
  const int len = static_cast<int>(std::strlen(b->Label));
  const int tw = XTextWidth(theFontStruct, b->Label, len);
  // an overlong label keeps its end in view
  const int tx = tw < iw ? (iw - tw) / 2 : iw - tw;
  XSetForeground(theDisplay, b->xwingc, text);
  XDrawString(theDisplay, b->xwin, b->xwingc, tx, theFontAscent + 8, b->Label, len);
}

}  // namespace vanplot
