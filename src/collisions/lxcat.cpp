// Electron cross sections from LXCat text files: the blocks of one target are taken from a file
// that holds many (each block a keyword, the target, its mass ratio or threshold, comment lines
// and a table between two lines of dashes), and turned into the electron processes of a set.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/check.h"
#include "base/fatal.h"
#include "base/infile.h"
#include "base/textfile.h"
#include "collisions/tableset.h"

namespace tesmo {

namespace {

const char* const KINDS[] = {"ELASTIC", "EFFECTIVE", "EXCITATION", "IONIZATION", "ATTACHMENT"};

bool is_kind(const std::vector<std::string>& w) {
  if (w.size() != 1) return false;
  return std::find(std::begin(KINDS), std::end(KINDS), w[0]) != std::end(KINDS);
}

// A table starts and ends with a line of at least five dashes.
bool is_dashes(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos) return false;
  size_t n = 0;
  while (i + n < line.size() && line[i + n] == '-') n++;
  return n >= 5;
}

// The target named on a block's second line: "Ar", "Ar -> Ar*", "Ar <-> Ar*(11.5eV)".
std::string target_of(const std::string& line) {
  std::vector<std::string> w = words(line);
  if (w.empty()) return "";
  std::string t = w[0];
  const size_t arrow = t.find("->");
  if (arrow != std::string::npos)
    t = t.substr(0, arrow > 0 && t[arrow - 1] == '<' ? arrow - 1 : arrow);
  return t;
}

struct Reader {
  const std::vector<std::string>& lines;
  const std::string& file;
  size_t i = 0;

  std::string where(size_t line) const { return file + ", line " + std::to_string(line + 1); }

  // One block from its keyword line on; i is left after the closing line of dashes.
  LxBlock block(const std::string& kind) {
    LxBlock b;
    b.kind = kind;
    b.line = static_cast<int>(i) + 1;
    const std::string head = where(i);
    if (++i >= lines.size()) throw Fatal(head + ": the " + kind + " block ends after its keyword");
    i++;  // the target line, read by the caller
    if (kind != "ATTACHMENT") {
      const std::vector<std::string> w =
          i < lines.size() ? words(lines[i]) : std::vector<std::string>();
      if (w.empty() || !parse_float(w[0], b.param))
        throw Fatal(where(std::min(i, lines.size() - 1)) + ": the " + kind +
                    " block must give its " +
                    (kind == "ELASTIC" || kind == "EFFECTIVE" ? "mass ratio" : "threshold") +
                    " on its third line");
      finite(b.param, where(i),
             kind == "ELASTIC" || kind == "EFFECTIVE" ? "mass ratio" : "threshold");
      i++;
    }
    while (i < lines.size() && !is_dashes(lines[i])) i++;  // comment lines
    if (i >= lines.size()) throw Fatal(head + ": the " + kind + " block ends before its table");
    for (i++; i < lines.size() && !is_dashes(lines[i]); i++) {
      add_row(b.table, words(lines[i]), where(i), "a row of a table");
    }
    if (i >= lines.size())
      throw Fatal(head + ": the table of the " + kind +
                  " block is cut short (no closing line of "
                  "dashes)");
    if (b.table.E.empty()) throw Fatal(head + ": the table of the " + kind + " block is empty");
    i++;
    return b;
  }
};

}  // namespace

std::vector<LxBlock> read_lxcat(const std::string& path, const std::string& target) {
  const std::string file = "START: the LXCat file " + path;
  InFile in = open_input(path);
  if (!in) throw Fatal(file + " cannot be opened: " + std::strerror(errno));
  const std::vector<std::string> lines = read_lines(in.get());
  Reader r{lines, file};
  std::vector<LxBlock> found;
  while (r.i < lines.size()) {
    const std::vector<std::string> w = words(lines[r.i]);
    if (!is_kind(w)) {
      r.i++;
      continue;
    }
    const std::string t = r.i + 1 < lines.size() ? target_of(lines[r.i + 1]) : "";
    LxBlock b = r.block(w[0]);
    if (t == target) found.push_back(std::move(b));
  }
  if (found.empty()) throw Fatal(file + " holds no block of the target " + target);
  return found;
}

void lxcat_set(TableSet& set, const std::vector<LxBlock>& blocks, const std::string& where) {
  const LxBlock* elastic = nullptr;
  const LxBlock* effective = nullptr;
  const LxBlock* ionization = nullptr;
  auto once = [&where](const LxBlock*& slot, const LxBlock& b) {
    if (slot)
      throw Fatal(where + " holds two " + b.kind + " blocks (lines " + std::to_string(slot->line) +
                  " and " + std::to_string(b.line) + "); a set takes one");
    slot = &b;
  };
  for (const LxBlock& b : blocks) {
    if (b.kind == "ELASTIC") once(elastic, b);
    if (b.kind == "EFFECTIVE") once(effective, b);
    if (b.kind == "IONIZATION") once(ionization, b);
    if (b.kind == "ATTACHMENT")
      throw Fatal(where + " holds an ATTACHMENT block (line " + std::to_string(b.line) +
                  "): electron attachment is not a process of this program");
    if (b.kind == "EXCITATION") {
      set.loss.push_back(b.param);
      set.excitation.push_back(b.table);
    }
  }
  if (ionization) {
    set.ionEnergy = ionization->param;
    set.ionization = ionization->table;
  }
  const LxBlock* mt = elastic ? elastic : effective;
  if (!mt) return;
  set.massRatio = mt->param;
  if (elastic) {
    set.elastic = elastic->table;
    return;
  }
  // The effective (total momentum transfer) cross section less every inelastic process is the
  // elastic one, on the energies of all of them up to the effective table's last; where the data
  // leave less than nothing the elastic cross section is 0.
  std::vector<float> grid = effective->table.E;
  const float last = grid.back();
  for (const LxBlock& b : blocks)
    if (b.kind == "EXCITATION" || b.kind == "IONIZATION")
      for (float E : b.table.E)
        if (E <= last) grid.push_back(E);
  std::sort(grid.begin(), grid.end());
  grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
  for (float E : grid) {
    double S = static_cast<double>(table_value(effective->table, E));
    for (const LxBlock& b : blocks)
      if (b.kind == "EXCITATION" || b.kind == "IONIZATION")
        S -= static_cast<double>(table_value(b.table, E));
    set.elastic.E.push_back(E);
    set.elastic.S.push_back(S > 0 ? static_cast<float>(S) : 0.0f);
  }
}

}  // namespace tesmo
