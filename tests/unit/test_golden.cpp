// Golden regression: small decks run in-process for a fixed number of steps; a checksum of the
// particle arrays and the potential must match the stored value bit for bit. Two decks under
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

// A magnetised plasma in a series R-L-C circuit with an ac drive: oblique field with a
// transverse field near the walls, electrons gyrating outside the right wall (wall mode 2),
// protons injected from the left wall, a reflecting probability at each wall.
std::string magnetised_deck(const char* g6 = "1 2000.0 0.001") {
  std::string e = species_block({{2, "2e15 2.0 2.0 0.0 0.0"},
                                 {4, "0.0 0.0 0.0 0.0 0.0 2"},
                                 {7, "10 0.0 10.0 10 -1e6 1e6 0.2 0 0.1 0"}});
  std::string p = species_block({{2, "2e15 1.0 1.0 0.0 0.0"},
                                 {3, "1e20 0.5 0.5 1e4 0.0"},
                                 {7, "10 0.0 10.0 10 -1e4 1e4 0.3 0 0 0"}},
                                true);
  return make_deck({{1, "2 40 1e6 5e-11 0.01 1e-4 1.0 0.05 20"},
                    {2, "0.0 0.0 16 0 8000 0.0 0"},
                    {4, "0.0 50.0 1e-7 1e-9 0.0 0 V"},
                    {5, "0.0 0.0 5.0 1e8 0.0"},
                    {6, g6},
                    {7, "0 0 0 0 1000 0 0"}},
                   e + p);
}

// The full-diagnostics bench deck with spectra every 16 steps, wall averages over 4 and
// histories of 8 samples.
std::string short_windows(std::string deck) {
  auto swap = [&](const std::string& from, const std::string& to) {
    const size_t at = deck.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) deck.replace(at, from.size(), to);
  };
  swap("\n0.0 0.0 1024 0 250000 0.0 0\n", "\n0.0 0.0 16 0 250000 0.0 0\n");
  swap("\n100 4096\n", "\n4 8\n");
  return deck;
}

struct GoldenCase {
  const char* name;
  std::string deck;
  int steps;
  MoverFn mover;  // what the deck exercises
  BcFn bc;
  std::uint64_t expected;
};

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

TEST_F(Golden, ChecksumsOfSmallRuns) {
  const GoldenCase cases[] = {
      {"bench deck", file_text(TESMO_SOURCE_DIR "/bench/bench.inp"), 20, move1, bc1,
       0x15554c93b5f91a03ull},
      {"magnetised deck in an R-L-C circuit", magnetised_deck(), 200, movebe, bc4,
       0xc47893343777ee93ull},
      {"the same without the transverse field", magnetised_deck("1 0.0 0.0"), 200, moveb, bc4,
       0xdf7253f3366f2304ull},
      {"periodic warm plasma", periodic_plasma_deck(2000), 300, move1, bc1, 0xafcbebdd032b20f5ull},
      {"source-sustained plasma deck", file_text(TESMO_SOURCE_DIR "/examples/plasma.inp"), 60,
       move1, bc1, 0xd8801acd25f739d8ull},
      {"collisional bench deck: every neutral-collision process",
       file_text(TESMO_SOURCE_DIR "/bench/bench_mcc.inp"), 20, move1, bc1, 0x96ae87b16cdaf145ull},
      {"Coulomb bench deck: electrons and protons, each species and the pair",
       file_text(TESMO_SOURCE_DIR "/bench/bench_cc.inp"), 10, move1, bc1, 0x776e560b9b2ab640ull},
      {"full-diagnostics bench deck, short windows and histories that compress twice",
       short_windows(file_text(TESMO_SOURCE_DIR "/bench/bench_full.inp")), 40, move1, bc1,
       0x9cb53c94459d96c5ull},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.deck.empty());
    const std::uint64_t got = run_steps(c.deck, c.steps);
    EXPECT_EQ(sim->move_p, c.mover);
    EXPECT_EQ(sim->bcptr, c.bc);
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%016" PRIx64, got);
    EXPECT_EQ(got, c.expected) << c.name << ": " << hex;
  }
}

namespace {

namespace fs = std::filesystem;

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
