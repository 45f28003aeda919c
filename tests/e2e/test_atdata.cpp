// Every collision data set the deck can select, run by the real binary against the atomic-data
// tables shipped beside it: hot electrons and ions in a dense gas collide, and the history
// table of the data file shows the ionizations (growing particle counts), the excitations
// (the counts left and right of the centre), the ion collisions (the ions cooled to the gas)
// and the elastic electron collisions (a cold beam spread out).
#include <filesystem>
#include <sstream>

#include "cli_fixture.h"

namespace tesmo::testing {
namespace {

struct DataSet {
  const char* name;
  int electron_sel;     // Hyd, Hydex and Hydion of the gas
  int efi;              // multi-step ionization
  int hh;               // ion-neutral selector
  double m_ion, m_gas;  // kg
};

const double H = 1.6735e-27, D = 3.3445e-27, T = 5.0082e-27, O2 = 5.3134e-26;

// A periodic, field-free system of 10 cells: 100 electrons and 1000 ions at 50 eV in a gas of
// 2e21 m^-3 at 0.03 eV, 200 steps of 1 ns, with the wall-value histories (Ef_flag).
std::string collision_deck(const DataSet& c) {
  const auto num = [](double v) {
    std::ostringstream s;
    s << v;
    return s.str();
  };
  const std::string sel = std::to_string(c.electron_sel) + " 0.0 0.0 0.0 0.0";
  const std::map<int, std::string> g = {
      {1, "2 10 1e6 1e-9 0.01 1e-4 1.0 0.0 0.0"},
      {2, "0.0 0.0 16 0 100000 0.0 3"},
      {6, "0 0.0 0.0"},
      {7, "0 0 0 0 200 0 0"},
      {8, "0 0 1 0 0.0 0.005"},
      {13, "1 1 2 0 0 0"},
      {14, "2e21 " + num(c.m_gas) + " 0.03 0 0.0"},
      {17, sel},
      {18, sel},
      {19, std::to_string(c.electron_sel) + " " + std::to_string(c.efi) + " 0.0 0.0 0.0 0.0"},
      {26, std::to_string(c.hh) + " 0.0 0.0 0.0 0.0"}};
  const std::string electrons = species_block({{2, "1e14 50.0 50.0 0.0 0.0"}});
  const std::string ions = species_block(
      {{1, "1.6022e-19 " + num(c.m_ion) + " 1 1 0"}, {2, "1e15 50.0 50.0 0.0 0.0"}}, true);
  return make_deck(g, electrons + ions);
}

// The rows of the history table: sample index, then per species (twins included) the count,
// fluxes, energy fluxes and probe temperatures, then the excitation counts left and right.
std::vector<std::vector<double>> history_rows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::stringstream ss(text);
  std::string line;
  std::getline(ss, line);  // "t(/dt) = ..."
  std::getline(ss, line);  // column names
  while (std::getline(ss, line)) {
    std::stringstream ls(line);
    std::vector<double> row;
    for (double v; ls >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

class DataSets : public Cli, public ::testing::WithParamInterface<DataSet> {};

TEST_P(DataSets, CollideWithTheShippedTables) {
  const DataSet c = GetParam();
  write("gas.inp", collision_deck(c));
  Result r = run("gas.inp");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto rows = history_rows(read("gas.inp.dat"));
  ASSERT_GT(rows.size(), 10u);
  const size_t fields = 1 + 4 * 7 + 2;
  double excitations = 0;
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), fields);
    excitations += row[fields - 2] + row[fields - 1];
  }
  const auto& last = rows.back();
  EXPECT_GT(last[1], 100) << "electrons: no ionization";
  EXPECT_GT(last[8], 1000) << "ions: no ionization";
  EXPECT_GT(excitations, 0) << "no excitation";
  // ions at 50 eV end near the gas temperature only by colliding with it
  EXPECT_LT(last[13] + last[14], 2 * 10.0) << "ions did not collide";
}

INSTANTIATE_TEST_SUITE_P(
    Selectors, DataSets,
    ::testing::Values(DataSet{"HH1", 1, 0, 1, H, H}, DataSet{"DD2", 1, 0, 2, D, D},
                      DataSet{"TT3", 1, 0, 3, T, T}, DataSet{"HD4", 1, 0, 4, H, D},
                      DataSet{"HT5", 1, 0, 5, H, T}, DataSet{"DT6", 1, 0, 6, D, T},
                      DataSet{"oxygen", 4, 0, 7, O2, O2}, DataSet{"efi", 1, 1, 1, H, H}),
    [](const auto& info) { return std::string(info.param.name); });

// The multi-step ionization reads the electron temperatures at every step; writing a movie,
// which switches the moments off between its frames, must not change what it reads.
TEST_F(Cli, AMovieDoesNotChangeTheMultiStepIonization) {
  std::string deck = collision_deck(DataSet{"efi", 1, 1, 1, H, H});
  // electrons dense enough (1e16 m^-3) for the table's rates to be above zero
  const std::string thin = "species_group_2\n1e14 50.0 50.0";
  ASSERT_NE(deck.find(thin), std::string::npos);
  deck.replace(deck.find(thin), thin.size(), "species_group_2\n1e16 50.0 50.0");
  const std::string no_movie = "group_8 labels here\n0 0 1 0 0.0 0.005\n";
  ASSERT_NE(deck.find(no_movie), std::string::npos);
  std::string with_movie = deck;
  with_movie.replace(deck.find(no_movie), no_movie.size(),
                     "group_8 labels here\n2 7 1 0 0.0 0.005\n");
  write("gas.inp", deck);
  ASSERT_EQ(run("gas.inp").status, 0);
  const std::string plain = read("gas.inp.dmp");
  write("gas.inp", with_movie);
  Result r = run("gas.inp");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_FALSE(read("gas.inp.movie.txt").empty());
  EXPECT_TRUE(read("gas.inp.dmp") == plain) << "the particles differ at the end";
}

// Elastic electron scattering alone (eHel.txt, eO2_mt_PIC.txt) turns a cold 11 eV beam into a
// warm, spread-out population: the probe temperatures of the data file rise from 0.1 eV.
class ElasticSets : public Cli, public ::testing::WithParamInterface<int> {};

TEST_P(ElasticSets, ScatterABeam) {
  const int sel = GetParam();
  DataSet c{"elastic", sel, 0, 0, H, sel == 4 ? O2 : H};
  std::string deck = collision_deck(c);
  // excitation and ionization off (selector 0 with a zero cross section), a beam of electrons
  const std::pair<std::string, std::string> off[] = {{"group_18", "0 0.0 0.0 0.0 0.0"},
                                                     {"group_19", "0 0 0.0 0.0 0.0 0.0"}};
  for (const auto& [group, line] : off) {
    const size_t at = deck.find('\n', deck.find(group + " labels here")) + 1;
    deck.replace(at, deck.find('\n', at) - at, line);
  }
  const std::string hot = "species_group_2\n1e14 50.0 50.0 0.0 0.0\n";
  ASSERT_NE(deck.find(hot), std::string::npos);
  deck.replace(deck.find(hot), hot.size(), "species_group_2\n1e14 0.1 0.1 2e6 0.0\n");
  write("beam.inp", deck);
  Result r = run("beam.inp");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto rows = history_rows(read("beam.inp.dat"));
  ASSERT_GT(rows.size(), 10u);
  EXPECT_LT(rows.front()[6] + rows.front()[7], 2 * 0.5);
  EXPECT_GT(rows.back()[6] + rows.back()[7], 2 * 2.0) << "no elastic scattering";
  EXPECT_EQ(rows.back()[1], 100) << "elastic scattering created particles";
}

INSTANTIATE_TEST_SUITE_P(Selectors, ElasticSets, ::testing::Values(1, 4));

// The oxygen channels and the multi-step ionization table are all read: a copy of the program
// beside the shipped tables less one of them stops with the message of the missing file.
TEST_F(Cli, EveryShippedTableOfASelectorIsRead) {
  const std::string shipped = std::filesystem::path(TESMO1_EXE).parent_path() / "atdata";
  const struct {
    DataSet set;
    const char* file;
    const char* message;
  } cases[] = {
      {{"oxygen", 4, 0, 7, O2, O2},
       "eO2_dis_3p5P_PIC.txt",
       "\nCan't find input file with cross-sections\n"},
      {{"oxygen", 4, 0, 7, O2, O2},
       "O2_O2+_CX_new.txt",
       "\nCan't find input file with cross-sections\n"},
      {{"efi", 1, 1, 1, H, H},
       "efi_rc.txt",
       "\nCan't find input file for ef. Ionization (tableEfI)\n"},
  };
  for (const auto& c : cases) {
    const std::string bin = dir + "/bin_" + c.file, exe = copy_program(bin);
    std::filesystem::copy(shipped, bin + "/atdata");
    std::filesystem::remove(bin + "/atdata/" + c.file);
    write("gas.inp", collision_deck(c.set));
    Result r = run("gas.inp", exe);
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.file << ": " << r.out;
  }
}

}  // namespace
}  // namespace tesmo::testing
