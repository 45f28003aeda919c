// One run per deck and directory: two runs of the same deck would write the same dumps, data
// files and movie at once. The lock is an advisory lock on a file beside the deck; the kernel
// releases it when the process ends, also after a crash.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/ardun.h"
#include "driver/driver.h"

namespace tesmo {

namespace {

// The process number written in the lock file by the run that holds it.
std::string holder(int fd) {
  char buf[32] = {};
  const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  std::string pid = n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
  return pid.empty() ? "unknown" : pid;
}

bool same_file(int fd, const std::string& name) {
  struct stat a, b;
  return ::fstat(fd, &a) == 0 && ::stat(name.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace

void lock_deck(Sim& s) {
  const std::string name = s.dargv2 + ".lock";
  for (;;) {
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {  // a deck in a read-only place: its outputs will be refused one by one
      std::printf(
          "Note: the lock file %s cannot be made (%s); a second run of this deck in "
          "this directory would not be refused.\n",
          name.c_str(), std::strerror(errno));
      return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const std::string pid = holder(fd);
      ::close(fd);
      throw Fatal("START: another run of the deck " + s.dargv2 +
                  " is running in this directory (process " + pid +
                  "); two runs would write the same files");
    }
    // the file may have been removed by a run that ended between our open and our lock
    if (!same_file(fd, name)) {
      ::close(fd);
      continue;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // without the number the lock still holds; only a refusal would name no process
    const bool noted = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) > 0;
    (void)noted;
    s.run.lock_fd = fd;
    s.run.lock_name = name;
    return;
  }
}

void unlock_deck(Sim& s) {
  if (s.run.lock_fd < 0) return;
  ::unlink(s.run.lock_name.c_str());  // removed while still held, so no other run holds it
  ::close(s.run.lock_fd);
  s.run.lock_fd = -1;
}

}  // namespace tesmo
