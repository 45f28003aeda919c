// Dump and restore of the state a continued run needs (time, wall and circuit charges, every
// particle, the potential), and the plain-text phase-space files written with each dump.
// A binary dump is big-endian with positions as fractions of the system length and velocities
// in m/s, so any grid and time step can read it; a text dump holds one value a line in run
// units, written with enough digits to restore exactly.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/check.h"
#include "base/hash.h"
#include "base/infile.h"
#include "display/vanplot/vpio.h"
#include "driver/ardun.h"
#include "output/dmpcheck.h"
#include "output/filenames.h"
#include "output/outfile.h"
#include "output/output.h"

namespace tesmo {

namespace {

const char Revision[] = "1.12";  // version text at the head of a binary dump

// ---------------------------------------------------------------------------------------------
// Writing: a dump goes to a temporary file beside the target and is renamed over it only when
// it is complete, so a failed or interrupted dump leaves the previous one as it was.

// The bytes of a dump pass through one buffer on their way to the file, which also sums them
// into the checksum that binds the dump's companion state file to it.
class Sink {
 public:
  explicit Sink(std::FILE* f) : f_(f) {}
  ~Sink() { flush(); }
  // room for n more bytes (n at most 64 bytes)
  char* room(size_t n) {
    if (n_ + n > SIZE) flush();
    return buf_.data() + n_;
  }
  void advance(char* to) { n_ = static_cast<size_t>(to - buf_.data()); }
  // one item with its bytes in reverse order of memory: big-endian on this host, as VpWrite
  template <class T>
  void be(const T& v) {
    char* p = room(sizeof v);
    const char* b = reinterpret_cast<const char*>(&v);
    for (size_t k = 0; k < sizeof v; k++) p[k] = b[sizeof v - 1 - k];
    advance(p + sizeof v);
  }
  void flush() {
    hash_.update(buf_.data(), n_);
    size_ += n_;
    std::fwrite(buf_.data(), 1, n_, f_);
    n_ = 0;
  }
  std::uint64_t checksum() const { return hash_.value(); }
  std::uint64_t size() const { return size_ + n_; }

 private:
  static constexpr size_t SIZE = 1 << 16;
  std::FILE* f_;
  std::vector<char> buf_ = std::vector<char>(SIZE);
  size_t n_ = 0;
  Hash64 hash_;
  std::uint64_t size_ = 0;
};

void write_binary(const Sim& s, Sink& out) {
  for (int k = 0; k < 4; k++) out.be(Revision[k]);
  out.be(static_cast<float>(s.t));
  out.be(s.oldsigma);
  for (double q : {s.extq, s.extq_1, s.extq_2, s.extq_3}) out.be(static_cast<float>(q));
  out.be(s.nsp);
  for (int isp = 0; isp < s.nsp; isp++) out.be(s.jwall[isp]);
  for (int isp = 0; isp < s.nsp; isp++) out.be(s.np[isp]);
  for (int isp = 0; isp < s.nsp; isp++) {
    const double* x = s.x[isp].data();
    const float *vx = s.vx[isp].data(), *vy = s.vy[isp].data(), *vz = s.vz[isp].data();
    for (int i = 0; i < s.np[isp]; i++) {
      out.be(x[i] / static_cast<double>(s.xnc));  // fraction of the system length
      out.be(vx[i] * s.vscale);                   // m/s
      out.be(vy[i] * s.vscale);
      out.be(vz[i] * s.vscale);
    }
  }
  out.be(s.nc);
  for (int j = 0; j < s.nc; j++) out.be(s.phi[j]);
}

// One value a line: doubles with 17 significant digits and floats with 9, which is what each
// needs to come back bit for bit ("%.17g", "%.9g").
class TextOut {
 public:
  explicit TextOut(Sink& out) : out_(out) {}
  void put(double v) { line(v, 17); }
  void put(float v) { line(v, 9); }
  void put(int v) {
    char* p = out_.room(64);
    char* e = std::to_chars(p, p + 63, v).ptr;
    *e = '\n';
    out_.advance(e + 1);
  }

 private:
  template <class T>
  void line(T v, int digits) {
    char* p = out_.room(64);
    char* e = std::to_chars(p, p + 63, v, std::chars_format::general, digits).ptr;
    *e = '\n';
    out_.advance(e + 1);
  }
  Sink& out_;
};

void write_text(const Sim& s, Sink& sink) {
  TextOut out(sink);
  out.put(s.t);
  out.put(s.oldsigma);
  for (double q : {s.extq, s.extq_1, s.extq_2, s.extq_3}) out.put(q);  // 17 digits: exact
  out.put(s.nsp);
  for (int isp = 0; isp < s.nsp; isp++) out.put(s.jwall[isp]);
  for (int isp = 0; isp < s.nsp; isp++) out.put(s.np[isp]);
  for (int isp = 0; isp < s.nsp; isp++)
    for (int i = 0; i < s.np[isp]; i++) {
      out.put(s.x[isp][i]);
      out.put(s.vx[isp][i]);
      out.put(s.vy[isp][i]);
      out.put(s.vz[isp][i]);
    }
  out.put(s.nc);
  for (int j = 0; j < s.nc; j++) out.put(s.phi[j]);
}

// ---------------------------------------------------------------------------------------------
// Reading: every value is checked before it enters the state; a dump that cannot be read in
// full, or that does not fit the arrays of this run, stops the run.

[[noreturn]] void refuse(const std::string& name, const std::string& what) {
  throw Fatal("Dump: file " + name + " " + what);
}

// The values of one dump in the order both forms share, from a binary stream or from text.
class DumpReader {
 public:
  virtual ~DumpReader() = default;
  virtual double time() = 0;    // t [s]
  virtual double charge() = 0;  // wall or circuit charge
  virtual int count() = 0;      // nsp, np or the node count
  virtual float value() = 0;    // jwall or a potential
  virtual void particle(double& x, float& vx, float& vy, float& vz) = 0;  // run units
  virtual bool at_end() = 0;  // nothing follows the last value
};

class BinaryReader : public DumpReader {
 public:
  BinaryReader(const Sim& s, std::FILE* f, const std::string& name)
      : xnc_(s.xnc), vscale_(s.vscale), f_(f), name_(name) {
    char version[4];
    get(version, 1, 4, "char");
    for (int k = 0; k < 4; k++)
      if (version[k] != Revision[k]) throw Fatal("Incompatible dump file version\a", false);
  }
  double time() override { return static_cast<double>(item<float>("float")); }
  double charge() override { return item<float>("float"); }
  int count() override { return item<int>("int"); }
  float value() override { return item<float>("float"); }
  void particle(double& x, float& vx, float& vy, float& vz) override {
    x = item<double>("double") * xnc_;  // the fraction back in cells
    vx = item<float>("float") / vscale_;
    vy = item<float>("float") / vscale_;
    vz = item<float>("float") / vscale_;
  }
  bool at_end() override { return getc_unlocked(f_) == EOF; }

 private:
  void get(void* p, size_t size, size_t n, const char* type) {
    if (VpRead(p, size, n, f_, type) != n) refuse(name_, "ends early: it is truncated");
  }
  template <class T>
  T item(const char* type) {
    T v;
    get(&v, sizeof v, 1, type);
    return v;
  }
  double xnc_;
  float vscale_;
  std::FILE* f_;
  const std::string& name_;
};

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

class TextReader : public DumpReader {
 public:
  TextReader(std::FILE* f, const std::string& name) : name_(name) {
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text_.append(buf, n);
    if (std::ferror(f)) refuse(name_, "cannot be read");
  }
  double time() override { return number<double>(); }
  double charge() override { return number<double>(); }
  int count() override { return number<int>(); }
  float value() override { return number<float>(); }
  void particle(double& x, float& vx, float& vy, float& vz) override {
    x = number<double>();
    vx = number<float>();
    vy = number<float>();
    vz = number<float>();
  }
  bool at_end() override { return next_token().empty(); }

 private:
  std::string_view next_token() {
    const char* end = text_.data() + text_.size();
    const char* p = text_.data() + pos_;
    while (p < end && blank(*p)) p++;
    const char* q = p;
    while (q < end && !blank(*q)) q++;
    pos_ = static_cast<size_t>(q - text_.data());
    return std::string_view(p, static_cast<size_t>(q - p));
  }
  template <class T>
  T number() {
    const std::string_view tok = next_token();
    if (tok.empty()) refuse(name_, "ends early: it is truncated");
    T v{};
    const auto r = std::from_chars(tok.data(), tok.data() + tok.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
      // a value beyond the type's range (say 1e400) is simply not finite
      if constexpr (std::is_floating_point_v<T>) return HUGE_VAL;
    }
    if (r.ec != std::errc() || r.ptr != tok.data() + tok.size())
      refuse(name_, "holds \"" + std::string(tok.substr(0, 40)) + "\" where a number must stand");
    return v;
  }
  std::string text_;
  size_t pos_ = 0;
  const std::string& name_;
};

void read_dump(Sim& s, DumpReader& in, const std::string& name) {
  const std::string where = "Dump: file " + name;
  s.t = finite(in.time(), where, "t");
  s.sigma = static_cast<float>(finite(in.charge(), where, "wall charge"));
  s.extq = finite(in.charge(), where, "extq");
  s.extq_1 = finite(in.charge(), where, "extq_1");
  s.extq_2 = finite(in.charge(), where, "extq_2");
  s.extq_3 = finite(in.charge(), where, "extq_3");
  const int nsp = in.count();
  if (nsp != s.nsp)
    refuse(name, "holds " + std::to_string(nsp) + " species (twins included); this run has " +
                     std::to_string(s.nsp));
  for (int isp = 0; isp < s.nsp; isp++)
    s.jwall[isp] = finite(in.value(), where, "jwall of species " + std::to_string(isp));
  for (int isp = 0; isp < s.nsp; isp++)
    s.np[isp] = in_range(in.count(), 0, s.MAXLEN, where,
                         "particle count of species " + std::to_string(isp));
  for (int isp = 0; isp < s.nsp; isp++) {
    double* x = s.x[isp].data();
    float *vx = s.vx[isp].data(), *vy = s.vy[isp].data(), *vz = s.vz[isp].data();
    for (int i = 0; i < s.np[isp]; i++) in.particle(x[i], vx[i], vy[i], vz[i]);
    check_particles(s, isp, where);
  }
  // the potentials of nodes 0 to nc-1: a dump of another grid does not fit
  const int nodes = in.count();
  if (nodes != s.nc)
    refuse(name, "holds the potential of " + std::to_string(nodes) +
                     " nodes, made for another grid; this run has " + std::to_string(s.nc) +
                     " cells");
  for (int j = 0; j < nodes; j++)
    s.phi[j] = finite(in.value(), where, "potential at node " + std::to_string(j));
  if (!in.at_end()) refuse(name, "holds more than a dump: data follow the last potential");
}

}  // namespace

void check_particles(const Sim& s, int isp, const std::string& where) {
  // only a particle gyrating back to the right wall (wall mode 2) may stand beyond it
  const double right = s.i_t[isp] == 2 ? HUGE_VAL : static_cast<double>(s.xnc);
  const double* x = s.x[isp].data();
  const float *vx = s.vx[isp].data(), *vy = s.vy[isp].data(), *vz = s.vz[isp].data();
  const std::string which = "species " + std::to_string(isp) + ", particle ";
  for (int i = 0; i < s.np[isp]; i++) {
    if (!std::isfinite(x[i]) || !std::isfinite(vx[i]) || !std::isfinite(vy[i]) ||
        !std::isfinite(vz[i]))
      throw Fatal(where + " holds a position or velocity that is not a finite number (" + which +
                  std::to_string(i) + ")");
    if (!(x[i] >= 0 && x[i] <= right)) {
      char at[64];
      std::snprintf(at, sizeof at, "%.9g cells", x[i]);
      throw Fatal(where + " holds a particle outside the walls (" + which + std::to_string(i) +
                  " at " + at + " of " + std::to_string(s.nc) + ")");
    }
  }
}

void Dump(Sim& s, const std::string& name) {
  Dump(s, name, s.run.currentDumpNo, s.run.currentDatNo);
}

// The dump first, then its companion: a companion names the checksum of its dump, so a pair
// torn by an interruption between the two is told apart from a whole one.
void Dump(Sim& s, const std::string& name, int next_dump, int next_dat) {
  AtomicFile file(name, s.dargv2);
  if (!file.stream()) {
    std::printf("Dump: open of file %s failed.\n", name.c_str());
    return;
  }
  std::uint64_t checksum, size;
  {
    Sink out(file.stream());
    if (s.origdmp & 1)
      write_binary(s, out);
    else
      write_text(s, out);
    out.flush();
    checksum = out.checksum();
    size = out.size();
  }
  if (!file.commit()) {
    std::printf("Dump: write of file %s failed; an earlier dump of that name is kept.\n",
                name.c_str());
    s.run.output_failures++;
    return;
  }
  write_state(s, name, checksum, size, next_dump, next_dat);
}

void Restore(Sim& s, const std::string& name) {
  const InFile file = open_input(name);
  if (!file) throw Fatal("Dump: open failed: " + name + ": " + std::strerror(errno));
  std::FILE* f = file.get();
  if (s.origdmp & 1) {
    BinaryReader in(s, f, name);
    read_dump(s, in, name);
  } else {
    TextReader in(f, name);
    read_dump(s, in, name);
  }
}

namespace {

// One species' lines of a phase-space snapshot, to every open file.
void phase_lines(const Sim& s, int isp, std::FILE* a, std::FILE* b) {
  char line[128];
  for (int i = 0; i < s.np[isp]; i++) {
    const int n = std::snprintf(line, sizeof line, "%d %lf %g %g %g\n", isp,
                                static_cast<double>(s.length) * s.x[isp][i] / s.nc,
                                static_cast<double>(s.vx[isp][i] * s.vscale),
                                static_cast<double>(s.vy[isp][i] * s.vscale),
                                static_cast<double>(s.vz[isp][i] * s.vscale));
    std::fwrite(line, 1, static_cast<size_t>(n), a);
    if (b) std::fwrite(line, 1, static_cast<size_t>(n), b);
  }
}

bool closed_well(std::FILE* f) {
  const bool ok = !std::ferror(f);
  return std::fclose(f) == 0 && ok;
}

void phase_write_failed(Sim& s, int isp) {
  std::printf("DumpCoords: write of the phase-space files of species %d failed.\n", isp);
  s.run.output_failures++;
}

}  // namespace

// The per-dump file of a species replaces any earlier one only when complete; the cumulative
// file grows by one block per dump.
void DumpCoords(Sim& s, const std::string& fnbase, const std::string& fnbaseAll, int count) {
  if (!(s.origdmp & 2)) return;
  // Without species and dump fields both names are one file: it then holds the latest
  // snapshot of every species.
  if (fnbase == fnbaseAll) {
    const std::string one = fill_template(fnbase, 0, 0);
    AtomicFile a(one, s.dargv2);
    if (!a.stream()) {
      std::printf("DumpCoords: file %s open failed.", one.c_str());
      return;
    }
    for (int isp = 0; isp < s.nsp; isp++) phase_lines(s, isp, a.stream(), nullptr);
    if (!a.commit()) phase_write_failed(s, s.nsp - 1);
    return;
  }
  for (int isp = 0; isp < s.nsp; isp++) {
    const std::string one = fill_template(fnbase, isp, s.origdmp > 2 ? count : 0);
    const std::string all = fill_template(fnbaseAll, isp);
    AtomicFile a(one, s.dargv2);
    if (!a.stream()) {
      std::printf("DumpCoords: file %s open failed.", one.c_str());
      return;
    }
    std::FILE* b = std::fopen(all.c_str(), "a");
    if (!b) {
      std::printf("DumpCoords: file %s open failed.", all.c_str());
      return;
    }
    phase_lines(s, isp, a.stream(), b);
    bool ok = closed_well(b);
    ok = a.commit() && ok;
    if (!ok) return phase_write_failed(s, isp);
  }
}

}  // namespace tesmo
