// The PostScript page of a plot window, without a display: the prolog and labels as written,
// the tick marks, the page coordinates of the data, the splitting of long curves, the markers
// of scattered points, the degenerate range, and every page read back by Ghostscript.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/vanplot/vpdefs.h"

namespace tesmo::testing {

namespace vp = vanplot;

namespace {

const char* const prolog =
    "%!\n"
    "/prtstrfrommidlow {dup stringwidth pop\n"
    " 2 div currentpoint pop exch sub currentpoint\n"
    " exch pop moveto show} def\n\n"
    "/prtstrfrommidup {dup stringwidth currentpoint\n"
    " 3 -1 roll sub exch 3 -1 roll 2 div sub exch\n"
    " moveto show} def\n\n"
    "/prtstrfromritlow {dup stringwidth pop\n"
    " currentpoint pop exch sub currentpoint\n"
    " exch pop moveto show} def\n\n"
    "/prtstrfromritup {dup stringwidth currentpoint\n"
    " 3 -1 roll sub exch 3 -1 roll sub exch\n"
    " moveto show} def\n\n"
    "/prtstrfromlftup {dup stringwidth exch pop\n"
    " currentpoint 3 -1 roll sub moveto show} def\n\n"
    "/rectangle {4 -1 roll 4 -1 roll\n"
    " dup 5 1 roll exch dup 6 1 roll exch\n"
    " moveto 3 1 roll dup 5 1 roll exch lineto dup\n"
    " 4 -1 roll exch lineto lineto closepath gsave setgray\n"
    " fill grestore stroke} def\n\n"
    "/fbpolygon {newpath moveto lineto\n"
    " lineto lineto closepath gsave setgray\n"
    " fill grestore stroke} def\n\n"
    "/bpolygon {newpath moveto lineto\n"
    " lineto lineto closepath stroke} def\n\n"
    "/fpolygon {newpath moveto lineto\n"
    " lineto lineto closepath gsave setgray\n"
    " fill grestore} def\n\n"
    "/sp0 {(.) prtstrfrommidlow} def\n"
    "/sp1 {(o) prtstrfrommidlow} def\n"
    "/sp2 {-1 -1 rmoveto 0 2 rlineto\n"
    " 2 0 rlineto 0 -2 rlineto closepath} def\n"
    "/sp3 {(*) prtstrfrommidlow} def\n"
    "/sp4 {(x) prtstrfrommidlow} def\n"
    "/sp5 {(+) prtstrfrommidlow} def\n"
    "/sp6 {(@) prtstrfrommidlow} def\n\n";

// A window record with its data sets, printed without any X server.
class Page : public ::testing::Test {
 protected:
  vp::label axes;
  vp::window_struct window;
  std::vector<std::unique_ptr<vp::data>> sets;
  std::vector<std::vector<float>> xs, ys;
  std::vector<std::unique_ptr<int>> counts;
  std::string file;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    file = ::testing::TempDir() + "tesmo_page_" + info->name() + ".ps";
    std::remove(file.c_str());
    axes.Y_Label = "Density n(x)";
    axes.X_Label = "X";
    window.label = &axes;
    window.ps_file_name = file;
    window.plot_title = "Density n(x)";
    vp::theOpenDialogBoxWindow = &window;
  }
  void TearDown() override { vp::theOpenDialogBoxWindow = nullptr; }

  void range(float x0, float x1, float y0, float y1) {
    axes.X_Min = x0;
    axes.X_Max = x1;
    axes.Y_Min = y0;
    axes.Y_Max = y1;
  }
  // A data set at the end of the window's list.
  void add(std::vector<float> x, std::vector<float> y, bool scatter = false) {
    xs.push_back(std::move(x));
    ys.push_back(std::move(y));
    counts.push_back(std::make_unique<int>(static_cast<int>(xs.back().size())));
    sets.push_back(std::make_unique<vp::data>());
    vp::data& d = *sets.back();
    d.x = xs.back().data();
    d.y = ys.back().data();
    d.npoints = counts.back().get();
    d.state = scatter ? vp::VP_SCATTER : 0;
    if (sets.size() == 1)
      window.data = &d;
    else
      sets[sets.size() - 2]->next = &d;
  }
  std::string print() {
    EXPECT_EQ(vp::PostScriptOpenWindow(), 1);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Ghostscript reads the page without an error.
  void readable() {
    const std::string cmd =
        "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + file + "' > '" + file + ".gs' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(file + ".gs");
    std::stringstream out;
    out << in.rdbuf();
    EXPECT_EQ(out.str(), "");
  }
};

std::string labels_for(const char* x0, const char* x1, const char* y0, const char* y1) {
  return std::string(
             "612 0 translate\n90 rotate\n1 setlinewidth\n0 setgray\n"
             "1 108 108 684 504 rectangle\n"
             "90 rotate\n/Times-BoldItalic findfont 12 scalefont setfont\n306 -100 moveto\n"
             "(Density n\\(x\\)) prtstrfrommidlow\n-90 rotate\n"
             "396 92 moveto\n(X) prtstrfrommidup\n"
             "/Times-Bold findfont 12 scalefont setfont\n108 92 moveto\n(") +
         x0 + ") prtstrfromlftup\n684 92 moveto\n(" + x1 +
         ") prtstrfromritup\n"
         "396 512 moveto\n/Times-Bold findfont 14 scalefont setfont\n"
         "(Density n\\(x\\)) prtstrfrommidlow\n"
         "/Times-Bold findfont 12 scalefont setfont\n100 495 moveto\n(" +
         y1 + ") prtstrfromritup\n100 108 moveto\n(" + y0 + ") prtstrfromritlow\n";
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

}  // namespace

// The whole page of two short curves: prolog, labels with the parentheses of the title
// escaped, the zero mark of the y axis, the clip path, the first curve black and the second
// mid-gray, at the page coordinates of the frame (108..684 by 108..504; the half point of the
// screen rounding rides along).
TEST_F(Page, TwoCurvesOnAFullPage) {
  range(0, 10, -2, 6);
  add({0, 5, 10}, {0, 6, -2});
  add({0, 10}, {1, 1});
  const std::string expected = std::string(prolog) + labels_for("0", "10", "-2", "6") +
                               "gsave 0 setgray .8 setlinewidth\n"
                               "108 207 moveto\n112 207 lineto\n680 207 moveto\n684 207 lineto\n"
                               "stroke grestore\n\n"
                               "/boundary {newpath 108 108 moveto 684 108 lineto\n"
                               " 684 504 lineto 108 504 lineto closepath} def\n"
                               "gsave boundary clip\n.25 setlinewidth\n\n"
                               "0 setgray\n"
                               "newpath 108.5 207.5 moveto\n"
                               "396.5 504.5 lineto\n"
                               "684.5 108.5 lineto\n"
                               "stroke\n\n"
                               "0.5 setgray\n"
                               "newpath 108.5 257 moveto\n"
                               "684.5 257 lineto\n"
                               "stroke\n\n"
                               "grestore\nshowpage\n\n";
  EXPECT_EQ(print(), expected);
  readable();
}

// A curve of 1201 points is stroked in three paths, each new path starting at the point the
// last one ended on; an empty set strokes nothing.
TEST_F(Page, LongCurvesAreSplitEvery500Points) {
  range(0, 1200, 0, 1);
  std::vector<float> x(1201), y(1201);
  for (int i = 0; i < 1201; i++) {
    x[i] = static_cast<float>(i);
    y[i] = static_cast<float>(i % 2);
  }
  add(x, y);
  add({}, {});
  const std::string page = print();
  const std::string data = page.substr(page.find(".25 setlinewidth\n\n"));
  EXPECT_EQ(count(data, "newpath"), 3u);
  EXPECT_EQ(count(data, " lineto\n"), 1200u);
  EXPECT_EQ(count(data, "stroke\n\n"), 4u);  // three paths, and the empty set
  EXPECT_NE(data.find("0.5 setgray\nstroke\n\n"), std::string::npos);
  for (int i : {500, 1000}) {
    char joint[96];
    const double px = i * 0.48 + 108.5;  // 576 points for 1200
    std::snprintf(joint, sizeof joint, "%g 108.5 lineto\nstroke\n\nnewpath %g 108.5 moveto\n", px,
                  px);
    EXPECT_NE(data.find(joint), std::string::npos) << i;
  }
  readable();
}

// Scattered points outside the frame are left out; the k-th set in the list is marked with
// sp k, and sets beyond the seven markers take them round again.
TEST_F(Page, ScatteredPointsInsideTheFrameWithTheirMarkers) {
  range(0, 10, 0, 10);
  add({0, 5}, {5, 5});                             // a curve first: k = 0
  add({1, 5, -1, 11, 5}, {1, 5, 5, 5, 20}, true);  // k = 1: the last three lie outside
  for (int k = 2; k < 7; k++) add({}, {}, true);
  add({5}, {5}, true);  // k = 7
  const std::string page = print();
  EXPECT_NE(page.find("0 setgray\n/Times-Bold findfont 6 scalefont setfont\nnewpath\n"
                      "166.1 148.1 moveto sp1\n396.5 306.5 moveto sp1\nstroke\n\n"),
            std::string::npos)
      << page;
  EXPECT_EQ(count(page, " moveto sp1\n"), 2u);
  EXPECT_EQ(count(page, "396.5 306.5 moveto sp0\n"), 1u);
  EXPECT_EQ(count(page, " moveto sp7"), 0u);
  readable();
}

// Nothing to scale to: the page ends after the labels, with the lower y value last.
TEST_F(Page, ADegenerateRangeEndsAfterTheLabels) {
  for (bool y_degenerate : {true, false}) {
    SCOPED_TRACE(y_degenerate);
    if (y_degenerate)
      range(0, 10, 3, 3);
    else
      range(2, 2, 0, 1);
    add({0, 1}, {3, 3});
    const std::string page = print();
    const std::string labels =
        y_degenerate ? labels_for("0", "10", "3", "3") : labels_for("2", "2", "0", "1");
    EXPECT_EQ(page, std::string(prolog) + labels);
    readable();
    sets.clear();
    window.data = nullptr;
  }
}

// Logarithmic axes: marks at the inner decades, and page coordinates from the logarithm of the
// value; a value at or below zero has no logarithm and is held off the page.
TEST_F(Page, LogarithmicAxes) {
  range(1, 1000, 0.01f, 100);
  window.state = vp::VP_LOGX | vp::VP_LOGY;
  add({1, 10, 1000, 100}, {0.01f, 1, 100, -1});
  const std::string page = print();
  for (const char* mark :
       {"108 207 moveto\n112 207 lineto\n680 207 moveto\n684 207 lineto\n", "108 306 moveto\n",
        "108 405 moveto\n", "300 504 moveto\n", "300 500 lineto\n", "300 108 moveto\n",
        "300 112 lineto\n", "492 504 moveto\n"})
    EXPECT_NE(page.find(mark), std::string::npos) << mark;
  EXPECT_NE(page.find("newpath 108.5 108.5 moveto\n300.5 306.5 lineto\n684.5 504.5 lineto\n"
                      "492.5 -32768 lineto\nstroke\n\n"),
            std::string::npos)
      << page;
  readable();
}

// A file that cannot be made: the message, and nothing else happens.
TEST_F(Page, AFileThatCannotBeOpened) {
  range(0, 1, 0, 1);
  window.ps_file_name = ::testing::TempDir() + "no/such/dir/page.ps";
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(vp::PostScriptOpenWindow(), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "PostScriptOpenWindow(): File was not opened properly!");
  EXPECT_EQ(vp::fp, nullptr);
}

}  // namespace tesmo::testing
