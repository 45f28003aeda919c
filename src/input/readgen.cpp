// The general part of the input deck: system, circuit, diagnostics, the two volume sources,
// Coulomb collisions and the description of up to three neutral gases.
#include <cstdio>
#include <string>

#include "base/infile.h"
#include "driver/ardun.h"
#include "input/deck.h"
#include "input/input.h"

namespace tesmo {

namespace {

// One gas line and its three electron-process lines, as read (three gases always stand in
// the deck, whatever Nnum says).
struct GasLines {
  // Each GasLines gathers values from four separate reads: the density line fills these three
  // floats, dlabda and n_neut_L, and the three process lines fill the rest.
  float Nneut0, mn, Tneut0, dlabda;
  int n_neut_L;
  int Hyd, Hydex, Hydion;
  // Index 0 holds the maximum (selsmax, sextmax, sionmax) and indices 1 to 3 the three energies in
  // deck order; store_neutrals relies on this order.
  float els[4], ext[4], ion[4];
};

// One ion-on-gas line. Arrays of these are indexed [ion][gas], the same order as the matrices in
// Sim.
struct PairLine {
  int HH;
  float achrgx, bchrgx, ascat, bscat;
};

// Copies the first n gases from the fixed three-gas buffers into run arrays sized to the gas
// count. It sizes icolsp but does not fill it; rgen does that after the call.
void store_neutrals(Sim& s, const GasLines* gas, const PairLine pair[3][3]) {
  // The cap keeps the loops below inside the three-element buffers gas and pair.
  const int n = s.Nnum < 3 ? s.Nnum : 3;  // a larger count is refused by the checks
  s.icolsp.resize(n);
  s.n_neut_L.resize(n);
  s.Hyd.resize(n);
  s.Hydex.resize(n);
  s.Hydion.resize(n);
  for (fvec* v : {&s.Nneut0, &s.Tneut0, &s.dlabda, &s.mn, &s.selsmax, &s.elsengy0, &s.elsengy1,
                  &s.elsengy2, &s.sextmax, &s.ext0, &s.extengy1, &s.extengy2, &s.sionmax,
                  &s.ionengy0, &s.ionengy1, &s.ionengy2})
    v->assign(n, 0.0f);
  // Ion and gas indices both run below n, so these tables are square.
  s.HH.assign(n, ivec(n, 0));
  s.icollisional.assign(n, ivec(n, 0));
  for (fmat* v : {&s.achrgx, &s.bchrgx, &s.ascat, &s.bscat}) v->assign(n, fvec(n, 0.0f));
  for (int k = 0; k < n; k++) {
    const GasLines& g = gas[k];
    s.Nneut0[k] = g.Nneut0;
    s.mn[k] = g.mn;
    s.Tneut0[k] = g.Tneut0;
    s.n_neut_L[k] = g.n_neut_L;
    s.dlabda[k] = g.dlabda;
    s.Hyd[k] = g.Hyd;
    s.selsmax[k] = g.els[0];
    s.elsengy0[k] = g.els[1];
    s.elsengy1[k] = g.els[2];
    s.elsengy2[k] = g.els[3];
    s.Hydex[k] = g.Hydex;
    s.sextmax[k] = g.ext[0];
    s.ext0[k] = g.ext[1];
    s.extengy1[k] = g.ext[2];
    s.extengy2[k] = g.ext[3];
    s.Hydion[k] = g.Hydion;
    s.sionmax[k] = g.ion[0];
    s.ionengy0[k] = g.ion[1];
    s.ionengy1[k] = g.ion[2];
    s.ionengy2[k] = g.ion[3];
    // Only the leading n by n corner is kept: with Nnum = 2, four of the nine pairs are stored and
    // the rest are dropped.
    for (int i = 0; i < n; i++) {
      const PairLine& p = pair[i][k];
      s.HH[i][k] = p.HH;
      s.achrgx[i][k] = p.achrgx;
      s.bchrgx[i][k] = p.bchrgx;
      s.ascat[i][k] = p.ascat;
      s.bscat[i][k] = p.bscat;
    }
  }
}

}  // namespace

// Groups are read strictly in deck order from one stream, so adding, removing or moving a read
// shifts everything after it. The stream is left just past the last pair line, where the species
// blocks begin.
void rgen(Sim& s, const std::string& deckName) {
  s.deckName = deckName;
  // release() gives up the handle's ownership, so the file stays open after this function returns;
  // species() goes on reading through s.InputDeck.
  std::FILE* f = open_input(deckName).release();
  if (!f) throw Fatal("\nCan't find input file \n" + deckName);
  s.InputDeck = f;
  const std::string& d = s.deckName;

  // The number after the group name is how many values the line must supply. It equals the length
  // of the field list except in group 11, where the last field is optional.
  read_group(f, d, "group 1", 9,
             {{"nsp", s.nsp},
              {"nc", s.nc},
              {"nc2p", s.nc2p},
              {"dt", s.dt},
              {"length", s.length},
              {"area", s.area},
              {"epsilon", s.epsilon},
              {"bmag", s.bmag},
              {"psi", s.psi}},
             &s.deckPrint);
  read_group(f, d, "group 2", 7,
             {{"rhoback", s.rhoback},
              {"backj", s.backj},
              {"nfft", s.nfft},
              {"nsmoothing", s.nsmoothing},
              {"MAXLEN", s.MAXLEN},
              {"dshort", s.dshort},
              {"reflux", s.reflux}},
             &s.deckPrint);
  read_group(f, d, "group 3", 2, {{"nfft1", s.nfft1}, {"HISTMAX", s.HISTMAX}}, &s.deckPrint);
  float extq = 0;  // the deck gives the capacitor charge in single precision
  read_group(f, d, "group 4", 7,
             {{"dde", s.dde},
              {"extr", s.extr},
              {"extl", s.extl},
              {"extc", s.extc},
              {"extq", extq},
              {"dcramped", s.dcramped},
              {"src", s.src}},
             &s.deckPrint);
  // Must follow the group 4 read, as extq is still 0 before it.
  s.extq = extq;
  read_group(f, d, "group 5", 5,
             {{"dcbias", s.dcbias},
              {"ramp", s.ramp},
              {"acbias", s.acbias},
              {"w0", s.w0},
              {"theta0", s.theta0}},
             &s.deckPrint);
  read_group(f, d, "group 6", 3, {{"field", s.field}, {"E_y", s.E_y}, {"x_E", s.x_E}},
             &s.deckPrint);
  read_group(f, d, "group 7", 7,
             {{"slow", s.slow},
              {"dwindow", s.dwindow},
              {"datstep", s.datstep},
              {"dmpstep", s.dmpstep},
              {"last_step", s.last_step},
              {"origdmp", s.origdmp},
              {"origres", s.origres}},
             &s.deckPrint);
  read_group(f, d, "group 8", 6,
             {{"mflag", s.mflag},
              {"mvstep", s.mvstep},
              {"Ef_flag", s.Ef_flag},
              {"T_diag", s.T_diag},
              {"poth", s.poth[0]},
              {"poth", s.poth[1]}},
             &s.deckPrint);
  read_group(f, d, "group 9", 3, {{"stopfl", s.stopfl}, {"dn", s.dn}, {"NDP", s.NDP}},
             &s.deckPrint);
  // Checked before the window loop, which would silently read nothing for a negative count. Zero
  // is valid and means the deck has no window lines.
  if (s.NDP < 0) throw Fatal("START: NDP can not be negative!");
  // windows are stored as they are read, so a wrong count cannot ask for huge storage
  s.xs_mid.clear();
  s.xf_mid.clear();
  // NDP must match the lines present: a larger count would take the lines of group 10 for windows.
  for (int w = 0; w < s.NDP; w++) {
    float xs = 0, xf = 0;
    read_group(f, d, "window " + std::to_string(w + 1) + " of group 9a", 2,
               {{"xs_mid", xs}, {"xf_mid", xf}}, &s.deckPrint);
    s.xs_mid.push_back(xs);
    s.xf_mid.push_back(xf);
  }
  read_group(f, d, "group 10", 8,
             {{"sourcD", s.sourcD},
              {"Src", s.Src},
              {"L_s", s.L_s},
              {"nc05", s.nc05},
              {"ht", s.ht},
              {"tas", s.tas},
              {"tasr", s.tasr},
              {"alpha_Six", s.alpha_Six}},
             &s.deckPrint);
  // The ninth field of the second source has no effect and may be left out.
  read_group(f, d, "group 11", 8,
             {{"sourcD1", s.sourcD1},
              {"timed", s.timed},
              {"Src1", s.Src1},
              {"L_s1", s.L_s1},
              {"nc051", s.nc051},
              {"ht1", s.ht1},
              {"tas1", s.tas1},
              {"tasr1", s.tasr1},
              {"alpha1_Six", s.alpha1_Six}},
             &s.deckPrint);
  read_group(f, d, "group 12", 4,
             {{"ccc", s.ccc}, {"n_av", s.n_av}, {"cc_coef", s.cc_coef}, {"cc_step", s.cc_step}},
             &s.deckPrint);
  // s.icolsp has no size yet, since that depends on Nnum from this same group, so the three values
  // wait here.
  int icol[3] = {0, 0, 0};
  read_group(f, d, "group 13", 6,
             {{"Nnum", s.Nnum},
              {"ecollisional", s.ecollisional},
              {"icolsp", icol[0]},
              {"icolsp", icol[1]},
              {"icolsp", icol[2]},
              {"dshort1", s.dshort1}},
             &s.deckPrint);
  // A negative count would pass the nonzero test at the end and reach resize as an enormous
  // unsigned size.
  if (s.Nnum < 0) throw Fatal("START: Nnum can not be negative!");

  GasLines gas[3] = {};
  // All three lines are consumed even when Nnum is smaller, otherwise the later groups would be
  // read from the wrong place.
  for (int k = 0; k < 3; k++) {
    GasLines& g = gas[k];
    read_group(f, d, "group " + std::to_string(14 + k) + " (gas " + std::to_string(k + 1) + ")", 5,
               {{"Nneut0", g.Nneut0},
                {"mn", g.mn},
                {"Tneut0", g.Tneut0},
                {"n_neut_L", g.n_neut_L},
                {"dlabda", g.dlabda}},
               &s.deckPrint);
  }
  for (int k = 0; k < 3; k++) {
    GasLines& g = gas[k];
    // Each gas takes three consecutive groups: gas 2 (k = 1) has 20 for elastic, 21 for excitation
    // and 22 for ionization.
    const int first = 17 + 3 * k;
    // The parenthesis is left open on purpose; each process name below closes it, giving "group 20
    // (gas 2 elastic)".
    const std::string gname = " (gas " + std::to_string(k + 1);
    read_group(f, d, "group " + std::to_string(first) + gname + " elastic)", 5,
               {{"Hyd", g.Hyd},
                {"selsmax", g.els[0]},
                {"elsengy0", g.els[1]},
                {"elsengy1", g.els[2]},
                {"elsengy2", g.els[3]}},
               &s.deckPrint);
    read_group(f, d, "group " + std::to_string(first + 1) + gname + " excitation)", 5,
               {{"Hydex", g.Hydex},
                {"sextmax", g.ext[0]},
                {"ext0", g.ext[1]},
                {"extengy1", g.ext[2]},
                {"extengy2", g.ext[3]}},
               &s.deckPrint);
    const std::string w3 = "group " + std::to_string(first + 2) + gname + " ionization)";
    // The first gas's ionization line carries one extra value, efi, which belongs to the whole run
    // and goes straight into s.
    if (k == 0)
      read_group(f, d, w3, 6,
                 {{"Hydion", g.Hydion},
                  {"efi", s.efi},
                  {"sionmax", g.ion[0]},
                  {"ionengy0", g.ion[1]},
                  {"ionengy1", g.ion[2]},
                  {"ionengy2", g.ion[3]}},
                 &s.deckPrint);
    else
      read_group(f, d, w3, 5,
                 {{"Hydion", g.Hydion},
                  {"sionmax", g.ion[0]},
                  {"ionengy0", g.ion[1]},
                  {"ionengy1", g.ion[2]},
                  {"ionengy2", g.ion[3]}},
                 &s.deckPrint);
  }
  // Nine ion-neutral lines: target gas k outer, ion i inner.
  PairLine pair[3][3] = {};
  // Group numbers run from 26 to 34; ion 2 on gas 3 (k = 2, i = 1) is 26 + 6 + 1 = 33.
  for (int k = 0; k < 3; k++)
    for (int i = 0; i < 3; i++) {
      PairLine& p = pair[i][k];
      read_group(f, d,
                 "group " + std::to_string(26 + 3 * k + i) + " (ion " + std::to_string(i + 1) +
                     " on gas " + std::to_string(k + 1) + ")",
                 5,
                 {{"HH", p.HH},
                  {"achrgx", p.achrgx},
                  {"bchrgx", p.bchrgx},
                  {"ascat", p.ascat},
                  {"bscat", p.bscat}},
                 &s.deckPrint);
    }

  // A second source alone switches the first on with zero strength.
  if (s.sourcD1 != 0 && s.sourcD == 0) {
    // Done before the species blocks are read, because species() tests sourcD: it then stores the
    // first source's temperatures and drifts, while Src = 0 makes its strength wt * share * 0 = 0.
    s.sourcD = 1;
    s.Src = 0;
  }
  // With no gases the lines read above are discarded and the neutral arrays are left untouched.
  if (s.Nnum != 0) {
    store_neutrals(s, gas, pair);
    // Runs after store_neutrals has set the size, which is at most three and so stays within icol.
    for (int k = 0; k < static_cast<int>(s.icolsp.size()); k++) s.icolsp[k] = icol[k];
  }
}

}  // namespace tesmo
