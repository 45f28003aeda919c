// The deck reading rule shared by the general deck and the species blocks: a group of numbers
// is read field after field; any word standing before it is skipped.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>

#include "base/hash.h"

namespace tesmo {

// One field of a group: its name (for the messages) and where the value goes. Integers are
// read as "%ld" and must fit an int, reals as "%e", a character as " %c".
struct Field {
  enum Kind { Int, Real, Char };
  const char* name;
  Kind kind;
  void* target;
  Field(const char* n, int& v) : name(n), kind(Int), target(&v) {}
  Field(const char* n, float& v) : name(n), kind(Real), target(&v) {}
  Field(const char* n, char& v) : name(n), kind(Char), target(&v) {}
};

// Reads one group from the deck `f`. The group is complete once its first `need` fields are
// converted (the rest are optional); until then one word is discarded and the whole group is
// read again from its first field. The end of the file before the group is complete is fatal,
// and so is a real that is not finite or an integer outside the int range; the messages name
// the deck, the group (`what`) and the field. Every value read goes into `print`, when given,
// with its name, except the run length `last_step` and the display switch `dwindow`: the
// deck's print tells whether a dump's companion state was made by a run of the same deck.
void read_group(std::FILE* f, const std::string& deck, const std::string& what, int need,
                std::initializer_list<Field> fields, Hash64* print = nullptr);

// Whether the rest of the deck, read by the same rule, still holds a complete group of these
// fields (values are read into the fields' targets). Used to find blocks beyond the last one.
bool group_follows(std::FILE* f, std::initializer_list<Field> fields);

// "what (name name ...)": the group with the names of its fields, for messages.
std::string group_label(const std::string& what, std::initializer_list<Field> fields);

}  // namespace tesmo
