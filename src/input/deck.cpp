// The deck reading rule: labels, units and comments before a group are skipped one word at a
// time; the numbers of a group must follow one another with only white space between them.
#include "input/deck.h"

#include <climits>
#include <cstring>
#include <vector>

#include "base/check.h"
#include "base/fatal.h"

namespace tesmo {

namespace {

// An integer field as read, before its checks.
struct Whole {
  long value = 0;
  bool fraction = false;  // it went on as a real ("0.0", "2.5", "1e3")
};

// Converts one field; the first field of a group skips no white space of its own except what
// the conversion itself skips, exactly as one format "%d %e ..." would read the group.
bool convert(std::FILE* f, const Field& fd, bool first, Whole& whole) {
  switch (fd.kind) {
    case Field::Int:
      if (std::fscanf(f, first ? "%ld" : " %ld", &whole.value) != 1) return false;
      whole.fraction = continues_as_real(f);
      return true;
    case Field::Real:
      return std::fscanf(f, first ? "%e" : " %e", static_cast<float*>(fd.target)) == 1;
    case Field::Char:
      return std::fscanf(f, " %c", static_cast<char*>(fd.target)) == 1;
  }
  return false;
}

// Reads the fields in order; returns how many were converted before the first failure.
int read_fields(std::FILE* f, std::initializer_list<Field> fields, std::vector<Whole>& whole) {
  int got = 0;
  for (const Field& fd : fields) {
    whole[got] = Whole{};
    if (!convert(f, fd, got == 0, whole[got])) break;
    got++;
  }
  return got;
}

// A value of the deck in its print: the field's name, then its bytes as stored. How the run
// is driven stays out (the run length, the live display), so that a run continued from its
// dump may be given another length, or be continued in batch from a dump the display saved.
void add_to_print(Hash64& print, const Field& fd) {
  if (std::strcmp(fd.name, "last_step") == 0 || std::strcmp(fd.name, "dwindow") == 0) return;
  print.update(fd.name, std::strlen(fd.name) + 1);
  const size_t size = fd.kind == Field::Int    ? sizeof(int)
                      : fd.kind == Field::Real ? sizeof(float)
                                               : 1;
  print.update(fd.target, size);
}

}  // namespace

bool group_follows(std::FILE* f, std::initializer_list<Field> fields) {
  std::vector<Whole> whole(fields.size());
  for (;;) {
    if (read_fields(f, fields, whole) == static_cast<int>(fields.size())) return true;
    if (std::fscanf(f, "%*s") == EOF || std::feof(f)) return false;
  }
}

std::string group_label(const std::string& what, std::initializer_list<Field> fields) {
  std::string names;
  for (const Field& fd : fields) names += (names.empty() ? "" : " ") + std::string(fd.name);
  return what + " (" + names + ")";
}

void read_group(std::FILE* f, const std::string& deck, const std::string& what, int need,
                std::initializer_list<Field> fields, Hash64* print) {
  std::vector<Whole> whole(fields.size());  // integers as read, before their checks
  int got;
  for (;;) {
    got = read_fields(f, fields, whole);
    if (got >= need) break;
    // "%*s" discards a word of any length; it fails only at the end of the file.
    if (std::fscanf(f, "%*s") == EOF || std::feof(f))
      throw Fatal("START: input deck " + deck + " ended while reading " +
                  group_label(what, fields));
  }
  // An integer written as a real is refused only once its group is complete: a comment such
  // as "0.05 m apart" before a group is skipped word by word as before.
  const std::string where = "START: input deck " + deck + ", " + what;
  int k = 0;
  for (const Field& fd : fields) {
    if (k == got) break;
    if (fd.kind == Field::Int) {
      if (whole[k].fraction) throw Fatal(where + ": " + fd.name + " must be a whole number");
      *static_cast<int*>(fd.target) = in_range(whole[k].value, INT_MIN, INT_MAX, where, fd.name);
    } else if (fd.kind == Field::Real) {
      finite(*static_cast<float*>(fd.target), where, fd.name);
    }
    if (print) add_to_print(*print, fd);
    k++;
  }
}

}  // namespace tesmo
