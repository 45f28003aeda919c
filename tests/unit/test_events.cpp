// The display at work on a private X server: plot painting read back pixel by pixel, the
// dispatch of exposures and of map, unmap and resize notifications, the press protocol and the
// actions of the buttons, and the run control between steps, driven by synthetic input.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "display/vanplot/vpaxes.h"
#include "toolkit_fixture.h"

namespace tesmo::testing {

namespace vp = vanplot;

// The frame, labels, tick mark and curve where the plot arithmetic puts them.
TEST_F(Toolkit, PaintsFrameLabelsTicksAndCurves) {
  float x[5] = {0, 1, 2, 3, 4}, y[5] = {-2, 6, 0, 2, 1}, sx[2] = {1, 3}, sy[2] = {4, -1};
  int n = 5, m = 2;
  vp::VpSet2D("linlin", "Position", "Both(x)", "open", 400, 300, 1, 1, 0, 1, 0, 5, 0, 0);
  vp::VpCurve(x, y, &n, 2);
  vp::VpScat2D(sx, sy, &m, 4);
  vp::WindowType w = vp::theWindowList;
  settle();  // the window is mapped and exposed
  ASSERT_TRUE(w->state & vp::VP_MAPPED);
  ASSERT_TRUE(w->state & vp::VP_BUFFERED);
  ASSERT_NE(w->pixmap_buffer, 0u);
  EXPECT_EQ(
      std::vector<float>({w->label->X_Min, w->label->X_Max, w->label->Y_Min, w->label->Y_Max}),
      std::vector<float>({0, 5, -2, 6}));

  const int tw =
      std::max(XTextWidth(vp::theFontStruct, "6", 1), XTextWidth(vp::theFontStruct, "-2", 2));
  const vp::Frame f =
      vp::Frame_Of(400, 300, tw, vp::theFontHeight, vp::theFontAscent, vp::theFontDescent);
  EXPECT_EQ(std::vector<int>({w->ulxc, w->ulyc, w->lrxc, w->lryc}),
            std::vector<int>({f.x1, f.y1, f.x2, f.y2}));
  EXPECT_EQ(pixel(w->xwin, f.x1, 100), vp::theBorderColor);
  EXPECT_EQ(pixel(w->xwin, 200, f.y2), vp::theBorderColor);
  EXPECT_EQ(pixel(w->xwin, f.x1 + 5, f.y2 - 5), vp::theBKGDColor);
  EXPECT_EQ(pixel(w->xwin, 2, f.y1 - 1), vp::GrayShade[3]);
  // zero lies inside -2..6: one tick left of the frame
  const int zero = *vp::Zero_Tick_Y(f.y1, f.y2, -2, 6);
  EXPECT_EQ(pixel(w->xwin, f.x1 - 2, zero), vp::theTickMarkColor);
  EXPECT_EQ(pixel(w->xwin, f.x1 - 2, zero + 3), vp::GrayShade[3]);

  // the curve's points and the scattered points, in their colours
  const vp::Mapping mx = vp::Linear_Map(1, f.x2 - 1, f.x1 + 1, 0, 5);
  const vp::Mapping my = vp::Linear_Map(1, f.y1 + 1, f.y2 - 1, -2, 6);
  for (int i = 0; i < 5; i++)
    EXPECT_EQ(pixel(w->xwin, vp::Linear_Pixel(x[i], mx), vp::Linear_Pixel(y[i], my)), vp::Color[2])
        << i;
  EXPECT_EQ(pixel(w->xwin, vp::Linear_Pixel(1, mx), vp::Linear_Pixel(4, my)), vp::Color[4]);
  EXPECT_EQ(pixel(w->xwin, vp::Linear_Pixel(3, mx), vp::Linear_Pixel(-1, my)), vp::Color[4]);

  // labels: some text colour in the label areas left of the frame and under it
  const std::vector<unsigned long> ylabels = user->pixels(w->xwin, 0, f.y1, f.x1, f.y2 - f.y1);
  const std::vector<unsigned long> xlabels =
      user->pixels(w->xwin, 0, f.y2 + 4, 400, 300 - f.y2 - 4);
  EXPECT_NE(std::count(ylabels.begin(), ylabels.end(), vp::theWinTextColor), 0);
  EXPECT_NE(std::count(xlabels.begin(), xlabels.end(), vp::theWinTextColor), 0);

  // all values equal: nothing is drawn, the window keeps its picture
  const std::vector<unsigned long> before = user->pixels(w->xwin, 0, 0, 400, 300);
  for (float& v : y) v = 1;
  for (float& v : sy) v = 1;
  vp::Paint_Window(w);
  EXPECT_EQ(user->pixels(w->xwin, 0, 0, 400, 300), before);
  EXPECT_EQ(w->label->Y_Min, 1);
  EXPECT_EQ(w->label->Y_Max, 1);
}

// Trace mode keeps the old curves only when both axes are fixed; pressing Trace again clears
// the plot at the next paint.
TEST_F(Toolkit, TraceAccumulatesOnlyWithFixedAxes) {
  std::vector<std::unique_ptr<Plot>> plots;  // the windows read them to the end
  for (int autoscale : {0, 1}) {
    SCOPED_TRACE(autoscale);
    plots.push_back(std::make_unique<Plot>(autoscale));
    Plot& p = *plots.back();
    settle();
    const unsigned long c = vp::Color[4];
    const int column = (p.w->ulxc + p.w->lrxc) / 4;  // a quarter of the way along
    const std::vector<int> rising = rows_with(p.w, column, c);
    ASSERT_FALSE(rising.empty());

    click(window_button(p.w, 1));  // Trace on
    EXPECT_TRUE(p.w->state & vp::VP_TRACE);
    p.reverse();
    vp::Paint_Window(p.w);
    const std::vector<int> both = rows_with(p.w, column, c);
    const std::vector<int> falling_only = [&] {
      std::vector<int> r;
      for (int y : both)
        if (std::find(rising.begin(), rising.end(), y) == rising.end()) r.push_back(y);
      return r;
    }();
    ASSERT_FALSE(falling_only.empty());
    // the rising curve stays only with fixed axes
    EXPECT_EQ(both.size() > falling_only.size(), autoscale == 0);

    click(window_button(p.w, 1));  // Trace off
    EXPECT_FALSE(p.w->state & vp::VP_TRACE);
    vp::Paint_Window(p.w);
    EXPECT_EQ(rows_with(p.w, column, c), falling_only);
    user->unmap(p.w->xwin);
    settle();
  }
}

// One repaint per run of Expose events of a window; map, unmap and resize look after the
// pixmap.
TEST_F(Toolkit, ExposuresMapsAndResizes) {
  Plot a(1), b(1);
  settle();
  static std::map<vp::WindowType, int> paints;
  for (vp::WindowType w : {a.w, b.w})
    w->paint_function = [](vp::WindowType w) {
      paints[w]++;
      return vp::Paint_Window(w);
    };
  auto count = [&](std::vector<Window> exposed) {
    paints.clear();
    send_other(a.w->xwin);
    for (Window x : exposed) send_expose(x);
    settle();
    return std::vector<int>({paints[a.w], paints[b.w]});
  };
  EXPECT_EQ(count({a.w->xwin, a.w->xwin}), std::vector<int>({1, 0}));
  EXPECT_EQ(count({a.w->xwin, b.w->xwin, a.w->xwin}), std::vector<int>({2, 1}));
  // an exposed button repaints the button, not the plot
  EXPECT_EQ(count({window_button(a.w, 2)->xwin, panel_button("Run")->xwin}),
            std::vector<int>({0, 0}));

  // a move keeps the pixmap, a resize discards it; the next paint makes one of the new size
  const Pixmap kept = a.w->pixmap_buffer;
  ASSERT_NE(kept, 0u);
  XMoveWindow(user->display(), a.w->xwin, 420, 320);
  XSync(user->display(), False);
  settle();
  EXPECT_EQ(a.w->pixmap_buffer, kept);
  EXPECT_TRUE(a.w->state & vp::VP_BUFFERED);
  XResizeWindow(user->display(), a.w->xwin, 500, 350);
  XSync(user->display(), False);
  settle();
  EXPECT_EQ(std::vector<int>({a.w->width, a.w->height}), std::vector<int>({500, 350}));
  vp::Paint_Window(a.w);
  EXPECT_EQ(a.w->lrxc, 497);
  EXPECT_TRUE(a.w->state & vp::VP_BUFFERED);

  // iconified (unmapped): no repaint after a step, the pixmap given back; mapped again: drawn
  // anew
  user->unmap(a.w->xwin);
  settle();
  EXPECT_FALSE(a.w->state & vp::VP_MAPPED);
  EXPECT_EQ(a.w->pixmap_buffer, 0u);
  paints.clear();
  vp::Refresh_Screen();
  EXPECT_EQ(paints[a.w], 0);
  EXPECT_EQ(paints[b.w], 1);
  XMapWindow(user->display(), a.w->xwin);
  XSync(user->display(), False);
  settle();
  EXPECT_TRUE(a.w->state & vp::VP_MAPPED);
  EXPECT_TRUE(a.w->state & vp::VP_BUFFERED);  // repainted at its Expose
}

// The press protocol, and what each button does with and without an open dialog or crosshair.
TEST_F(Toolkit, ButtonsAndTheirActions) {
  Plot p(1);
  settle();
  user->raise(vp::theMainMenu.xwin);
  settle();

  // a button is a bevel lit from the upper left when raised, from the lower right when sunken
  vp::ButtonType run = panel_button("Run");
  auto bevel = [&] {
    XWindowAttributes a;
    XGetWindowAttributes(vp::theDisplay, run->xwin, &a);
    const int h = a.height / 2;
    return std::vector<unsigned long>({pixel(run->xwin, 0, h), pixel(run->xwin, 2, h),
                                       pixel(run->xwin, a.width - 1, h),
                                       pixel(run->xwin, a.width - 3, h), pixel(run->xwin, 8, h)});
  };
  const unsigned long* g = vp::GrayShade;
  EXPECT_EQ(bevel(), std::vector<unsigned long>({g[10], g[9], g[1], g[4], g[7]}));
  run->state = 1;
  vp::Paint_Button(run);
  EXPECT_EQ(bevel(), std::vector<unsigned long>({g[2], g[5], g[8], g[5], g[5]}));
  run->state = 0;
  vp::Paint_Button(run);

  // the button goes down while held; other mouse buttons meanwhile are ignored, and the action
  // runs once, on the release of the first
  user->point_at(run->xwin);
  user->press(1);
  user->press(3);
  user->release(3);
  user->release(1);
  XSync(vp::theDisplay, False);
  vp::Process_One_Event();
  EXPECT_EQ(vp::theRunFlag, 1);
  EXPECT_EQ(run->state, 0);
  XEvent e;
  EXPECT_FALSE(XCheckMaskEvent(vp::theDisplay, ButtonPressMask | ButtonReleaseMask, &e));

  struct Case {
    const char* button;
    int run, step;
  };
  const Case run_control[] = {{"Stop", 0, 0}, {"Run", 1, 0}, {"Step", 0, 1}, {"Run", 1, 1}};
  for (const Case& c : run_control) {
    click(panel_button(c.button));
    EXPECT_EQ(std::vector<int>({vp::theRunFlag, vp::theStepFlag}),
              std::vector<int>({c.run, c.step}))
        << c.button;
  }
  vp::theRunFlag = vp::theStepFlag = 0;

  auto output_of = [&](vp::ButtonType b) {
    ::testing::internal::CaptureStdout();
    click(b);
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
  };
  const std::string sorry =
      "DialogBox(): One dialog box is already open. Can't open another one!\n";

  // an open dialog: Run, Stop and Step are ignored without a word, a second dialog is refused
  vp::dialogbox dialog;
  vp::theOpenDialogBox = &dialog;
  for (const char* b : {"Run", "Step"}) {
    EXPECT_EQ(output_of(panel_button(b)), "") << b;
    EXPECT_EQ(std::vector<int>({vp::theRunFlag, vp::theStepFlag}), std::vector<int>({0, 0})) << b;
  }
  vp::theRunFlag = 1;
  EXPECT_EQ(output_of(panel_button("Stop")), "");
  EXPECT_EQ(vp::theRunFlag, 1);
  vp::theRunFlag = 0;
  for (const char* b : {"Save", "Quit"}) EXPECT_EQ(output_of(panel_button(b)), sorry) << b;
  user->raise(p.w->xwin);
  settle();
  for (int id : {0, 2}) EXPECT_EQ(output_of(window_button(p.w, id)), sorry) << id;
  vp::theOpenDialogBox = nullptr;

  // the crosshair on a window holds Run too; Save still opens its dialog
  vp::theCrosshairedWindow = p.w;
  EXPECT_EQ(output_of(panel_button("Run")), "");
  EXPECT_EQ(vp::theRunFlag, 0);
  EXPECT_EQ(output_of(panel_button("Save")), "");
  EXPECT_EQ(vp::theOpenDialogBox, vp::theDFDB);
  vp::DestroyDialogBox(vp::theDFDB);
  vp::theCrosshairedWindow = nullptr;
}

// Run control between steps, with the steps run by a second thread as the driver runs them:
// VpEvent, the step, VpUpdate.
TEST_F(Toolkit, RunStopAndStepControlTheSteps) {
  Plot p(1);
  settle();
  user->raise(vp::theMainMenu.xwin);
  std::atomic<int> steps{0};
  std::atomic<bool> stop{false};
  std::thread driver([&] {
    for (;;) {
      vp::VpEvent();
      if (stop) return;
      steps++;
      p.y[5] = static_cast<float>(steps.load());  // the data change from step to step
      t += 1e-9;
      vp::VpUpdate();
    }
  });
  auto wait_for = [&](auto done) {
    for (int i = 0; i < 500 && !done(); i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  };
  auto quiet_steps = [&] {  // the count once it has stopped moving (-1: it does not stop)
    for (int tries = 0; tries < 20; tries++) {
      const int before = steps;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (steps == before) return before;
    }
    return -1;
  };
  vp::ButtonType run = panel_button("Run"), stop_button = panel_button("Stop"),
                 step = panel_button("Step");

  // nothing runs before Run or Step, whatever else happens
  user->click(p.w->xwin);
  user->raise(vp::theMainMenu.xwin);
  EXPECT_EQ(quiet_steps(), 0);

  // each Step press is one step
  for (int n = 1; n <= 3; n++) {
    user->click(step->xwin);
    EXPECT_TRUE(wait_for([&] { return steps == n; })) << n;
    EXPECT_EQ(quiet_steps(), n);
  }

  // Run goes on until Stop, which ends the run within one step
  user->click(run->xwin);
  EXPECT_TRUE(wait_for([&] { return steps > 20; }));
  user->click(stop_button->xwin);
  const int at_stop = steps;
  const int stopped = quiet_steps();
  EXPECT_LE(stopped - at_stop, 1);
  EXPECT_GE(stopped, at_stop);

  stop = true;
  user->click(step->xwin);
  driver.join();
  EXPECT_EQ(steps, stopped);
}

}  // namespace tesmo::testing
