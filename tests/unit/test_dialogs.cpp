// The dialog boxes and the crosshair read-out on a private X server, driven by synthetic
// clicks and keys: rescaling, saving, printing and quitting, the run held while a dialog or
// the crosshair is open, and the data coordinates read at a clicked pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/vanplot/vpaxes.h"
#include "toolkit_fixture.h"

namespace tesmo::testing {

namespace {

class Dialogs : public Toolkit {
 protected:
  // Item i of the open dialog.
  static vp::ButtonType item(int i) { return vp::theOpenDialogBox->button_list[i].xbutton; }
  static std::vector<std::string> texts() {
    std::vector<std::string> t;
    for (int i = 0; i < vp::theOpenDialogBox->number; i++) t.push_back(item(i)->Label);
    return t;
  }
  // A click on an item of the open dialog, or on a button, once the dialog is on the screen.
  void choose(int i) {
    settle();
    click(item(i));
  }
  void keys(const std::string& typed) {
    user->type(typed);
    settle();
  }
  bool shown(const char* name) {
    XSync(vp::theDisplay, False);
    return user->named(name).size() == 1;
  }
  // The value a read-out field shows ("X = 2.5" gives 2.5).
  static float readout(int id) {
    for (vp::ButtonType b = vp::theXYCrosshairWindow.button_list; b != nullptr; b = b->next)
      if (b->id == id) {
        float v = -1e30f;
        std::sscanf(b->Label + 4, "%g", &v);
        return v;
      }
    return -1e30f;
  }
  // Where the read-out window is on the screen.
  static std::vector<int> readout_place() {
    Window root;
    int x, y;
    unsigned w, h, border, depth;
    XGetGeometry(vp::theDisplay, vp::theXYCrosshairWindow.xwin, &root, &x, &y, &w, &h, &border,
                 &depth);
    return {x, y};
  }
};

}  // namespace

// Rescale: the dialog holds the run, shows the axes and switches, and "OK" applies the typed
// range and the switches in item order; with "Autorescale Y" on, the data range replaces the
// typed value at the repaint. "CANCEL" leaves everything as it was.
TEST_F(Dialogs, RescaleAWindow) {
  Plot p(1);
  settle();
  vp::theRunFlag = 1;  // a running simulation
  click(window_button(p.w, 0));
  ASSERT_EQ(vp::theOpenDialogBox, vp::theRescaleDB);
  EXPECT_EQ(vp::theOpenDialogBoxWindow, p.w);
  EXPECT_EQ(std::vector<int>({vp::theRunFlag, vp::thePrevRunFlag}), std::vector<int>({0, 1}));
  EXPECT_STREQ(vp::theRescaleDB->msg, "Rescaling the Line(x) window");
  EXPECT_TRUE(shown("Rescale Dialog Box"));
  EXPECT_EQ(texts(), std::vector<std::string>({"10", "0", "ON", "10", "0", "ON", "OK", "CANCEL"}));

  choose(1);  // ymin takes the keys
  EXPECT_EQ(item(1)->state, 1);
  keys("<BackSpace>1e-3<BackSpace>3");
  choose(2);  // Autorescale Y off
  choose(5);  // Autorescale X off and on again
  choose(5);
  EXPECT_EQ(texts(),
            std::vector<std::string>({"10", "1e-3", "OFF", "10", "0", "ON", "OK", "CANCEL"}));
  EXPECT_EQ(p.w->state & (vp::VP_AUTOX | vp::VP_AUTOY), vp::VP_AUTOX | vp::VP_AUTOY);
  choose(6);  // OK
  EXPECT_EQ(vp::theOpenDialogBox, nullptr);
  EXPECT_EQ(vp::theOpenDialogBoxWindow, nullptr);
  EXPECT_FALSE(shown("Rescale Dialog Box"));
  EXPECT_EQ(vp::theRunFlag, 1);
  EXPECT_EQ(p.w->label->Y_Min, 1e-3f);
  EXPECT_EQ(p.w->state & (vp::VP_AUTOX | vp::VP_AUTOY), vp::VP_AUTOX);
  EXPECT_TRUE(p.w->state & vp::VP_BUFFERED);  // drawn anew for the new axes

  // edited, then cancelled: every value, flag and the run as before
  const vp::label before = *p.w->label;
  const int state = p.w->state;
  click(window_button(p.w, 0));
  choose(0);
  keys("<BackSpace><BackSpace>99");
  choose(2);
  choose(5);
  choose(7);  // CANCEL
  EXPECT_EQ(vp::theOpenDialogBox, nullptr);
  EXPECT_EQ(std::vector<float>({p.w->label->Y_Max, p.w->label->Y_Min, p.w->label->X_Max}),
            std::vector<float>({before.Y_Max, before.Y_Min, before.X_Max}));
  EXPECT_EQ(p.w->state, state);
  EXPECT_EQ(vp::theRunFlag, 1);

  // automatic again: the typed value gives way to the data at the repaint
  click(window_button(p.w, 0));
  choose(1);
  keys("<BackSpace><BackSpace><BackSpace><BackSpace><BackSpace>5");
  choose(2);  // Autorescale Y on
  choose(6);
  EXPECT_EQ(p.w->label->Y_Min, 0);
  EXPECT_TRUE(p.w->state & vp::VP_AUTOY);
}

// Save hands the file name to the program, first the default name, then the edited one, which
// stays for the next Save; a second dialog is refused while one is open.
TEST_F(Dialogs, SaveUnderAChosenName) {
  static std::vector<std::string> saved;
  saved.clear();
  vp::VpSave([](const char* file, void*) { saved.push_back(file); }, nullptr);
  settle();
  user->raise(vp::theMainMenu.xwin);
  click(panel_button("Save"));
  ASSERT_EQ(vp::theOpenDialogBox, vp::theDFDB);
  EXPECT_TRUE(shown("Save Dialog Box"));
  EXPECT_STREQ(vp::theDFDB->msg, "Dumping the present state into a file");
  EXPECT_EQ(texts(), std::vector<std::string>({"run.dmp", "OK", "CANCEL"}));
  settle();
  user->raise(vp::theMainMenu.xwin);
  ::testing::internal::CaptureStdout();
  click(panel_button("Quit"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "DialogBox(): One dialog box is already open. Can't open another one!\n");
  choose(1);
  EXPECT_EQ(saved, std::vector<std::string>({"run.dmp"}));

  click(panel_button("Save"));
  choose(0);
  keys("<BackSpace><BackSpace><BackSpace>sav");
  choose(1);
  click(panel_button("Save"));
  EXPECT_EQ(texts()[0], "run.sav");
  choose(1);
  EXPECT_EQ(saved, std::vector<std::string>({"run.dmp", "run.sav", "run.sav"}));
  EXPECT_EQ(vp::theDumpFile, "run.sav");
}

// Print writes the page of the window whose button was pressed, under its file name and the
// title typed; the other window keeps its own.
TEST_F(Dialogs, PrintOneWindow) {
  Plot a(1, "linlin", 100, "A(x)"), b(1, "linlin", 600, "B(x)");
  const std::string file = ::testing::TempDir() + "tesmo_dialogs_a.ps";
  std::remove(file.c_str());
  a.w->ps_file_name = file;
  settle();
  click(window_button(a.w, 2));
  ASSERT_EQ(vp::theOpenDialogBox, vp::thePSDB);
  EXPECT_STREQ(vp::thePSDB->msg, "Write the A(x) window into a PostScript file");
  EXPECT_EQ(texts(), std::vector<std::string>({file, "A(x)", "OK", "CANCEL"}));
  choose(1);
  keys("<BackSpace><BackSpace><BackSpace><BackSpace>Density n(x)");
  choose(2);
  EXPECT_EQ(a.w->plot_title, "Density n(x)");
  EXPECT_EQ(b.w->plot_title, "B(x)");
  EXPECT_EQ(b.w->ps_file_name, "run.ps");
  std::ifstream in(file);
  std::stringstream page;
  page << in.rdbuf();
  EXPECT_NE(page.str().find("(Density n\\(x\\)) prtstrfrommidlow\n"), std::string::npos);
  EXPECT_NE(page.str().find("showpage\n"), std::string::npos);
}

// Quit asks first: "CANCEL" goes back to the run as it was, "OK" ends the program normally.
TEST_F(Dialogs, QuitAfterConfirmation) {
  Plot p(1);
  settle();
  user->raise(vp::theMainMenu.xwin);
  for (int running : {1, 0}) {
    vp::theRunFlag = running;
    click(panel_button("Quit"));
    ASSERT_EQ(vp::theOpenDialogBox, vp::theMessageDB);
    EXPECT_EQ(vp::theRunFlag, 0);
    EXPECT_STREQ(vp::theMessageDB->msg, "Do you really want to exit?");
    EXPECT_STREQ(vp::theMessageDB->button_list[0].name, "Exit   ");
    EXPECT_EQ(texts(), std::vector<std::string>({"OK", "CANCEL"}));
    choose(1);
    EXPECT_EQ(vp::theRunFlag, running);
  }
  click(panel_button("Quit"));
  settle();
  user->click(item(0)->xwin);
  try {
    settle();
    ADD_FAILURE() << "the program goes on after a confirmed Quit";
  } catch (const vp::VpExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(p.w->xwingc, nullptr);
  EXPECT_EQ(p.w->pixmap_buffer, 0u);
}

// The crosshair: its read-out beside the window (left when there is room, else right), the
// data coordinates of a clicked pixel of the plot area, nothing for a click on the frame, one
// crosshaired window at a time, the run held until the last of crosshair and dialog closes.
TEST_F(Dialogs, CrosshairReadsTheDataAtAClick) {
  Plot a(0, "linlin", 100, "A(x)"), b(0, "linlin", 600, "B(x)");
  settle();
  vp::theRunFlag = 1;
  click(window_button(a.w, 3));
  ASSERT_EQ(vp::theCrosshairedWindow, a.w);
  EXPECT_TRUE(a.w->state & vp::VP_CROSSHAIRED);
  EXPECT_EQ(std::vector<int>({vp::theRunFlag, vp::thePrevRunFlag}), std::vector<int>({0, 1}));
  EXPECT_TRUE(shown("Crosshair Coordinates"));
  EXPECT_EQ(readout_place(), std::vector<int>({510, 300}));  // 100 + 400 + 10

  // the corners of the plot area read the ends of the axes
  const int x1 = a.w->ulxc + 1, y1 = a.w->ulyc + 1, x2 = a.w->lrxc - 1, y2 = a.w->lryc - 1;
  struct Click {
    int x, y;
    float vx, vy;
  };
  for (const Click& c : {Click{x1, y1, 0, 10}, Click{x2, y2, 10, 0}}) {
    user->click_at(a.w->xwin, c.x, c.y);
    settle();
    EXPECT_NEAR(readout(0), c.vx, 1e-4) << c.x;
    EXPECT_NEAR(readout(1), c.vy, 1e-4) << c.y;
  }
  // inside, the value read is the one painted at that pixel
  user->click_at(a.w->xwin, 150, 120);
  settle();
  const vp::Mapping mx = vp::Linear_Map(1, x2, x1, 0, 10), my = vp::Linear_Map(1, y1, y2, 0, 10);
  EXPECT_NEAR(vp::Linear_Pixel(readout(0), mx), 150, 1);
  EXPECT_NEAR(vp::Linear_Pixel(readout(1), my), 120, 1);
  const float vx = readout(0), vy = readout(1);
  user->click_at(a.w->xwin, a.w->ulxc, 120);      // the frame
  user->click_at(a.w->xwin, 150, a.w->lryc + 5);  // the x labels
  settle();
  EXPECT_EQ(std::vector<float>({readout(0), readout(1)}), std::vector<float>({vx, vy}));

  ::testing::internal::CaptureStdout();
  click(window_button(b.w, 3));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Vanplot: Can't crosshair more than one window at a time!!\n"
            " This option should be available in the next version..\n");
  EXPECT_EQ(vp::theCrosshairedWindow, a.w);

  // a rescale of the crosshaired window moves the read-out with the axes; the dialog leaves
  // the run to the crosshair
  click(window_button(a.w, 0));
  choose(0);
  keys("<BackSpace><BackSpace>20");
  choose(6);
  EXPECT_EQ(vp::theRunFlag, 0);
  user->click_at(a.w->xwin, x1, y1);
  settle();
  EXPECT_NEAR(readout(1), 20, 1e-4);

  click(window_button(a.w, 3));  // off
  EXPECT_EQ(vp::theCrosshairedWindow, nullptr);
  EXPECT_FALSE(a.w->state & vp::VP_CROSSHAIRED);
  EXPECT_EQ(vp::theRunFlag, 1);
  EXPECT_FALSE(shown("Crosshair Coordinates"));

  user->raise(b.w->xwin);
  click(window_button(b.w, 3));
  EXPECT_EQ(readout_place(), std::vector<int>({397, 300}));  // 600 - 203
  click(window_button(b.w, 3));
}

// Closed through the window manager: a dialog is cancelled, the read-out turns the crosshair
// off; the program goes on either way.
TEST_F(Dialogs, ClosedByTheWindowManager) {
  Plot p(1);
  settle();
  vp::theRunFlag = 1;
  const vp::label before = *p.w->label;
  click(window_button(p.w, 0));
  choose(0);
  keys("5");
  ASSERT_TRUE(user->close(vp::theRescaleDB->xwin));
  settle();
  EXPECT_EQ(vp::theOpenDialogBox, nullptr);
  EXPECT_FALSE(shown("Rescale Dialog Box"));
  EXPECT_EQ(p.w->label->Y_Max, before.Y_Max);
  EXPECT_EQ(vp::theRunFlag, 1);

  click(window_button(p.w, 3));
  ASSERT_EQ(vp::theCrosshairedWindow, p.w);
  ASSERT_TRUE(user->close(vp::theXYCrosshairWindow.xwin));
  settle();
  EXPECT_EQ(vp::theCrosshairedWindow, nullptr);
  EXPECT_FALSE(p.w->state & vp::VP_CROSSHAIRED);
  EXPECT_FALSE(shown("Crosshair Coordinates"));
  EXPECT_EQ(vp::theRunFlag, 1);

  // a plot window is asked to become its icon (a window manager does it); the run goes on
  ASSERT_TRUE(user->close(p.w->xwin));
  settle();
  EXPECT_EQ(vp::theWindowList, p.w);
  EXPECT_NE(p.w->xwin, 0u);
  EXPECT_EQ(vp::theRunFlag, 1);

  // the control panel asks as Quit does; closing that question goes back to the run
  ASSERT_TRUE(user->close(vp::theMainMenu.xwin));
  settle();
  EXPECT_EQ(vp::theOpenDialogBox, vp::theMessageDB);
  EXPECT_TRUE(shown(vp::theMessageDB->name));
  ASSERT_TRUE(user->close(vp::theMessageDB->xwin));
  settle();
  EXPECT_EQ(vp::theOpenDialogBox, nullptr);
  EXPECT_EQ(vp::theRunFlag, 1);
}

}  // namespace tesmo::testing
