// The display: the plotting toolkit's file names, icon placement, start-up, windows and
// failures, and the diagnostic windows of a run, on a private X server (Xvfb).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../xvfb.h"
#include "deck_fixture.h"
#include "display/display.h"
// Xlib last: its macros (None, Status, ...) must not meet the other headers
#include "display/vanplot/vpdefs.h"

namespace tesmo::testing {

namespace vp = vanplot;

namespace {

// The toolkit's end as a status, or -1 when it did not end.
template <class F>
int vp_status(F&& body) {
  try {
    body();
  } catch (const vp::VpExit& e) {
    return e.status;
  }
  return -1;
}

// What the window manager is asked for, read back from the server.
struct Asked {
  std::string name;
  long wm_flags = 0;
  int initial_state = -1;
  int icon_x = 0, icon_y = 0;
  Pixmap icon = 0;
  long size_flags = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

Asked asked(Window w) {
  Asked a;
  char* name = nullptr;
  if (XFetchName(vp::theDisplay, w, &name) && name != nullptr) {
    a.name = name;
    XFree(name);
  }
  if (XWMHints* h = XGetWMHints(vp::theDisplay, w)) {
    a.wm_flags = h->flags;
    a.initial_state = h->initial_state;
    a.icon_x = h->icon_x;
    a.icon_y = h->icon_y;
    a.icon = h->icon_pixmap;
    XFree(h);
  }
  XSizeHints size{};
  long supplied = 0;
  if (XGetWMNormalHints(vp::theDisplay, w, &size, &supplied)) {
    a.size_flags = size.flags;
    a.x = size.x;
    a.y = size.y;
    a.width = size.width;
    a.height = size.height;
  }
  return a;
}

struct Geometry {
  int x, y;
  unsigned width, height, border, depth;
};

Geometry geometry(Drawable d) {
  Window root;
  Geometry g{};
  XGetGeometry(vp::theDisplay, d, &root, &g.x, &g.y, &g.width, &g.height, &g.border, &g.depth);
  return g;
}

// The 8-bit red, green and blue of a pixel of the default colour map.
std::vector<int> rgb(unsigned long pixel) {
  XColor c{};
  c.pixel = pixel;
  XQueryColor(vp::theDisplay, vp::theColormap, &c);
  return {c.red >> 8, c.green >> 8, c.blue >> 8};
}

// The plot windows in the order they were created.
std::vector<vp::WindowType> created_windows() {
  std::vector<vp::WindowType> list;
  for (vp::WindowType w = vp::theWindowList; w != nullptr; w = w->next) list.push_back(w);
  std::reverse(list.begin(), list.end());
  return list;
}

std::vector<vp::DataType> sets_of(vp::WindowType w) {
  std::vector<vp::DataType> list;
  for (vp::DataType d = w->data; d != nullptr; d = d->next) list.push_back(d);
  return list;
}

std::vector<vp::ButtonType> buttons_of(vp::ButtonType b) {
  std::vector<vp::ButtonType> list;
  for (; b != nullptr; b = b->next) list.push_back(b);
  return list;
}

// A display for the test: its own server, named in DISPLAY; the toolkit is closed at the end.
class OnServer {
 public:
  explicit OnServer(std::vector<std::string> extra = {}) : server("1280x1024x24", extra) {
    setenv("DISPLAY", server.display().c_str(), 1);
  }
  ~OnServer() { vp::VpClose(); }
  Xvfb server;
};

char* arg(const char* text) { return const_cast<char*>(text); }

}  // namespace

// The save and PostScript names follow the deck, or the dump a run continues from when that
// exists, cut at the last '.' after the first character.
TEST(VanplotFileNames, FromTheCommandLine) {
  const std::string d = ::testing::TempDir() + "tesmo_vanplot_names";
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  std::ofstream(d + "/old.dmp") << "x";
  std::ofstream(d + "/plain") << "x";
  struct Case {
    std::vector<std::string> args;
    const char *input, *dump, *ps;
  };
  const std::string old = d + "/old", none = d + "/none", plain = d + "/plain";
  const Case cases[] = {
      {{"tesmo1"}, "No Input File", "output.dmp", "output.ps"},
      {{"tesmo1", "run.inp"}, "run.inp", "run.dmp", "run.ps"},
      {{"tesmo1", "a.b.c"}, "a.b.c", "a.b.dmp", "a.b.ps"},
      {{"tesmo1", ".deck"}, ".deck", ".deck.dmp", ".deck.ps"},
      {{"tesmo1", "runs.old/deck"}, "runs.old/deck", "runs.dmp", "runs.ps"},
      {{"tesmo1", "deck"}, "deck", "deck.dmp", "deck.ps"},
      // a dump named without its extension that exists only as old.dmp
      {{"tesmo1", "run.inp", old}, "run.inp", nullptr, nullptr},
      // a second argument naming no file, with or without .dmp: the deck's names
      {{"tesmo1", "run.inp", none}, "run.inp", "run.dmp", "run.ps"},
      // a dump that exists under the name given
      {{"tesmo1", "run.inp", plain}, "run.inp", nullptr, nullptr},
  };
  const std::vector<std::string> want_old = {d + "/old.dmp", d + "/old.ps"};
  const std::vector<std::string> want_plain = {d + "/plain.dmp", d + "/plain.ps"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> args = c.args;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    vp::Derive_File_Names(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(vp::theInputFile, c.input);
    std::vector<std::string> want = {c.dump ? c.dump : "", c.ps ? c.ps : ""};
    if (c.args.back() == old) want = want_old;
    if (c.args.back() == plain) want = want_plain;
    EXPECT_EQ(vp::theDumpFile, want[0]);
    EXPECT_EQ(vp::thePSFile, want[1]);
  }
}

// Icons line up from the lower left; a slot is 85 pixels, or 8.5 per character of a title
// longer than 10, and a slot that would pass the right edge starts a new row 40 pixels higher.
TEST(VanplotIcons, SlotsAndRows) {
  EXPECT_EQ(vp::Icon_Slot_Width(0), 85.0);
  EXPECT_EQ(vp::Icon_Slot_Width(10), 85.0);
  EXPECT_EQ(vp::Icon_Slot_Width(11), 93.5);
  EXPECT_EQ(vp::Icon_Slot_Width(27), 229.5);
  struct Case {
    double w;
    int ulx, uly;  // before
    int x, y;      // where the icon goes
    int next_ulx, next_uly;
  };
  const Case cases[] = {
      {93.5, 2, 984, 2, 984, 95, 984},  // the integer part of 2 + 93.5
      {93.5, 95, 984, 95, 984, 188, 984},
      {85.0, 1195, 984, 1195, 984, 1280, 984},  // ends exactly at the edge: same row
      {85.0, 1196, 984, 2, 944, 87, 944},       // would pass it: x = 2, 40 pixels higher
      {229.5, 1100, 944, 2, 904, 231, 904},
  };
  for (const Case& c : cases) {
    int ulx = c.ulx, uly = c.uly;
    const vp::IconSpot spot = vp::Place_Icon(c.w, ulx, uly, 1280);
    EXPECT_EQ(spot.x, c.x) << c.ulx;
    EXPECT_EQ(spot.y, c.y) << c.ulx;
    EXPECT_EQ(ulx, c.next_ulx) << c.ulx;
    EXPECT_EQ(uly, c.next_uly) << c.ulx;
  }
}

// The toolkit started on its own server for each test: the start-up's standard output is kept.
class StartedToolkit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(on.server.display().empty()) << "Xvfb did not start";
    ::testing::internal::CaptureStdout();
    vp::VpInit(2, argv, &t);
    std::fflush(stdout);
    out = ::testing::internal::GetCapturedStdout();
  }
  // An open window with a logarithmic y axis and a fixed x range, the first one created.
  vp::WindowType potential_window() {
    EXPECT_EQ(vp::VpSet2D("linlog", "X", "Potential(x)", "open", 400, 300, 2.0f, 3.0f, 0, 1, 0.0f,
                          5.0f, -1.0f, 1.0f),
              1);
    return vp::theWindowList;
  }
  OnServer on;
  double t = 0;
  char* argv[2] = {arg("tesmo1"), arg("run.inp")};
  std::string out;
};

// Start-up on a server: the two lines, the names derived from the command line, the screen.
TEST_F(StartedToolkit, PrintsItsTwoLinesAndTakesTheScreen) {
  char line[256];
  std::snprintf(line, sizeof line,
                "\nVanplot version 1.0\nVanplot is running on %s version %d of the X Window "
                "System, X11 R0\n",
                ServerVendor(vp::theDisplay), VendorRelease(vp::theDisplay));
  EXPECT_EQ(out, line);
  EXPECT_EQ(vp::theDumpFile, "run.dmp");
  EXPECT_EQ(vp::theDisplayWidth, 1280);
  EXPECT_EQ(vp::theDisplayHeight, 1024);
  EXPECT_EQ(vp::theRunFlag + vp::theStepFlag, 0);
}

TEST_F(StartedToolkit, TakesTheNamedColoursOfTheColourDatabase) {
  // the named colours of the X colour database
  const std::vector<std::vector<int>> palette = {{0, 255, 255},   {245, 222, 179}, {0, 255, 0},
                                                 {255, 255, 0},   {255, 165, 0},   {255, 192, 203},
                                                 {173, 216, 230}, {165, 42, 42},   {255, 0, 0}};
  for (int i = 0; i < 9; i++) EXPECT_EQ(rgb(vp::Color[i]), palette[i]) << vp::theColorNames[i];
  const int gray[11] = {0, 26, 51, 77, 102, 127, 153, 179, 204, 229, 255};
  for (int i = 0; i < 11; i++)
    EXPECT_EQ(rgb(vp::GrayShade[i]), std::vector<int>(3, gray[i])) << "gray" << 10 * i;
  EXPECT_EQ(rgb(vp::theWinTextColor), palette[0]);
  EXPECT_EQ(rgb(vp::theDBTextColor), palette[5]);
  EXPECT_EQ(rgb(vp::theBorderColor), palette[8]);
  EXPECT_EQ(rgb(vp::theTickMarkColor), palette[3]);
  EXPECT_EQ(rgb(vp::theBKGDColor), std::vector<int>(3, 0));
}

TEST_F(StartedToolkit, SetsTheDialogLayoutFromTheFontAndMakesTheIcon) {
  // the font "variable" and the layout that follows from its height
  ASSERT_NE(vp::theFontStruct, nullptr);
  const int fh = vp::theFontHeight;
  EXPECT_GT(fh, 0);
  EXPECT_EQ(fh, vp::theFontAscent + vp::theFontDescent);
  EXPECT_EQ(vp::theDialogBoxButtonLabelX, 10);
  EXPECT_EQ(vp::theDialogBoxButtonLabelY, 2 * (fh + 10) + vp::theFontAscent);
  EXPECT_EQ(vp::theDialogBoxButtonSpacing, fh + 28);
  const Geometry icon = geometry(vp::theIcon);
  EXPECT_EQ(icon.width, 64u);
  EXPECT_EQ(icon.height, 64u);
  EXPECT_EQ(icon.depth, 1u);
}

TEST_F(StartedToolkit, OpensTheControlPanelWithItsSixFields) {
  const int fh = vp::theFontHeight;
  // the control panel: its window, its icon in the lower left corner, its six fields
  const Asked panel = asked(vp::theMainMenu.xwin);
  EXPECT_EQ(panel.name, "tesmo1 Control Panel");
  EXPECT_EQ(panel.initial_state, NormalState);
  EXPECT_EQ(panel.icon_x, 2);
  EXPECT_EQ(panel.icon_y, 984);
  EXPECT_EQ(panel.icon, vp::theIcon);
  EXPECT_EQ(panel.size_flags & (USPosition | USSize), USPosition | USSize);
  EXPECT_EQ(std::vector<int>({panel.x, panel.y, panel.width, panel.height}),
            std::vector<int>({10, 40, 200, 6 * fh + 114}));
  const std::vector<vp::ButtonType> fields = buttons_of(vp::theMainMenu.button_list);
  const char* labels[6] = {"Quit", "Save", "Step", "Stop", "Run", "Time = 0"};
  ASSERT_EQ(fields.size(), 6u);
  for (int k = 0; k < 6; k++) {
    const Geometry g = geometry(fields[k]->xwin);
    const int id = 5 - k;
    EXPECT_STREQ(fields[k]->Label, labels[k]);
    EXPECT_EQ(fields[k]->id, id);
    EXPECT_EQ(fields[k]->state, id == 0 ? 1 : 0);
    EXPECT_EQ(std::vector<int>({g.x, g.y, static_cast<int>(g.width), static_cast<int>(g.height),
                                static_cast<int>(g.border)}),
              std::vector<int>({0, (fh + 19) * id, 198, fh + 16, 1}))
        << labels[k];
  }
  EXPECT_EQ(vp::theTimeStepButtonPtr, fields[5]);
  // "tesmo1 Control Panel" has 20 characters: 180 pixels
  EXPECT_EQ(vp::theIconULX, 182);
}

TEST_F(StartedToolkit, AnOpenPlotWindowTakesItsAxesHintsAndPlace) {
  vp::WindowType w = potential_window();
  ASSERT_NE(w, nullptr);
  // an open window with a logarithmic y axis and a fixed x range
  EXPECT_EQ(w->state, vp::VP_LOGY | vp::VP_AUTOY | vp::VP_MAPPED);
  EXPECT_EQ(w->label->X_Scale, 2.0f);
  EXPECT_EQ(w->label->Y_Scale, 3.0f);
  EXPECT_EQ(
      std::vector<float>({w->label->X_Min, w->label->X_Max, w->label->Y_Min, w->label->Y_Max}),
      std::vector<float>({0, 5, -1, 1}));
  EXPECT_EQ(w->ps_file_name, "run.ps");
  EXPECT_EQ(w->plot_title, "Potential(x)");
  EXPECT_EQ(w->width, 400);
  EXPECT_EQ(w->height, 300);
  EXPECT_EQ(w->pixmap_buffer, 0u);
  EXPECT_EQ(w->paint_function, &vp::Paint_Window);
  EXPECT_EQ(w->print_function, &vp::PostScriptOpenWindow);
  const Asked a = asked(w->xwin);
  EXPECT_EQ(a.name, "Potential(x)");
  EXPECT_EQ(a.initial_state, NormalState);
  EXPECT_EQ(a.wm_flags & (StateHint | IconPixmapHint | IconPositionHint),
            StateHint | IconPixmapHint | IconPositionHint);
  EXPECT_EQ(std::vector<int>({a.icon_x, a.icon_y}), std::vector<int>({182, 984}));
  EXPECT_EQ(std::vector<int>({a.x, a.y, a.width, a.height}),
            std::vector<int>({400, 300, 400, 300}));
  const Geometry wg = geometry(w->xwin);
  EXPECT_EQ(std::vector<unsigned>({wg.width, wg.height, wg.border}),
            std::vector<unsigned>({400, 300, 2}));
  EXPECT_EQ(vp::theIconULX, 284);  // a 12-character title: 102 pixels
}

TEST_F(StartedToolkit, APlotWindowsButtonsRunAlongItsTopEdge) {
  const int fh = vp::theFontHeight;
  vp::WindowType w = potential_window();
  ASSERT_NE(w, nullptr);
  // its buttons along the top edge, the list from the last to the first
  const std::vector<vp::ButtonType> b = buttons_of(w->button_list);
  ASSERT_EQ(b.size(), 4u);
  const char* names[4] = {"Rescale", "Trace", "Print", "Crosshair"};
  int offset = 0;
  for (int id = 0; id < 4; id++) {
    vp::ButtonType button = b[3 - id];
    EXPECT_STREQ(button->Label, names[id]);
    EXPECT_EQ(button->id, id);
    EXPECT_EQ(button->state, 0);
    const int tw =
        XTextWidth(vp::theFontStruct, names[id], static_cast<int>(std::strlen(names[id])));
    const Geometry g = geometry(button->xwin);
    EXPECT_EQ(std::vector<int>({g.x, g.y, static_cast<int>(g.width), static_cast<int>(g.height),
                                static_cast<int>(g.border)}),
              std::vector<int>({offset, 0, tw + 18, fh + 16, 1}))
        << names[id];
    offset += tw + 22;
  }
}

TEST_F(StartedToolkit, AnIconicWindowWithALongTitleGoesBesideTheIconsBefore) {
  vp::WindowType w = potential_window();
  ASSERT_NE(w, nullptr);
  // an iconic window with a long title: 45 characters take 382.5 pixels, the PostScript title
  // keeps 39
  const char* long_title = "A window title of forty-five characters......";
  ASSERT_EQ(std::strlen(long_title), 45u);
  vp::VpSet2D("loglin", "Time", long_title, "iconic", 10, 20, 1, 1, 1, 0, 0, 0, 0, 0);
  vp::WindowType w2 = vp::theWindowList;
  EXPECT_EQ(w2->next, w);
  EXPECT_EQ(w2->state, vp::VP_LOGX | vp::VP_AUTOX);
  EXPECT_EQ(w2->plot_title, std::string(long_title, 39));
  const Asked a2 = asked(w2->xwin);
  EXPECT_EQ(a2.name, long_title);
  EXPECT_EQ(a2.initial_state, IconicState);
  EXPECT_EQ(std::vector<int>({a2.icon_x, a2.icon_y, a2.x, a2.y}),
            std::vector<int>({284, 984, 10, 20}));
  EXPECT_EQ(vp::theIconULX, 666);
}

TEST_F(StartedToolkit, DataSetsGoToTheWindowCreatedLast) {
  vp::WindowType w = potential_window();
  ASSERT_NE(w, nullptr);
  vp::VpSet2D("loglin", "Time", "Second", "iconic", 10, 20, 1, 1, 1, 0, 0, 0, 0, 0);
  vp::WindowType w2 = vp::theWindowList;
  // data sets go to the window created last, the last attached first; colour indices past the
  // palette take it round again
  float xs[3] = {0, 1, 2}, ys[3] = {1, 2, 3}, zs[3] = {3, 2, 1};
  int n = 3, m = 2;
  vp::VpCurve(xs, ys, &n, 1);
  vp::VpScat2D(ys, zs, &m, 11);
  vp::VpCurve(zs, xs, &n, 0);
  const std::vector<vp::DataType> sets = sets_of(w2);
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[0]->x, zs);
  EXPECT_EQ(sets[0]->state, 0);
  EXPECT_EQ(sets[0]->color, vp::Color[0]);
  EXPECT_EQ(sets[1]->x, ys);
  EXPECT_EQ(sets[1]->y, zs);
  EXPECT_EQ(sets[1]->npoints, &m);
  EXPECT_EQ(sets[1]->state, vp::VP_SCATTER);
  EXPECT_EQ(sets[1]->color, vp::Color[2]);
  EXPECT_EQ(sets[2]->y, ys);
  EXPECT_EQ(sets[2]->color, vp::Color[1]);
  EXPECT_EQ(w->data, nullptr);
}

// No display, a wrong plot or state string, a record that cannot be allocated: each writes its
// message and ends with its status.
TEST(VanplotDisplay, FailuresEndWithTheirMessageAndStatus) {
  double t = 0;
  char* argv[] = {arg("tesmo1"), arg("run.inp")};
  for (const char* display : {"", ":65000"}) {
    if (*display) {
      setenv("DISPLAY", display, 1);
    } else {
      unsetenv("DISPLAY");
    }
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(vp_status([&] { vp::VpInit(2, argv, &t); }), 1);
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nVanplot version 1.0\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string("Vanplot: Cannot establish connection to the XServer ") + display + "\n");
  }

  OnServer on;
  ASSERT_FALSE(on.server.display().empty()) << "Xvfb did not start";
  ::testing::internal::CaptureStdout();
  vp::VpInit(2, argv, &t);
  std::fflush(stdout);
  ::testing::internal::GetCapturedStdout();
  struct Case {
    const char *type, *state, *message;
  };
  const Case strings[] = {
      {"LinLin", "iconic", "Unrecognized plot string 'LinLin' for Window 'T(x)'.\n"},
      {"linlin", "Iconic", "Unrecognized state string 'Iconic' for Window 'T(x)'.\n"},
      {"", "open", "Unrecognized plot string '' for Window 'T(x)'.\n"},
  };
  for (const Case& c : strings) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(
        vp_status([&] { vp::VpSet2D(c.type, "X", "T(x)", c.state, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0); }),
        255);
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.message);
  }
  EXPECT_EQ(vp::theWindowList, nullptr);

  // a data set before any window is a fault of the caller
  float v = 0;
  int n = 1;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(vp_status([&] { vp::VpCurve(&v, &v, &n, 0); }), 255);
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Vanplot(VpCurve): no window to attach the data set to\n");

  // the k-th record allocation fails; the records handed out before stay listed here, since
  // the toolkit would end the program at that point and never free them
  static int left;
  static auto* handed_out = new std::vector<void*>;  // never destroyed: still reachable at exit
  struct Alloc {
    int fail_at;
    bool curve;
    const char* message;
  };
  const Alloc allocs[] = {
      {1, false, "\aVanplot: Not enough memory to allocate a new axis record\n"},
      {2, false, "\aVanplot(SetupWindow): Not enough memory to allocate a new window\n"},
      {4, false, "Vanplot(SetupWindow): Not enough memory to allocate a new button\n"},
      {1, true, "\aVanplot: Not enough memory to allocate a new data set\n"},
  };
  for (const Alloc& c : allocs) {
    left = c.fail_at;
    vp::theAllocator = [](std::size_t size) -> void* {
      if (--left == 0) return nullptr;
      return handed_out->emplace_back(::operator new(size, std::nothrow));
    };
    ::testing::internal::CaptureStdout();
    const int status = vp_status([&] {
      if (c.curve)
        vp::VpCurve(&v, &v, &n, 0);
      else
        vp::VpSet2D("linlin", "X", "T(x)", "iconic", 0, 0, 1, 1, 1, 1, 0, 0, 0, 0);
    });
    vp::theAllocator = [](std::size_t size) { return ::operator new(size, std::nothrow); };
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.message) << c.fail_at;
    EXPECT_EQ(status, 1) << c.fail_at;
  }
}

// A server without the font "variable": the message and status 255.
TEST(VanplotDisplay, AMissingFontEndsWith255) {
  OnServer on({"-fp", "built-ins"});
  ASSERT_FALSE(on.server.display().empty()) << "Xvfb did not start";
  double t = 0;
  char* argv[] = {arg("tesmo1")};
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(vp_status([&] { vp::VpInit(1, argv, &t); }), 255);
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" of the X Window System, X11 R0\ncan't open the specified font\n"),
            std::string::npos)
      << out;
}

// ---- the diagnostic windows of a run ----

namespace {

enum Copies { ONE, PER_SPECIES, PER_SPECIES_AND_WINDOW };

// The rows of the window table: title, place, how many windows.
struct Row {
  const char* title;
  int x, y;
  Copies copies;
};
const Row rows[49] = {
    {"", 0, 0, ONE},  // rows count from 1
    {"Number(t)", 100, 400, ONE},
    {"Density n(x)", 600, 500, ONE},
    {"E field(x)", 500, 10, ONE},
    {"Potential(x)", 400, 300, ONE},
    {"LHS Potential(t)", 700, 400, ONE},
    {"RHS Potential(t)", 500, 400, ONE},
    {"Vx-X Phase Space", 300, 10, ONE},
    {"LHS Flux(t)", 100, 400, ONE},
    {"LHS Energy Flux(t)", 100, 400, ONE},
    {"RHS Flux(t)", 100, 400, ONE},
    {"RHS Energy Flux(t)", 100, 400, ONE},
    {"T(t)", 100, 400, ONE},
    {"Tpar-Tperp(t)", 100, 400, ONE},
    {"Vx(t)", 100, 500, ONE},
    {"T_par-T_perp(x)", 600, 500, ONE},
    {"T_01(t)", 100, 400, ONE},
    {"rho(x)", 400, 100, ONE},
    {"Vx(x)", 600, 500, ONE},
    {"T_simult.(x)", 600, 500, ONE},
    {"Current(t)", 600, 400, ONE},
    {"Wall Charge(t)", 600, 200, ONE},
    {"f(E)_L %d", 650, 350, PER_SPECIES},
    {"f(E)_R %d", 650, 350, PER_SPECIES},
    {"f(E) Mid %d", 650, 350, PER_SPECIES_AND_WINDOW},
    {"f(v) Mid %d", 650, 350, PER_SPECIES_AND_WINDOW},
    {"f(theta)", 600, 350, ONE},
    {"Ave. Kinetic Energy(t) [eV]", 500, 200, ONE},
    {"Field Energy(t) [eV]", 650, 400, ONE},
    {"Vy-Vx Phase Space", 400, 10, ONE},
    {"Time Ave. E field(x)", 10, 500, ONE},
    {"Time Ave. Potential(x)", 400, 300, ONE},
    {"Time Ave. Density n(x)", 600, 500, ONE},
    {"Time Ave. Vx(x)", 600, 500, ONE},
    {"Time Ave. Vpar(x)", 600, 500, ONE},
    {"T(x)", 600, 500, ONE},
    {"q_x_heat(x)", 600, 500, ONE},
    {"q_x_total(x)", 600, 500, ONE},
    {"Neutral density", 600, 500, ONE},
    {"Neutral temperature", 600, 500, ONE},
    {"Ionization Profile(x)", 100, 500, ONE},
    {"Excitation Profile(x)", 200, 450, ONE},
    {"Charge X Profile(x)", 300, 550, ONE},
    {"Local RHS Potential(t)", 300, 550, ONE},
    {"Local LHS Potential(t)", 300, 550, ONE},
    {"Mag of RHS V(f)", 100, 250, ONE},
    {"Mag of LHS V(f)", 100, 250, ONE},
    {"Local Current(t)", 300, 550, ONE},
    {"Mag of I(f)", 100, 250, ONE},
};

struct Expected {
  std::string title;
  int x, y;
};

// The windows of the given rows, in order, for nsp species and NDP spatial windows.
std::vector<Expected> windows_of(const std::vector<int>& present, int nsp, int NDP) {
  std::vector<Expected> list;
  for (int r : present) {
    const Row& row = rows[r];
    if (row.copies == ONE) {
      list.push_back({row.title, row.x, row.y});
      continue;
    }
    for (int isp = 0; isp < nsp; isp++)
      for (int w = 0; w < (row.copies == PER_SPECIES ? 1 : NDP); w++) {
        char title[32];
        std::snprintf(title, sizeof title, row.title, isp + 1);
        list.push_back({title, row.x, row.y});
      }
  }
  return list;
}

std::vector<int> span(int from, int to) {
  std::vector<int> r;
  for (int i = from; i <= to; i++) r.push_back(i);
  return r;
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> r;
  for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}

// The golden full-diagnostics deck (four species after doubling, two spatial windows, one gas
// with electron and ion collisions, T_diag) with the display on and groups replaced by text.
std::string full_deck(const std::vector<std::pair<std::string, std::string>>& edits) {
  std::string deck = file_text(TESMO_SOURCE_DIR "/tests/golden/full/full.inp");
  for (const auto& [from, to] : edits) {
    const size_t at = deck.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) deck.replace(at, from.size(), to);
  }
  return deck;
}

// The full deck with every condition of the table on: a magnetic field, a circuit capacitor
// and two species in Coulomb collisions as well.
std::string every_row_deck() {
  return full_deck(
      {{"1 0 20 20 40 3 0", "1 1 20 20 40 3 0"},
       {"2 32 1e6 2e-11 0.02 1e-4 1.0 0.0 0.0", "2 32 1e6 2e-11 0.02 1e-4 1.0 0.1 0.0"},
       {"0.0 0.0 0.0 0.0 0.0 0 V", "0.0 0.0 0.0 1e-9 0.0 0 V"},
       {"0 0.0 0.0 0\n", "2 1e16 1.0 1\n"}});
}

}  // namespace

class DiagnosticWindows : public DeckTest {
 protected:
  // Start-up of the run and its windows as the program does it; the windows in creation order.
  std::vector<vp::WindowType> open(const std::string& deck) {
    std::string path = write("run.inp", deck);
    char* argv[] = {arg("tesmo1"), path.data()};
    sim = std::make_unique<Sim>();
    prepare_run(*sim, 2, argv);
    return created_windows();
  }
  // Every window is an icon of the expected title at its place, 400 by 300.
  void check(const std::vector<vp::WindowType>& got, const std::vector<Expected>& want) {
    ASSERT_EQ(got.size(), want.size());
    int ulx = 182, uly = 984;  // after the control panel of "tesmo1"
    for (size_t i = 0; i < got.size(); i++) {
      SCOPED_TRACE(want[i].title);
      const Asked a = asked(got[i]->xwin);
      EXPECT_EQ(a.name, want[i].title);
      EXPECT_STREQ(got[i]->label->Y_Label, want[i].title.c_str());
      EXPECT_EQ(a.initial_state, IconicState);
      EXPECT_EQ(got[i]->state & vp::VP_MAPPED, 0);
      EXPECT_EQ(a.size_flags & (USPosition | USSize), USPosition | USSize);
      EXPECT_EQ(std::vector<int>({a.x, a.y, a.width, a.height}),
                std::vector<int>({want[i].x, want[i].y, 400, 300}));
      const vp::IconSpot spot =
          vp::Place_Icon(vp::Icon_Slot_Width(want[i].title.size()), ulx, uly, 1280);
      EXPECT_EQ(std::vector<int>({a.icon_x, a.icon_y}), std::vector<int>({spot.x, spot.y}));
    }
  }
};

// Which windows a run creates, for decks that switch the rows of the table on and off.
TEST_F(DiagnosticWindows, EachDeckCreatesTheWindowsItsSwitchesAllow) {
  OnServer on;
  ASSERT_FALSE(on.server.display().empty()) << "Xvfb did not start";
  const std::string shown = "1 1 20 20 40 3 0";  // slow dwindow datstep dmpstep last_step ...
  struct Case {
    const char* name;
    std::string deck;
    std::vector<int> rows;
    int nsp, NDP;
  };
  const Case cases[] = {
      {"no full diagnostics, no field",
       make_deck({{6, "0 0.0 0.0"}, {7, "0 1 0 0 20 0 0"}}),
       {1, 2},
       4,
       0},
      {"no full diagnostics", make_deck({{7, "0 1 0 0 20 0 0"}}), span(1, 6), 4, 0},
      {"full diagnostics, a gas, two windows", full_deck({{"1 0 20 20 40 3 0", shown}}),
       join({span(1, 15), span(17, 19), span(21, 33), span(35, 46)}), 4, 2},
      {"everything: magnetic field, circuit capacitor, two Coulomb species", every_row_deck(),
       span(1, 48), 4, 2},
      {"no spatial windows, no neutral rates, one Coulomb species",
       full_deck({{"1 0 20 20 40 3 0", shown},
                  {"0 1.0 2 0.0 0.006 0.008 0.02", "0 1.0 0"},
                  {"1 1 2 0 0 0", "1 0 2 0 0 0"},
                  {"0 0.0 5e-19 0.0 3e-19", "0 0.0 0.0 0.0 0.0"},
                  {"0 0.0 0.0 0\n", "1 1e16 1.0 1\n"}}),
       join({span(1, 15), span(17, 19), span(21, 23), span(26, 33), span(35, 39), span(43, 46)}), 4,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<vp::WindowType> got = open(c.deck);
    ASSERT_EQ(sim->nsp, c.nsp);
    ASSERT_EQ(sim->NDP, c.NDP);
    check(got, windows_of(c.rows, c.nsp, c.NDP));
    vp::VpClose();
  }
}

// What the windows plot: arrays, counts, colours, ranges and scales of a sample of rows,
// checked after the run has stepped on, so the arrays are still where the windows point.
TEST_F(DiagnosticWindows, WindowsPlotTheLiveArrays) {
  OnServer on;
  ASSERT_FALSE(on.server.display().empty()) << "Xvfb did not start";
  const std::vector<vp::WindowType> list = open(every_row_deck());
  Sim& s = *sim;
  s.dwindow = 0;  // step without the event loop, to the deck's last step
  while (!cycle_step(s)) {
  }
  auto find = [&](const std::string& title, int nth = 0) -> vp::WindowType {
    for (vp::WindowType w : list)
      if (title == w->label->Y_Label && nth-- == 0) return w;
    ADD_FAILURE() << "no window " << title;
    return list.front();
  };
  struct Set {
    float* x;
    float* y;
    int* n;
    int color;
    int state;
  };
  auto species = [&](float* x, fmat& y, int* n) {
    std::vector<Set> sets;
    for (int isp = 0; isp < s.nsp; isp++) sets.push_back({x, y[isp].data(), n, isp, 0});
    return sets;
  };
  struct Case {
    vp::WindowType w;
    std::vector<Set> sets;  // from the head of the list
  };
  std::vector<Set> points, angles, vv;
  for (int isp = 0; isp < s.nsp; isp++) {
    points.push_back({s.xd[isp].data(), s.vx[isp].data(), &s.np[isp], isp, vp::VP_SCATTER});
    vv.push_back({s.vx[isp].data(), s.vy[isp].data(), &s.np[isp], isp, vp::VP_SCATTER});
    angles.push_back({s.th_array[isp].data(), s.ftheta[isp].data(), &s.nbin[isp], isp, 0});
  }
  auto neutrals = [&](float* x, fmat& y) {
    std::vector<Set> sets;
    for (int k = 0; k < s.Nnum; k++) sets.push_back({x, y[k].data(), &s.ng, k, 0});
    return sets;
  };
  auto one = [](float* x, float* y, int* n, int color) {
    return std::vector<Set>{{x, y, n, color, 0}};
  };
  float* t = s.t_array.data();
  float* x = s.x_array.data();
  int* hi = &s.hist_hi;
  int* ng = &s.ng;
  float* lt = s.Local_t_array.data();
  float* f = s.f_array.data();
  // every row of the table, in its order
  std::vector<Case> cases = {
      {find("Number(t)"), species(t, s.np_hist, hi)},
      {find("Density n(x)"), species(x, s.srho, ng)},
      {find("E field(x)"), one(x, s.e.data(), ng, 3)},
      {find("Potential(x)"), one(x, s.phi.data(), ng, 4)},
      {find("LHS Potential(t)"), one(t, s.com_phi_hist[0].data(), hi, 4)},
      {find("RHS Potential(t)"), one(t, s.com_phi_hist[1].data(), hi, 4)},
      {find("Vx-X Phase Space"), points},
      {find("LHS Flux(t)"), species(t, s.F_hist, hi)},
      {find("LHS Energy Flux(t)"), species(t, s.Eflhs_hist, hi)},
      {find("RHS Flux(t)"), species(t, s.F_histRHS, hi)},
      {find("RHS Energy Flux(t)"), species(t, s.Efrhs_hist, hi)},
      {find("T(t)"), species(t, s.Tx_hist, hi)},
      {find("Tpar-Tperp(t)"), species(t, s.T_dif_hist, hi)},
      {find("Vx(t)"), species(t, s.Vxt, hi)},
      {find("T_par-T_perp(x)"), species(x, s.T_dif_ave_show, ng)},
      {find("T_01(t)"), one(t, s.Teq.data(), hi, 2)},
      {find("rho(x)"), one(x, s.rho.data(), ng, 2)},
      {find("Vx(x)"), species(x, s.Vx, ng)},
      {find("T_simult.(x)"), species(x, s.Tx, ng)},
      {find("Current(t)"), one(t, s.com_cur_hist.data(), hi, 4)},
      {find("Wall Charge(t)"), species(t, s.jwall_hist, hi)},
  };
  for (int isp = 0; isp < s.nsp; isp++) {  // rows 22 to 25: windows per species and window
    const std::string n = std::to_string(isp + 1);
    float* E = s.e_array[isp].data();
    cases.push_back({find("f(E)_L " + n), one(E, s.fe[isp].data(), &s.nbin[isp], isp)});
    cases.push_back({find("f(E)_R " + n), one(E, s.feR[isp].data(), &s.nbin[isp], isp)});
    for (int w = 0; w < s.NDP; w++) {
      cases.push_back(
          {find("f(E) Mid " + n, w), one(E, s.fe_mid_show[isp][w].data(), &s.nbin[isp], isp)});
      cases.push_back(
          {find("f(v) Mid " + n, w),
           one(s.fvx_array[isp].data(), s.f_vpar_show[isp][w].data(), &s.nbin_fvx[isp], isp)});
    }
  }
  const std::vector<Case> rest = {
      {find("f(theta)"), angles},
      {find("Ave. Kinetic Energy(t) [eV]"), species(t, s.kes_hist, hi)},
      {find("Field Energy(t) [eV]"), one(t, s.ese_hist.data(), hi, 4)},
      {find("Vy-Vx Phase Space"), vv},
      {find("Time Ave. E field(x)"), one(x, s.e_ave_show.data(), ng, 3)},
      {find("Time Ave. Potential(x)"), one(x, s.phi_ave_show.data(), ng, 4)},
      {find("Time Ave. Density n(x)"), species(x, s.srho_ave_show, ng)},
      {find("Time Ave. Vx(x)"), species(x, s.Vx_ave_show, ng)},
      {find("Time Ave. Vpar(x)"), species(x, s.Vpar_ave_show, ng)},
      {find("T(x)"), species(x, s.Tx_ave_show, ng)},
      {find("q_x_heat(x)"), species(x, s.Qh_ave_show, ng)},
      {find("q_x_total(x)"), species(x, s.Qtot_ave_show, ng)},
      {find("Neutral density"), neutrals(x, s.Nneut)},
      {find("Neutral temperature"), neutrals(x, s.Tneutshow)},
      {find("Ionization Profile(x)"), neutrals(x, s.ionrate)},
      {find("Excitation Profile(x)"), neutrals(x, s.extrate)},
      {find("Charge X Profile(x)"), neutrals(x, s.chrgxrate)},
      {find("Local RHS Potential(t)"), one(lt, s.phi_hist[1].data(), &s.thist_hi, 3)},
      {find("Local LHS Potential(t)"), one(lt, s.phi_hist[0].data(), &s.thist_hi, 3)},
      {find("Mag of RHS V(f)"), one(f, s.mphi_fft.data(), &s.freq_hi, 4)},
      {find("Mag of LHS V(f)"), one(f, s.phi_fft.data(), &s.freq_hi, 4)},
      {find("Local Current(t)"), one(lt, s.cur_hist.data(), &s.thist_hi, 3)},
      {find("Mag of I(f)"), one(f, s.cur_fft.data(), &s.freq_hi, 4)},
  };
  cases.insert(cases.end(), rest.begin(), rest.end());
  std::set<vp::WindowType> covered;
  for (const Case& c : cases) covered.insert(c.w);
  ASSERT_EQ(covered.size(), list.size());  // every window of the run, each once
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w->label->Y_Label);
    const std::vector<vp::DataType> sets = sets_of(c.w);
    ASSERT_EQ(sets.size(), c.sets.size());
    for (size_t i = 0; i < sets.size(); i++) {
      EXPECT_EQ(sets[i]->x, c.sets[i].x) << i;
      EXPECT_EQ(sets[i]->y, c.sets[i].y) << i;
      EXPECT_EQ(sets[i]->npoints, c.sets[i].n) << i;
      EXPECT_EQ(sets[i]->color, vp::Color[c.sets[i].color]) << i;
      EXPECT_EQ(sets[i]->state, c.sets[i].state) << i;
    }
  }

  // axes: automatic ones start at 0 to 0; scales and fixed ranges in single precision
  struct Axes {
    vp::WindowType w;
    int state;  // the VP_ flags
    float x_scale, x_min, x_max, y_scale, y_min, y_max;
  };
  const float speed = s.dx / s.dt, density = (s.nc2p / s.area) / s.dx;
  const int AX = vp::VP_AUTOX, AY = vp::VP_AUTOY;
  const Axes axes[] = {
      {find("Number(t)"), AX | AY, 1, 0, 0, 1, 0, 0},
      {find("Density n(x)"), AY, 1, 0, s.length, density, 0, 0},
      {find("Vx-X Phase Space"), 0, s.dx, 0, s.length, speed, -s.vxscale, s.vxscale},
      {find("Vx(t)"), AX | AY, 1, 0, 0, speed, 0, 0},
      {find("f(E)_L 2"), AY, s.Escale[1], s.Escale[1] * s.e_array[1][0],
       s.Escale[1] * s.e_array[1][s.nbin[1] - 1], 1, 0, 0},
      {find("f(E) Mid 3", 1), AY, s.Escale[2], s.Escale[2] * s.emin[2],
       s.Escale[2] * s.e_array[2][s.nbin[2] - 1], 1, 0, 0},
      {find("f(v) Mid 1"), AY, s.vscale, s.vscale * s.vx_min[0],
       s.vscale * s.fvx_array[0][s.nbin_fvx[0] - 1], 1, 0, 0},
      {find("f(theta)"), AY, 57.29577951308232f, 0, 90, 1, 0, 0},
      {find("Ave. Kinetic Energy(t) [eV]"), AX | AY | vp::VP_LOGY, 1, 0, 0, 1, 0, 0},
      {find("Vy-Vx Phase Space"), 0, speed, -s.vxscale, s.vxscale, speed, -s.vxscale, s.vxscale},
      {find("Time Ave. Vx(x)"), AY, 1, 0, s.length, speed, 0, 0},
      {find("Mag of RHS V(f)"), AX | AY | vp::VP_LOGY, 1, 0, 0, 1, 0, 0},
  };
  for (const Axes& a : axes) {
    SCOPED_TRACE(a.w->label->Y_Label);
    const vp::LabelType l = a.w->label;
    EXPECT_EQ(a.w->state, a.state);
    EXPECT_EQ(std::vector<float>({l->X_Scale, l->X_Min, l->X_Max, l->Y_Scale, l->Y_Min, l->Y_Max}),
              std::vector<float>({a.x_scale, a.x_min, a.x_max, a.y_scale, a.y_min, a.y_max}));
  }
  EXPECT_NE(s.Escale[1] * s.e_array[1][0], s.Escale[1] * s.e_array[1][s.nbin[1] - 1]);
  // the per-species titles are the run's own strings, kept for the whole run
  EXPECT_EQ(find("f(E)_L 1")->label->Y_Label, s.display.titles[0].c_str());
  EXPECT_EQ(find("f(v) Mid 4", 1)->label->Y_Label, s.display.titles[15].c_str());
  EXPECT_STREQ(find("Vx(x)")->label->X_Label, "X");
  EXPECT_STREQ(find("f(v) Mid 2")->label->X_Label, "v");
  EXPECT_STREQ(find("f(theta)")->label->X_Label, "Theta");
  EXPECT_STREQ(find("Vy-Vx Phase Space")->label->X_Label, "Vx");
  EXPECT_STREQ(find("Mag of I(f)")->label->X_Label, "Freq");

  // the phase space plots the positions in single precision, copied when it is painted
  for (fvec& xd : s.xd) std::fill(xd.begin(), xd.end(), -1.0f);
  vp::Paint_Window(find("Vx-X Phase Space"));
  for (int isp = 0; isp < s.nsp; isp++) {
    ASSERT_GT(s.np[isp], 0);
    for (int i = 0; i < s.np[isp]; i++)
      ASSERT_EQ(s.xd[isp][i], static_cast<float>(s.x[isp][i])) << isp << " " << i;
  }
}

}  // namespace tesmo::testing
