// An input file open for reading that is closed however its reader ends, a refusal included.
// Only regular files are read: a pipe, a device or a directory could block the run or feed it
// without end.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace tesmo {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using InFile = std::unique_ptr<std::FILE, FileCloser>;

// The file, or an empty handle when it cannot be opened (errno tells why). A file that opens
// but is not a regular file is refused with a message naming it.
InFile open_input(const std::string& name);

}  // namespace tesmo
