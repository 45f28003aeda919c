// Shared by the fuzz targets: a private directory for the files an input becomes, and the run
// of one input, in which a refusal (a fatal message) is an expected outcome and anything else
// (a crash, a sanitizer report, a hang) is a finding.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/fatal.h"

namespace tesmo::fuzz {

// A directory of this process, created on first use.
inline const std::string& workdir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/tesmo_fuzz_XXXXXX";
    const char* d = mkdtemp(tmpl);
    if (!d) std::abort();
    return std::string(d);
  }();
  return dir;
}

inline std::string write_file(const std::string& name, const std::uint8_t* data, size_t size) {
  std::string path = workdir() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return path;
}

// The arrays of one fuzzed run may take this much: enough for small decks, small enough that
// every input runs in well under a second.
constexpr double STORAGE_LIMIT = 160.0 * 1024 * 1024;
constexpr double PARTICLE_LIMIT = 40000;  // slots over all species

template <class F>
void refusals_expected(F&& body) {
  try {
    storage_failures_are_fatal(body);
  } catch (const Fatal&) {
  } catch (const Exit&) {
  }
}

}  // namespace tesmo::fuzz
