// A plot window printed as one landscape PostScript page: frame, labels, end values and tick
// marks, then the data sets clipped to the frame, curves as gray lines and scattered points as
// small markers. The page shows the ranges and data the window shows at that moment.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "display/vanplot/vpdefs.h"

namespace vanplot {

std::FILE* fp = nullptr;

namespace {

// The page frame in points, on the rotated page.
constexpr int X1 = 108, X2 = 684, Y1 = 108, Y2 = 504;
// A PostScript path holds at most this many segments before it is stroked and begun again.
constexpr int PATH_SEGMENTS = 500;
// Markers sp0 to sp6 exist; later sets reuse them.
constexpr int MARKERS = 7;

// A string as a PostScript literal: backslashes and parentheses escaped, so that any label
// or title stays one string.
std::string ps_string(const char* text) {
  std::string out;
  for (const char* c = text != nullptr ? text : ""; *c != '\0'; c++) {
    if (*c == '\\' || *c == '(' || *c == ')') out += '\\';
    out += *c;
  }
  return out;
}

void put(const char* text) { std::fputs(text, fp); }

void labels(const WindowType w) {
  const LabelType l = w->label;
  put("612 0 translate\n");
  put("90 rotate\n");
  put("1 setlinewidth\n");
  put("0 setgray\n");
  std::fprintf(fp, "1 %d %d %d %d rectangle\n", X1, Y1, X2, Y2);
  put("90 rotate\n");
  put("/Times-BoldItalic findfont 12 scalefont setfont\n");
  put("306 -100 moveto\n");
  std::fprintf(fp, "(%s) prtstrfrommidlow\n", ps_string(l->Y_Label).c_str());
  put("-90 rotate\n");
  put("396 92 moveto\n");
  std::fprintf(fp, "(%s) prtstrfrommidup\n", ps_string(l->X_Label).c_str());
  put("/Times-Bold findfont 12 scalefont setfont\n");
  put("108 92 moveto\n");
  std::fprintf(fp, "(%.3G) prtstrfromlftup\n", static_cast<double>(l->X_Min));
  put("684 92 moveto\n");
  std::fprintf(fp, "(%.3G) prtstrfromritup\n", static_cast<double>(l->X_Max));
  put("396 512 moveto\n");
  put("/Times-Bold findfont 14 scalefont setfont\n");
  std::fprintf(fp, "(%s) prtstrfrommidlow\n", ps_string(w->plot_title.c_str()).c_str());
  put("/Times-Bold findfont 12 scalefont setfont\n");
  put("100 495 moveto\n");
  std::fprintf(fp, "(%.3G) prtstrfromritup\n", static_cast<double>(l->Y_Max));
  put("100 108 moveto\n");
  std::fprintf(fp, "(%.3G) prtstrfromritlow\n", static_cast<double>(l->Y_Min));
}

bool zero_inside(float lo, float hi) { return (lo < 0 && 0 < hi) || (hi < 0 && 0 < lo); }

void y_tick(float y) {
  const double p = static_cast<double>(y);
  std::fprintf(fp, "%d %g moveto\n", X1, p);
  std::fprintf(fp, "%d %g lineto\n", X1 + 4, p);
  std::fprintf(fp, "%d %g moveto\n", X2 - 4, p);
  std::fprintf(fp, "%d %g lineto\n", X2, p);
}

void x_tick(float x) {
  const double p = static_cast<double>(x);
  std::fprintf(fp, "%g %d moveto\n", p, Y2);
  std::fprintf(fp, "%g %d lineto\n", p, Y2 - 4);
  std::fprintf(fp, "%g %d moveto\n", p, Y1);
  std::fprintf(fp, "%g %d lineto\n", p, Y1 + 4);
}

// Short marks at zero of a linear axis, at the inner decades of a logarithmic one.
void ticks(const WindowType w) {
  const LabelType l = w->label;
  put("gsave 0 setgray .8 setlinewidth\n");
  if (w->state & VP_LOGY) {
    const float N = static_cast<float>(std::log10(static_cast<double>(l->Y_Max / l->Y_Min)));
    for (int i = 1; static_cast<float>(i) < N; i++)
      y_tick(static_cast<float>(396 * i) / N + static_cast<float>(Y1));
  } else if (zero_inside(l->Y_Min, l->Y_Max)) {
    const float m = 396.0f / (l->Y_Max - l->Y_Min);
    y_tick(static_cast<float>(Y2) - l->Y_Max * m);
  }
  if (w->state & VP_LOGX) {
    const float N = static_cast<float>(std::log10(static_cast<double>(l->X_Max / l->X_Min)));
    for (int i = 1; static_cast<float>(i) < N; i++)
      x_tick(static_cast<float>(576 * i) / N + static_cast<float>(X1));
  } else if (zero_inside(l->X_Min, l->X_Max)) {
    const float m = 576.0f / (l->X_Max - l->X_Min);
    x_tick(static_cast<float>(X2) - l->X_Max * m);
  }
  put("stroke grestore\n\n");
}

void clip_path() {
  std::fprintf(fp, "/boundary {newpath %d %d moveto %d %d lineto\n", X1, Y1, X2, Y1);
  std::fprintf(fp, " %d %d lineto %d %d lineto closepath} def\n", X2, Y2, X1, Y2);
  put("gsave boundary clip\n");
  put(".25 setlinewidth\n\n");
}

// Value to page coordinate: value * m + b on a linear axis (m holds the axis scale),
// b + m * log10(value * scale) on a logarithmic one.
struct Map {
  float m, b;
  bool log;
  float scale;
  float at(float v) const {
    const float p =
        log ? static_cast<float>(
                  static_cast<double>(b) +
                  static_cast<double>(m) *
                      std::log10(static_cast<double>(v) * static_cast<double>(scale) + 1e-200))
            : v * m + b;
    // no logarithm of a value at or below zero: held at the edge of the page, off the clip
    if (std::isnan(p)) return -32768.0f;
    if (std::isinf(p)) return p > 0 ? 32767.0f : -32768.0f;
    return p;
  }
};

// The map of an axis whose range lo..hi (scaled units) spans the page from `from` to `to`.
Map page_map(bool log, float scale, float lo, float hi, int from, int to) {
  if (log) {
    const double decades = std::log10(static_cast<double>(hi / lo));
    return {static_cast<float>((to - from) / decades),
            static_cast<float>((std::log10(static_cast<double>(hi)) * from -
                                std::log10(static_cast<double>(lo)) * to) /
                                   decades +
                               0.5),
            true, scale};
  }
  const double range = static_cast<double>(hi - lo) + 1e-200;
  const float numerator = static_cast<float>(from) * hi - static_cast<float>(to) * lo;
  return {static_cast<float>(static_cast<double>(scale * static_cast<float>(to - from)) / range),
          static_cast<float>(static_cast<double>(numerator) / range + 0.5), false, scale};
}

void scatter(const std::vector<float>& x, const std::vector<float>& y, int k) {
  put("0 setgray\n");
  put("/Times-Bold findfont 6 scalefont setfont\n");
  put("newpath\n");
  for (std::size_t i = 0; i < x.size(); i++)
    if (x[i] >= X1 && x[i] <= X2 && y[i] >= Y1 && y[i] <= Y2)
      std::fprintf(fp, "%g %g moveto sp%d\n", static_cast<double>(x[i]), static_cast<double>(y[i]),
                   k % MARKERS);
  put("stroke\n\n");
}

void curve(const std::vector<float>& x, const std::vector<float>& y, int k, int K) {
  std::fprintf(fp, "%.3G setgray\n", static_cast<double>(static_cast<float>(k) / K));
  const std::size_t n = x.size();
  auto point = [&](const char* format, std::size_t i) {
    std::fprintf(fp, format, static_cast<double>(x[i]), static_cast<double>(y[i]));
  };
  if (n >= 1) point("newpath %g %g moveto\n", 0);
  for (std::size_t i = 1; i < n; i++) {
    point("%g %g lineto\n", i);
    if (i % PATH_SEGMENTS == 0) {
      put("stroke\n\n");
      point("newpath %g %g moveto\n", i);
    }
  }
  put("stroke\n\n");
}

void data_sets(const WindowType w) {
  const LabelType l = w->label;
  const Map mx = page_map(w->state & VP_LOGX, l->X_Scale, l->X_Min, l->X_Max, X1, X2);
  const Map my = page_map(w->state & VP_LOGY, l->Y_Scale, l->Y_Min, l->Y_Max, Y1, Y2);
  int K = 0;
  for (DataType d = w->data; d != nullptr; d = d->next) K++;
  int k = 0;
  std::vector<float> x, y;
  for (DataType d = w->data; d != nullptr; d = d->next, k++) {
    const int n = *d->npoints > 0 ? *d->npoints : 0;
    x.resize(static_cast<std::size_t>(n));
    y.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++) {
      x[i] = mx.at(d->x[i]);
      y[i] = my.at(d->y[i]);
    }
    if (d->state & VP_SCATTER)
      scatter(x, y, k);
    else
      curve(x, y, k, K);
  }
}

}  // namespace

void PSHeader() {
  std::fprintf(fp, "%%!\n");
  put("/prtstrfrommidlow {dup stringwidth pop\n");
  put(" 2 div currentpoint pop exch sub currentpoint\n");
  put(" exch pop moveto show} def\n\n");
  put("/prtstrfrommidup {dup stringwidth currentpoint\n");
  put(" 3 -1 roll sub exch 3 -1 roll 2 div sub exch\n");
  put(" moveto show} def\n\n");
  put("/prtstrfromritlow {dup stringwidth pop\n");
  put(" currentpoint pop exch sub currentpoint\n");
  put(" exch pop moveto show} def\n\n");
  put("/prtstrfromritup {dup stringwidth currentpoint\n");
  put(" 3 -1 roll sub exch 3 -1 roll sub exch\n");
  put(" moveto show} def\n\n");
  put("/prtstrfromlftup {dup stringwidth exch pop\n");
  put(" currentpoint 3 -1 roll sub moveto show} def\n\n");
  put("/rectangle {4 -1 roll 4 -1 roll\n");
  put(" dup 5 1 roll exch dup 6 1 roll exch\n");
  put(" moveto 3 1 roll dup 5 1 roll exch lineto dup\n");
  put(" 4 -1 roll exch lineto lineto closepath gsave setgray\n");
  put(" fill grestore stroke} def\n\n");
  put("/fbpolygon {newpath moveto lineto\n");
  put(" lineto lineto closepath gsave setgray\n");
  put(" fill grestore stroke} def\n\n");
  put("/bpolygon {newpath moveto lineto\n");
  put(" lineto lineto closepath stroke} def\n\n");
  put("/fpolygon {newpath moveto lineto\n");
  put(" lineto lineto closepath gsave setgray\n");
  put(" fill grestore} def\n\n");
  put("/sp0 {(.) prtstrfrommidlow} def\n");
  put("/sp1 {(o) prtstrfrommidlow} def\n");
  put("/sp2 {-1 -1 rmoveto 0 2 rlineto\n");
  put(" 2 0 rlineto 0 -2 rlineto closepath} def\n");
  put("/sp3 {(*) prtstrfrommidlow} def\n");
  put("/sp4 {(x) prtstrfrommidlow} def\n");
  put("/sp5 {(+) prtstrfrommidlow} def\n");
  put("/sp6 {(@) prtstrfrommidlow} def\n\n");
}

int PostScriptOpenWindow() {
  const WindowType w = theOpenDialogBoxWindow;
  fp = std::fopen(w->ps_file_name.c_str(), "w");
  if (fp == nullptr) {
    std::printf("PostScriptOpenWindow(): File was not opened properly!");
    return 1;
  }
  // the window's own arrays are made when it is drawn; the page reads them anew too
  if (w->refresh != nullptr) w->refresh(w->refresh_arg);
  PSHeader();
  labels(w);
  const LabelType l = w->label;
  if (l->Y_Max == l->Y_Min || l->X_Max == l->X_Min) {
    // nothing to scale to: the labels only, no page
    std::fclose(fp);
    fp = nullptr;
    return 1;
  }
  ticks(w);
  clip_path();
  data_sets(w);
  put("grestore\n");
  put("showpage\n\n");
  // a write that failed on the way (a full disk) shows as a failed close
  const bool written = !std::ferror(fp);
  if (std::fclose(fp) != 0 || !written)
    std::printf("PostScriptOpenWindow(): File was not closed properly!");
  fp = nullptr;
  return 1;
}

}  // namespace vanplot
