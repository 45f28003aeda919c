// Cross-section tables of the table sets: plain files of energy and cross-section columns (the
// form most published sets come in) or the counted form of the shipped tables, checked row by
// row; and the value of a table between its rows.
#include <cerrno>
#include <cstring>

#include "base/check.h"
#include "base/fatal.h"
#include "base/infile.h"
#include "base/textfile.h"
#include "collisions/tableset.h"

namespace tesmo {

void add_row(CrossData& d, const std::vector<std::string>& w, const std::string& where,
             const char* row) {
  float E = 0, S = 0;
  if (w.size() != 2 || !parse_float(w[0], E) || !parse_float(w[1], S))
    throw Fatal(where + ": " + row +
                " must hold two numbers, the energy [eV] and the cross section [m^2]");
  finite(E, where, "energy");
  finite(S, where, "cross section");
  if (E < 0) throw Fatal(where + ": the energy is negative");
  if (S < 0) throw Fatal(where + ": the cross section is negative");
  if (!d.E.empty() && !(E > d.E.back()))
    throw Fatal(where + ": the energies must increase from row to row");
  d.E.push_back(E);
  d.S.push_back(S);
}

CrossData read_table(const std::string& path) {
  const std::string file = "START: the cross-section table " + path;
  InFile in = open_input(path);
  if (!in) throw Fatal(file + " cannot be opened: " + std::strerror(errno));
  const std::vector<std::string> lines = read_lines(in.get());
  CrossData d;
  long announced = -1;  // rows the counted form announces; -1 in the two-column form
  for (size_t i = 0; i < lines.size(); i++) {
    const std::vector<std::string> w = words(lines[i]);
    if (w.empty()) continue;
    const std::string where = file + ", line " + std::to_string(i + 1);
    if (d.E.empty() && announced < 0 && w.size() == 1) {  // the counted form: last row index
      float J = 0;
      if (!parse_float(w[0], J))
        throw Fatal(where +
                    ": a row must hold two numbers, the energy "
                    "[eV] and the cross section [m^2]");
      announced = to_int(J, 0, 100000000, where, "last row index") + 1L;
      if (static_cast<float>(announced - 1) != J)
        throw Fatal(where + ": the last row index must be a whole number");
      continue;
    }
    if (announced >= 0 && static_cast<long>(d.E.size()) == announced)
      throw Fatal(where + ": the table holds more rows than the " + std::to_string(announced) +
                  " it announces");
    add_row(d, w, where, "a row");
  }
  if (d.E.empty()) throw Fatal(file + " holds no rows");
  if (announced >= 0 && static_cast<long>(d.E.size()) < announced)
    throw Fatal(file + " ends after " + std::to_string(d.E.size()) + " of the " +
                std::to_string(announced) + " rows it announces");
  return d;
}

float table_value(const CrossData& d, float E) {
  const std::vector<float>& Em = d.E;
  const std::vector<float>& Sm = d.S;
  const size_t J = Em.size() - 1;
  if (E <= Em[0]) return Sm[0];
  if (E > Em[J]) return Sm[J];
  size_t lo = 0, hi = J;  // Em[lo] < E <= Em[hi]
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    if (Em[mid] < E)
      lo = mid;
    else
      hi = mid;
  }
  return (Sm[lo] * (Em[hi] - E) + Sm[hi] * (E - Em[lo])) / (Em[hi] - Em[lo]);
}

}  // namespace tesmo
