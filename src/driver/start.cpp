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
#include "output/output.h"
#include "particles/particles.h"
#include "random/prest.h"

namespace tesmo {

namespace {

// One template filled with arguments of the types its fields expect. The deck name in a
// template has every '%' doubled, so only the fields written by build_names are conversions.
template <class... A>
std::string format(const std::string& tmpl, A... a) {
  const int n = std::snprintf(nullptr, 0, tmpl.c_str(), a...);
  if (n < 0) throw Fatal("START: output file name template " + tmpl + " cannot be filled");
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), tmpl.c_str(), a...);
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace

std::string fill_template(const std::string& tmpl, int a) { return format(tmpl, a); }
std::string fill_template(const std::string& tmpl, int a, int b) { return format(tmpl, a, b); }
std::string fill_template(const std::string& tmpl, int a, const char* b) {
  return format(tmpl, a, b);
}

std::string dump_name(const Sim& s, int dumpNo) { return format(s.dargv, dumpNo); }
std::string block_name(const Sim& s, int datNo, const char* block) {
  return format(s.dargv1, datNo, block);
}
std::string all_name(const Sim& s, int datNo) { return format(s.dargv1a, datNo); }
std::string phase_name(const Sim& s, int isp, int dumpNo) { return format(s.dargv6, isp, dumpNo); }
std::string phase_all_name(const Sim& s, int isp) { return format(s.dargv7, isp); }

void build_names(Sim& s, const std::string& name) {
  std::string B;  // the deck name with '%' doubled: it is pasted into printf templates
  for (char c : name) {
    B += c;
    if (c == '%') B += '%';
  }
  const bool numbered = s.origdmp == 3;
  s.dargv = B + (numbered ? "-%06d" : "") + ".dmp";
  s.dargv1 = B + (numbered || s.origdmp == 5 ? "-%06d-%s" : "") + ".dat";
  s.dargv1a = B + (numbered ? "-%06d-all" : "") + ".dat";
  s.dargv2 = name;
  s.dargv4 = name + ".src";
  s.dargv5 = name + ".pot";
  s.dargv6 = B + (numbered ? "-sp%02d-%06d" : "") + "-ph_space.dat";
  s.dargv7 = B + (numbered ? "-sp%02d-all" : "") + "-ph_space.dat";
}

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
  if (iargc > 2 && dump_exists(dump)) {
    Restore(s, dump);
    replay_restored_circuit(s);
  } else {
    check_initial_counts(s, initnp);
    load(s, initnp);
  }
  memfree(s);
}

}  // namespace tesmo
