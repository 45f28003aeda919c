// A small input deck for the tests: every group of the general deck on its own line behind a
// label, with any group replaceable, and the files it needs in a private temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "driver/ardun.h"
#include "input/input.h"
#include "../deck_text.h"

namespace tesmo::testing {

class DeckTest : public ::testing::Test {
 protected:
  std::unique_ptr<Sim> sim = std::make_unique<Sim>();
  std::string dir;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = ::testing::TempDir() + "tesmo_" + info->test_suite_name() + "_" + info->name();
    std::string cmd = "mkdir -p '" + dir + "'";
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

  // Reads, checks and derives the general deck.
  Sim& derive(const std::string& text) {
    read(text);
    chker(*sim);
    param(*sim);
    return *sim;
  }
};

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
