// The one checking place for outside numbers: finiteness, integer ranges, positivity.
#include "base/check.h"

#include <cmath>
#include <cstdio>

#include "base/fatal.h"

namespace tesmo {

namespace {

[[noreturn]] void refuse(const std::string& where, const std::string& field, const char* what) {
  throw Fatal(where + ": " + field + " " + what);
}

// The value arrives as text, so a real number is reported as it was read: 11.2 against 0 to 10
// gives "= 11.2 is outside 0 to 10", not a truncated 11.
[[noreturn]] void outside(const std::string& where, const std::string& field,
                          const std::string& shown, long lo, long hi) {
  std::string what =
      "= " + shown + " is outside " + std::to_string(lo) + " to " + std::to_string(hi);
  refuse(where, field, what.c_str());
}

std::string number(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

}  // namespace

float finite(float v, const std::string& where, const std::string& field) {
  if (!std::isfinite(v)) refuse(where, field, "is not a finite number");
  return v;
}

double finite(double v, const std::string& where, const std::string& field) {
  if (!std::isfinite(v)) refuse(where, field, "is not a finite number");
  return v;
}

int in_range(long v, long lo, long hi, const std::string& where, const std::string& field) {
  // Tested while still a long, so the narrowing below keeps the value as long as the caller's
  // bounds fit an int.
  if (v < lo || v > hi) outside(where, field, std::to_string(v), lo, hi);
  return static_cast<int>(v);
}

int to_int(double v, long lo, long hi, const std::string& where, const std::string& field) {
  // A NaN or an infinity would fail the range test too; refusing it here gives the message that
  // names the real cause. For 0 to 10, 10.9 then passes as 10 and -0.9 as 0, while 11 and -1 are
  // refused.
  finite(v, where, field);
  // compared before the truncation, so that the conversion itself can never overflow
  if (!(v > static_cast<double>(lo) - 1.0 && v < static_cast<double>(hi) + 1.0))
    outside(where, field, number(v), lo, hi);
  return static_cast<int>(v);
}

bool continues_as_real(std::FILE* f) {
  const int c = std::fgetc(f);
  // The character goes back for the next read; at the end of the file there is none to return.
  if (c != EOF) std::ungetc(c, f);
  return c == '.' || c == 'e' || c == 'E';
}

bool read_whole(std::FILE* f, long& v) {
  // For "12.5" v already holds 12 when false is returned, so v counts only after true.
  return std::fscanf(f, " %ld", &v) == 1 && !continues_as_real(f);
}

void positive(double v, const std::string& where, const std::string& field) {
  finite(v, where, field);
  if (!(v > 0)) {
    std::string what = "= " + number(v) + " must be positive";
    refuse(where, field, what.c_str());
  }
}

}  // namespace tesmo
