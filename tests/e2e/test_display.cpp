// The display through the real program: without a server, without the font, and the batch run
// that needs neither.
#include <cstdlib>

#include "../xvfb.h"
#include "cli_fixture.h"

namespace tesmo::testing {

namespace {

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

// With a server the windows are created; the event loop is not built yet, so the run ends at
// its first step with a message instead of running without control.
TEST_F(Cli, ADisplayedRunOpensItsWindowsAndStopsAtTheUnbuiltEventLoop) {
  Xvfb server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  setenv("DISPLAY", server.display().c_str(), 1);
  write("shown.inp", displayed_deck());
  Result r = run("shown.inp");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\nVanplot version 1.0\nVanplot is running on "), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Vanplot: the event loop (Run, Stop, Step) is not available in this "
                       "build yet\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(read("err.txt"), "");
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
