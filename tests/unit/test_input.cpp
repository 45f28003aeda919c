// The general deck: the reading rule, the checks with their messages and order, and the
// derived run parameters with their precision cases.
#include <gtest/gtest.h>

#include <cmath>

#include "deck_fixture.h"
#include "input/deck.h"
#include "particles/mover.h"

namespace tesmo::testing {

// ---------- the reading rule ----------

TEST_F(DeckTest, LabelsAndCommentsBeforeGroupsAreSkipped) {
  // The map handed to make_deck replaces the text of the groups it names. Only group 1 is given
  // here, so MAXLEN, HISTMAX and last_step, asserted below, must come from groups left at the
  // fixture's defaults, read in step after the changed one.
  Sim& s = read(make_deck({{1, "3 12 2e6 5e-11 0.02 2e-4 1.5 0.1 30"}}));
  EXPECT_EQ(s.nsp, 3);
  EXPECT_EQ(s.nc, 12);
  EXPECT_FLOAT_EQ(s.nc2p, 2e6f);
  EXPECT_FLOAT_EQ(s.dt, 5e-11f);
  EXPECT_FLOAT_EQ(s.length, 0.02f);
  EXPECT_FLOAT_EQ(s.area, 2e-4f);
  EXPECT_FLOAT_EQ(s.epsilon, 1.5f);
  EXPECT_FLOAT_EQ(s.bmag, 0.1f);
  EXPECT_FLOAT_EQ(s.psi, 30.0f);
  EXPECT_EQ(s.MAXLEN, 1000);
  EXPECT_EQ(s.HISTMAX, 64);
  EXPECT_EQ(s.last_step, 20);
  ASSERT_NE(s.InputDeck, nullptr);  // left open for the species blocks
}

TEST_F(DeckTest, CommentWordsOfAnyLengthAreSkipped) {
  // A reader that scans words into a fixed buffer would split or overflow on a word of 100000
  // characters. Two such words in a row show that skipping can repeat, and checking the first and
  // last field of the group shows that no value was lost or shifted.
  std::string huge(100000, 'w');
  Sim& s = read(make_deck({{5, huge + " " + huge + "\n1.5 2.5 3.5 4.5 5.5"}}));
  EXPECT_FLOAT_EQ(s.dcbias, 1.5f);
  EXPECT_FLOAT_EQ(s.theta0, 5.5f);
}

TEST_F(DeckTest, ValuesOfAFailedAttemptAreReadAgain) {
  // Two numbers, then a word: the group restarts after the word from its first field.
  Sim& s = read(make_deck({{5, "9 9 oops 1 2 3 4 5"}}));
  // Had the two 9s been kept, dcbias would be 9 and theta0, the fifth value, would be 3.
  EXPECT_FLOAT_EQ(s.dcbias, 1.0f);
  EXPECT_FLOAT_EQ(s.theta0, 5.0f);
}

TEST_F(DeckTest, SecondSourceGroupIsCompleteWithEightFields) {
  // Group 12 opens with a word on purpose. A reader that wanted a ninth value for group 11 would
  // run into next_label, start group 11 over and fill it with the numbers meant for group 12.
  Sim& s =
      read(make_deck({{11, "2 1 3e20 0.002 0.004 0.5 1 10.0"}, {12, "next_label\n1 1e18 2.0 5"}}));
  EXPECT_EQ(s.sourcD1, 2);
  EXPECT_EQ(s.timed, 1);
  EXPECT_FLOAT_EQ(s.tasr1, 10.0f);
  EXPECT_EQ(s.ccc, 1);
  EXPECT_FLOAT_EQ(s.n_av, 1e18f);
  EXPECT_EQ(s.cc_step, 5);
  // the second source alone switches the first on with zero strength
  EXPECT_EQ(s.sourcD, 1);
  EXPECT_FLOAT_EQ(s.Src, 0.0f);
}

TEST_F(DeckTest, CurrentSourceCharacterAndWindows) {
  // The source character follows several blanks, which must be passed over rather than stored as
  // the character. The third value of group 9 says how many window lines follow, and each of these
  // may begin with its own label.
  Sim& s =
      read(make_deck({{4, "0.5 1 2 3 4 1   i"}, {9, "0 1.0 2\nw1 0.001 0.002\nw2 0.003 0.004"}}));
  EXPECT_EQ(s.src, 'i');
  EXPECT_EQ(s.dcramped, 1);
  ASSERT_EQ(s.xs_mid.size(), 2u);
  EXPECT_FLOAT_EQ(s.xs_mid[1], 0.003f);
  EXPECT_FLOAT_EQ(s.xf_mid[1], 0.004f);
  // read fills the fixture's sim, as the chker(*sim) calls further down rely on, so the values of
  // the first deck are checked before this second read.
  Sim& t = read(make_deck());
  EXPECT_TRUE(t.xs_mid.empty());  // no windows, no window arrays
}

TEST_F(DeckTest, OnlyTheFirstNnumGasesAndPairsAreStored) {
  std::map<int, std::string> g;
  g[13] = "2 1 2 3 0 1";
  g[14] = "1e19 6.6e-27 0.05 0 0.0";
  g[15] = "2e19 3.3e-27 0.03 2 0.004";
  g[16] = "3e19 9.9e-27 0.01 0 0.0";
  g[19] = "5 7 1.0 2.0 3.0 4.0";
  // ion-neutral lines, target gas outer and ion inner: line 26 + 3k + i holds selector 10k+i+11
  for (int k = 0; k < 3; k++)
    for (int i = 0; i < 3; i++)
      g[26 + 3 * k + i] = std::to_string(10 * (k + 1) + i + 1) + " 0.1 0.2 0.3 0.4";
  Sim& s = read(make_deck(g));
  ASSERT_EQ(s.Nneut0.size(), 2u);
  EXPECT_EQ(s.icolsp, (ivec{2, 3}));
  EXPECT_FLOAT_EQ(s.Nneut0[1], 2e19f);
  EXPECT_EQ(s.n_neut_L[1], 2);
  EXPECT_EQ(s.Hydion[0], 5);
  EXPECT_EQ(s.efi, 7);
  EXPECT_FLOAT_EQ(s.ionengy2[0], 4.0f);
  // lines 26, 27, 29, 30 are the pairs (1,1), (2,1), (1,2), (2,2)
  EXPECT_EQ(s.HH, (imat{{11, 21}, {12, 22}}));
  Sim& none = read(make_deck());
  EXPECT_TRUE(none.Nneut0.empty());
  EXPECT_TRUE(none.HH.empty());
}

TEST_F(DeckTest, TruncatedDeckNamesTheDeckAndTheGroup) {
  std::string full = make_deck();
  // The text is cut just before the label of group 7, and the label is put back with too few
  // numbers, so the groups before it still read normally and the end of the file falls inside
  // group 7.
  std::string cut = full.substr(0, full.find("group_7"));
  cut += "group_7\n0 0 0";  // three of seven fields
  // fatal_message runs the callable and returns the text of the fatal error it raised. A callable
  // that ends normally gives "no failure", so a missing error shows up as a failed comparison.
  std::string msg = fatal_message([&] { read(cut); });
  EXPECT_NE(msg.find(dir + "/deck.inp"), std::string::npos) << msg;
  EXPECT_NE(msg.find("group 7"), std::string::npos) << msg;
  // rfind with start position 0 can match only at the very beginning, which makes this a prefix
  // test.
  EXPECT_EQ(msg.rfind("START: input deck ", 0), 0u) << msg;
}

TEST_F(DeckTest, MissingDeckIsReported) {
  std::string msg = fatal_message([&] { rgen(*sim, dir + "/absent.inp"); });
  EXPECT_EQ(msg, "\nCan't find input file \n" + dir + "/absent.inp");
}

TEST_F(DeckTest, ReaderServesAnyStream) {
  std::string path = write("g.txt", "label 1 2.5 x 3 4.5\n");
  std::FILE* f = std::fopen(path.c_str(), "r");
  int a = 0;
  float b = 0;
  // read_group takes the open stream and the names and targets of the fields. The path serves the
  // error texts checked below.
  read_group(f, path, "pair", 2, {{"a", a}, {"b", b}});
  EXPECT_EQ(a, 1);
  EXPECT_FLOAT_EQ(b, 2.5f);
  // The stream position carries over between calls. The first call stopped after 2.5, so this one
  // meets x, skips it and takes 3 and 4.5, which leaves nothing for the third call.
  read_group(f, path, "pair", 2, {{"a", a}, {"b", b}});
  EXPECT_EQ(a, 3);
  EXPECT_FLOAT_EQ(b, 4.5f);
  EXPECT_EQ(fatal_message([&] {
              read_group(f, path, "pair", 2, {{"a", a}, {"b", b}});
            }),
            "START: input deck " + path + " ended while reading pair (a b)");
  std::fclose(f);
}

// Numbers that the reading rule converts but no field can hold are refused, naming the deck,
// the group and the field.
TEST_F(DeckTest, ReaderRefusesNonFiniteRealsAndIntegersOutOfRange) {
  // The integers sit just outside the range of int. 4294967297 is 2^32 + 1 and would pass
  // unnoticed as 1 if it were narrowed to 32 bits; -2147483649 is one below the smallest int. The
  // reals convert without trouble as text, so they need a finiteness test after conversion.
  struct {
    const char* text;
    const char* message;  // after "START: input deck <path>, pair: "
  } cases[] = {
      {"1 nan", "b is not a finite number"},
      {"1 -inf", "b is not a finite number"},
      {"1 INFINITY", "b is not a finite number"},
      {"1 1e39", "b is not a finite number"},  // beyond single precision
      {"4294967297 1", "a = 4294967297 is outside -2147483648 to 2147483647"},
      {"-2147483649 1", "a = -2147483649 is outside -2147483648 to 2147483647"},
  };
  for (const auto& c : cases) {
    std::string path = write("g.txt", c.text);
    std::FILE* f = std::fopen(path.c_str(), "r");
    int a = 0;
    float b = 0;
    EXPECT_EQ(fatal_message([&] {
                read_group(f, path, "pair", 2, {{"a", a}, {"b", b}});
              }),
              "START: input deck " + path + ", pair: " + c.message)
        << c.text;
    // The stream belongs to the caller, so it is closed here even though read_group ended in a
    // fatal error.
    std::fclose(f);
  }
}

// ---------- the checks ----------

struct CheckCase {
  // Replacement text by group number, in the form make_deck takes.
  std::map<int, std::string> groups;
  // The complete message. It is compared as a whole, so leading blanks and a closing newline
  // count.
  const char* message;
};

// GoogleTest finds this overload by argument lookup and uses it to print the parameter; without it
// a failing case would be shown as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << '"' << c.message << '"'; }

// DeckTest supplies the fixture and WithParamInterface supplies GetParam, which together let
// TEST_P run the same body over the list below.
class ChkerMessage : public DeckTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ChkerMessage, Reports) {
  const CheckCase& c = GetParam();
  // The read stays outside fatal_message because these decks are well formed. They must be refused
  // by chker and not by the reader.
  read(make_deck(c.groups));
  EXPECT_EQ(fatal_message([&] { chker(*sim); }), c.message);
}

// A valid gas line with a uniform profile (selector 0), so that the cases which break group 13 are
// stopped by the collision check they aim at and not by the gas itself.
const std::string kGas = "1e19 1e-26 0.03 0 0.0";
// Some cases mark a limit. The second window deck has each start below its finish but overlaps, as
// 0.002 lies before 0.003. For nfft, 3 is no power of two, while 8388608 is 2^23 and is refused
// with the same message for its size; a later test has 2^22 accepted. A temperature gradient of
// 99.0 is refused here and 98.9 passes there.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChkerMessage,
    ::testing::Values(
        CheckCase{{{9, "0 1 2\n0.002 0.001\n0.003 0.004"}},
                  "START: Check x_start and x_finish for particle distribution functions!\n"},
        CheckCase{{{9, "0 1 2\n0.001 0.003\n0.002 0.004"}},
                  "START: Check x_start and x_finish for particle distribution functions!\n"},
        CheckCase{{{13, "4 0 1 1 1 0"}}, "START: Too many neutrals (Nnum>3)!\n"},
        CheckCase{{{13, "1 2 2 0 0 0"}, {14, kGas}},
                  "START: The electrons cannot be neutrals, check icol_X!\n"},
        CheckCase{{{13, "1 1 0 0 0 0"}, {14, kGas}}, "START: Check collided species, icol_X!\n"},
        CheckCase{{{13, "1 1 3 0 0 0"}, {14, kGas}}, "START: Check collided species, icol_X!\n"},
        CheckCase{{{13, "1 1 2 0 0 0"}, {14, "1e19 1e-26 0.03 2 0.001"}},
                  " no source - no linear or exponential neutral density profiles! "},
        CheckCase{{{13, "2 1 2 2 0 0"}, {14, kGas}, {15, "1e19 1e-26 0.03 3 0.006"}},
                  " Check the size of the system in the neutrals (1+1) file!\n"},
        CheckCase{{{4, "0 -1 0 0 0 0 V"}}, "START: dont be cute with R,L,C < 0\n"},
        CheckCase{{{4, "0 0 0 -1e-9 0 0 V"}}, "START: dont be cute with R,L,C < 0\n"},
        CheckCase{{{1, "2 10 1e6 0.0 0.01 1e-4 1.0 0.0 0.0"}}, "START: dt == 0!!\n"},
        CheckCase{{{12, "1 1e18 1.0 0"}}, "START: cc_step=0.\n"},
        CheckCase{{{12, "1 0.0 1.0 2"}}, "START: n_av = 0\n"},
        CheckCase{{{2, "0 0 0 0 1000 0 0"}}, "START: nfft can not be 0!\n"},
        CheckCase{{{2, "0 0 3 0 1000 0 0"}}, "START: nfft is not an integer power of 2"},
        CheckCase{{{2, "0 0 8388608 0 1000 0 0"}}, "START: nfft is not an integer power of 2"},
        CheckCase{{{3, "10 12"}}, "START: Max-hist. is not an integer power of 2"},
        CheckCase{{{10, "1 1e20 0.001 0.0 0.0 1 99.0 0.0"}},
                  "START: Too high temperature gradient!"},
        CheckCase{{{11, "1 0 1e20 0.001 0.0 0.0 1 99.0"}}, "START: Too high temperature gradient!"},
        CheckCase{{{8, "0 0 0 0 -0.001 0.005"}},
                  "START: Check position of potential and temperature history diagnostics"},
        CheckCase{{{8, "0 0 0 0 0.0 0.01"}},
                  "START: Check position of potential and temperature history diagnostics"},
        CheckCase{{{2, "0 0 16 0 1000 0 4"}},
                  "START: reflux must be 0 (absorbing), 1, 2 (reflecting) or 3 (periodic)!\n"},
        CheckCase{{{8, "-1 0 0 0 0.0 0.005"}}, "START: mflag can not be negative!\n"},
        CheckCase{{{12, "2 1e16 -1.0 1"}}, "START: cc_coef can not be negative!\n"},
        CheckCase{{{1, "0 10 1e6 1e-10 0.01 1e-4 1.0 0.0 0.0"}},
                  "START: The deck must declare at least one species (nsp >= 1)!\n"},
        CheckCase{{{1, "2 0 1e6 1e-10 0.01 1e-4 1.0 0.0 0.0"}},
                  "START: The system needs at least one cell (nc >= 1)!\n"}));

// The pairs overlap to form a chain: windows, then the number of neutrals, then dt, nfft, history
// length, temperature gradient and probe positions. R, L, C is pinned before dt, and cc_step
// before n_av within one group. The group numbers do not set this order, since group 13 is
// reported before group 1. Moving a check in chker changes which message a doubly wrong deck
// gives.
TEST_F(DeckTest, ChecksRunInTheirOrder) {
  // Each deck breaks two checks; the earlier one is reported.
  struct Pair {
    std::map<int, std::string> groups;
    const char* first;
  } cases[] = {
      {{{9, "0 1 1\n0.002 0.001"}, {13, "4 0 1 1 1 0"}},
       "START: Check x_start and x_finish for particle distribution functions!\n"},
      {{{13, "4 0 1 1 1 0"}, {1, "2 10 1e6 0.0 0.01 1e-4 1.0 0.0 0.0"}},
       "START: Too many neutrals (Nnum>3)!\n"},
      {{{4, "0 -1 0 0 0 0 V"}, {1, "2 10 1e6 0.0 0.01 1e-4 1.0 0.0 0.0"}},
       "START: dont be cute with R,L,C < 0\n"},
      {{{1, "2 10 1e6 0.0 0.01 1e-4 1.0 0.0 0.0"}, {2, "0 0 0 0 1000 0 0"}}, "START: dt == 0!!\n"},
      {{{12, "1 0.0 1.0 0"}}, "START: cc_step=0.\n"},
      {{{2, "0 0 0 0 1000 0 0"}, {3, "10 12"}}, "START: nfft can not be 0!\n"},
      {{{3, "10 12"}, {10, "1 1e20 0.001 0.0 0.0 1 99.0 0.0"}},
       "START: Max-hist. is not an integer power of 2"},
      {{{10, "1 1e20 0.001 0.0 0.0 1 99.0 0.0"}, {8, "0 0 0 0 0.0 0.02"}},
       "START: Too high temperature gradient!"},
  };
  for (const Pair& c : cases) {
    read(make_deck(c.groups));
    EXPECT_EQ(fatal_message([&] { chker(*sim); }), c.first);
  }
}

TEST_F(DeckTest, ChecksNormaliseFields) {
  Sim& s = read(make_deck({{3, "10 0"},
                           {12, "5 1e18 1.0 2"},
                           {2, "0 0 1 0 1000 0 1"},
                           {4, "0 0 0 1e-6 0 0 V"},
                           {10, "1 1e20 0.001 0.0 0.0 1 98.9 0.0"}}));
  // chker does more than refuse decks: it also corrects fields in place, so code that runs after
  // it sees the values below rather than those of the deck.
  chker(s);
  EXPECT_EQ(s.HISTMAX, 2);  // 0 becomes 2 without a message
  EXPECT_EQ(s.ccc, 2);      // reduced to the deck's species count
  EXPECT_EQ(s.nfft, 1);     // 2^0 passes
  EXPECT_EQ(s.extc, 0.0f);  // a reflecting system never uses the external source
  // The deck gives a percentage, which is turned into a fraction and doubled: 98.9 becomes 0.989
  // and then 1.978.
  EXPECT_FLOAT_EQ(s.tasr, 2 * static_cast<float>(98.9f * 0.01));
  EXPECT_EQ(fatal_message([&] {
              read(make_deck({{2, "0 0 4194304 0 1000 0 0"}, {8, "0 0 0 0 0.0 0.0"}}));
              chker(*sim);
            }),
            "no failure");  // 2^22 and a probe at 0 are accepted
}

// ---------- the derived parameters ----------

TEST_F(DeckTest, GridTimeAndUnitConversions) {
  // The inputs are chosen to make each conversion visible. The field of -0.5 must come out as 0.5,
  // and the probe positions fall between nodes.
  Sim& s = derive(make_deck({{1, "2 10 1e6 1e-10 0.01 1e-4 2.0 -0.5 60"},
                             {4, "0 0 0 0 3e-9 0 V"},
                             {5, "1 0 0 13.56e6 90"},
                             {8, "0 0 0 0 0.0025 0.0071"},
                             {12, "1 1e18 1.0 2"}}));
  // values worked out by hand from the deck, not from the code's formulas
  EXPECT_EQ(s.ng, 11);
  EXPECT_FLOAT_EQ(s.xnc, 10.0f);
  EXPECT_FLOAT_EQ(s.dx, 1e-3f);         // 0.01 m / 10 cells
  EXPECT_FLOAT_EQ(s.dttx, 1e-17f);      // (1e-10 s)^2 / 1e-3 m
  EXPECT_FLOAT_EQ(s.vscale, 1e7f);      // 1e-3 m / 1e-10 s
  EXPECT_FLOAT_EQ(s.psi, 1.04719755f);  // pi/3
  EXPECT_FLOAT_EQ(s.cs, 0.5f);
  EXPECT_FLOAT_EQ(s.sn, 0.866025404f);
  EXPECT_FLOAT_EQ(s.theta0, 1.57079633f);    // pi/2
  EXPECT_FLOAT_EQ(s.w0, 85199992.2f);        // 2 pi 13.56 MHz
  EXPECT_FLOAT_EQ(s.epsilon, 1.77084e-11f);  // 2 epsilon_0
  EXPECT_FLOAT_EQ(s.se, 56470.37f);          // (1e-3 m)^2 / 1.77084e-11 F/m
  // The one charge given in group 4 must appear in both values, unchanged, hence the exact
  // comparison.
  EXPECT_EQ(s.extq_3, 3e-9f);
  EXPECT_EQ(s.extq_1, 3e-9f);
  EXPECT_EQ(s.bmag, 0.5f);
  EXPECT_EQ(s.nfft1, 10);
  EXPECT_EQ(s.interval, 1);
  // Positions become node indices by dropping the fraction: 0.0025 m is 2.5 cells and gives 2, and
  // 0.0071 m is 7.1 cells and gives 7.
  EXPECT_EQ(s.potpos[0], 2);
  EXPECT_EQ(s.potpos[1], 7);
  EXPECT_FLOAT_EQ(s.lsq_n, 20.7232658f);  // 9 ln 10
  // Half of the 16 steps that df divides by on the next line.
  EXPECT_EQ(s.freq_hi, 8);
  EXPECT_FLOAT_EQ(s.df, 6.25e8f);  // 1 / (16 x 1e-10 s)
}

TEST_F(DeckTest, MoverChoice) {
  // The eighth value of group 1 is the magnetic field; group 6 starts with a flag and the E_y
  // strength. With a field, flag 1 picks movebe or moveb depending on whether E_y is zero, and
  // flag 0 picks moveb0 whatever E_y is. Without a field the flag alone decides between move1 and
  // move0.
  struct Case {
    const char* g1;
    const char* g6;
    MoverFn mover;
  } cases[] = {
      {"2 10 1e6 1e-10 0.01 1e-4 1 0.1 30", "1 100.0 0.001", movebe},
      {"2 10 1e6 1e-10 0.01 1e-4 1 0.1 30", "1 0.0 0.001", moveb},
      {"2 10 1e6 1e-10 0.01 1e-4 1 0.1 30", "0 100.0 0.001", moveb0},
      {"2 10 1e6 1e-10 0.01 1e-4 1 0.0 30", "1 100.0 0.001", move1},  // E_y needs a B field
      {"2 10 1e6 1e-10 0.01 1e-4 1 0.0 30", "0 100.0 0.001", move0},
  };
  for (const Case& c : cases) {
    Sim& s = derive(make_deck({{1, c.g1}, {6, c.g6}}));
    EXPECT_EQ(s.move_p, c.mover) << c.g1 << " / " << c.g6;
    // Only movebe needs x_E in cells: 0.001 m over cells of 0.001 m gives 1. With the other movers
    // the value stays in metres as read.
    EXPECT_FLOAT_EQ(s.x_E, c.mover == movebe ? 1.0f : 0.001f);
  }
}

TEST_F(DeckTest, SourceRegionAndStrength) {
  // centre 0 means the middle; a negative centre counts by its absolute value
  Sim& s = derive(make_deck(
      {{10, "1 1e20 0.002 0.0 0.5 0 0.0 0.0"}, {11, "-1 0 1e20 0.002 -0.004 0.2 0 0.0 0.0"}}));
  EXPECT_EQ(s.nc05, 5.0f);
  // The region reaches 0.002 m to either side of the centre, so with 1 mm cells around node 5 it
  // spans 3 to 7. The expected values repeat the single precision steps because the comparison is
  // exact; a reordered formula could differ in the last bit.
  EXPECT_EQ(s.nc2, 5.0f - 0.002f / s.dx);
  EXPECT_EQ(s.nc3, 0.002f / s.dx + 5.0f);
  // With the numbers put in this is 0.004: 1e20 x 2e-10 x 0.002 x 1e-4 gives 4000, divided by 1e6.
  // The type -1 source below uses 8 dt in place of 2 dt and a further division by 2 pi, which
  // gives about 0.00255.
  EXPECT_EQ(s.Src, static_cast<float>(1e20f * (2.0 * 1e-10f) * 0.002f * 1e-4f / 1e6f));
  EXPECT_EQ(s.L_s, static_cast<float>(2.0 * 0.002f / s.dx));
  EXPECT_EQ(s.nc051, 0.004f / s.dx);
  EXPECT_EQ(s.Src1,
            static_cast<float>(1e20f * (8.0 * 1e-10f) * 0.002f * 1e-4f / 1e6f / 6.28318530717959));
  EXPECT_FLOAT_EQ(s.ht1, 0.2f);
  Sim& off = derive(make_deck({{10, "0 1e20 0.002 0.0 0.5 0 0.0 0.0"}}));
  EXPECT_EQ(off.ht, 0.0f);  // heating needs the source
  // the first source switched on by the second must still describe a valid region
  EXPECT_EQ(fatal_message([&] {
              derive(make_deck(
                  {{10, "0 0 0.0005 0.0 0 0 0 0"}, {11, "1 0 1e20 0.001 0.0 0.0 0 0.0 0.0"}}));
            }),
            " L_s<dx");
  // Centre 0.008 m plus 0.004 m would end at 0.012 m, past the right wall.
  EXPECT_EQ(fatal_message([&] {
              derive(make_deck({{10, "1 1e20 0.004 0.008 0 0 0 0"}}));
            }),
            "START: Check the position of the middle, or the size of the first source!");
  // Centre 0.001 m minus 0.002 m would begin at -0.001 m, left of the wall.
  EXPECT_EQ(fatal_message([&] {
              derive(make_deck({{11, "1 0 1e20 0.002 0.001 0 0 0 0"}}));
            }),
            "START: Check the position of the middle, or the size of the second source!");
  EXPECT_EQ(fatal_message([&] {
              derive(make_deck({{11, "1 0 1e20 0.0005 0.0 0 0 0 0"}}));
            }),
            " L_s1<dx");
}

TEST_F(DeckTest, NeutralPairsAndProfileLengths) {
  // Group 10 switches the first source on because chker refuses linear and exponential neutral
  // profiles without one.
  Sim& s = derive(make_deck({{10, "1 0 0.002 0 0 0 0 0"},
                             {13, "2 1 2 2 0 1"},
                             {14, "1e19 1e-26 0.03 2 0.004"},
                             {15, "1e19 1e-26 0.03 3 0.004"},
                             {26, "0 0.0 0.0 0.0 0.0"},
                             {27, "0 0.0 0.0 0.5 0.0"},
                             {29, "3 0.0 0.0 0.0 0.0"},
                             {30, "0 -1.0 0.0 0.0 0.0"}}));
  EXPECT_EQ(s.icollisional, (imat{{0, 1}, {1, 0}}));
  EXPECT_EQ(s.icollns, 1);
  // The length is stored differently by profile type. The exponential profile (2) keeps cells over
  // length, here 0.25, and the profile from a file (3) keeps the length in cells, here 4.
  EXPECT_EQ(s.dlabda[0], s.dx / 0.004f);
  EXPECT_EQ(s.dlabda[1], 0.004f / s.dx);
  // The exponential profile divides by its length, so a zero length has to be refused before that.
  EXPECT_EQ(
      fatal_message([&] {
        derive(make_deck(
            {{10, "1 0 0.002 0 0 0 0 0"}, {13, "1 1 2 0 0 0"}, {14, "1e19 1e-26 0.03 2 0.0"}}));
      }),
      " labda = 0");
  // With no gas declared, electron collisions are off and the efi of 5 from group 19 is cleared.
  Sim& none = derive(make_deck({{13, "0 1 0 0 0 0"}, {19, "0 5 0 0 0 0"}}));
  EXPECT_EQ(none.ecollisional, 0);
  EXPECT_EQ(none.efi, 0);
}

TEST_F(DeckTest, DiagnosticModes) {
  // Texts for groups 7, 8 and 9, followed by the values expected after derivation. The fields are
  // filled by position, so a new member must be added in the same place in every row.
  struct Case {
    const char* g7;
    const char* g8;
    const char* g9;
    int slow, stopfl, nfft, datfile, qtp, mflag, T_diag, Ef_flag, datstep;
  } cases[] = {
      // slow and stopfl both set: stopfl is cleared
      {"1 0 0 0 20 0 0", "0 0 1 1 0 0", "5 2.0 0", 1, 0, 16, 1, 1, 0, 1, 0, 16},
      {"1 0 0 0 20 0 0", "3 4 0 0 0 0", "0 2.0 0", 1, 0, 16, 1, 2, 3, 0, 0, 16},
      {"0 0 8 0 20 0 0", "3 4 0 1 0 0", "5 2.0 0", 0, 5, 16, 1, 1, 0, 1, 0, 8},
      {"0 0 0 0 20 0 0", "3 4 1 1 0 0", "0 2.0 0", 0, 0, 0, 2, 3, 3, 0, 1, 16},
      {"0 0 0 0 20 0 0", "0 4 0 1 0 0", "0 2.0 0", 0, 0, 0, 3, 0, 0, 0, 0, 16},
  };
  // Some of the rules in the table: nfft drops to 0 in the rows where neither slow nor stopfl is
  // on, and the third value of group 7 becomes datstep, with 16 taken when it is 0. The first
  // value of group 9 asks for stopfl and survives only when slow is off.
  for (const Case& c : cases) {
    Sim& s = derive(make_deck({{7, c.g7}, {8, c.g8}, {9, c.g9}}));
    SCOPED_TRACE(std::string(c.g7) + " / " + c.g8 + " / " + c.g9);
    EXPECT_EQ(s.slow, c.slow);
    EXPECT_EQ(s.stopfl, c.stopfl);
    EXPECT_EQ(s.nfft, c.nfft);
    EXPECT_EQ(s.datfile, c.datfile);
    EXPECT_EQ(s.qtp, c.qtp);
    EXPECT_EQ(s.mflag, c.mflag);
    EXPECT_EQ(s.T_diag, c.T_diag);
    EXPECT_EQ(s.Ef_flag, c.Ef_flag);
    EXPECT_EQ(s.datstep, c.datstep);
    if (c.stopfl) {
      // The deck's 2.0 is a percentage, and it is checked only where stopfl stays on.
      EXPECT_FLOAT_EQ(s.dn, 0.02f);
    }
  }
  // The counterpart of the deck without gases: here one gas is present, so the efi of 5 is kept
  // and shows itself as qtp 4.
  Sim& efi =
      derive(make_deck({{13, "1 1 2 0 0 0"}, {14, "1e19 1e-26 0.03 0 0.0"}, {19, "0 5 0 0 0 0"}}));
  EXPECT_EQ(efi.qtp, 4);
}

TEST_F(DeckTest, DriveRiseTimeAndWarning) {
  const std::string warning =
      "\nWARNING: Ramp and dcbias have opposite signs.\nThe external source will be "
      "discontineous!\n\n";
  ::testing::internal::CaptureStderr();
  Sim& s = derive(make_deck({{4, "0 0 0 0 0 1 V"}, {5, "-10.0 1e9 0 1e6 0"}}));
  // GetCapturedStderr ends the capture and returns the text. Each capture must be closed this way
  // before the next one starts, and it has to start before derive, which prints the warning.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), warning);
  EXPECT_FLOAT_EQ(s.risetime, 1e-8f);  // 10 V at 1e9 V/s
  ::testing::internal::CaptureStderr();
  Sim& t = derive(make_deck({{4, "0 0 0 0 0 1 V"}, {5, "10.0 0 0 1e6 0"}}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // no ramp, no warning
  EXPECT_FLOAT_EQ(t.risetime, 5e-7f);                       // half a period of 1 MHz
  Sim& u = derive(make_deck({{5, "10.0 0 0 1e6 0"}}));
  EXPECT_EQ(u.risetime, 0.0f);  // no rise without a ramped drive
}

}  // namespace tesmo::testing

// ---- neutral background ----

namespace tesmo::testing {

namespace {

// 100 cells of 1 mm, a first source on cells 40 to 60, one gas `gas1` (group 14) whose ions
// are the protons; nothing is loaded.
std::string gas_deck(const std::string& gas1, std::map<int, std::string> more = {}) {
  std::map<int, std::string> g = {{1, "2 100 1e6 1e-10 0.1 1e-4 1.0 0.0 0.0"},
                                  {10, "1 0.0 0.01 0.0 0.0 0 0.0 0.0"},
                                  {13, "1 1 2 0 0 0"},
                                  {14, gas1}};
  // The extra groups are applied last and overwrite equal keys, so a caller can replace even
  // groups 1, 10, 13 and 14 set above.
  for (const auto& [k, v] : more) g[k] = v;
  // Group 1 declares two species, so two blocks are appended after the general groups.
  std::string e = species_block({{2, "0 1 1 0 0"}});
  return make_deck(g, e + species_block({{2, "0 1 1 0 0"}}, true));
}

}  // namespace

TEST_F(DeckTest, AnalyticNeutralProfiles) {
  const double N0 = 1e20;
  Sim& u = startup(gas_deck("1e20 1.67e-27 0.03 0 0.0", {{7, "1 0 0 0 20 0 0"}}));
  // Neutral temperatures are held as thermal speeds in cells per step. 0.03 eV at the proton mass
  // gives about 1697 m/s, and divided by vscale, 1e7 m/s, that is about 1.7e-4.
  const float vt = static_cast<float>(std::sqrt(0.03 * 1.6022e-19 / 1.67e-27f) / u.vscale);
  for (int i = 0; i <= 100; i++) {
    ASSERT_EQ(u.Nneut[0][i], 1e20f) << i;
    ASSERT_FLOAT_EQ(u.Tneut[0][i], vt) << i;
    ASSERT_FLOAT_EQ(u.Tneutshow[0][i], 0.03f) << i;
  }
  EXPECT_EQ(u.ecolsp, 0);
  EXPECT_EQ(u.icolsp[0], 1);  // 0-based from here on

  Sim& l = startup(gas_deck("1e20 1.67e-27 0.03 1 0.0"));  // linear to the source edges
  EXPECT_EQ(l.Nneut[0][0], 1e20f);
  // The density falls from 1e20 at the wall to zero at node 40, so node 20 has half. Node 80
  // mirrors it from the right wall.
  EXPECT_NEAR(l.Nneut[0][20], N0 / 2, N0 * 1e-6);
  // The ramp may leave a rounding remainder at its foot, so the region is held to one millionth of
  // the wall density and not to exact zero.
  for (int i = 40; i <= 60; i++) EXPECT_NEAR(l.Nneut[0][i], 0.0, N0 * 1e-6) << i;
  EXPECT_NEAR(l.Nneut[0][80], N0 / 2, N0 * 1e-6);
  EXPECT_EQ(l.Nneut[0][100], 1e20f);

  // exponential from each wall, 10 mm decay length, zero on the source centre (node 50)
  Sim& x = startup(gas_deck("1e20 1.67e-27 0.03 2 0.01"));
  EXPECT_EQ(x.Nneut[0][0], 1e20f);
  EXPECT_NEAR(x.Nneut[0][10], N0 * std::exp(-1.0), N0 * 1e-6);
  EXPECT_NEAR(x.Nneut[0][90], N0 * std::exp(-1.0), N0 * 1e-6);
  // The centre is set to zero outright: five decay lengths from the wall the exponential alone
  // would still leave about 6.7e17.
  EXPECT_EQ(x.Nneut[0][50], 0.0f);
}

TEST_F(DeckTest, NeutralProfileFiles) {
  const std::string gas = "0 1.67e-27 0 3 0.05";  // from the file; wall regions of 50 cells
  // a file that ends before the right wall: the nodes past it take its last point
  write("run.inp.txt", "2\n0.0 1e20 0.1\n0.05 2e20 0.2\n0.08 3e20 0.3\n");
  // The profile file is named after the deck with .txt added, and it must be written before
  // startup because the profile is read there.
  Sim& a = startup(gas_deck(gas));
  EXPECT_EQ(a.Nneut[0][0], 1e20f);
  // Node 25 lies halfway between the points at 0 and 50 mm, and node 65 halfway between those at
  // 50 and 80 mm, so linear interpolation gives the two means.
  EXPECT_FLOAT_EQ(a.Nneut[0][25], 1.5e20f);
  EXPECT_FLOAT_EQ(a.Nneut[0][65], 2.5e20f);
  for (int i = 80; i <= 100; i++) EXPECT_EQ(a.Nneut[0][i], 3e20f) << i;
  EXPECT_FLOAT_EQ(a.Tneut[0][100],
                  static_cast<float>(std::sqrt(0.3 * 1.6022e-19 / 1.67e-27f) / a.vscale));

  // a file twice as long as the system: its first and last quarters make the two halves
  std::string text = "20\n";
  // Point p sits at 10p mm with density p times 1e19, so a density read back tells which file
  // position it came from. The count of 20 is in intervals, hence 21 points.
  for (int p = 0; p <= 20; p++)
    text += std::to_string(0.01 * p) + " " + std::to_string(p) + "e19 1.0\n";
  write("run.inp.txt", text);
  Sim& f = startup(gas_deck(gas));
  EXPECT_FLOAT_EQ(f.Nneut[0][30], 3e19f);   // file position 30 mm
  EXPECT_FLOAT_EQ(f.Nneut[0][50], 5e19f);   // the last point kept from the left
  EXPECT_FLOAT_EQ(f.Nneut[0][80], 18e19f);  // file position 180 mm
  EXPECT_FLOAT_EQ(f.Nneut[0][100], 20e19f);

  // a second gas reads the deck name followed by "1.txt"
  write("run.inp1.txt", "1\n0.0 4e20 0.1\n0.1 4e20 0.1\n");
  Sim& g2 = startup(
      gas_deck("1e20 1.67e-27 0.03 0 0.0", {{13, "2 1 2 2 0 0"}, {15, "0 1.67e-27 0 3 0.05"}}));
  // Only the second gas is of the file type. The first must keep its uniform density although
  // run.inp.txt from the part above still exists.
  EXPECT_EQ(g2.Nneut[1][50], 4e20f);
  EXPECT_EQ(g2.Nneut[0][50], 1e20f);

  struct Bad {
    const char* text;
    std::string message;
    // Groups changed in addition to the gas line; empty where the file alone is at fault.
    std::map<int, std::string> more;
  };
  const std::string file = dir + "/run.inp.txt";
  // Two faults share this text: a file with fewer points than its count asks for, and a point
  // whose density is not a number.
  const std::string shorter = "The neutral profile " + file +
                              " must hold its interval count and then that many points plus "
                              "one (position, density, temperature)";
  const Bad bad[] = {
      {"2\n0.0 1e20 1\n0.05 1e20 1\n0.05 1e20 1\n", "x_neutral is not monotonic!", {}},
      {"3\n0.0 1e20 1\n0.05 1e20 1\n", shorter, {}},
      {"1\n0.0 1e20 1\n0.1 x 1\n", shorter, {}},
      // compressed profiles may not be folded; 0.2 m over a float millimetre
      {"1\n0.0 1e20 1\n0.2 1e20 1\n",
       "vx= 199.999991\nx_neutral > L_x !",
       {{2, "0.0 0.0 16 0 1000 1.0 0"}, {13, "1 1 2 0 0 1"}}},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.message);
    // Each pass overwrites the same file, so no case sees the points of the one before.
    write("run.inp.txt", b.text);
    EXPECT_EQ(fatal_message([&] { startup(gas_deck(gas, b.more)); }), b.message);
  }
  // The file has to go after the loop, since the last case left one behind and the message for a
  // missing file would not appear.
  std::remove(file.c_str());
  EXPECT_EQ(fatal_message([&] { startup(gas_deck(gas)); }),
            "txt file for neutral density and temperature profiles is missing!");
}

TEST_F(DeckTest, CollisionProcessConstantsFollowTheSelectors) {
  // gas 1: ten-level excitation (4) and its ionization set (4); gas 2: own excitation energy
  // (selector 0, 9.5 eV) and hydrogen ionization (2); protons on gas 1 with HH = 2
  Sim& s = startup(gas_deck("1e20 1.67e-27 0.03 0 0.0", {{13, "2 1 2 2 0 0"},
                                                         {15, "1e20 3.3e-27 0.03 0 0.0"},
                                                         {18, "4 0 0 0 0"},
                                                         {19, "4 0 0 0 0 0"},
                                                         {21, "0 0 9.5 0 0"},
                                                         {22, "2 0 0 0 0"},
                                                         {26, "2 0 0 0 0"}}));
  // Nex is the larger level count of the two gases and sizes the table, which is indexed by level
  // and then by gas. It has Nex + 1 rows, level 0 included. Gas 2 has no further levels, so its
  // Nexel is 0 and it uses row 0 alone.
  EXPECT_EQ(s.Nex, 10);
  ASSERT_EQ(s.extengy0.size(), 11u);
  const float levels[11] = {0.19f,  8.4f,  0.38f,  6.0f,  9.97f, 4.5f,
                            0.977f, 14.7f, 1.627f, 0.02f, 16.1f};
  for (int j = 0; j <= 10; j++) EXPECT_EQ(s.extengy0[j][0], levels[j]) << j;
  EXPECT_EQ(s.Nexel[0], 10);
  EXPECT_EQ(s.ionengy0[0], 12.06f);
  EXPECT_EQ(s.Nexel[1], 0);
  EXPECT_EQ(s.extengy0[0][1], 9.5f);
  EXPECT_EQ(s.ionengy0[1], 13.6f);
  for (int j = 0; j < 3; j++) {
    EXPECT_EQ(s.sctane[j][0], 0.0f);
    EXPECT_EQ(s.sctane[j][1], 1.0f);
  }
  // Group 26 sets the pair of the first ion and gas 1. The pair with gas 2 gets no selector, and
  // the last check confirms that it stays off.
  ASSERT_EQ(s.icollisional[0][0], 1);
  EXPECT_EQ(s.sctang[0][0], 300000.0f);
  // Gas mass over the sum of gas and ion mass. With protons on a gas of proton mass this is close
  // to one half.
  EXPECT_FLOAT_EQ(s.nimiu[0][0], 1.67e-27f / (1.67e-27f + s.m[1]));
  EXPECT_EQ(s.icollisional[0][1], 0);
}

}  // namespace tesmo::testing
