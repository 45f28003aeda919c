// The gas table file beside the deck (B.gas): the tables that a gas whose selectors ask for a
// table set collides by, either a set shipped in atdata/ by its name or tables named one by
// one. Read and checked against the deck at start-up, before anything runs; the ion tables are
// then brought to the centre-of-mass energy the collisions look them up by.
#include "input/gasset.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "base/check.h"
#include "base/fatal.h"
#include "base/hash.h"
#include "base/infile.h"
#include "base/textfile.h"
#include "driver/ardun.h"

namespace tesmo {

namespace {

// Used by check_set to turn the deck's gas mass from kg into the unit of a `mass` line: 6.63e-26
// kg comes out as about 39.9 u.
constexpr double atomic_mass_unit = 1.66053907e-27;  // [kg]

const char* const LINES_HELP =
    "a line starts with gas, mass, elastic, excitation, ionization, lxcat, ion_elastic or "
    "ion_backscatter";

// The trailing slash stays on the result so that a file name can be appended directly: "run/B.gas"
// gives "run/". A bare "B.gas" gives an empty string, which leaves the names in it relative to the
// working directory.
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A name starting with a slash is used as it stands; any other is looked up from the folder of the
// file that mentions it.
std::string beside(const std::string& folder, const std::string& name) {
  return name[0] == '/' ? name : folder + name;
}

float positive_number(const std::string& word, const std::string& where, const char* what) {
  float v = 0;
  if (!parse_float(word, v)) throw Fatal(where + ": " + what + " must be a number, not " + word);
  finite(v, where, what);
  positive(v, where, what);
  return v;
}

// One process line of a gas section or a shipped set. `seen` holds the words already used in
// the section, so that nothing is given twice and a whole LXCat set is not mixed with tables.
void process_line(TableSet& set, std::set<std::string>& seen, const std::vector<std::string>& w,
                  const std::string& where, const std::string& folder) {
  const std::string& key = w[0];
  // The count n includes the keyword itself, so `mass U` is 2 words and `excitation LOSS FILE` is
  // 3.
  auto form = [&](size_t n, const char* how) {
    if (w.size() != n) throw Fatal(where + ": write " + how);
  };
  // Refuses the line if either word was used earlier in the section, and names the one found, `a`
  // first. Giving the same word twice tests just that one.
  auto twice = [&](const char* a, const char* b) {
    if (seen.count(a) || seen.count(b))
      throw Fatal(where + ": `" + key + "` after `" + (seen.count(a) ? a : b) +
                  "`; a set takes each process once, and an LXCat set whole");
  };
  if (key == "mass") {
    form(2, "`mass U`, the atom's mass in atomic mass units");
    twice("mass", "mass");
    set.mass = positive_number(w[1], where, "mass");
  } else if (key == "elastic") {
    form(2, "`elastic FILE`");
    twice("elastic", "lxcat");
    set.elastic = read_table(beside(folder, w[1]));
  } else if (key == "excitation") {
    // Only an earlier lxcat line is tested, not an earlier excitation line, so excitation may be
    // repeated and each line adds one more channel.
    form(3, "`excitation LOSS FILE`, the energy lost in the channel in eV");
    twice("lxcat", "lxcat");
    // `loss` and `excitation` are parallel lists: entry c of one belongs to entry c of the other,
    // and check_set and print_set index both by c. Push to both or to neither.
    set.loss.push_back(positive_number(w[1], where, "excitation loss"));
    set.excitation.push_back(read_table(beside(folder, w[2])));
  } else if (key == "ionization") {
    form(3, "`ionization ENERGY FILE`, the ionization energy in eV");
    twice("ionization", "lxcat");
    set.ionEnergy = positive_number(w[1], where, "ionization energy");
    set.ionization = read_table(beside(folder, w[2]));
  } else if (key == "lxcat") {
    form(3, "`lxcat FILE TARGET`");
    // `twice` takes two words, but three kinds of line conflict with an LXCat set, so the second
    // word is picked from those already seen. If none was seen it falls to "excitation", which is
    // then absent too, and the line passes.
    twice("lxcat", seen.count("elastic")      ? "elastic"
                   : seen.count("ionization") ? "ionization"
                                              : "excitation");
    const std::string file = beside(folder, w[1]);
    lxcat_set(set, read_lxcat(file, w[2]), "START: the LXCat file " + file + ", target " + w[2]);
  } else if (key == "ion_elastic" || key == "ion_backscatter") {
    form(3, ("`" + key +
             " FRAME FILE`, FRAME cm (the table's energy is the centre-of-mass "
             "energy) or lab (the ion's energy on an atom at rest)")
                .c_str());
    // Only the same keyword conflicts, so a section may hold both ion tables, and may hold them
    // beside an LXCat set.
    twice(key.c_str(), key.c_str());
    if (w[1] != "cm" && w[1] != "lab")
      throw Fatal(where + ": the frame of an ion table is cm or lab, not " + w[1]);
    // The energies are stored as read and only the frame is noted here; table_frames scales them
    // later.
    const bool ela = key == "ion_elastic";
    (ela ? set.ionElastic : set.ionBackscatter) = read_table(beside(folder, w[2]));
    (ela ? set.ionElasticLab : set.ionBackscatterLab) = w[1] == "lab";
  } else {
    throw Fatal(where + ": unknown word " + key + "; " + LINES_HELP);
  }
  // Recorded only after the branch has run: were it done before, `twice` would find the line's own
  // keyword and refuse every first use.
  seen.insert(key);
}

std::vector<std::string> lines_of(const std::string& path, const std::string& what) {
  InFile in = open_input(path);
  if (!in)
    throw Fatal("START: " + what + " " + path + " cannot be opened: " + std::strerror(errno));
  return read_lines(in.get());
}

// A set shipped in the atomic-data directory: atdata/NAME/set.gas, process lines only.
TableSet shipped_set(const std::string& atdata, const std::string& name, const std::string& where) {
  // With no slash or dot allowed, the name can only stand for a directory directly under atdata in
  // the path built below.
  const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
  if (!plain)
    throw Fatal(where + ": a shipped set is named by letters, digits, _ and - only, not " + name);
  // No separator is added between the two, so `atdata` must already end in a slash.
  const std::string path = atdata + name + "/set.gas";
  // Opened once just to report a missing set at the gas line that asked for it; lines_of would
  // name only the path. The handle is closed before lines_of opens the file again.
  InFile probe = open_input(path);
  if (!probe)
    throw Fatal(where + ": the set " + name + " is not shipped (" + path +
                " cannot be opened: " + std::strerror(errno) + ")");
  probe.reset();
  TableSet set;
  std::set<std::string> seen;
  const std::vector<std::string> lines = lines_of(path, "the set file");
  for (size_t i = 0; i < lines.size(); i++) {
    const std::vector<std::string> w = words(lines[i]);
    if (w.empty()) continue;
    const std::string at = "START: the set file " + path + ", line " + std::to_string(i + 1);
    if (w[0] == "gas") throw Fatal(at + ": a set file describes one gas and has no gas line");
    // Table names in a set file are resolved from the set's own directory, not from that of the
    // gas table file.
    process_line(set, seen, w, at, folder_of(path));
  }
  return set;
}

}  // namespace

std::vector<TableSet> read_gas_file(const std::string& path, const std::string& atdata) {
  // Gas N uses slot N - 1, and sections may come in any order. A slot whose `origin` is still
  // empty at the end had no section, which read_table_sets relies on.
  std::vector<TableSet> sets(3);
  std::vector<std::set<std::string>> seen(3);
  const std::vector<std::string> lines = lines_of(path, "the gas table file");
  int cur = -1;         // gas of the section being read; -1 none yet
  std::string shipped;  // the set name when the section is a shipped set
  for (size_t i = 0; i < lines.size(); i++) {
    const std::vector<std::string> w = words(lines[i]);
    if (w.empty()) continue;
    const std::string where =
        "START: the gas table file " + path + ", line " + std::to_string(i + 1);
    if (w[0] == "gas") {
      if (w.size() < 2 || w.size() > 3)
        throw Fatal(where + ": write `gas N` (its tables follow) or `gas N SET` (a shipped set)");
      float n = 0;
      // The number is compared before the cast below, so 1.5 is refused instead of being cut to
      // gas 1.
      if (!parse_float(w[1], n) || !(n == 1 || n == 2 || n == 3))
        throw Fatal(where + ": the gas number is 1, 2 or 3, not " + w[1]);
      cur = static_cast<int>(n) - 1;
      if (!sets[cur].origin.empty())
        throw Fatal(where + ": a second section for gas " + w[1] + " (the first is " +
                    sets[cur].origin + ")");
      // Set anew on each gas line, so the ban on further table lines ends with the shipped
      // section.
      shipped = w.size() == 3 ? w[2] : "";
      if (!shipped.empty()) sets[cur] = shipped_set(atdata, shipped, where);
      // This must follow the assignment of the shipped set, which replaces the whole entry and
      // would wipe an origin stored earlier.
      sets[cur].origin = path + ", line " + std::to_string(i + 1);
      continue;
    }
    if (cur < 0) throw Fatal(where + ": the tables of a gas follow its `gas N` line");
    if (!shipped.empty())
      throw Fatal(where + ": gas " + std::to_string(cur + 1) + " takes the shipped set " + shipped +
                  " whole; write its tables one by one to change them");
    process_line(sets[cur], seen[cur], w, where, folder_of(path));
  }
  return sets;
}

}  // namespace tesmo

namespace tesmo {

namespace {

// With ecollisional at 0 the electron selectors ask for nothing, so a 5 left in the deck needs no
// table.
bool electron_sets(const Sim& s, int k) {
  return s.ecollisional != 0 && (s.Hyd[k] == 5 || s.Hydex[k] == 5 || s.Hydion[k] == 5);
}

// The first index of HH is the ion, the second the gas it hits, so this scans the ions that
// collide with gas k.
bool ion_sets(const Sim& s, int k) {
  for (int i = 0; i < s.Nnum; i++)
    if (s.HH[i][k] == 8) return true;
  return false;
}

// The threshold of a process must lie within its table: above the last energy the process
// would start where the table says nothing.
void within(const CrossData& d, float threshold, const std::string& where, const char* what) {
  // A threshold equal to the last energy passes: for a table ending at 100 eV, 100 is accepted and
  // 120 refused. The table must not be empty, since back() is read without a test.
  if (threshold > d.E.back()) {
    char msg[160];
    std::snprintf(msg, sizeof msg, ": the %s %g eV lies above the last energy of its table (%g eV)",
                  what, static_cast<double>(threshold), static_cast<double>(d.E.back()));
    throw Fatal(where + msg);
  }
}

// What the selectors of gas k ask for must be in its set, and the set must be for its atom.
void check_set(const Sim& s, int k, const TableSet& set) {
  const std::string where =
      "START: the table set of gas " + std::to_string(k + 1) + " (" + set.origin + ")";
  auto need = [&](bool has, const char* table, const char* sel, int code) {
    if (!has)
      throw Fatal(where + " holds no " + table + " table, which " + sel + " = " +
                  std::to_string(code) + " asks for");
  };
  if (electron_sets(s, k)) {
    if (s.Hyd[k] == 5) need(!set.elastic.E.empty(), "elastic", "Hyd", 5);
    if (s.Hydex[k] == 5) need(!set.excitation.empty(), "excitation", "Hydex", 5);
    if (s.Hydion[k] == 5) need(!set.ionization.E.empty(), "ionization", "Hydion", 5);
    if (s.Hydex[k] == 5)
      for (size_t c = 0; c < set.loss.size(); c++)
        within(set.excitation[c], set.loss[c], where, "excitation loss");
    // The ionization `need` above has to come first, because it refuses the empty table that
    // `within` cannot take.
    if (s.Hydion[k] == 5) within(set.ionization, set.ionEnergy, where, "ionization energy");
    if (set.massRatio > 0) {
      const double deck = static_cast<double>(s.m[s.ecolsp]) / static_cast<double>(s.mn[k]);
      // The deviation is relative, 5 % either way: a set ratio of 1.36e-5 against 1.40e-5 from the
      // deck differs by about 3 % and passes. A set whose ratio is not above zero skips the
      // comparison.
      if (std::fabs(deck / static_cast<double>(set.massRatio) - 1) > 0.05) {
        char msg[200];
        std::snprintf(msg, sizeof msg,
                      " is for an electron-to-atom mass ratio of %g, but the deck's electron and "
                      "gas masses give %g",
                      static_cast<double>(set.massRatio), deck);
        throw Fatal(where + msg);
      }
    }
  }
  // One of the two ion tables is enough; the other may stay empty.
  if (ion_sets(s, k))
    need(!set.ionElastic.E.empty() || !set.ionBackscatter.E.empty(), "ion", "HH", 8);
  if (set.mass > 0) {
    const double u = static_cast<double>(s.mn[k]) / atomic_mass_unit;
    if (std::fabs(u / static_cast<double>(set.mass) - 1) > 0.05) {
      char msg[200];
      std::snprintf(msg, sizeof msg, " is for atoms of %g u, but the gas line gives %g kg (%g u)",
                    static_cast<double>(set.mass), static_cast<double>(s.mn[k]), u);
      throw Fatal(where + msg);
    }
  }
}

void print_table(Hash64& h, const CrossData& d) {
  const size_t n = d.E.size();
  // The length goes in ahead of the values, so an empty table still leaves a mark and the border
  // between neighbouring tables is part of the print. S must be as long as E, as n counts both.
  h.update(&n, sizeof n);
  h.update(d.E.data(), n * sizeof(float));
  h.update(d.S.data(), n * sizeof(float));
}

// A continued run must collide by the same tables: every number of a set joins the deck's print.
void print_set(Hash64& h, const TableSet& t) {
  print_table(h, t.elastic);
  for (size_t c = 0; c < t.loss.size(); c++) {
    h.update(&t.loss[c], sizeof(float));
    print_table(h, t.excitation[c]);
  }
  h.update(&t.ionEnergy, sizeof(float));
  print_table(h, t.ionization);
  print_table(h, t.ionElastic);
  print_table(h, t.ionBackscatter);
  // The flags are taken as the file gave them, because read_table_sets runs this before
  // table_frames clears them. The same numbers declared as cm and as lab therefore enter the print
  // differently.
  const unsigned char frames[2] = {t.ionElasticLab, t.ionBackscatterLab};
  h.update(frames, sizeof frames);
}

}  // namespace

void read_table_sets(Sim& s) {
  s.tables.assign(s.Nnum, TableSet());
  bool any = false;
  for (int k = 0; k < s.Nnum; k++) {
    // This check lets table_frames look at HH[k][k] alone, and it is made even before the gas
    // table file is opened.
    for (int i = 0; i < s.Nnum; i++)
      if (s.HH[i][k] == 8 && i != k)
        throw Fatal("START: the ion of gas " + std::to_string(i + 1) + " collides with gas " +
                    std::to_string(k + 1) +
                    " by a table set (HH = 8), but a set describes only "
                    "a gas's own ion on its own atom");
    any = any || electron_sets(s, k) || ion_sets(s, k);
  }
  // A deck without such selectors needs no gas table file, and its print stays as it was.
  if (!any) return;
  const std::string path = s.dargv2 + ".gas";
  if (!open_input(path))
    throw Fatal(
        "START: a gas takes its cross sections from a table set (selector 5 or 8), but "
        "the gas table file " +
        path + " cannot be opened: " + std::strerror(errno));
  std::vector<TableSet> sets = read_gas_file(path, s.dargv3);
  for (int k = 0; k < s.Nnum; k++) {
    // A section for a gas that uses no table set is still parsed with the file, but it is neither
    // checked against the deck, kept nor printed.
    if (!electron_sets(s, k) && !ion_sets(s, k)) continue;
    if (sets[k].origin.empty())
      throw Fatal("START: gas " + std::to_string(k + 1) + " takes cross sections from a table " +
                  "set, but the gas table file " + path + " has no section `gas " +
                  std::to_string(k + 1) + "`");
    check_set(s, k, sets[k]);
    // The set is moved out, so check_set has to run before this and print_set has to read the copy
    // in `s.tables`.
    s.tables[k] = std::move(sets[k]);
    print_set(s.deckPrint, s.tables[k]);
  }
}

void table_frames(Sim& s) {
  for (int k = 0; k < static_cast<int>(s.tables.size()); k++) {
    if (s.HH[k][k] != 8) continue;  // the set's ion tables serve only that selector
    TableSet& t = s.tables[k];
    // The nimiu entries must be filled before this call. With a share of 0.5, a lab energy of 10
    // eV becomes 5 eV; the cross sections are left alone.
    const float share = s.nimiu[k][k];
    auto to_cm = [share](CrossData& d, bool& lab) {
      // Clearing the flag after scaling keeps a second call from applying the share twice; tables
      // already in the cm frame pass through unchanged.
      if (!lab) return;
      for (float& E : d.E) E *= share;
      lab = false;
    };
    to_cm(t.ionElastic, t.ionElasticLab);
    to_cm(t.ionBackscatter, t.ionBackscatterLab);
  }
}

}  // namespace tesmo
