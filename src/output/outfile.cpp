// Replacing an output file safely: temporary file, flush to disk, rename, directory sync.
#include "output/outfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace tesmo {

namespace {

// The directory part of a path ("." for a bare name), with its slash.
std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string base_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// FNV-1a, 64 bits: a fixed hash, so that every build names the temporaries of a deck alike.
std::uint64_t fnv1a(const std::string& text) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

const char kTag[] = ".tesmo1-";
constexpr size_t kRandomPart = 6;  // the XXXXXX of mkstemp

void sync_directory(const std::string& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string temporary_prefix(const std::string& stem) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a(base_of(stem))));
  return directory_of(stem) + kTag + hex + "-";
}

AtomicFile::AtomicFile(const std::string& name, const std::string& stem)
    : name_(name), tmp_(directory_of(name) + base_of(temporary_prefix(stem)) + "XXXXXX") {
  const int fd = mkstemp(tmp_.data());
  if (fd < 0) return;
  const mode_t mask = umask(0);  // the new file gets the permissions of an ordinary one
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  f_ = fdopen(fd, "w");
  if (!f_) {
    close(fd);
    unlink(tmp_.c_str());
  }
}

AtomicFile::~AtomicFile() {
  if (f_) {
    std::fclose(f_);
    unlink(tmp_.c_str());
  }
}

bool AtomicFile::commit() {
  bool ok = std::fflush(f_) == 0 && !std::ferror(f_) && fsync(fileno(f_)) == 0;
  ok = std::fclose(f_) == 0 && ok;
  f_ = nullptr;
  if (ok) ok = std::rename(tmp_.c_str(), name_.c_str()) == 0;
  if (!ok) {
    unlink(tmp_.c_str());
    return false;
  }
  sync_directory(directory_of(name_));
  return true;
}

void remove_temporaries(const std::string& stem) {
  const std::string dir = directory_of(stem);
  const std::string prefix = base_of(temporary_prefix(stem));
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n.size() == prefix.size() + kRandomPart && n.compare(0, prefix.size(), prefix) == 0)
      ::unlink((dir + n).c_str());
  }
  ::closedir(d);
}

}  // namespace tesmo
