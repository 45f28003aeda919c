// A small input deck for the tests: every group of the general deck on its own line behind a
// label, with any group replaceable, and the files it needs in a private temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "../deck_text.h"
#include "driver/ardun.h"
#include "driver/driver.h"
#include "input/input.h"
#include "particles/particles.h"

namespace tesmo::testing {

class DeckTest : public ::testing::Test {
 protected:
  std::unique_ptr<Sim> sim = std::make_unique<Sim>();
  std::string dir;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = ::testing::TempDir() + "tesmo_" + info->test_suite_name() + "_" + info->name();
    std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }

  std::string write(const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    std::ofstream(path) << text;
    return path;
  }

  // Reads the general deck only.
  Sim& read(const std::string& text) {
    sim = std::make_unique<Sim>();
    rgen(*sim, write("deck.inp", text));
    return *sim;
  }

  // Start-up up to the species blocks and their derived constants (nothing released yet).
  Sim& blocks(const std::string& text) {
    derive(text);
    alsp(*sim);
    initnp.assign(sim->nsp, 0);
    fj0[0].assign(sim->nsp, 0.0f);
    fj0[1].assign(sim->nsp, 0.0f);
    for (int isp = 0; isp < sim->nsp; isp++) {
      species(*sim, initnp, fj0, isp);
      specpar(*sim, isp, fj0);
    }
    return *sim;
  }

  // The whole start-up of the program on this deck.
  Sim& startup(const std::string& text) {
    std::string path = write("run.inp", text);
    char* argv[] = {const_cast<char*>("tesmo1"), path.data()};
    sim = std::make_unique<Sim>();
    start(*sim, 2, argv);
    return *sim;
  }

  ivec initnp;
  fvec fj0[2];

  // Reads, checks and derives the general deck.
  Sim& derive(const std::string& text) {
    read(text);
    chker(*sim);
    param(*sim);
    return *sim;
  }
};

// The whole content of a file (empty when it cannot be read).
inline std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Appends a particle to species isp, bypassing every wall and capacity rule.
inline void place(Sim& s, int isp, double x, float vx, float vy = 0, float vz = 0) {
  int i = s.np[isp]++;
  s.x[isp][i] = x;
  s.vx[isp][i] = vx;
  s.vy[isp][i] = vy;
  s.vz[isp][i] = vz;
}

// Draws taken from the stream between two states (fewer than 624).
inline int draws_between(const Mt19937& before, const Mt19937& after) {
  return (after.mti - before.mti + 624) % 624;
}

// Empties every species.
inline void clear(Sim& s) {
  for (int& n : s.np) n = 0;
}

// The exact message of the fatal condition `body` raises, or "no failure".
template <class F>
std::string fatal_message(F&& body) {
  try {
    body();
  } catch (const Fatal& f) {
    return f.what();
  }
  return "no failure";
}

}  // namespace tesmo::testing
