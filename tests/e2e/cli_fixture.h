// The real binary in a private directory of each test: write its input files, run it, read
// its standard output and exit status, and list what it left behind.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../deck_text.h"

namespace tesmo::testing {

// The content of any file (empty when there is none).
inline std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Result {
  int status;
  std::string out;
};

class Cli : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = ::testing::TempDir() + "tesmo_e2e_" + info->name();
    ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name) << text;
  }
  // The content of a file in the test directory (empty when there is none).
  std::string read(const std::string& name) { return file_text(dir + "/" + name); }
  // A copy of the program at bin/tesmo1, beside the atomic-data directory the caller puts in bin.
  std::string copy_program(const std::string& bin) {
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(TESMO1_EXE, bin + "/tesmo1");
    std::filesystem::permissions(bin + "/tesmo1", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    return bin + "/tesmo1";
  }
  // The names of the files in the test directory, sorted.
  std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Runs the program (or a copy of it at exe) in the test directory; standard output only.
  Result run(const std::string& args, const std::string& exe = TESMO1_EXE) {
    std::string cmd = "cd '" + dir + "' && '" + exe + "' " + args + " > out.txt 2> err.txt";
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read("out.txt")};
  }
};

inline size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size()))
    n++;
  return n;
}

}  // namespace tesmo::testing
