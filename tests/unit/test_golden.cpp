// Golden regression: small decks run in-process for a fixed number of steps; a checksum of the
// particle arrays and the potential must match the value stored beside the deck (one case file
// each under tests/golden/checksums) bit for bit. Two decks under
// tests/golden/ are run to their end, and every file they write (dumps, phase-space files, data
// files, the movie) must equal the stored file byte for byte. A change that is meant to alter
// results updates the stored values in the same commit and says why; the stored files are
// rewritten by running the test with TESMO_UPDATE_GOLDEN=1.
//
// Both compilers (g++ for the optimised suite, clang for the sanitizer suite) give the same
// values: the arithmetic is IEEE single and double precision without contraction, and the
// mathematical functions come from the same C library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "deck_fixture.h"
#include "fields/fields.h"
#include "particles/mover.h"

namespace tesmo::testing {

namespace {

// FNV-1a over the bytes of the counts, the positions and velocities in use, and the potential.
struct Checksum {
  std::uint64_t h = 1469598103934665603ull;
  void add(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ull;
  }
};

void add_all(Checksum& c, const fvec& v, size_t n) { c.add(v.data(), n * sizeof(float)); }
void add_all(Checksum& c, const fvec& v) { add_all(c, v, v.size()); }
void add_all(Checksum& c, const fmat& m) {
  for (const fvec& v : m) add_all(c, v);
}

// Full diagnostics: the node moments, every published average, the histories recorded so far,
// the spectra, the wall values and the wall and window distributions.
void diagnostics_checksum(Checksum& c, const Sim& s) {
  for (const fmat* m :
       {&s.Vx, &s.Vy, &s.Vz, &s.Vpar, &s.Tx, &s.Qh, &s.Qtot, &s.T_dif, &s.srho_ave_show,
        &s.Vx_ave_show, &s.Vpar_ave_show, &s.Tx_ave_show, &s.Qh_ave_show, &s.Qtot_ave_show,
        &s.T_dif_ave_show, &s.fe, &s.feR, &s.ftheta})
    add_all(c, *m);
  for (const fcube* k : {&s.fe_mid_show, &s.f_vpar_show})
    for (const fmat& m : *k) add_all(c, m);
  for (const fvec* v : {&s.phi_ave_show, &s.e_ave_show, &s.cur_fft, &s.phi_fft, &s.mphi_fft,
                        &s.FLHS, &s.FRHS, &s.Eflhs, &s.Efrhs, &s.Tlhs, &s.Trhs})
    add_all(c, *v);
  c.add(&s.phi_av0, sizeof(float));
  c.add(&s.phi_av05, sizeof(float));
  const size_t h = static_cast<size_t>(s.hist_hi);
  for (const fvec* v : {&s.t_array, &s.com_cur_hist, &s.ese_hist, &s.Teq}) add_all(c, *v, h);
  for (const fmat* m :
       {&s.np_hist, &s.com_phi_hist, &s.F_hist, &s.F_histRHS, &s.Eflhs_hist, &s.Efrhs_hist,
        &s.Tlhs_hist, &s.Trhs_hist, &s.kes_hist, &s.jwall_hist, &s.Tx_hist, &s.T_dif_hist, &s.Vxt})
    for (const fvec& v : *m) add_all(c, v, h);
}

std::uint64_t state_checksum(const Sim& s) {
  Checksum c;
  for (int isp = 0; isp < s.nsp; isp++) {
    const size_t n = static_cast<size_t>(s.np[isp]);
    c.add(&s.np[isp], sizeof(int));
    c.add(s.x[isp].data(), n * sizeof(double));
    c.add(s.vx[isp].data(), n * sizeof(float));
    c.add(s.vy[isp].data(), n * sizeof(float));
    c.add(s.vz[isp].data(), n * sizeof(float));
  }
  c.add(s.phi.data(), s.phi.size() * sizeof(float));
  if (s.slow) diagnostics_checksum(c, s);
  return c.h;
}

namespace fs = std::filesystem;

// One golden case as stored in tests/golden/checksums/NAME.case: the deck (relative to the
// case file), the steps to run, the mover and wall row the deck must select, and the checksum
// expected from each compiler. Lines starting with # say what the case exercises.
struct GoldenCase {
  fs::path file;
  std::string deck, mover, bc;
  int steps = 0;
  std::map<std::string, std::string> checksum;  // compiler -> "0x..."
};

GoldenCase read_case(const fs::path& file) {
  GoldenCase c;
  c.file = file;
  std::istringstream in(file_text(file.string()));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(": ");
    EXPECT_NE(colon, std::string::npos) << file << ": " << line;
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon), value = line.substr(colon + 2);
    if (key == "deck")
      c.deck = (file.parent_path() / value).string();
    else if (key == "steps")
      c.steps = std::stoi(value);
    else if (key == "mover")
      c.mover = value;
    else if (key == "bc")
      c.bc = value;
    else if (key.rfind("checksum ", 0) == 0)
      c.checksum[key.substr(9)] = value;
    else
      ADD_FAILURE() << file << ": unknown key " << key;
  }
  return c;
}

#if defined(__clang__)
const char* const kCompiler = "clang";
#else
const char* const kCompiler = "g++";
#endif

// Rewrites this compiler's checksum line of a case file (TESMO_UPDATE_GOLDEN=1).
void store_checksum(const fs::path& file, const std::string& value) {
  std::istringstream in(file_text(file.string()));
  std::string out, key = std::string("checksum ") + kCompiler + ": ";
  bool found = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) == 0) {
      line = key + value;
      found = true;
    }
    out += line + "\n";
  }
  if (!found) out += key + value + "\n";
  std::ofstream(file) << out;
}

const std::map<std::string, MoverFn> kMovers = {
    {"move0", move0}, {"move1", move1}, {"moveb0", moveb0}, {"moveb", moveb}, {"movebe", movebe}};
const std::map<std::string, BcFn> kWalls = {{"bc1", bc1}, {"bc2", bc2}, {"bc3", bc3}, {"bc4", bc4}};

}  // namespace

class Golden : public DeckTest {
 protected:
  std::uint64_t run_steps(const std::string& text, int steps) {
    std::string path = write("golden.inp", text);
    char* argv[] = {const_cast<char*>("tesmo1"), path.data()};
    sim = std::make_unique<Sim>();
    prepare_run(*sim, 2, argv);
    for (int i = 0; i < steps; i++) EXPECT_FALSE(cycle_step(*sim)) << "ended at step " << i;
    return state_checksum(*sim);
  }
};

// Every case file under tests/golden/checksums: a new piece of physics adds a case and its
// deck there.
TEST_F(Golden, ChecksumsOfSmallRuns) {
  const bool update = std::getenv("TESMO_UPDATE_GOLDEN") != nullptr;
  std::set<fs::path> files;
  for (const auto& e : fs::directory_iterator(TESMO_SOURCE_DIR "/tests/golden/checksums"))
    if (e.path().extension() == ".case") files.insert(e.path());
  ASSERT_GE(files.size(), 8u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const GoldenCase c = read_case(file);
    ASSERT_GT(c.steps, 0);
    ASSERT_TRUE(kMovers.count(c.mover) && kWalls.count(c.bc)) << c.mover << " " << c.bc;
    const std::string deck = file_text(c.deck);
    ASSERT_FALSE(deck.empty()) << c.deck;
    std::remove((dir + "/golden.inp.gas").c_str());
    if (fs::exists(c.deck + ".gas")) write("golden.inp.gas", file_text(c.deck + ".gas"));
    const std::uint64_t got = run_steps(deck, c.steps);
    EXPECT_EQ(sim->move_p, kMovers.at(c.mover));
    EXPECT_EQ(sim->bcptr, kWalls.at(c.bc));
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%016" PRIx64, got);
    if (update) {
      store_checksum(file, hex);
      continue;
    }
    const auto want = c.checksum.find(kCompiler);
    ASSERT_NE(want, c.checksum.end()) << "no checksum for " << kCompiler;
    EXPECT_EQ(want->second, hex);
  }
}

namespace {

std::set<std::string> names_in(const fs::path& d, const std::string& except = "") {
  std::set<std::string> out;
  if (!fs::exists(d)) return out;
  for (const auto& e : fs::directory_iterator(d))
    if (e.path().filename() != except) out.insert(e.path().filename().string());
  return out;
}

// Line and text of the first difference of two files, for the failure message.
std::string first_difference(const std::string& a, const std::string& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) at++;
  const size_t line = static_cast<size_t>(std::count(a.begin(), a.begin() + at, '\n')) + 1;
  const size_t from = a.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t start = from == std::string::npos ? 0 : from + 1;
  return "byte " + std::to_string(at) + ", line " + std::to_string(line) + ": expected \"" +
         a.substr(start, 80) + "\", got \"" + b.substr(start, 80) + "\"";
}

}  // namespace

TEST_F(Golden, OutputFilesOfTwoDecks) {
  const bool update = std::getenv("TESMO_UPDATE_GOLDEN") != nullptr;
  for (const char* name : {"fast", "full"}) {
    SCOPED_TRACE(name);
    const fs::path source = fs::path(TESMO_SOURCE_DIR) / "tests/golden" / name;
    const std::string deck = std::string(name) + ".inp";
    const fs::path work = fs::path(dir) / name;
    fs::create_directories(work);
    fs::copy_file(source / deck, work / deck);
    std::string path = (work / deck).string();
    char* argv[] = {const_cast<char*>("tesmo1"), path.data()};
    sim = std::make_unique<Sim>();
    ASSERT_EQ(run(*sim, 2, argv), 0);
    sim.reset();  // the run's lock beside the deck goes with it

    const fs::path expected = source / "expected";
    const std::set<std::string> written = names_in(work, deck);
    if (update) {
      fs::remove_all(expected);
      fs::create_directories(expected);
      for (const std::string& f : written) fs::copy_file(work / f, expected / f);
    }
    EXPECT_EQ(written, names_in(expected));
    for (const std::string& f : written) {
      if (!fs::exists(expected / f)) continue;
      const std::string want = file_text((expected / f).string());
      const std::string got = file_text((work / f).string());
      EXPECT_TRUE(want == got) << f << " differs at " << first_difference(want, got);
    }
  }
}

}  // namespace tesmo::testing
