// Cross sections of a gas taken from tables instead of the built-in selectors: the tables as
// read, the set of one gas (its electron processes and its ion on its own atom), and the
// readers of the two table formats (plain energy and cross-section columns, and LXCat text).
#pragma once

#include <string>
#include <vector>

namespace tesmo {

// One cross-section table as read: energies [eV], strictly increasing, and cross sections [m^2].
struct CrossData {
  std::vector<float> E, S;
};

// The table sets of one gas, for the selectors 5 (electron processes) and 8 (its ion on it).
// An empty table is a process the set does not hold.
struct TableSet {
  std::string origin;                 // where the set was named, for messages [text]
  float mass = 0;                     // atom mass the set is for, 0 = not stated [u]
  float massRatio = 0;                // electron over atom mass from an LXCat file, 0 = none [1]
  CrossData elastic;                  // electron elastic, scattered isotropically [eV, m^2]
  std::vector<float> loss;            // [channels] energy lost in each excitation channel [eV]
  std::vector<CrossData> excitation;  // [channels] their cross sections [eV, m^2]
  float ionEnergy = 0;                // ionization energy [eV]
  CrossData ionization;               // electron-impact ionization [eV, m^2]
  CrossData ionElastic;               // the gas's ion on its atom, isotropic in the centre-of-
                                      // mass frame [eV, m^2]
  CrossData ionBackscatter;           // the same pair, backscatter in that frame [eV, m^2]
  bool ionElasticLab = false;         // ionElastic's energy is the ion's on an atom at rest [flag]
  bool ionBackscatterLab = false;     // the same for ionBackscatter [flag]
};

// A table file: either two numbers a line (energy, cross section) or the counted form (the index
// of the last row, then the rows). Lines that are empty or start with # are passed over. Refused:
// a missing, empty or truncated file, text where a number stands, a number that is not finite,
// a negative energy or cross section, energies that do not increase.
CrossData read_table(const std::string& path);

// One row of a table from its words, appended after every check of its two numbers (finite,
// not negative, energies increasing); `row` names it in the refusal ("a row").
void add_row(CrossData& d, const std::vector<std::string>& w, const std::string& where,
             const char* row);

// The blocks of one target in an LXCat text file, in file order.
struct LxBlock {
  std::string kind;  // ELASTIC, EFFECTIVE, EXCITATION, IONIZATION or ATTACHMENT [text]
  float param = 0;   // mass ratio (elastic, effective) or threshold (excitation, ionization)
  CrossData table;   // [eV, m^2]
  int line = 0;      // line of its keyword [line]
};
std::vector<LxBlock> read_lxcat(const std::string& path, const std::string& target);

// The electron processes of a set from the LXCat blocks of one target: an ELASTIC block, or an
// EFFECTIVE one less every inelastic process; each EXCITATION a channel with its threshold as
// loss; the one IONIZATION. `where` names the file and target for refusals.
void lxcat_set(TableSet& set, const std::vector<LxBlock>& blocks, const std::string& where);

// The cross section of a table at E: constant below the first and above the last energy, linear
// in between (the rule the program's grids are filled by).
float table_value(const CrossData& d, float E);

}  // namespace tesmo
