// Painting a plot window: ranges from the data, frame, labels and tick marks, then every data
// set as a polyline or as points. Everything is drawn into an off-screen pixmap of the
// window's size and shown with one copy, so the user never sees a half-drawn plot.
#include <cstring>
#include <vector>

#include "display/vanplot/vpaxes.h"
#include "display/vanplot/vpdefs.h"

namespace vanplot {

namespace {

int text_width(const char* text) {
  return XTextWidth(theFontStruct, text, static_cast<int>(std::strlen(text)));
}

void draw_text(Drawable d, GC gc, int x, int y, const char* text) {
  XDrawString(theDisplay, d, gc, x, y, text, static_cast<int>(std::strlen(text)));
}

void clip_to(GC gc, int x, int y, int w, int h) {
  XRectangle r{static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(w),
               static_cast<unsigned short>(h)};
  XSetClipRectangles(theDisplay, gc, 0, 0, &r, 1, Unsorted);
}

// The whole window but the strip of its buttons along the top.
void clip_below_buttons(WindowType w) {
  clip_to(w->xwingc, 0, theFontHeight + 16, w->width, w->height);
}

// The tick marks of an axis: its inner decades when logarithmic, zero when linear.
std::vector<int> axis_ticks(bool log, int from, int to, float lo, float hi,
                            std::optional<int> zero) {
  if (log) return Decade_Ticks(from, to, lo, hi);
  return zero ? std::vector<int>{*zero} : std::vector<int>{};
}

// Background, frame, y labels and y ticks; stores the frame corners.
void draw_frame(WindowType w, Pixmap pix) {
  const LabelType l = w->label;
  GC gc = w->xwingc;
  XSetForeground(theDisplay, gc, GrayShade[3]);
  XFillRectangle(theDisplay, pix, gc, 0, 0, static_cast<unsigned>(w->width),
                 static_cast<unsigned>(w->height));
  const Label_Text top = Y_Label_Text(l->Y_Max), bottom = Y_Label_Text(l->Y_Min);
  const int w1 = text_width(top.text), w2 = text_width(bottom.text);
  const int m = w1 > w2 ? w1 : w2;
  const Frame f = Frame_Of(w->width, w->height, m, theFontHeight, theFontAscent, theFontDescent);
  // both numbers end at the same x, against the frame
  XSetForeground(theDisplay, gc, theWinTextColor);
  draw_text(pix, gc, m - w1 + 1, theFontAscent + f.y1, top.text);
  draw_text(pix, gc, m - w2 + 1, f.y2 - 2, bottom.text);
  XSetForeground(theDisplay, gc, theBorderColor);
  XDrawRectangle(theDisplay, pix, gc, f.x1, f.y1, static_cast<unsigned>(f.x2 - f.x1),
                 static_cast<unsigned>(f.y2 - f.y1));
  XSetForeground(theDisplay, gc, theTickMarkColor);
  for (int y : axis_ticks(w->state & VP_LOGY, f.y1, f.y2, l->Y_Min, l->Y_Max,
                          Zero_Tick_Y(f.y1, f.y2, l->Y_Min, l->Y_Max)))
    XDrawLine(theDisplay, pix, gc, f.x1 - 3, y, f.x1 - 1, y);
  w->ulxc = f.x1;
  w->ulyc = f.y1;
  w->lrxc = f.x2;
  w->lryc = f.y2;
}

// x ticks under the plot area, then the x labels on a cleared strip.
void draw_x_axis(WindowType w, Pixmap pix, const Frame& a) {
  const LabelType l = w->label;
  GC gc = w->xwingc;
  XSetForeground(theDisplay, gc, theTickMarkColor);
  for (int x : axis_ticks(w->state & VP_LOGX, a.x1, a.x2, l->X_Min, l->X_Max,
                          Zero_Tick_X(a.x1, a.x2, l->X_Min, l->X_Max)))
    XDrawLine(theDisplay, pix, gc, x, a.y2 + 3, x, a.y2 + 5);
  XSetForeground(theDisplay, gc, GrayShade[3]);
  XFillRectangle(theDisplay, pix, gc, 0, a.y2 + 6, static_cast<unsigned>(a.x2),
                 static_cast<unsigned>(w->height));
  const Label_Text right = X_Label_Text(l->X_Max), left = X_Label_Text(l->X_Min);
  const char* name = l->X_Label != nullptr ? l->X_Label : "";
  const int baseline = theFontAscent + a.y2 + 6;
  XSetForeground(theDisplay, gc, theWinTextColor);
  draw_text(pix, gc, a.x2 - text_width(right.text) - 1, baseline, right.text);
  draw_text(pix, gc, a.x1, baseline, left.text);
  draw_text(pix, gc, (a.x1 + a.x2 - text_width(name)) / 2, baseline, name);
}

// The data sets in list order, later ones over earlier ones.
void draw_data(WindowType w, Pixmap pix, const Frame& a) {
  const LabelType l = w->label;
  const bool logx = (w->state & VP_LOGX) != 0, logy = (w->state & VP_LOGY) != 0;
  const Mapping mx = logx ? Log_X_Map(a.x1, a.x2, l->X_Min, l->X_Max)
                          : Linear_Map(l->X_Scale, a.x2, a.x1, l->X_Min, l->X_Max);
  const Mapping my = logy ? Log_Y_Map(a.y1, a.y2, l->Y_Min, l->Y_Max)
                          : Linear_Map(l->Y_Scale, a.y1, a.y2, l->Y_Min, l->Y_Max);
  static std::vector<XPoint> points;  // reused from paint to paint
  for (DataType d = w->data; d != nullptr; d = d->next) {
    XSetForeground(theDisplay, w->xwingc, d->color);
    const int n = *d->npoints;
    if (n <= 0) continue;
    points.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++) {
      points[i].x = logx ? Log_Pixel(d->x[i], l->X_Scale, mx) : Linear_Pixel(d->x[i], mx);
      points[i].y = logy ? Log_Pixel(d->y[i], l->Y_Scale, my) : Linear_Pixel(d->y[i], my);
    }
    if (d->state & VP_SCATTER)
      XDrawPoints(theDisplay, pix, w->xwingc, points.data(), n, CoordModeOrigin);
    else
      XDrawLines(theDisplay, pix, w->xwingc, points.data(), n, CoordModeOrigin);
  }
}

}  // namespace

int Paint_Window(WindowType w) {
  if (w->xwingc == nullptr) return 1;  // a window whose context failed is never shown
  if (w->refresh != nullptr) w->refresh(w->refresh_arg);
  const LabelType l = w->label;
  const bool autox = (w->state & VP_AUTOX) != 0, autoy = (w->state & VP_AUTOY) != 0;
  const bool logx = (w->state & VP_LOGX) != 0, logy = (w->state & VP_LOGY) != 0;
  if (autoy) Data_Range(w->data, false, l->Y_Scale, logy, l->Y_Min, l->Y_Max);
  if (logy) Widen_To_Decades(l->Y_Min, l->Y_Max);
  if (autox) Data_Range(w->data, true, l->X_Scale, logx, l->X_Min, l->X_Max);
  if (logx) Widen_To_Decades(l->X_Min, l->X_Max);
  // nothing to scale to: the window keeps what it showed
  if (!Drawable_Range(l->X_Min, l->X_Max, logx) || !Drawable_Range(l->Y_Min, l->Y_Max, logy))
    return 1;

  bool buffered = (w->state & VP_BUFFERED) != 0 && w->pixmap_buffer != 0;
  if (!buffered) {
    if (w->pixmap_buffer != 0) XFreePixmap(theDisplay, w->pixmap_buffer);
    clip_below_buttons(w);
    w->pixmap_buffer =
        XCreatePixmap(theDisplay, w->xwin, static_cast<unsigned>(w->width),
                      static_cast<unsigned>(w->height), static_cast<unsigned>(theDepth));
  }
  const Pixmap pix = w->pixmap_buffer;
  if (!buffered || autoy) draw_frame(w, pix);
  const Frame area{w->ulxc + 1, w->ulyc + 1, w->lrxc - 1, w->lryc - 1};
  if (!buffered || autox || autoy) draw_x_axis(w, pix, area);
  const int aw = area.x2 - area.x1, ah = area.y2 - area.y1 + 1;
  // in trace mode with both axes fixed, new curves go over the old ones
  if (!buffered || autox || autoy || !(w->state & VP_TRACE)) {
    XSetForeground(theDisplay, w->xwingc, theBKGDColor);
    XFillRectangle(theDisplay, pix, w->xwingc, area.x1, area.y1, static_cast<unsigned>(aw),
                   static_cast<unsigned>(ah));
    w->state |= VP_BUFFERED;
  }
  clip_to(w->xwingc, area.x1, area.y1, aw, ah);
  draw_data(w, pix, area);
  // the copy leaves the strip of the buttons alone
  clip_below_buttons(w);
  XCopyArea(theDisplay, pix, w->xwin, w->xwingc, 0, 0, static_cast<unsigned>(w->width),
            static_cast<unsigned>(w->height), 0, 0);
  return 1;
}

}  // namespace vanplot
