// The plotting toolkit started in this process on a private X server, with a second client
// standing in for the user's hand, and a plot window to work on.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../xvfb.h"
#include "display/vanplot/vpdefs.h"
// Xlib last: its macros must not meet the other headers
#include "../xclient.h"

namespace tesmo::testing {

namespace vp = vanplot;

inline char* arg(const char* text) { return const_cast<char*>(text); }

// The toolkit started on a server of its own, with a second client for the user's hand.
class Toolkit : public ::testing::Test {
 protected:
  Xvfb server;
  std::unique_ptr<XClient> user;
  double t = 0;

  void SetUp() override {
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.display().c_str(), 1);
    char* argv[] = {arg("tesmo1"), arg("run.inp")};
    ::testing::internal::CaptureStdout();
    vp::VpInit(2, argv, &t);
    std::fflush(stdout);
    ::testing::internal::GetCapturedStdout();
    user = std::make_unique<XClient>(server.display());
    ASSERT_TRUE(user->has_xtest());
  }
  void TearDown() override {
    user.reset();
    vp::VpClose();
  }

  // Handles everything the server has sent so far.
  static void settle() {
    XSync(vp::theDisplay, False);
    while (XPending(vp::theDisplay) > 0) vp::Process_One_Event();
  }
  // An event that is neither an exposure nor input: it makes the handler forget the last
  // exposed window.
  static void send_other(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.format = 8;
    XSendEvent(vp::theDisplay, w, False, 0, &e);
  }
  static void send_expose(Window w) {
    XEvent e{};
    e.xexpose.type = Expose;
    e.xexpose.window = w;
    e.xexpose.width = e.xexpose.height = 10;
    XSendEvent(vp::theDisplay, w, False, ExposureMask, &e);
  }

  static vp::ButtonType panel_button(const char* label) {
    for (vp::ButtonType b = vp::theMainMenu.button_list; b != nullptr; b = b->next)
      if (std::strcmp(b->Label, label) == 0) return b;
    return nullptr;
  }
  static vp::ButtonType window_button(vp::WindowType w, int id) {
    for (vp::ButtonType b = w->button_list; b != nullptr; b = b->next)
      if (b->id == id) return b;
    return nullptr;
  }
  // A click on a button as the user makes it, and its handling.
  void click(vp::ButtonType b) {
    user->click(b->xwin);
    settle();
  }

  // The colour of one pixel of a window as the server shows it.
  static unsigned long pixel(Window w, int x, int y) {
    XImage* img = XGetImage(vp::theDisplay, w, x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return p;
  }
  // The rows of a column of the plot area that show colour `c`.
  static std::vector<int> rows_with(vp::WindowType w, int x, unsigned long c) {
    std::vector<int> rows;
    for (int y = w->ulyc + 1; y < w->lryc; y++)
      if (pixel(w->xwin, x, y) == c) rows.push_back(y);
    return rows;
  }
};

// An open window of one curve, away from the control panel.
struct Plot {
  float x[11], y[11];
  int n = 11;
  vp::WindowType w;
  explicit Plot(int autoscale, const char* type = "linlin", int ulx = 400,
                const char* title = "Line(x)") {
    for (int i = 0; i < 11; i++) x[i] = y[i] = static_cast<float>(i);
    vp::VpSet2D(type, "X", title, "open", ulx, 300, 1, 1, autoscale, autoscale, 0, 10, 0, 10);
    vp::VpCurve(x, y, &n, 4);
    w = vp::theWindowList;
  }
  void reverse() {
    for (int i = 0; i < 11; i++) y[i] = static_cast<float>(10 - i);
  }
};

}  // namespace tesmo::testing
