// Plot arithmetic in the precisions of the drawing: ranges and tick positions in single
// precision, logarithms and the slopes of the mapping in double.
#include "display/vanplot/vpaxes.h"

#include <cmath>
#include <cstdio>

#include "display/vanplot/vpdefs.h"

namespace vanplot {

bool Data_Range(const data* sets, bool x_axis, float scale, bool log, float& lo, float& hi) {
  // The first set seeds min and max, so it alone must hold points; a later set with a count of
  // zero or less adds nothing to the scan.
  if (sets == nullptr || *sets->npoints <= 0) return false;
  const float* first = x_axis ? sets->x : sets->y;
  float min = first[0], max = first[0];
  for (const data* d = sets; d != nullptr; d = d->next) {
    const float* v = x_axis ? d->x : d->y;
    for (int i = 0; i < *d->npoints; i++) {
      if (v[i] > max) max = v[i];
      if (v[i] < min) min = v[i];
    }
  }
  // The scale is applied after the scan, so a negative one turns the ends round and lo comes out
  // above hi.
  min *= scale;
  max *= scale;
  // at most six decades below the top, or the noise floor would squash the plot
  if (log && !(static_cast<double>(min) > static_cast<double>(max) / 1e6))
    min = static_cast<float>(static_cast<double>(max) / 1e6);
  lo = min;
  hi = max;
  return true;
}

void Widen_To_Decades(float& lo, float& hi) {
  // 1e-200 keeps the logarithm of zero finite and is lost beside ordinary values: 300 becomes
  // 1000, while 0 comes back as 0, which Drawable_Range then refuses on a logarithmic axis.
  hi = static_cast<float>(std::pow(10.0, std::ceil(std::log10(static_cast<double>(hi) + 1e-200))));
  // The tolerance can also raise the lower end a little: 0.02 goes down to 0.01, but 0.098 goes up
  // to 0.1.
  lo = static_cast<float>(
      std::pow(10.0, std::floor(std::log10(static_cast<double>(lo) + 1e-200) + 0.01)));
}

bool Drawable_Range(float lo, float hi, bool log) {
  // Equal ends leave no span to divide by in the maps; reversed ends pass.
  if (!std::isfinite(lo) || !std::isfinite(hi) || lo == hi) return false;
  return !log || (lo > 0 && hi > 0);
}

Frame Frame_Of(int W, int H, int label_width, int font_height, int ascent, int descent) {
  return {label_width + 3, font_height + 20, W - 3, H - 7 - (ascent + descent)};
}

namespace {
bool zero_inside(float lo, float hi) { return (lo < 0 && 0 < hi) || (hi < 0 && 0 < lo); }
}  // namespace

std::optional<int> Zero_Tick_Y(int y1, int y2, float lo, float hi) {
  if (!zero_inside(lo, hi)) return std::nullopt;
  // With y1 = 20, y2 = 220, lo = -1 and hi = 3 this gives 200 * 3 / 4 + 20 = 170. The check above
  // also rules out a zero divisor.
  return static_cast<int>(static_cast<float>(y2 - y1) * hi / (hi - lo) + static_cast<float>(y1));
}

std::optional<int> Zero_Tick_X(int X1, int X2, float lo, float hi) {
  if (!zero_inside(lo, hi)) return std::nullopt;
  return static_cast<int>(static_cast<float>(X2) - static_cast<float>(X2 - X1) * hi / (hi - lo));
}

std::vector<int> Decade_Ticks(int from, int to, float lo, float hi) {
  // N is the number of decades. Rounding it to single precision absorbs tiny errors in the
  // logarithm, so the strict test below puts no extra tick on the far end: 0.01 to 100 over pixels
  // 0 to 200 gives 50, 100 and 150.
  const float N = static_cast<float>(
      std::log10(static_cast<double>(hi) / (static_cast<double>(lo) + 1e-200) + 1e-200));
  std::vector<int> ticks;
  for (int i = 1; static_cast<float>(i) < N; i++)
    ticks.push_back(static_cast<int>(static_cast<float>(to - from) * static_cast<float>(i) / N +
                                     static_cast<float>(from)));
  return ticks;
}

Label_Text Y_Label_Text(float v) {
  Label_Text t;
  std::snprintf(t.text, sizeof t.text, "%.3G", static_cast<double>(v));
  return t;
}

Label_Text X_Label_Text(float v) {
  Label_Text t;
  std::snprintf(t.text, sizeof t.text, "%g", static_cast<double>(v));
  return t;
}

// Solves for hi / scale landing on `first` and lo / scale on `last`. With scale 1, pixels 20 and
// 220 and range 0 to 10, m is -20 and b is 220.5, so 10 maps to 20. The 0.5 turns the truncation
// in to_short into rounding.
Mapping Linear_Map(float scale, int first, int last, float lo, float hi) {
  const double range = (static_cast<double>(hi) - static_cast<double>(lo)) + 1e-200;
  const float numerator = static_cast<float>(last) * hi - static_cast<float>(first) * lo;
  return {static_cast<float>(static_cast<double>(scale) * (first - last) / range),
          static_cast<float>(static_cast<double>(numerator) / range + 0.5)};
}

// Needs two positive ends, as Drawable_Range demands. For 1 to 100 on pixels 20 to 220, m is -100
// and b is 220.5, so the value 10 lands on 120.
Mapping Log_Y_Map(int Y1, int Y2, float lo, float hi) {
  const double decades =
      std::log10(static_cast<double>(hi) / (static_cast<double>(lo) + 1e-200) + 1e-200);
  const double ratio = std::log10(static_cast<double>(hi / lo));  // the quotient in single
  return {static_cast<float>((Y1 - Y2) / decades),
          static_cast<float>((std::log10(static_cast<double>(hi)) * Y2 -
                              std::log10(static_cast<double>(lo)) * Y1) /
                                 ratio +
                             0.5)};
}

Mapping Log_X_Map(int X1, int X2, float lo, float hi) {
  const double ratio = std::log10(static_cast<double>(hi) / static_cast<double>(lo));
  return {static_cast<float>((X2 - X1) / ratio),
          static_cast<float>((std::log10(static_cast<double>(hi)) * X1 -
                              std::log10(static_cast<double>(lo)) * X2) /
                                 ratio +
                             0.5)};
}

namespace {
short to_short(double p) {
  if (!(p > -32768.0)) return -32768;  // also an undefined value
  // Both bounds are tested before the casts, because converting an out-of-range floating value to
  // an integer is undefined.
  if (p >= 32768.0) return 32767;
  return static_cast<short>(static_cast<int>(p));
}
}  // namespace

short Linear_Pixel(float v, Mapping map) {
  const float p = v * map.m + map.b;
  return to_short(p);
}

short Log_Pixel(float v, float scale, Mapping map) {
  // The scale enters here because a logarithmic m does not hold it. A negative value is drawn at
  // its magnitude, and zero counts as 200 decades below one.
  return to_short(
      static_cast<double>(map.b) +
      static_cast<double>(map.m) *
          std::log10(std::fabs(static_cast<double>(v) * static_cast<double>(scale)) + 1e-200));
}

}  // namespace vanplot
