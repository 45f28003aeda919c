// The arithmetic of a plot window, apart from any drawing: axis ranges from the data, whole
// decades on logarithmic axes, the frame, the tick marks, the labels' numbers and the map from
// data values to pixels. Everything here works without a display.
#pragma once

#include <optional>
#include <vector>

namespace vanplot {

struct data;

// The range of one axis over every data set of a window, multiplied by the axis scale; on a
// logarithmic axis the range spans at most six decades below its upper end. Leaves lo and hi
// as they were and returns false when the first set has no points.
bool Data_Range(const data* sets, bool x_axis, float scale, bool log, float& lo, float& hi);

// Widens a logarithmic range to whole decades. The 0.01 keeps a lower end that is a decade
// within float error on that decade.
void Widen_To_Decades(float& lo, float& hi);

// A range that can be drawn: two different ends, and on a logarithmic axis two positive ones
// (an axis of zeros or negative values has no logarithm).
bool Drawable_Range(float lo, float hi, bool log);

// The frame: left and right, top and bottom, in window pixels. `label_width` is the wider of
// the two y labels; the x labels go under the frame and the buttons above it.
struct Frame {
  int x1, y1, x2, y2;
};
Frame Frame_Of(int W, int H, int label_width, int font_height, int ascent, int descent);

// The tick mark of zero on a linear axis, only when zero lies strictly inside the range; for y
// on the frame from y1 (top, the upper end) to y2, for x on the plot area from X1 to X2.
std::optional<int> Zero_Tick_Y(int y1, int y2, float lo, float hi);
std::optional<int> Zero_Tick_X(int X1, int X2, float lo, float hi);

// The inner decades of a logarithmic axis between the pixels `from` and `to`, counted from
// `from` (the top of a y axis, the left of an x axis).
std::vector<int> Decade_Ticks(int from, int to, float lo, float hi);

// The numbers written at the ends of the axes: three significant digits for y, the default
// form for x.
struct Label_Text {
  char text[32];
};
Label_Text Y_Label_Text(float v);
Label_Text X_Label_Text(float v);

// Data value to pixel: pixel = value * m + b on a linear axis (m holds the axis scale), and
// b + m * log10|value * scale| on a logarithmic one. The upper end of an axis lands on the
// first pixel inside the frame: `first` is that pixel (Y1 at the top, X2 at the right) and
// `last` the other end.
struct Mapping {
  float m, b;
};
Mapping Linear_Map(float scale, int first, int last, float lo, float hi);
Mapping Log_Y_Map(int Y1, int Y2, float lo, float hi);
Mapping Log_X_Map(int X1, int X2, float lo, float hi);

// The pixel of one value, as the X point type holds it: coordinates beyond a signed short
// (far outside the range, or undefined) are held at its ends, where the clip hides them.
short Linear_Pixel(float v, Mapping map);
short Log_Pixel(float v, float scale, Mapping map);

}  // namespace vanplot
