// How the program ends early: a fatal condition carries the exact text to print; a help text
// carries only its exit status, since it has already been printed.
#pragma once

#include <stdexcept>
#include <string>

namespace tesmo {

// A fatal condition: main prints the message as a line on standard output and exits with 1.
// A few messages end without a line break (`newline` false).
struct Fatal : std::runtime_error {
  explicit Fatal(const std::string& message, bool newline = true)
      : std::runtime_error(message), newline(newline) {}
  bool newline;
};

// A deliberate end after output that is already written (help texts).
struct Exit {
  int status;
};

}  // namespace tesmo
