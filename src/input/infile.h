// An input file open for reading that is closed however its reader ends, a refusal included.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace tesmo {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using InFile = std::unique_ptr<std::FILE, FileCloser>;

// The file, or an empty handle when it cannot be opened.
inline InFile open_input(const std::string& name) { return InFile(std::fopen(name.c_str(), "r")); }

}  // namespace tesmo
