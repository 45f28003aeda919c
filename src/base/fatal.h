// How the program ends early: a fatal condition carries the exact text to print; a help text
// carries only its exit status, since it has already been printed.
#pragma once

#include <new>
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

// Runs body; the standard library's failures to provide storage become fatal conditions, so
// that every abnormal end prints one message and exits with status 1.
template <class F>
decltype(auto) storage_failures_are_fatal(F&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    throw Fatal("START: not enough memory for the arrays of this run");
  } catch (const std::length_error&) {
    throw Fatal("START: an array of this run would be larger than the largest possible size");
  }
}

// A deliberate end after output that is already written (help texts).
struct Exit {
  int status;
};

}  // namespace tesmo
