// Opening an input file: a regular file only, opened without blocking so that a pipe with no
// writer cannot hold the run before it is refused.
#include "base/infile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/fatal.h"

namespace tesmo {

InFile open_input(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return InFile();
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw Fatal("The input file " + name +
                " is not a regular file (a pipe, a device or a directory) and is not read");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "r");
  if (!f) ::close(fd);
  return InFile(f);
}

}  // namespace tesmo
