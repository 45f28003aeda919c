// The arithmetic of a plot window without a display: ranges from the data, whole decades,
// tick marks, labels and the map from data values to pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display/vanplot/vpaxes.h"
#include "display/vanplot/vpdefs.h"

namespace tesmo::testing {

namespace vp = vanplot;

TEST(PlotRanges, FromTheDataOfEverySet) {
  float x0[3] = {0, 1, 2}, y0[3] = {2, -1, 3};
  float x1[2] = {5, -4}, y1[2] = {7, 0.5f};
  int n0 = 3, n1 = 2;
  vp::data second{y1, x1, &n1};
  vp::data first{y0, x0, &n0, 0, 0, &second};
  float lo = 11, hi = 12;
  ASSERT_TRUE(vp::Data_Range(&first, false, 2, false, lo, hi));
  EXPECT_EQ(lo, -2);  // scaled by 2
  EXPECT_EQ(hi, 14);
  ASSERT_TRUE(vp::Data_Range(&first, true, 1, false, lo, hi));
  EXPECT_EQ(lo, -4);
  EXPECT_EQ(hi, 5);

  // a first set without points keeps the range, whatever the other sets hold
  n0 = 0;
  lo = 11, hi = 12;
  EXPECT_FALSE(vp::Data_Range(&first, false, 1, false, lo, hi));
  EXPECT_EQ(lo, 11);
  EXPECT_EQ(hi, 12);

  // all values equal: an empty range, which nothing is drawn for
  float flat[4] = {0, 0, 0, 0};
  int n = 4;
  vp::data zero{flat, flat, &n};
  ASSERT_TRUE(vp::Data_Range(&zero, false, 1, false, lo, hi));
  EXPECT_EQ(lo, hi);
  EXPECT_FALSE(vp::Drawable_Range(lo, hi, false));
}

// A logarithmic axis spans at most six decades below its top, then whole decades.
TEST(PlotRanges, LogarithmicAxesGoToWholeDecades) {
  float ys[3] = {3e-5f, 250, 1};
  float xs[3] = {0, 1, 2};
  int n = 3;
  vp::data d{ys, xs, &n};
  float lo = 0, hi = 0;
  ASSERT_TRUE(vp::Data_Range(&d, false, 1, true, lo, hi));
  EXPECT_FLOAT_EQ(lo, 2.5e-4f);
  EXPECT_EQ(hi, 250);
  vp::Widen_To_Decades(lo, hi);
  EXPECT_EQ(lo, 1e-4f);
  EXPECT_EQ(hi, 1e3f);
  // the six inner decades of a frame from 30 to 270, counted from the top
  EXPECT_EQ(vp::Decade_Ticks(30, 270, lo, hi), std::vector<int>({64, 98, 132, 167, 201, 235}));

  struct Case {
    float lo, hi, want_lo, want_hi;
  };
  const Case cases[] = {
      {1e-3f, 100.00001f, 1e-3f, 1000},                // the float of 1e-3
      {std::nextafter(1e-3f, 0.0f), 100, 1e-3f, 100},  // just below a decade
      {std::nextafter(1e-3f, 1.0f), std::nextafter(100.0f, 0.0f), 1e-3f, 100},  // just above
      {0.05f, 0.7f, 0.01f, 1},
      {1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    float l = c.lo, h = c.hi;
    vp::Widen_To_Decades(l, h);
    EXPECT_EQ(l, c.want_lo) << c.lo;
    EXPECT_EQ(h, c.want_hi) << c.hi;
  }
  // an axis of zeros or negative values has no logarithm: not drawn
  EXPECT_FALSE(vp::Drawable_Range(0, 1, true));
  EXPECT_FALSE(vp::Drawable_Range(-1, 10, true));
  EXPECT_TRUE(vp::Drawable_Range(-1, 10, false));
  EXPECT_FALSE(vp::Drawable_Range(0, NAN, false));
}

TEST(PlotTicks, ZeroMarksAndFrame) {
  struct Case {
    float lo, hi;
    int want;  // -1: no mark
  };
  const Case y_cases[] = {{-2, 6, 210}, {0, 6, -1}, {-6, 0, -1}, {6, -2, 90}, {-1, 1, 150}};
  for (const Case& c : y_cases) {
    auto t = vp::Zero_Tick_Y(30, 270, c.lo, c.hi);
    EXPECT_EQ(t ? *t : -1, c.want) << c.lo << ".." << c.hi;
  }
  // x from the left end X1 = 40 to X2 = 390: zero a quarter of the way along -1..3
  auto x = vp::Zero_Tick_X(40, 390, -1, 3);
  ASSERT_TRUE(x);
  EXPECT_EQ(*x, 127);  // 390 - 350*3/4 = 127.5
  EXPECT_FALSE(vp::Zero_Tick_X(40, 390, 0, 3));
  EXPECT_EQ(vp::Decade_Ticks(40, 390, 1, 1000), std::vector<int>({156, 273}));

  // the frame of a 400 x 300 window whose wider y label is 25 pixels, font 13 = 10 + 3 high
  const vp::Frame f = vp::Frame_Of(400, 300, 25, 13, 10, 3);
  EXPECT_EQ(std::vector<int>({f.x1, f.y1, f.x2, f.y2}), std::vector<int>({28, 33, 397, 280}));
}

TEST(PlotLabels, ThreeDigitsForYAndTheDefaultForX) {
  struct Case {
    float v;
    const char *y, *x;
  };
  const Case cases[] = {{1234.5f, "1.23E+03", "1234.5"}, {0.000125f, "0.000125", "0.000125"},
                        {2.5e-7f, "2.5E-07", "2.5e-07"}, {-3, "-3", "-3"},
                        {1e6f, "1E+06", "1e+06"},        {0.05f, "0.05", "0.05"}};
  for (const Case& c : cases) {
    EXPECT_STREQ(vp::Y_Label_Text(c.v).text, c.y);
    EXPECT_STREQ(vp::X_Label_Text(c.v).text, c.x);
  }
}

// The upper end of an axis lands on the first pixel inside the frame, the lower end on the last,
// on linear and logarithmic axes alike; the scale applies to the data, not the range.
TEST(PlotMapping, EndsOfTheAxesLandOnTheEndsOfThePlotArea) {
  const int X1 = 29, X2 = 396, Y1 = 34, Y2 = 279;
  const vp::Mapping ly = vp::Linear_Map(1, Y1, Y2, -2, 6);
  EXPECT_EQ(vp::Linear_Pixel(6, ly), Y1);
  EXPECT_EQ(vp::Linear_Pixel(-2, ly), Y2);
  EXPECT_EQ(vp::Linear_Pixel(2, ly), (Y1 + Y2) / 2 + 1);       // 156.5 rounds up
  const vp::Mapping lx = vp::Linear_Map(1e3f, X2, X1, 0, 50);  // metres shown in mm
  EXPECT_EQ(vp::Linear_Pixel(0, lx), X1);
  EXPECT_EQ(vp::Linear_Pixel(0.05f, lx), X2);
  EXPECT_EQ(vp::Linear_Pixel(0.025f, lx), 213);  // 212.5 + 0.5

  const vp::Mapping gy = vp::Log_Y_Map(Y1, Y2, 1e-4f, 1e3f);
  EXPECT_EQ(vp::Log_Pixel(1e3f, 1, gy), Y1);
  EXPECT_EQ(vp::Log_Pixel(1e-4f, 1, gy), Y2);
  EXPECT_EQ(vp::Log_Pixel(-1e3f, 1, gy), Y1);  // the absolute value is plotted
  EXPECT_EQ(vp::Log_Pixel(0.5f, 2, gy), vp::Log_Pixel(1, 1, gy));
  const vp::Mapping gx = vp::Log_X_Map(X1, X2, 1, 100);
  EXPECT_EQ(vp::Log_Pixel(1, 1, gx), X1);
  EXPECT_EQ(vp::Log_Pixel(100, 1, gx), X2);
  EXPECT_EQ(vp::Log_Pixel(10, 1, gx), 213);

  // zero on a logarithmic axis falls far below the plot area, where the clip hides it
  EXPECT_GT(vp::Log_Pixel(0, 1, gy), 7000);
  // far outside the range: held at the ends of a short
  EXPECT_EQ(vp::Linear_Pixel(1e9f, ly), -32768);
  EXPECT_EQ(vp::Linear_Pixel(-1e9f, ly), 32767);
  EXPECT_EQ(vp::Linear_Pixel(NAN, ly), -32768);
}

}  // namespace tesmo::testing
