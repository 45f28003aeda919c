// The display through the real program: without a server, without the font, and the batch run
// that needs neither.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "../xvfb.h"
#include "cli_fixture.h"
// Xlib last: its macros (None, Status, ...) must not meet the other headers
#include "../xclient.h"

namespace tesmo::testing {

namespace {

// The program running in the background in `dir` with its output in out.txt and err.txt,
// ended with the test unless it ends by itself.
class Running {
 public:
  Running(const std::string& dir, std::vector<std::string> args) {
    args.insert(args.begin(), TESMO1_EXE);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      const int out = open((dir + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open((dir + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (chdir(dir.c_str()) != 0 || out < 0 || err < 0) _exit(127);
      dup2(out, 1);
      dup2(err, 2);
      execv(TESMO1_EXE, argv.data());
      _exit(127);
    }
  }
  ~Running() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit status, once the program has ended by itself within `ms` milliseconds; -1 if not.
  int status(int ms = 10000) {
    int st = 0;
    for (int i = 0; i < ms / 10 && pid_ > 0; i++) {
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
};

// Waits up to ten seconds for `done`.
template <class F>
bool eventually(F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// The whole screen as a PNG, through xwd and ImageMagick's convert.
int screenshot(const std::string& display, const std::string& png) {
  const std::string cmd = "xwd -root -silent -display " + display + " -out '" + png +
                          ".xwd' && convert '" + png + ".xwd' '" + png + "' && rm '" + png +
                          ".xwd'";
  return std::system(cmd.c_str());
}

// The subwindows of `w` from top to bottom: the fields of the control panel, the items of a
// dialog box.
std::vector<Window> rows_of(XClient& user, Window w) {
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  XQueryTree(user.display(), w, &root, &parent, &children, &n);
  std::vector<Window> rows(children, children + n);
  if (children != nullptr) XFree(children);
  auto y = [&](Window c) {
    XWindowAttributes a;
    XGetWindowAttributes(user.display(), c, &a);
    return a.y;
  };
  std::sort(rows.begin(), rows.end(), [&](Window a, Window b) { return y(a) < y(b); });
  return rows;
}

// Whether `w` and its subwindows are on the screen.
bool viewable(XClient& user, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(user.display(), w, &a) || a.map_state != IsViewable) return false;
  for (Window c : rows_of(user, w))
    if (!XGetWindowAttributes(user.display(), c, &a) || a.map_state != IsViewable) return false;
  return true;
}

// The control panel and "Potential(x)" of a displayed run, once both are on the screen, with
// every other window iconified and the two on top. False if they do not come up.
bool panel_and_potential(XClient& user, Window& panel, Window& potential) {
  const std::string panel_name = std::string(TESMO1_EXE) + " Control Panel";
  if (!eventually([&] { return user.named("Potential(x)").size() == 1; })) return false;
  panel = user.named(panel_name).at(0);
  potential = user.named("Potential(x)").at(0);
  if (!eventually([&] { return viewable(user, panel) && viewable(user, potential); })) return false;
  for (Window w : user.top_level())
    if (w != panel && w != potential) user.unmap(w);
  user.raise(potential);
  user.raise(panel);
  return true;
}

// The default deck, full diagnostics off, with the display on.
std::string displayed_deck() { return make_deck({{7, "0 1 0 0 20 0 0"}}); }

}  // namespace

// A displayed run with no server to show it on: the connection message on standard error and
// status 1; with a server that lacks the font "variable": its message and status 255.
TEST_F(Cli, ADisplayedRunNeedsAServerAndItsFont) {
  write("shown.inp", displayed_deck());
  for (const char* display : {"", ":65000"}) {
    if (*display) {
      setenv("DISPLAY", display, 1);
    } else {
      unsetenv("DISPLAY");
    }
    Result r = run("shown.inp");
    EXPECT_EQ(r.status, 1) << display;
    EXPECT_NE(r.out.find("nsp = 4\n\nVanplot version 1.0\n"), std::string::npos) << r.out;
    EXPECT_EQ(read("err.txt"),
              std::string("Vanplot: Cannot establish connection to the XServer ") + display + "\n");
  }

  Xvfb fontless("1280x1024x24", {"-fp", "built-ins"});
  ASSERT_FALSE(fontless.display().empty()) << "Xvfb did not start";
  setenv("DISPLAY", fontless.display().c_str(), 1);
  Result r = run("shown.inp");
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find(" of the X Window System, X11 R0\ncan't open the specified font\n"),
            std::string::npos)
      << r.out;
}

// A displayed run of the full diagnostics under Xvfb, driven as a user drives it: every plot
// window but "Potential(x)" iconified, two presses of Step, a screenshot after each. The run
// waits before its first step; each step repaints the time field and the open window.
TEST_F(Cli, ADisplayedRunStepsOnRequestAndRepaintsItsOpenWindow) {
  Xvfb server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  setenv("DISPLAY", server.display().c_str(), 1);
  std::string deck = file_text(TESMO_SOURCE_DIR "/tests/golden/full/full.inp");
  const std::string switches = "1 0 20 20 40 3 0";  // slow dwindow datstep ...
  ASSERT_NE(deck.find(switches), std::string::npos);
  deck.replace(deck.find(switches), switches.size(), "1 1 20 20 40 3 0");
  write("full.inp", deck);
  Running program(dir, {"full.inp"});

  XClient user(server.display());
  ASSERT_TRUE(user.has_xtest());
  Window panel = 0, potential = 0;
  ASSERT_TRUE(panel_and_potential(user, panel, potential));

  // the control panel: its time field on top, then Run, Stop, Step, Save, Quit
  const Window time_field = rows_of(user, panel).at(0), step = rows_of(user, panel).at(3);
  auto plot_area = [&] { return user.pixels(potential, 60, 60, 320, 180); };
  auto time_text = [&] { return user.pixels(time_field, 0, 0, 198, 20); };

  // nothing moves before Step: once the first exposures are painted, the picture stays
  auto still = [&] {
    const auto plot = plot_area(), time = time_text();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return plot_area() == plot && time_text() == time;
  };
  ASSERT_TRUE(eventually(still));
  const auto plot0 = plot_area(), time0 = time_text();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(plot_area(), plot0);
  EXPECT_EQ(time_text(), time0);

  std::vector<std::vector<unsigned long>> plots = {plot0};
  for (int n = 1; n <= 2; n++) {
    SCOPED_TRACE(n);
    user.click(step);
    EXPECT_TRUE(eventually([&] { return time_text() != time0 && plot_area() != plots.back(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the step's repaint is done
    plots.push_back(plot_area());
    const std::string png = dir + "/step" + std::to_string(n) + ".png";
    EXPECT_EQ(screenshot(server.display(), png), 0);
    EXPECT_EQ(file_text(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
  }
  // the curve moved between the two steps
  EXPECT_NE(plots[2], plots[1]);
  if (const char* keep = std::getenv("TESMO_SCREENSHOT"))
    std::filesystem::copy_file(dir + "/step2.png", keep,
                               std::filesystem::copy_options::overwrite_existing);
}

// A displayed run saved, printed and ended as a user does it: Save and OK write the state of
// the run under the deck's name, which a continued run reads back; a window's Print and OK
// write its page under the deck's name, which Ghostscript reads; Quit and CANCEL go on, Quit
// and OK end the program with status 0.
TEST_F(Cli, ADisplayedRunSavesPrintsAndQuitsOnRequest) {
  Xvfb server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  setenv("DISPLAY", server.display().c_str(), 1);
  write("shown.inp", displayed_deck());
  Running program(dir, {"shown.inp"});

  XClient user(server.display());
  ASSERT_TRUE(user.has_xtest());
  Window panel = 0, potential = 0;
  ASSERT_TRUE(panel_and_potential(user, panel, potential));
  const std::vector<Window> fields = rows_of(user, panel);
  ASSERT_EQ(fields.size(), 6u);

  // one step, seen in the time field
  const auto time0 = user.pixels(fields[0], 0, 0, 198, 20);
  user.click(fields[3]);
  ASSERT_TRUE(eventually([&] { return user.pixels(fields[0], 0, 0, 198, 20) != time0; }));

  // a button, then the item of the dialog it opens
  auto answer = [&](Window button, const char* dialog, int item) {
    user.click(button);
    EXPECT_TRUE(eventually([&] { return user.named(dialog).size() == 1; })) << dialog;
    const Window d = user.named(dialog).at(0);
    EXPECT_TRUE(eventually([&] { return viewable(user, d); })) << dialog;
    user.click(rows_of(user, d).at(item));
    EXPECT_TRUE(eventually([&] { return user.named(dialog).empty(); })) << dialog;
  };
  answer(fields[4], "Save Dialog Box", 1);
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(dir + "/shown.dmp"); }));
  const double t = std::atof(read("shown.dmp").c_str());
  EXPECT_GT(t, 0);  // the state after the step

  // the window's buttons from left to right: Rescale, Trace, Print, Crosshair
  std::vector<Window> buttons = rows_of(user, potential);
  ASSERT_EQ(buttons.size(), 4u);
  std::sort(buttons.begin(), buttons.end(), [&](Window a, Window b) {
    XWindowAttributes wa, wb;
    XGetWindowAttributes(user.display(), a, &wa);
    XGetWindowAttributes(user.display(), b, &wb);
    return wa.x < wb.x;
  });
  answer(buttons[2], "PostScript Dialog Box", 2);
  ASSERT_TRUE(eventually([&] { return read("shown.ps").find("showpage\n") != std::string::npos; }));
  EXPECT_NE(read("shown.ps").find("(Potential\\(x\\)) prtstrfrommidlow\n"), std::string::npos);
  const std::string gs = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + dir +
                         "/shown.ps' > '" + dir + "/gs.txt' 2>&1";
  EXPECT_EQ(std::system(gs.c_str()), 0) << read("gs.txt");
  if (const char* keep = std::getenv("TESMO_PS_PAGE"))
    std::filesystem::copy_file(dir + "/shown.ps", keep,
                               std::filesystem::copy_options::overwrite_existing);

  answer(fields[5], "Message Dialog Box", 1);  // CANCEL
  EXPECT_EQ(program.status(500), -1);          // still running
  answer(fields[5], "Message Dialog Box", 0);  // OK
  EXPECT_EQ(program.status(), 0);
  EXPECT_EQ(read("err.txt"), "");
  EXPECT_EQ(read("out.txt").find("Dump:"), std::string::npos) << read("out.txt");

  // the saved pair continues the run exactly, also in a batch run of the deck; another deck
  // continues from the dump alone
  ASSERT_TRUE(std::filesystem::exists(dir + "/shown.dmp.state"));
  write("shown.inp", make_deck({{7, "0 0 0 0 20 0 0"}}));  // the displayed deck in batch
  Result same = run("shown.inp shown.dmp");
  EXPECT_EQ(same.status, 0) << same.out;
  EXPECT_EQ(same.out.find("not exactly"), std::string::npos) << same.out;
  write("cont.inp", make_deck({{3, "10 32"}, {7, "0 0 0 0 3 0 0"}}));  // longer histories
  Result r = run("cont.inp shown.dmp");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("was written by a run of another deck"), std::string::npos) << r.out;
}

// A batch run neither needs nor opens a display, and the program links the X library once.
TEST_F(Cli, ABatchRunNeedsNoDisplay) {
  setenv("DISPLAY", ":65000", 1);
  write("batch.inp", make_deck());
  Result r = run("batch.inp");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("Vanplot version"), std::string::npos) << r.out;
  EXPECT_EQ(read("err.txt"), "");

  const std::string cmd = std::string("readelf -d '") + TESMO1_EXE + "' > '" + dir + "/needed.txt'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string needed = read("needed.txt");
  EXPECT_EQ(count(needed, "Shared library: [libX11.so"), 1u) << needed;
}

}  // namespace tesmo::testing
