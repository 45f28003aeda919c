// Line-oriented text input files (the gas table file, cross-section tables): the lines of a
// file, the words of a line, and a number that must be a whole word.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tesmo {

// Every line of f, without its line end. A NUL byte ends nothing: it stays in the line, where
// it makes a word that is no number.
std::vector<std::string> read_lines(std::FILE* f);

// The words of a line, split at white space; a # starts a comment that runs to the line's end.
std::vector<std::string> words(const std::string& line);

// The word as a number: false unless the whole word spells one (a value beyond single precision
// reads as an infinity, for the checking place to refuse).
bool parse_float(const std::string& word, float& v);

}  // namespace tesmo
