// The one checking place for numbers that come from outside (the deck, the profile, potential
// and time-table files, dumps): non-finite values are refused, every conversion of an outside
// value to an integer is range-checked, and values that are divided by or allocated with must
// be positive. Every refusal names where the number came from and which field it is.
#pragma once

#include <cstdio>
#include <string>

namespace tesmo {

// `where` names the source of the number, e.g. "START: input deck run.inp, group 1 (...)" or
// "The potential file run.inp.pot, number 3"; `field` names the quantity.

// v itself, or a refusal when it is a NaN or an infinity.
float finite(float v, const std::string& where, const std::string& field);
double finite(double v, const std::string& where, const std::string& field);

// v truncated toward zero, or a refusal when v is not finite or the result would fall outside
// lo..hi.
int to_int(double v, long lo, long hi, const std::string& where, const std::string& field);

// An integer read as a long, refused outside lo..hi.
int in_range(long v, long lo, long hi, const std::string& where, const std::string& field);

// After an integer was read from f: whether the number goes on as a real (a point or an
// exponent follows at once), so that it is not a whole number. Nothing is consumed.
bool continues_as_real(std::FILE* f);

// Reads an integer count from f (after white space); false when none stands there or it is
// written as a real.
bool read_whole(std::FILE* f, long& v);

// A refusal unless v > 0 (and finite).
void positive(double v, const std::string& where, const std::string& field);

}  // namespace tesmo
