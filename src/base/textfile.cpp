// Lines, words and numbers of line-oriented text input files.
#include "base/textfile.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace tesmo {

std::vector<std::string> read_lines(std::FILE* f) {
  std::vector<std::string> lines;
  std::string line;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    for (size_t i = 0; i < n; i++) {
      // A line may span several blocks, since its text is kept between reads. Carriage returns are
      // dropped wherever they stand, not only before a line feed.
      if (buf[i] == '\n') {
        lines.push_back(line);
        line.clear();
      } else if (buf[i] != '\r') {
        line += buf[i];
      }
    }
  // Keeps a last line that has no line feed; a file ending in one gains no extra empty line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> w;
  std::string cur;
  for (const char c : line) {
    // Ends a word even in its middle: "1.5#x" still yields "1.5", stored after the loop.
    if (c == '#') break;
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!cur.empty()) w.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) w.push_back(cur);
  return w;
}

bool parse_float(const std::string& word, float& v) {
  // An empty word would otherwise pass the last test, as strtof stops where it began.
  if (word.empty() || word.find('\0') != std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  v = std::strtof(word.c_str(), &end);
  return end == word.c_str() + word.size();
}

}  // namespace tesmo
