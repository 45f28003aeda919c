// Output files that are replaced, not appended to: written under a temporary name beside the
// target and renamed over it only when complete, so a full disk, a file-size limit or an
// interrupted run never leaves a truncated file in place of a complete earlier one.
#pragma once

#include <cstdio>
#include <string>

namespace tesmo {

class AtomicFile {
 public:
  // `stem` is the deck name as typed: it names the temporary file, so that the next run of the
  // same deck can remove what an interrupted run left behind.
  AtomicFile(const std::string& name, const std::string& stem);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  std::FILE* stream() const { return f_; }  // null when the temporary file cannot be made

  // Flushes the data to the disk, renames the file over its target and syncs the directory;
  // false (and the target untouched) if any write failed.
  bool commit();

 private:
  std::string name_, tmp_;
  std::FILE* f_ = nullptr;
};

// The prefix of every temporary file of the deck `stem`, in the deck's directory. It is short
// whatever the deck name, so a temporary name never exceeds what the file system allows.
std::string temporary_prefix(const std::string& stem);

// Removes the temporary files an interrupted run of the deck left behind (call it only while
// this run holds the deck's lock).
void remove_temporaries(const std::string& stem);

}  // namespace tesmo
