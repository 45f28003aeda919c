// The deck reading rule: labels, units and comments before a group are skipped one word at a
// time; the numbers of a group must follow one another with only white space between them.
#include "input/deck.h"

#include <cstdarg>

#include "driver/fatal.h"

namespace tesmo {

void read_group(std::FILE* f, const std::string& deck, const char* what, int need,
                const char* fmt, ...) {
  for (;;) {
    std::va_list ap;
    va_start(ap, fmt);
    int got = std::vfscanf(f, fmt, ap);
    va_end(ap);
    if (got >= need) return;
    // "%*s" discards a word of any length; it fails only at the end of the file.
    if (std::fscanf(f, "%*s") == EOF || std::feof(f))
      throw Fatal("START: input deck " + deck + " ended while reading " + what);
  }
}

}  // namespace tesmo
