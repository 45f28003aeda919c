// The deck reading rule: labels, units and comments before a group are skipped one word at a
// time; the numbers of a group must follow one another with only white space between them.
#include "input/deck.h"

#include <climits>
#include <vector>

#include "driver/fatal.h"
#include "input/check.h"

namespace tesmo {

namespace {

// Converts one field; the first field of a group skips no white space of its own except what
// the conversion itself skips, exactly as one format "%d %e ..." would read the group.
bool convert(std::FILE* f, const Field& fd, bool first, long& whole) {
  switch (fd.kind) {
    case Field::Int:
      return std::fscanf(f, first ? "%ld" : " %ld", &whole) == 1;
    case Field::Real:
      return std::fscanf(f, first ? "%e" : " %e", static_cast<float*>(fd.target)) == 1;
    case Field::Char:
      return std::fscanf(f, " %c", static_cast<char*>(fd.target)) == 1;
  }
  return false;
}

// Reads the fields in order; returns how many were converted before the first failure.
int read_fields(std::FILE* f, std::initializer_list<Field> fields, long* whole) {
  int got = 0;
  for (const Field& fd : fields) {
    if (!convert(f, fd, got == 0, whole[got])) break;
    got++;
  }
  return got;
}

}  // namespace

std::string group_label(const std::string& what, std::initializer_list<Field> fields) {
  std::string names;
  for (const Field& fd : fields) names += (names.empty() ? "" : " ") + std::string(fd.name);
  return what + " (" + names + ")";
}

void read_group(std::FILE* f, const std::string& deck, const std::string& what, int need,
                std::initializer_list<Field> fields) {
  std::vector<long> whole(fields.size(), 0);  // integers as read, before their range check
  int got;
  for (;;) {
    got = read_fields(f, fields, whole.data());
    if (got >= need) break;
    // "%*s" discards a word of any length; it fails only at the end of the file.
    if (std::fscanf(f, "%*s") == EOF || std::feof(f))
      throw Fatal("START: input deck " + deck + " ended while reading " +
                  group_label(what, fields));
  }
  const std::string where = "START: input deck " + deck + ", " + what;
  int k = 0;
  for (const Field& fd : fields) {
    if (k == got) break;
    if (fd.kind == Field::Int)
      *static_cast<int*>(fd.target) = in_range(whole[k], INT_MIN, INT_MAX, where, fd.name);
    else if (fd.kind == Field::Real)
      finite(*static_cast<float*>(fd.target), where, fd.name);
    k++;
  }
}

}  // namespace tesmo
