// Dumps and their restore, phase-space files, the diagnostic data files and the movie file.
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "base/hash.h"
#include "deck_fixture.h"
#include "display/vanplot/vpio.h"
#include "output/output.h"

namespace tesmo::testing {
namespace {

void spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string l; std::getline(ss, l);) out.push_back(l);
  return out;
}

size_t fields(const std::string& line) {
  std::stringstream ss(line);
  size_t n = 0;
  for (std::string w; ss >> w;) n++;
  return n;
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) n++;
  return n;
}

// Standard output written while body runs.
template <class F>
std::string stdout_of(F&& body) {
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  body();
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(ByteOrder, ItemsAreWrittenAndReadWithTheirBytesReversed) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const int ints[2] = {0x01020304, -2};
  const double one = 1.0;
  EXPECT_EQ(VpWrite(ints, sizeof(int), 2, f, "int"), 2u);
  EXPECT_EQ(VpWrite(&one, sizeof one, 1, f, "double"), 1u);
  EXPECT_EQ(VpWrite("ab", 1, 2, f, "char"), 2u);
  std::rewind(f);
  unsigned char raw[18];
  ASSERT_EQ(std::fread(raw, 1, 18, f), 18u);
  const unsigned char expected[18] = {1,    2, 3, 4, 0xff, 0xff, 0xff, 0xfe, 0x3f,
                                      0xf0, 0, 0, 0, 0,    0,    0,    'a',  'b'};
  EXPECT_EQ(std::memcmp(raw, expected, 18), 0);
  std::rewind(f);
  int back[2];
  double d;
  char c[2];
  EXPECT_EQ(VpRead(back, sizeof(int), 2, f, "int"), 2u);
  EXPECT_EQ(VpRead(&d, sizeof d, 1, f, "double"), 1u);
  EXPECT_EQ(back[0], ints[0]);
  EXPECT_EQ(back[1], ints[1]);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(VpRead(c, 1, 2, f, "char"), 2u);
  EXPECT_EQ(VpRead(back, sizeof(int), 1, f, "int"), 0u);  // end of file: no whole item
  std::fclose(f);
}

// ---------------------------------------------------------------------------------------------

class DumpTest : public DeckTest {
 protected:
  // The default deck (two species, four after doubling, 100 particles each) with the given
  // output mode, started and given a state that every dumped field shows.
  Sim& started(int origdmp) {
    Sim& s = startup(make_deck({{7, "0 0 0 0 20 " + std::to_string(origdmp) + " 0"}}));
    s.t = 1.234567891234567e-7;
    s.oldsigma = -3.25e-9f;
    s.sigma = 7.0f;
    s.extq = 1.1e-12f;
    s.extq_1 = 2.2e-12f;
    s.extq_2 = 3.3e-12f;
    s.extq_3 = 4.4e-12f;
    for (int isp = 0; isp < s.nsp; isp++) s.jwall[isp] = 0.125f * (isp + 1);
    for (int j = 0; j < s.ng; j++) s.phi[j] = j == s.nc ? 0.0f : std::sin(0.3f * j) * 7.77f;
    s.np[2] = 0;  // an empty species contributes its count only
    return s;
  }

  struct Saved {
    double t;
    float sigma;
    double extq[4];
    ivec np;
    dmat x;
    fmat vx, vy, vz;
    fvec jwall, phi;
  };
  static Saved save(const Sim& s) {
    return {
        s.t,     s.oldsigma, {s.extq, s.extq_1, s.extq_2, s.extq_3}, s.np, s.x, s.vx, s.vy, s.vz,
        s.jwall, s.phi};
  }
  // Overwrites every restored field, so that a restore must bring each of them back.
  static void scramble(Sim& s) {
    s.t = -1;
    s.sigma = s.extq = s.extq_1 = s.extq_2 = s.extq_3 = -1;
    for (int isp = 0; isp < s.nsp; isp++) {
      s.np[isp] = 0;
      s.jwall[isp] = -1;
      std::fill(s.x[isp].begin(), s.x[isp].end(), -1.0);
      std::fill(s.vx[isp].begin(), s.vx[isp].end(), -1.0f);
    }
    std::fill(s.phi.begin(), s.phi.end(), -1.0f);
  }
  std::string dump_path() { return dir + "/run.dmp"; }
};

TEST_F(DumpTest, BinaryDumpHoldsTheStateBigEndianAndRestoresIt) {
  Sim& s = started(1);
  const Saved before = save(s);
  Dump(s, dump_path());
  const std::string bytes = file_text(dump_path());
  size_t particles = 0;
  for (int n : s.np) particles += static_cast<size_t>(n);
  EXPECT_EQ(bytes.size(), 4 + 6 * 4 + 4 + 8 * s.nsp + 20 * particles + 4 + 4 * s.nc);
  EXPECT_EQ(bytes.substr(0, 4), "1.12");
  // nsp = 4 after the six single-precision values, most significant byte first
  EXPECT_EQ(bytes.substr(28, 4), std::string("\0\0\0\4", 4));

  scramble(s);
  Restore(s, dump_path());
  EXPECT_EQ(s.t, static_cast<double>(static_cast<float>(before.t)));
  EXPECT_EQ(s.sigma, before.sigma);     // the dumped wall charge is the one before the update
  EXPECT_EQ(s.oldsigma, before.sigma);  // untouched
  EXPECT_EQ(s.extq, before.extq[0]);
  EXPECT_EQ(s.extq_3, before.extq[3]);
  EXPECT_EQ(s.np, before.np);
  EXPECT_EQ(s.jwall, before.jwall);
  for (int j = 0; j < s.nc; j++) EXPECT_EQ(s.phi[j], before.phi[j]) << j;
  for (int isp = 0; isp < s.nsp; isp++)
    for (int i = 0; i < s.np[isp]; i++) {
      // the position travels as a fraction of the system length in double precision, the
      // velocities in m/s in single precision
      ASSERT_NEAR(s.x[isp][i], before.x[isp][i], 4e-16 * s.xnc);
      ASSERT_EQ(s.vx[isp][i], before.vx[isp][i] * s.vscale / s.vscale);
      ASSERT_FLOAT_EQ(s.vy[isp][i], before.vy[isp][i]);
      ASSERT_FLOAT_EQ(s.vz[isp][i], before.vz[isp][i]);
    }
}

TEST_F(DumpTest, TextDumpRestoresExactlyAndSixDigitFilesStillRead) {
  Sim& s = started(0);
  const Saved before = save(s);
  Dump(s, dump_path());
  const std::vector<std::string> lines = lines_of(file_text(dump_path()));
  size_t particles = 0;
  for (int n : s.np) particles += static_cast<size_t>(n);
  EXPECT_EQ(lines.size(), 1 + 5 + 1 + 2 * s.nsp + 4 * particles + 1 + s.nc);
  EXPECT_EQ(lines[6], "4");
  scramble(s);
  Restore(s, dump_path());
  EXPECT_EQ(s.t, before.t);
  EXPECT_EQ(s.sigma, before.sigma);
  EXPECT_EQ(s.extq_2, before.extq[2]);
  EXPECT_EQ(s.np, before.np);
  EXPECT_EQ(s.jwall, before.jwall);
  for (int isp = 0; isp < s.nsp; isp++)
    for (int i = 0; i < s.np[isp]; i++) {
      ASSERT_EQ(s.x[isp][i], before.x[isp][i]);
      ASSERT_EQ(s.vx[isp][i], before.vx[isp][i]);
      ASSERT_EQ(s.vz[isp][i], before.vz[isp][i]);
    }
  for (int j = 0; j < s.nc; j++) EXPECT_EQ(s.phi[j], before.phi[j]);

  // A dump written with "%g" (six digits) restores the values those digits hold.
  std::string old;
  char buf[64];
  auto g = [&](double v) { std::snprintf(buf, sizeof buf, "%g\n", v), old += buf; };
  g(before.t);
  for (int k = 0; k < 5; k++) g(k == 0 ? before.sigma : before.extq[k - 1]);
  old += "4\n";
  for (float j : before.jwall) g(j);
  old += "1\n0\n0\n0\n";
  g(before.x[0][0]);
  g(before.vx[0][0]);
  g(before.vy[0][0]);
  g(before.vz[0][0]);
  old += "10\n1.5\n-2.25\n";
  for (int j = 2; j < 10; j++) old += "0\n";
  spit(dump_path(), old);
  Restore(s, dump_path());
  EXPECT_EQ(s.np, (ivec{1, 0, 0, 0}));
  EXPECT_EQ(s.t, 1.23457e-7);  // six digits of 1.234567891234567e-7
  EXPECT_NEAR(s.x[0][0], before.x[0][0], 1e-5 * s.xnc);
  EXPECT_EQ(s.phi[0], 1.5f);
  EXPECT_EQ(s.phi[1], -2.25f);
}

// Every way a dump can fail to fit: each stops with its message before the run goes on.
TEST_F(DumpTest, DumpsThatCannotBeLoadedAreRefused) {
  Sim& s = started(1);
  Dump(s, dump_path());
  const std::string good = file_text(dump_path());
  const std::string name = dump_path();
  const size_t np_at = 32 + 4 * 4;  // after version, six values, nsp and four jwall values
  auto patched = [&](size_t at, const std::string& bytes) {
    std::string b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  const std::string ends = "Dump: file " + name + " ends early: it is truncated";
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"another version", patched(0, "1.11"), "Incompatible dump file version\a"},
      {"empty", "", ends},
      {"cut in the version", good.substr(0, 3), ends},
      {"cut in the header", good.substr(0, 30), ends},
      {"cut among the particles", good.substr(0, good.size() / 2), ends},
      {"one byte short", good.substr(0, good.size() - 1), ends},
      {"a byte too many", good + "x",
       "Dump: file " + name + " holds more than a dump: data follow the last potential"},
      {"more particles than MAXLEN", patched(np_at, std::string("\0\0\x03\xe9", 4)),
       "Dump: file " + name +
           ": particle count of species 0 = 1001 is outside 0 to "
           "1000"},
      {"a negative count", patched(np_at, "\xff\xff\xff\xff"),
       "Dump: file " + name +
           ": particle count of species 0 = -1 is outside 0 to "
           "1000"},
      {"an undefined position", patched(np_at + 16, "\x7f\xf8\0\0\0\0\0\0"),
       "Dump: file " + name +
           " holds a position or velocity that is not a finite number "
           "(species 0, particle 0)"},
      {"an infinite jwall", patched(32, std::string("\x7f\x80\0\0", 4)),
       "Dump: file " + name + ": jwall of species 0 is not a finite number"},
      {"more nodes than the grid",
       patched(good.size() - 4 * s.nc - 4, std::string("\0\0\0\x0c", 4)),
       "Dump: file " + name +
           " holds the potential of 12 nodes, made for another grid; this run has 10 cells"},
      {"a particle beyond the right wall",
       patched(np_at + 16, std::string("\x3f\xf8\0\0\0\0\0\0", 8)),
       "Dump: file " + name +
           " holds a particle outside the walls (species 0, particle 0 at 15 cells of 10)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    spit(name, c.bytes);
    try {
      Restore(s, name);
      ADD_FAILURE() << "restored";
    } catch (const Fatal& f) {
      EXPECT_EQ(f.what(), c.message);
      EXPECT_EQ(f.newline, c.message.back() != '\a');  // the version refusal ends with BEL only
    }
  }
  EXPECT_EQ(fatal_message([&] { Restore(s, dir + "/none.dmp"); }),
            "Dump: open failed: " + dir + "/none.dmp: No such file or directory");
}

TEST_F(DumpTest, TextDumpsThatCannotBeLoadedAreRefused) {
  Sim& s = started(0);
  Dump(s, dump_path());
  const std::string good = file_text(dump_path());
  const std::string name = dump_path();
  const std::string head = "1e-9\n0\n0\n0\n0\n0\n";
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"cut short", good.substr(0, good.rfind('\n', good.size() / 3) + 1),
       "Dump: file " + name + " ends early: it is truncated"},
      {"a word for a number", head + "four\n",
       "Dump: file " + name + " holds \"four\" where a number must stand"},
      {"a fraction for a count", head + "4.5\n",
       "Dump: file " + name + " holds \"4.5\" where a number must stand"},
      {"two species", head + "2\n0\n0\n0\n0\n11\n",
       "Dump: file " + name + " holds 2 species (twins included); this run has 4"},
      {"nan for t", "nan\n", "Dump: file " + name + ": t is not a finite number"},
      {"a value beyond the float range", head + "4\n1e39\n",
       "Dump: file " + name + ": jwall of species 0 is not a finite number"},
      {"more after the dump", good + "0\n",
       "Dump: file " + name + " holds more than a dump: data follow the last potential"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    spit(name, c.text);
    EXPECT_EQ(fatal_message([&] { Restore(s, name); }), c.message);
  }
}

// A dump is restored as it stands; particles outside the walls leave at the first step, and a
// speed the time step cannot follow stops the run instead of sending the sweep around for ever.
TEST_F(DumpTest, RestoredParticlesOutsideTheWallsAreRefusedAndTooFastOnesStopTheRun) {
  const std::string deck = write("run.inp", make_deck());
  auto continued = [&](const std::string& dump) {
    spit(dump_path(), dump);
    std::string d = deck, p = dump_path();
    char* argv[] = {const_cast<char*>("tesmo1"), d.data(), p.data()};
    sim = std::make_unique<Sim>();
    prepare_run(*sim, 3, argv);
    cycle_step(*sim);
    return sim->np;
  };
  const std::string head = "0\n0\n0\n0\n0\n0\n4\n0\n0\n0\n0\n3\n0\n0\n0\n";
  const std::string nodes = "10\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n";
  EXPECT_EQ(continued(head + "1\n0\n0\n0\n5\n0\n0\n0\n9\n0\n0\n0\n" + nodes), (ivec{3, 0, 0, 0}));
  EXPECT_EQ(
      fatal_message([&] { continued(head + "-3\n0\n0\n0\n5\n0\n0\n0\n9\n0\n0\n0\n" + nodes); }),
      "Dump: file " + dump_path() +
          " holds a particle outside the walls (species 0, particle 0 at -3 cells of 10)");
  EXPECT_EQ(
      fatal_message([&] { continued(head + "1\n0\n0\n0\n5\n1e30\n0\n0\n9\n0\n0\n0\n" + nodes); }),
      "ADJUST: a particle of species 0 stands at x = 1e+30 cells, far outside a system of 10 "
      "cells: its speed is beyond what the time step can follow");
}

TEST_F(DumpTest, AFailedDumpLeavesTheEarlierOneIntact) {
  Sim& s = started(1);
  Dump(s, dump_path());
  const std::string earlier = file_text(dump_path());
  s.t *= 2;
  // the file-size limit makes the second dump's writes fail part way
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 1000;
  auto* previous = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string out = stdout_of([&] { Dump(s, dump_path()); });
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(out, "Dump: write of file " + dump_path() +
                     " failed; an earlier dump of that name is kept.\n");
  EXPECT_EQ(file_text(dump_path()), earlier);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  // no temporary file left; the companion is the first dump's
  EXPECT_EQ(left, (std::vector<std::string>{"run.dmp", "run.dmp.state", "run.inp"}));

  const std::string nowhere = dir + "/no/such/dir/run.dmp";
  EXPECT_EQ(stdout_of([&] { Dump(s, nowhere); }), "Dump: open of file " + nowhere + " failed.\n");
}

TEST_F(DumpTest, PhaseSpaceFilesPerDumpAndCumulative) {
  {
    Sim& s = started(1);
    DumpCoords(s, s.dargv6, s.dargv7, 0);
    EXPECT_FALSE(exists(dir + "/run.inp-ph_space.dat"));
  }
  Sim& s = started(3);
  DumpCoords(s, s.dargv6, s.dargv7, 0);
  s.x[0][0] = 2.5;
  DumpCoords(s, s.dargv6, s.dargv7, 1);
  for (int isp = 0; isp < s.nsp; isp++) {
    char one[64], all[64];
    std::snprintf(one, sizeof one, "/run.inp-sp%02d-000001-ph_space.dat", isp);
    std::snprintf(all, sizeof all, "/run.inp-sp%02d-all-ph_space.dat", isp);
    EXPECT_EQ(lines_of(file_text(dir + one)).size(), static_cast<size_t>(s.np[isp]));
    EXPECT_EQ(lines_of(file_text(dir + all)).size(), 2u * s.np[isp]);  // one block per dump
  }
  const std::vector<std::string> l = lines_of(file_text(dir + "/run.inp-sp00-000001-ph_space.dat"));
  char expected[128];
  std::snprintf(expected, sizeof expected, "0 %lf %g %g %g", s.length * 2.5 / s.nc,
                static_cast<double>(s.vx[0][0] * s.vscale),
                static_cast<double>(s.vy[0][0] * s.vscale),
                static_cast<double>(s.vz[0][0] * s.vscale));
  EXPECT_EQ(l[0], expected);
  EXPECT_EQ(lines_of(file_text(dir + "/run.inp-sp02-000000-ph_space.dat")).size(), 0u);

  // without species and dump fields in the names, the one file holds the latest snapshot of
  // every species
  Sim& t = started(2);
  DumpCoords(t, t.dargv6, t.dargv7, 0);
  DumpCoords(t, t.dargv6, t.dargv7, 1);
  EXPECT_EQ(lines_of(file_text(dir + "/run.inp-ph_space.dat")).size(),
            static_cast<size_t>(t.np[0] + t.np[1] + t.np[2] + t.np[3]));

  const std::string out =
      stdout_of([&] { DumpCoords(t, dir + "/no/dir/x", dir + "/no/dir/x", 0); });
  EXPECT_EQ(out, "DumpCoords: file " + dir + "/no/dir/x open failed.");
}

// ---------------------------------------------------------------------------------------------

class DataFileTest : public DeckTest {
 protected:
  // A run of the deck for `steps` steps through the real cycle.
  Sim& ran(const std::string& text, int steps) {
    std::string path = write("run.inp", text);
    char* argv[] = {const_cast<char*>("tesmo1"), path.data()};
    sim = std::make_unique<Sim>();
    prepare_run(*sim, 2, argv);
    for (int i = 0; i < steps; i++) cycle_step(*sim);
    return *sim;
  }
  std::string block(const char* name, int n = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "/run.inp-%06d-%s.dat", n, name);
    return dir + buf;
  }
  // The field count of every line after the header lines, which must all be equal.
  size_t columns(const std::string& file, size_t header, size_t lines) {
    const std::vector<std::string> l = lines_of(file_text(file));
    EXPECT_EQ(l.size(), header + lines) << file;
    if (l.size() <= header) return 0;
    const size_t n = fields(l[header]);
    for (size_t i = header; i < l.size(); i++) EXPECT_EQ(fields(l[i]), n) << file << " line " << i;
    return n;
  }
};

// Full diagnostics on the default deck: every block written to its own file.
std::map<int, std::string> full(std::map<int, std::string> g) {
  if (!g.count(7)) g[7] = "1 0 0 0 1000 3 0";
  return g;
}

TEST_F(DataFileTest, FieldCountsOfTheBlocks) {
  struct Case {
    const char* what;
    std::map<int, std::string> groups;
    std::string tail;
    size_t block1, block2;  // fields per line (node or sample number included)
  };
  const std::string one_species = species_block();
  const Case cases[] = {
      // 5 per species without a magnetic field, then the potential and the field
      {"one species without B, with the field", full({{1, "1 10 1e6 1e-10 0.01 1e-4 1.0 0.0 0.0"}}),
       one_species, 1 + 5 * 2 + 2, 1 + 9 * 2 + 2},
      // the anisotropy column is written only with a magnetic field
      {"two species, T_diag, without B", full({{8, "0 0 0 1 0.0 0.005"}}), two_species(),
       1 + 5 * 4 + 2, 1 + 12 * 4 + 3},
      {"two species, T_diag, with B",
       full({{1, "2 10 1e6 1e-10 0.01 1e-4 1.0 0.05 20"}, {8, "0 0 0 1 0.0 0.005"}}), two_species(),
       1 + 7 * 4 + 2, 1 + 12 * 4 + 3},
      {"with B, no field", full({{1, "2 10 1e6 1e-10 0.01 1e-4 1.0 0.05 20"}, {6, "0 0.0 0.0"}}),
       two_species(), 1 + 6 * 4, 1 + 9 * 4},
      {"no field", full({{6, "0 0.0 0.0"}}), two_species(), 1 + 5 * 4, 1 + 9 * 4},
      // one gas: two excitation counts after the probe potentials and the field energy
      {"T_diag, one gas and the field",
       full({{8, "0 0 0 1 0.0 0.005"}, {13, "1 1 2 0 0 0"}, {14, "1e18 1.67e-27 0.03 0 0.0"}}),
       two_species(), 1 + 5 * 4 + 2, 1 + 12 * 4 + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sim& s = ran(make_deck(c.groups, c.tail), 5);
    cridatfile(s, s.datfile, s.dargv1, s.dargv1a, 0);
    EXPECT_EQ(columns(block("block1"), 1, s.ng), c.block1);
    EXPECT_EQ(columns(block("block2"), 1, s.hist_hi), c.block2);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
}

TEST_F(DataFileTest, HistoryTailFormatsAndHeaders) {
  Sim& s = ran(
      make_deck(
          full({{8, "0 0 0 1 0.0 0.005"}, {13, "1 1 2 0 0 0"}, {14, "1e18 1.67e-27 0.03 0 0.0"}})),
      5);
  cridatfile(s, s.datfile, s.dargv1, s.dargv1a, 0);
  const std::vector<std::string> b1 = lines_of(file_text(block("block1")));
  EXPECT_EQ(b1[0],
            "t(/dt) = 5, n_grid, V_par (if B>0), V_x, n, T, Qx_tot, Qx_ht, T_par-T_perp, "
            "isp=2, ..., Pot., E (if field>0)");
  const std::vector<std::string> b2 = lines_of(file_text(block("block2")));
  EXPECT_EQ(b2[0].substr(0, 30), " t/4_pow_x, N(t), LHS_flux, RH");
  // probe potentials "%f", the field energy and the two excitation counts "%e" with one space
  const std::regex tail(
      ".*e[-+]\\d\\d -?\\d+\\.\\d{6}  -?\\d+\\.\\d{6}  \\S+e[-+]\\d\\d "
      "\\S+e[-+]\\d\\d \\S+e[-+]\\d\\d");
  for (size_t i = 1; i < b2.size(); i++) EXPECT_TRUE(std::regex_match(b2[i], tail)) << b2[i];
  EXPECT_EQ(b2[1].substr(0, 3), " 0 ");
}

TEST_F(DataFileTest, BlockFilesAndTheCombinedFile) {
  // two windows: part b of block 3 exists; species 3 (a twin) has its own files
  Sim& s = ran(make_deck(full({{9, "0 1.0 2 0.0 0.004 0.004 0.01"}})), 3);
  cridatfile(s, s.datfile, s.dargv1, s.dargv1a, 7);
  std::string concatenated;
  for (const char* b : {"block1", "block2"}) concatenated += file_text(block(b, 7));
  for (int isp = 0; isp < s.nsp; isp++) {
    char a[32], b[32];
    std::snprintf(a, sizeof a, "block3-sp%02da", isp);
    std::snprintf(b, sizeof b, "block3-sp%02db", isp);
    concatenated += file_text(block(a, 7)) + file_text(block(b, 7));
    EXPECT_EQ(columns(block(a, 7), 2, s.nbin[isp]), 3u + 2u);  // E, both walls, two windows
    EXPECT_EQ(columns(block(b, 7), 1, s.nbin_fvx[isp]), 1u + 2u);
  }
  concatenated += file_text(block("block4", 7));
  EXPECT_EQ(columns(block("block4", 7), 1, s.freq_hi), 3u);
  EXPECT_TRUE(exists(dir + "/run.inp-000007-block3-sp03a.dat"));
  EXPECT_TRUE(exists(dir + "/run.inp-000007-block3-sp03b.dat"));
  EXPECT_EQ(file_text(dir + "/run.inp-000007-all.dat"), concatenated);
  const std::vector<std::string> a3 = lines_of(file_text(block("block3-sp01a", 7)));
  EXPECT_EQ(a3[0], " isp= 1");
  EXPECT_EQ(a3[1], " E, f(E) LHS Wall, f(E) RHS Wall, f1(E), f2(E), ...");

  // no windows and no field: block 3 without part b, no block 4
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Sim& t = ran(make_deck(full({{6, "0 0.0 0.0"}})), 3);
  cridatfile(t, t.datfile, t.dargv1, t.dargv1a, 0);
  EXPECT_EQ(columns(block("block3-sp00a"), 2, t.nbin[0]), 3u);
  EXPECT_FALSE(exists(block("block3-sp00b")));
  EXPECT_FALSE(exists(block("block4")));
  EXPECT_TRUE(exists(block("block2")));
}

TEST_F(DataFileTest, ModeFiveOverwritesTheCombinedFileAndNumbersBlockOne) {
  Sim& s = ran(make_deck(full({{7, "1 0 0 0 1000 5 0"}})), 2);
  cridatfile(s, s.datfile, s.dargv1, s.dargv1a, 0);
  cycle_step(s);
  cridatfile(s, s.datfile, s.dargv1, s.dargv1a, 1);
  const std::string all = file_text(dir + "/run.inp.dat");
  EXPECT_EQ(count_of(all, "t(/dt) = "), 1u);
  EXPECT_EQ(all.substr(0, 11), "t(/dt) = 3,");
  EXPECT_EQ(file_text(block("block1", 1)).substr(0, 11), "t(/dt) = 3,");
  EXPECT_EQ(file_text(block("block1", 0)).substr(0, 11), "t(/dt) = 2,");
  EXPECT_FALSE(exists(block("block2", 1)));
}

TEST_F(DataFileTest, FastRunTables) {
  struct Case {
    const char* what;
    std::map<int, std::string> groups;
    size_t per_line;
  };
  const Case cases[] = {
      {"kind 3 with the field", {}, 1 + 3 * 4 + 2},
      {"kind 3 without the field", {{6, "0 0.0 0.0"}}, 1 + 3 * 4},
      {"kind 2 with the field", {{8, "0 0 1 0 0.0 0.005"}}, 1 + 7 * 4 + 2},
      {"kind 2, one gas, no field",
       {{8, "0 0 1 0 0.0 0.005"},
        {6, "0 0.0 0.0"},
        {13, "1 1 2 0 0 0"},
        {14, "1e18 1.67e-27 0.03 0 0.0"}},
       1 + 7 * 4 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sim& s = ran(make_deck(c.groups), 4);
    cridatfile(s, s.datfile, s.dargv1, s.dargv1a, 0);
    EXPECT_EQ(columns(dir + "/run.inp.dat", 2, s.hist_hi), c.per_line);
    EXPECT_EQ(lines_of(file_text(dir + "/run.inp.dat"))[0], "t(/dt) = 4");
  }
  Sim& s = ran(make_deck(), 1);
  const std::string out =
      stdout_of([&] { cridatfile(s, s.datfile, s.dargv1, dir + "/no/dir/x.dat", 0); });
  EXPECT_EQ(out, "Data file: open of file " + dir + "/no/dir/x.dat failed.\n");
}

// ---------------------------------------------------------------------------------------------

TEST_F(DataFileTest, MovieFramesFollowTheWindowCadence) {
  const std::string movie = dir + "/run.inp.movie.txt";
  spit(movie, "earlier run\n");  // a file left by an earlier run is extended
  Sim& s = ran(make_deck({{7, "0 0 0 0 100 0 0"}, {8, "3 10 0 0 0.0 0.005"}}), 0);
  ASSERT_EQ(s.qtp, 3);
  std::vector<int> frame_steps, qtp_after;
  std::vector<float> density, potential;  // the sums of node 2 over the window
  float dsum = 0, psum = 0;
  size_t lines = 1;
  for (int step = 1; step <= 30; step++) {
    cycle_step(s);
    qtp_after.push_back(s.qtp);
    if (step >= 13 && step <= 15) {
      dsum += s.srho[1][2];
      psum += s.phi[2];
    }
    const size_t now = lines_of(file_text(movie)).size();
    if (now != lines) frame_steps.push_back(step);
    EXPECT_EQ(now - lines, now == lines ? 0u : static_cast<size_t>(s.ng));
    lines = now;
  }
  EXPECT_EQ(frame_steps, (std::vector<int>{3, 15, 27}));
  // the moments are on from the step before each window to its end
  EXPECT_EQ(qtp_after[2], 0);   // step 3 closed the first window
  EXPECT_EQ(qtp_after[10], 0);  // step 11
  EXPECT_EQ(qtp_after[11], 3);  // step 12 switched them on for the window 13..15
  EXPECT_EQ(qtp_after[14], 0);
  const std::vector<std::string> l = lines_of(file_text(movie));
  EXPECT_EQ(l[0], "earlier run");
  for (size_t i = 1; i < l.size(); i++) ASSERT_EQ(fields(l[i]), 1u + 5 * 4 + 2) << i;
  // second frame, node 2: the window means of the density of species 1 and of the potential
  // (a fast run keeps no time average, so its frames hold the potential itself)
  std::stringstream row(l[1 + s.ng + 2]);
  std::vector<std::string> w;
  for (std::string x; row >> x;) w.push_back(x);
  char expected[32];
  std::snprintf(expected, sizeof expected, "%e",
                static_cast<double>(((s.nc2p * dsum) / s.area) / s.dx / 3.0f));
  EXPECT_EQ(w[0], "2");
  EXPECT_EQ(w[1 + 5], expected);
  std::snprintf(expected, sizeof expected, "%e", static_cast<double>(psum / 3.0f));
  EXPECT_EQ(w[21], expected);
}

TEST_F(DataFileTest, OneStepWindowsComeEveryMvstepFromTheFirstStep) {
  const std::string movie = dir + "/run.inp.movie.txt";
  Sim& s = ran(make_deck({{7, "0 0 0 0 100 0 0"}, {8, "1 10 0 0 0.0 0.005"}}), 0);
  std::vector<int> frames;
  size_t lines = 0;
  for (int step = 1; step <= 25; step++) {
    cycle_step(s);
    const size_t now = lines_of(file_text(movie)).size();
    if (now != lines) frames.push_back(step);
    lines = now;
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 11, 21}));

  // a movie file that cannot be created is reported at each frame and the run goes on
  Sim& t = ran(make_deck({{7, "0 0 0 0 100 0 0"}, {8, "1 10 0 0 0.0 0.005"}}), 0);
  const std::string nowhere = dir + "/no/dir/run";
  EXPECT_EQ(stdout_of([&] { movf(t, nowhere, 10, 1); }),
            "Movie: open of file " + nowhere + ".movie.txt failed.\n");
}

// Frames one step apart need the moments at every step: a run with mvstep 1 writes at its odd
// steps exactly the frames of a run with mvstep 2 (whose frames come at steps 1, 3, 5, ...),
// in a magnetised fast run whose flow column is in m/s.
TEST_F(DataFileTest, MovieFramesOneStepApartHoldTheMomentsOfTheirSteps) {
  const std::string movie = dir + "/run.inp.movie.txt";
  auto frames = [&](const char* group8) {
    std::filesystem::remove(movie);
    Sim& s =
        ran(make_deck(
                {{1, "2 10 1e6 1e-10 0.01 1e-4 1.0 0.05 20"}, {7, "0 0 0 0 100 0 0"}, {8, group8}}),
            0);
    for (int step = 1; step <= 9; step++) cycle_step(s);
    std::vector<std::string> out;
    const std::vector<std::string> l = lines_of(file_text(movie));
    for (size_t f = 0; f < l.size() / s.ng; f++) {
      std::string frame;
      for (int j = 0; j < s.ng; j++) frame += l[f * s.ng + j] + "\n";
      out.push_back(frame);
    }
    return out;
  };
  const std::vector<std::string> every = frames("1 1 0 0 0.0 0.005");
  const std::vector<std::string> odd = frames("1 2 0 0 0.0 0.005");
  ASSERT_EQ(every.size(), 9u);
  ASSERT_EQ(odd.size(), 5u);
  for (size_t f = 0; f < odd.size(); f++) EXPECT_EQ(every[2 * f], odd[f]) << "frame " << f;
  for (const std::string& frame : every) {
    std::stringstream row(frame);
    std::vector<double> w;
    for (double x; row >> x;) w.push_back(x);
    EXPECT_LT(std::fabs(w[2]), 1e7) << "electron flow along the field [m/s]";
  }
}

// Full diagnostics keep the flow in cells per step (along the field only with one); the movie
// writes it in m/s in every run, the flow along x standing for it without a field. A cold
// electron beam loaded at 1e5 m/s along x (the load's drifts are in the wall frame), no field
// solve: the movie's flow at every inner node is the beam's speed, or its part along a field
// at 20 degrees to x, 1e5 cos 20 = 9.397e4 m/s.
TEST_F(DataFileTest, MovieFlowIsInMetresPerSecondInFullDiagnosticsToo) {
  for (const char* g1 :
       {"2 10 1e6 1e-10 0.01 1e-4 1.0 0.0 0.0", "2 10 1e6 1e-10 0.01 1e-4 1.0 0.05 20"}) {
    SCOPED_TRACE(g1);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string beam = species_block({{2, "1e14 1e-6 1e-6 1e5 0.0"}});
    Sim& s =
        ran(make_deck({{1, g1}, {6, "0 0 0"}, {7, "1 0 0 0 100 0 0"}, {8, "1 10 0 0 0.0 0.005"}},
                      beam + species_block({}, true)),
            1);
    ASSERT_EQ(s.qtp, 2);
    const double flow = s.bmag > 0 ? 1e5 * std::cos(20 * M_PI / 180) : 1e5;  // [m/s]
    const std::vector<std::string> l = lines_of(file_text(dir + "/run.inp.movie.txt"));
    ASSERT_EQ(l.size(), static_cast<size_t>(s.ng));
    for (int node = 1; node < s.nc; node++) {
      std::stringstream row(l[node]);
      std::vector<double> w;
      for (double x; row >> x;) w.push_back(x);
      ASSERT_GE(w.size(), 3u);
      EXPECT_NEAR(w[2], flow, 1e2) << "node " << node;  // [m/s]
    }
    // the run's own moments stay in cells per step, in units of dx/dt = 1e7 m/s
    EXPECT_NEAR(s.bmag > 0 ? s.Vpar[0][4] : s.Vx[0][4], flow / 1e7, 1e-5);
  }
}

}  // namespace tesmo::testing

namespace tesmo::testing {
namespace {

// The checksum binding a companion to its dump: the same bytes cut into any pieces give the
// same value, and one flipped bit or one byte more gives another.
TEST(Hash64Test, DependsOnTheBytesNotOnTheirPieces) {
  std::string bytes(1000, '\0');
  for (size_t k = 0; k < bytes.size(); k++) bytes[k] = static_cast<char>(k * 37 + k / 7);
  Hash64 whole;
  whole.update(bytes.data(), bytes.size());
  for (size_t cut : {0u, 1u, 7u, 8u, 31u, 32u, 33u, 500u, 999u, 1000u}) {
    Hash64 h;
    h.update(bytes.data(), cut);
    h.update(bytes.data() + cut, bytes.size() - cut);
    EXPECT_EQ(h.value(), whole.value()) << cut;
  }
  for (size_t at : {0u, 31u, 32u, 999u}) {
    std::string other = bytes;
    other[at] ^= 1;
    Hash64 h;
    h.update(other.data(), other.size());
    EXPECT_NE(h.value(), whole.value()) << at;
  }
  Hash64 longer = whole;
  longer.update("", 1);
  EXPECT_NE(longer.value(), whole.value());
}

}  // namespace
}  // namespace tesmo::testing
