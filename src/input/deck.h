// The deck reading rule shared by the general deck and the species blocks: a group of numbers
// is read with one formatted read; any word standing before it is skipped.
#pragma once

#include <cstdio>
#include <string>

namespace tesmo {

// Reads one group from the deck `f` with the scanf format `fmt` into the pointers that follow.
// The group is complete once `need` fields are converted; until then one word is discarded and
// the whole group is read again from its first field. The end of the file before the group is
// complete is fatal; the message names the deck and the group (`what`).
void read_group(std::FILE* f, const std::string& deck, const char* what, int need,
                const char* fmt, ...);

}  // namespace tesmo
