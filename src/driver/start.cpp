// Start-up: the input deck becomes a loaded simulation. The order matters, each step uses what
// the earlier ones produced.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/ardun.h"
#include "driver/driver.h"
#include "fields/fields.h"
#include "input/deck.h"
#include "input/input.h"
#include "output/filenames.h"
#include "output/output.h"
#include "particles/particles.h"
#include "random/prest.h"

namespace tesmo {

// Whether the dump named on the command line is there to continue from. Only a name that does
// not exist means a fresh load: a dump that exists but cannot be reached (a symlink loop, a
// directory without search rights) is refused rather than started over and overwritten.
static bool dump_exists(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) == 0) return true;
  if (errno == ENOENT) return false;
  throw Fatal("START: the dump file " + name + " cannot be reached: " + std::strerror(errno));
}

// Blocks beyond the deck's species count would be ignored without a word: refuse them.
static void check_no_further_block(const Sim& s) {
  float q = 0, m = 0;
  int nstep = 0, wt = 0, ht = 0;
  if (group_follows(s.InputDeck, {{"q", q}, {"m", m}, {"nstep", nstep}, {"wt", wt}, {"ht_sp", ht}}))
    throw Fatal("START: input deck " + s.deckName +
                " holds more species blocks than nsp = " + std::to_string(s.nsp / 2));
}

// The initial load must fit the particle arrays.
static void check_initial_counts(const Sim& s, const ivec& initnp) {
  for (int isp = 0; isp < s.nsp; isp++)
    if (initnp[isp] > s.MAXLEN) {
      char msg[160];
      std::snprintf(msg, sizeof msg,
                    "START: species %d would load %d particles, more than MAXLEN = %d", isp,
                    initnp[isp], s.MAXLEN);
      throw Fatal(msg);
    }
}

void start(Sim& s, int iargc, char** pargv) {
  innam(s, iargc, pargv);
  rgen(s, pargv[1]);
  chker(s);
  param(s);
  alsp(s);
  std::printf("nsp = %d\n", s.nsp);
  build_names(s, pargv[1]);

  ivec initnp(s.nsp, 0);                                 // particles to load per species
  fvec fj0[2] = {fvec(s.nsp, 0.0f), fvec(s.nsp, 0.0f)};  // left, right wall injection flux
  for (int isp = 0; isp < s.nsp; isp++) {
    species(s, initnp, fj0, isp);
    specpar(s, isp, fj0);
  }
  check_no_further_block(s);
  std::fclose(s.InputDeck);
  s.InputDeck = nullptr;
  if (s.Nnum != 0) neutinp(s);
  s.vxscale = 5 * s.vxscale;
  if (s.slow || s.stopfl) dfa(s);
  incirq(s);

  fill_index(s);

  // A dump named on the command line is used only when it exists; otherwise a fresh load.
  std::string dump = iargc > 2 ? pargv[2] : "";
  // The display offers to save under the name of the dump a run came from, and takes
  // "old.dmp" for "old" when only that exists: a fresh run would be saved over it with one
  // click. So a displayed run continues from that dump, and says so.
  if (s.dwindow != 0 && iargc > 2 && !dump_exists(dump) && dump_exists(dump + ".dmp")) {
    dump += ".dmp";
    std::printf(
        "The dump file %s does not exist: continuing from %s, the name the display "
        "saves under.\n",
        pargv[2], dump.c_str());
  }
  // With its companion state file the dump continues the run exactly; without it, as a
  // restored run that starts its streams and counters afresh.
  if (iargc > 2 && dump_exists(dump)) {
    if (!continue_exactly(s, dump)) {
      Restore(s, dump);
      replay_restored_circuit(s);
    }
  } else {
    check_initial_counts(s, initnp);
    load(s, initnp);
  }
  memfree(s);
}

}  // namespace tesmo
