// Consistency checks of the general deck, made before anything is derived or allocated; a few
// fields are normalised on the way (ccc, HISTMAX, extc, the temperature gradients).
#include <cmath>
#include <cstdio>
#include <string>

#include "base/check.h"
#include "driver/ardun.h"
#include "input/input.h"

namespace tesmo {

namespace {

// Bounds that keep every species and node count, and the products formed from them, inside
// the integer range; the memory the arrays need is checked when they are allocated.
constexpr long MAX_SPECIES = 100000;
constexpr long MAX_CELLS = 1L << 28;

bool power_of_two_up_to_2_22(int n) {
  for (int i = 0; i <= 22; i++)
    if (n == (1 << i)) return true;
  return false;
}

// The gradient is stored as a float fraction and compared in double, so 99 % (0.9900000095)
// already fails while 98.9 % passes.
void check_gradient(float& tasr) {
  tasr = static_cast<float>(static_cast<double>(tasr) * 0.01);
  if (static_cast<double>(tasr) > 0.99) throw Fatal("START: Too high temperature gradient!");
  tasr = 2 * tasr;
}

// "START: input deck D, group 17 (gas 1 elastic)": where a gas field stands in the deck.
std::string gas_group(const Sim& s, int group, int k, const char* what) {
  return "START: input deck " + s.deckName + ", group " + std::to_string(group) + " (gas " +
         std::to_string(k + 1) + (*what ? " " : "") + what + ")";
}

void not_negative(int v, const std::string& where, const char* field) {
  if (v < 0) throw Fatal(where + ": " + field + " = " + std::to_string(v) + " can not be negative");
}

// One electron process of a gas on the three-segment law (selector 0): a negative plateau is
// no cross section, and a plateau that ends at or below 1 eV gives a fall-off divided by
// ln E2 <= 0, infinite or negative.
void check_three_segment(const std::string& where, float smax, float E2, const char* smax_name,
                         const char* E2_name) {
  if (smax < 0) throw Fatal(where + ": " + smax_name + " can not be negative");
  if (smax > 0 && !(E2 > 1.0f)) {
    char msg[64];
    std::snprintf(msg, sizeof msg, " = %.9g must be above 1 eV", static_cast<double>(E2));
    throw Fatal(where + ": " + E2_name + msg + " (the cross section falls as ln E / E from it)");
  }
}

// Indices, selectors and kinds of the gases, and what the stored processes need.
void check_gases(const Sim& s) {
  const std::string g13 = "START: input deck " + s.deckName + ", group 13";
  // the electrons are a primary species: a twin's number would collide only the reflected ones
  if (s.Nnum != 0) in_range(s.ecollisional, 0, s.nsp, g13, "ecollisional");
  for (int k = 0; k < s.Nnum; k++) {
    in_range(s.n_neut_L[k], 0, 3, gas_group(s, 14 + k, k, ""), "n_neut_L");
    // the gas mass sets the recoil of every collision with it
    positive(s.mn[k], gas_group(s, 14 + k, k, ""), "mn");
    const std::string el = gas_group(s, 17 + 3 * k, k, "elastic");
    const std::string ex = gas_group(s, 18 + 3 * k, k, "excitation");
    const std::string io = gas_group(s, 19 + 3 * k, k, "ionization");
    not_negative(s.Hyd[k], el, "Hyd");
    not_negative(s.Hydex[k], ex, "Hydex");
    not_negative(s.Hydion[k], io, "Hydion");
    for (int i = 0; i < s.Nnum; i++)
      not_negative(s.HH[i][k],
                   gas_group(s, 26 + 3 * k + i, k, ("ion " + std::to_string(i + 1)).c_str()), "HH");
    if (s.ecollisional == 0) continue;
    if (s.Hyd[k] == 0) check_three_segment(el, s.selsmax[k], s.elsengy2[k], "selsmax", "elsengy2");
    if (s.Hydex[k] == 0)
      check_three_segment(ex, s.sextmax[k], s.extengy2[k], "sextmax", "extengy2");
    if (s.Hydion[k] == 0)
      check_three_segment(io, s.sionmax[k], s.ionengy2[k], "sionmax", "ionengy2");
  }
}

// Distribution-function windows lie inside the system (positions still in metres).
void check_windows(const Sim& s) {
  for (int w = 0; w < s.NDP; w++)
    if (s.xs_mid[w] < 0 || s.xf_mid[w] > s.length) {
      char msg[200];
      std::snprintf(msg, sizeof msg,
                    "START: distribution-function window %d (%g to %g m) lies outside the "
                    "system (0 to %g m)",
                    w + 1, static_cast<double>(s.xs_mid[w]), static_cast<double>(s.xf_mid[w]),
                    static_cast<double>(s.length));
      throw Fatal(msg);
    }
}

}  // namespace

void chker(Sim& s) {
  for (int w = 0; w < s.NDP; w++) {
    bool reversed = s.xs_mid[w] > s.xf_mid[w];
    bool overlaps = w > 0 && s.xf_mid[w - 1] > s.xs_mid[w];
    if (reversed || overlaps)
      throw Fatal("START: Check x_start and x_finish for particle distribution functions!\n");
  }
  if (s.Nnum > 3) throw Fatal("START: Too many neutrals (Nnum>3)!\n");
  for (int k = 0; k < s.Nnum; k++) {
    if (s.icolsp[k] == s.ecollisional)
      throw Fatal("START: The electrons cannot be neutrals, check icol_X!\n");
    if (s.icolsp[k] <= 0 || s.icolsp[k] > s.nsp)
      throw Fatal("START: Check collided species, icol_X!\n");
    if ((s.n_neut_L[k] == 1 || s.n_neut_L[k] == 2) && s.sourcD == 0 && s.sourcD1 == 0)
      throw Fatal(" no source - no linear or exponential neutral density profiles! ");
    if (s.n_neut_L[k] == 3 && s.dshort1 == 0 && 2 * s.dlabda[k] > s.length) {
      char msg[96];
      std::snprintf(msg, sizeof msg, " Check the size of the system in the neutrals (%d+1) file!\n",
                    k);
      throw Fatal(msg);
    }
  }
  if (s.extl < 0 || s.extr < 0 || s.extc < 0) throw Fatal("START: dont be cute with R,L,C < 0\n");
  if (s.dt == 0) throw Fatal("START: dt == 0!!\n");
  if (s.ccc > s.nsp) s.ccc = s.nsp;
  if (s.ccc != 0 && s.cc_step == 0) throw Fatal("START: cc_step=0.\n");
  if (s.ccc != 0 && s.n_av == 0) throw Fatal("START: n_av = 0\n");
  if (s.nfft == 0) throw Fatal("START: nfft can not be 0!\n");
  if (!power_of_two_up_to_2_22(s.nfft)) throw Fatal("START: nfft is not an integer power of 2");
  if (s.HISTMAX == 0)
    s.HISTMAX = 2;
  else if (!power_of_two_up_to_2_22(s.HISTMAX))
    throw Fatal("START: Max-hist. is not an integer power of 2");
  if (s.reflux != 0) s.extc = 0;  // reflecting and periodic systems have no external source
  if (s.sourcD != 0 && s.tas != 0) check_gradient(s.tasr);
  if (s.sourcD1 != 0 && s.tas1 != 0) check_gradient(s.tasr1);
  for (float p : s.poth)
    if (p < 0 || p >= s.length)
      throw Fatal("START: Check position of potential and temperature history diagnostics");

  // Values that would make later steps divide by zero, index outside the arrays or ask for
  // impossible storage.
  const std::string g1 = "START: input deck " + s.deckName + ", group 1";
  if (s.nsp < 1) throw Fatal("START: The deck must declare at least one species (nsp >= 1)!\n");
  in_range(s.nsp, 1, MAX_SPECIES, g1, "nsp");
  if (s.nc < 1) throw Fatal("START: The system needs at least one cell (nc >= 1)!\n");
  in_range(s.nc, 1, MAX_CELLS, g1, "nc");
  positive(s.dt, g1, "dt");
  positive(s.nc2p, g1, "nc2p");
  positive(s.length, g1, "length");
  positive(s.area, g1, "area");
  positive(s.epsilon, g1, "epsilon");
  if (s.MAXLEN < 0) throw Fatal("START: MAXLEN can not be negative!\n");
  if (s.reflux < 0 || s.reflux > 3)
    throw Fatal("START: reflux must be 0 (absorbing), 1, 2 (reflecting) or 3 (periodic)!\n");
  if (s.nfft1 < 0) throw Fatal("START: nfft1 can not be negative!\n");
  if (s.ccc < 0) throw Fatal("START: ccc can not be negative!\n");
  if (s.ccc != 0 && s.cc_step < 0) throw Fatal("START: cc_step can not be negative!\n");
  // a negative strength would make the mean square deflection negative and every angle NaN
  if (s.ccc != 0 && s.cc_coef < 0) throw Fatal("START: cc_coef can not be negative!\n");
  if (s.mflag < 0) throw Fatal("START: mflag can not be negative!\n");
  // the Coulomb logarithm takes ln n_av
  if (s.ccc != 0) positive(s.n_av, "START: input deck " + s.deckName + ", group 12", "n_av");
  check_gases(s);
  check_windows(s);
  // a movie (not dropped by the stop criterion) needs windows that recur: with mvstep below 1
  // the step counter never meets it again and only the first frame would be written
  const bool movie = s.mflag != 0 && (s.slow != 0 || s.stopfl == 0);
  if (movie && s.mvstep < 1)
    throw Fatal("START: input deck " + s.deckName + ", group 8: mvstep = " +
                std::to_string(s.mvstep) + " must be at least 1 (steps from frame to frame)");
}

}  // namespace tesmo
