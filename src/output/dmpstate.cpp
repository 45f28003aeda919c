// The companion state file <dump>.state, written with every dump: what the dump's layout cannot
// hold (the random generator, carry-overs, counters, the circuit and the time in full
// precision, the diagnostic accumulators, the movie's window, and the particles exactly as the
// run holds them, since the binary dump rounds velocities through m/s). A run continued from a
// dump with its companion goes on as the run that wrote them would have, bit for bit.
//
// Layout, little-endian without padding: the line "tesmo1 state 1\n"; three uint64: the deck's
// print, the checksum and the size of the dump the file belongs to; the items of state_items.h,
// each a name (uint8 length, its characters), a type letter, a rank (uint8), `rank` uint32
// extents and the values in row order; last "end\n" and the checksum (uint64) of every byte
// before it.
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "base/check.h"
#include "base/hash.h"
#include "base/infile.h"
#include "driver/ardun.h"
#include "output/dmpcheck.h"
#include "output/outfile.h"
#include "output/output.h"
#include "output/state_items.h"

static_assert(std::endian::native == std::endian::little,
              "the companion state file is written in the byte order of the host");

namespace tesmo {

namespace {

const char Magic[] = "tesmo1 state ";
constexpr int Version = 1;
const char Trailer[] = "end\n";

template <class T>
constexpr char type_letter() {
  if constexpr (std::is_same_v<T, int>) return 'i';
  if constexpr (std::is_same_v<T, float>) return 'f';
  if constexpr (std::is_same_v<T, double>) return 'd';
  if constexpr (std::is_same_v<T, std::uint32_t>) return 'u';
  if constexpr (std::is_same_v<T, bool>) return 'b';
}

// The element type and the rank of a vector, matrix or cube.
template <class C>
struct Shape {
  using Elem = C;
  static constexpr int rank = 0;
};
template <class T>
struct Shape<std::vector<T>> {
  using Elem = typename Shape<T>::Elem;
  static constexpr int rank = Shape<T>::rank + 1;
};

// The extents of a container whose rows are all alike; false when they are not.
template <class C>
bool extents_of(const C& c, std::size_t* d) {
  if constexpr (Shape<C>::rank == 1) {
    d[0] = c.size();
    return true;
  } else {
    d[0] = c.size();
    std::size_t first[3] = {0, 0, 0}, row[3];
    for (std::size_t k = 0; k < c.size(); k++) {
      if (!extents_of(c[k], k == 0 ? first : row)) return false;
      if (k > 0 && !std::equal(row, row + Shape<C>::rank - 1, first)) return false;
    }
    std::copy(first, first + Shape<C>::rank - 1, d + 1);
    return true;
  }
}

template <class C>
void reshape(C& c, const std::size_t* d) {
  if constexpr (Shape<C>::rank == 1) {
    c.assign(d[0], typename C::value_type{});
  } else {
    c.resize(d[0]);
    for (auto& row : c) reshape(row, d + 1);
  }
}

// Calls f(pointer, count) for each innermost row in order.
template <class C, class F>
void each_row(C& c, F&& f) {
  if constexpr (Shape<C>::rank == 1)
    f(c.data(), c.size());
  else
    for (auto& row : c) each_row(row, f);
}

// ---------------------------------------------------------------------------------------------
// Writing

class StateWriter {
 public:
  static constexpr bool reading = false;
  StateWriter(const Sim& s, std::FILE* f) : s_(s), f_(f) {}

  void bytes(const void* p, std::size_t n) {
    hash_.update(p, n);
    std::fwrite(p, 1, n, f_);
  }
  template <class T>
  void put(const T& v) {
    bytes(&v, sizeof v);
  }
  std::uint64_t checksum() const { return hash_.value(); }

  template <class T>
  void whole(const char* name, T& x, long, long) {
    head<int>(name, 0, nullptr);
    put(static_cast<int>(x));
  }
  void flag(const char* name, bool& b) {
    head<bool>(name, 0, nullptr);
    put(static_cast<std::uint8_t>(b));
  }
  template <class T>
  void real(const char* name, T& x, Bounds) {
    head<T>(name, 0, nullptr);
    put(x);
  }
  void words(const char* name, std::uint32_t* p, std::size_t n) { block(name, p, n); }
  void fixed(const char* name, float* p, std::size_t n, Bounds) { block(name, p, n); }
  template <class C>
  void array(const char* name, C& c, Bounds) {
    std::size_t d[3] = {0, 0, 0};
    if (!extents_of(c, d)) throw Fatal(std::string("State: ") + name + " is not rectangular");
    container(name, c, d);
  }
  template <class C>
  void shaped(const char* name, C& c, std::initializer_list<std::size_t>, Bounds b) {
    array(name, c, b);
  }
  void particles() {
    for (int isp = 0; isp < s_.nsp; isp++) {
      const auto n = static_cast<std::size_t>(s_.np[isp]);
      const std::size_t d[1] = {n};
      head<double>("x", 1, d);
      bytes(s_.x[isp].data(), n * sizeof(double));
      for (const fmat* v : {&s_.vx, &s_.vy, &s_.vz}) {
        head<float>("v", 1, d);
        bytes((*v)[isp].data(), n * sizeof(float));
      }
      if (s_.i_t[isp] == 2) {
        head<int>("c_omt", 1, d);
        bytes(s_.c_omt[isp].data(), n * sizeof(int));
      }
    }
  }

 private:
  template <class T>
  void head(const char* name, int rank, const std::size_t* d) {
    const auto len = static_cast<std::uint8_t>(std::strlen(name));
    put(len);
    bytes(name, len);
    put(type_letter<T>());
    put(static_cast<std::uint8_t>(rank));
    for (int k = 0; k < rank; k++) put(static_cast<std::uint32_t>(d[k]));
  }
  template <class T>
  void block(const char* name, T* p, std::size_t n) {
    const std::size_t d[1] = {n};
    head<T>(name, 1, d);
    bytes(p, n * sizeof(T));
  }
  template <class C>
  void container(const char* name, C& c, const std::size_t* d) {
    using T = typename Shape<C>::Elem;
    head<T>(name, Shape<C>::rank, d);
    each_row(c, [&](T* p, std::size_t n) {
      if constexpr (std::is_same_v<T, bool>) {
        for (std::size_t k = 0; k < n; k++) put(static_cast<std::uint8_t>(p[k]));
      } else {
        bytes(p, n * sizeof(T));
      }
    });
  }
  const Sim& s_;
  std::FILE* f_;
  Hash64 hash_;
};

// ---------------------------------------------------------------------------------------------
// Reading: the file is held in memory; every item must stand where the list puts it, with the
// type and shape the run holds, and every value passes its check.

class StateReader {
 public:
  static constexpr bool reading = true;
  StateReader(Sim& s, const std::string& bytes, std::size_t start, std::size_t end,
              const std::string& name, bool with_particles)
      : s_(s),
        p_(bytes.data() + start),
        end_(bytes.data() + end),
        where_("State: file " + name),
        name_(name),
        with_particles_(with_particles) {}

  bool at_end() const { return p_ == end_; }

  template <class T>
  void whole(const char* name, T& x, long lo, long hi) {
    expect<int>(name, 0, nullptr);
    const int v = take<int>();
    if (keep(name)) x = in_range(v, lo, hi, where_, name);
  }
  void flag(const char* name, bool& b) {
    expect<bool>(name, 0, nullptr);
    const auto v = take<std::uint8_t>();
    if (v > 1) damaged(std::string(name) + " is neither 0 nor 1");
    if (keep(name)) b = v != 0;
  }
  template <class T>
  void real(const char* name, T& x, Bounds b) {
    expect<T>(name, 0, nullptr);
    const T v = take<T>();
    check(v, b, name);
    if (keep(name)) x = v;
  }
  void words(const char* name, std::uint32_t* p, std::size_t n) { block(name, p, n, AnyValue); }
  void fixed(const char* name, float* p, std::size_t n, Bounds b) { block(name, p, n, b); }
  template <class C>
  void array(const char* name, C& c, Bounds b) {
    std::size_t d[3] = {0, 0, 0};
    if (!extents_of(c, d)) damaged(std::string(name) + " has no shape in this run");
    read_into(name, c, d, b);
  }
  template <class C>
  void shaped(const char* name, C& c, std::initializer_list<std::size_t> shape, Bounds b) {
    std::size_t d[3] = {0, 0, 0};
    std::copy(shape.begin(), shape.end(), d);
    read_into(name, c, d, b);
  }
  void particles() {
    const bool store = with_particles_ && keep("particles");
    for (int isp = 0; isp < s_.nsp; isp++) {
      std::size_t d[1];
      head<double>("x", 1, d);
      const std::size_t n = d[0];
      if (store)
        s_.np[isp] = in_range(static_cast<long>(n), 0, s_.MAXLEN, where_,
                              "particle count of species " + std::to_string(isp));
      values(s_.x[isp].data(), n, store);
      for (fmat* v : {&s_.vx, &s_.vy, &s_.vz}) {
        expect<float>("v", 1, d);
        values((*v)[isp].data(), n, store);
      }
      if (s_.i_t[isp] == 2) {
        expect<int>("c_omt", 1, d);
        values(s_.c_omt[isp].data(), n, with_particles_ && keep("c_omt"));
      }
      if (store) check_particles(s_, isp, "State: file " + name_);
    }
  }

 private:
  [[noreturn]] void damaged(const std::string& what) {
    throw Fatal("State: file " + name_ + " is damaged: " + what);
  }
  bool keep(const char* name) const { return s_.state_left_out != name; }
  void need(std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) < n) damaged("it ends early");
  }
  template <class T>
  T take() {
    need(sizeof(T));
    T v;
    std::memcpy(&v, p_, sizeof v);
    p_ += sizeof v;
    return v;
  }
  // The head of the next item: its name, type and rank must be these; the extents are read.
  template <class T>
  void head(const char* name, int rank, std::size_t* d) {
    const auto len = take<std::uint8_t>();
    need(len);
    const std::string got(p_, len);
    p_ += len;
    if (got != name) damaged("\"" + got.substr(0, 40) + "\" stands where " + name + " must");
    if (take<char>() != type_letter<T>() || take<std::uint8_t>() != rank)
      damaged(std::string(name) + " is of another type");
    std::size_t total = 1;
    for (int k = 0; k < rank; k++) {
      d[k] = take<std::uint32_t>();
      total *= d[k];
    }
    // the values must be in the file: no extent makes the reader allocate beyond it
    if (rank > 0 && d[0] != 0 && total / d[0] > static_cast<std::size_t>(end_ - p_))
      damaged(std::string(name) + " ends early");
  }
  template <class T>
  void expect(const char* name, int rank, const std::size_t* want) {
    std::size_t d[3] = {0, 0, 0};
    head<T>(name, rank, d);
    if (rank > 0 && !std::equal(d, d + rank, want))
      damaged(std::string(name) + " does not have the shape of this run");
  }
  template <class T>
  void values(T* p, std::size_t n, bool store) {
    need(n * sizeof(T));
    if (store && n > 0) std::memcpy(p, p_, n * sizeof(T));
    p_ += n * sizeof(T);
  }
  // A real passes its check: finite (the one checking place) and within its bounds.
  template <class T>
  void check(T v, Bounds b, const char* name) {
    if constexpr (std::is_floating_point_v<T>) {
      if (!b.checked) return;
      finite(v, where_, name);
      if (!(static_cast<double>(v) >= b.lo && static_cast<double>(v) <= b.hi))
        damaged(std::string(name) + " holds a value outside its range");
    }
  }
  template <class T>
  void block(const char* name, T* p, std::size_t n, Bounds b) {
    const std::size_t d[1] = {n};
    expect<T>(name, 1, d);
    std::vector<T> v(n);
    values(v.data(), n, true);
    for (const T& x : v) check(x, b, name);
    if (keep(name) && n > 0) std::memcpy(p, v.data(), n * sizeof(T));
  }
  // A container of shape `want`. An item left out keeps the shape with zeros, as a run
  // that lost its values would hold it.
  template <class C>
  void read_into(const char* name, C& c, const std::size_t* want, Bounds b) {
    using T = typename Shape<C>::Elem;
    constexpr int rank = Shape<C>::rank;
    std::size_t d[3] = {0, 0, 0};
    head<T>(name, rank, d);
    if (!std::equal(d, d + rank, want))
      damaged(std::string(name) + " does not have the shape of this run");
    const bool store = keep(name);
    C scratch;
    reshape(c, d);
    if (!store) reshape(scratch, d);
    each_row(store ? c : scratch, [&](T* p, std::size_t n) {
      if constexpr (std::is_same_v<T, bool>) {
        for (std::size_t k = 0; k < n; k++) p[k] = take<std::uint8_t>() != 0;
      } else {
        values(p, n, true);
        for (std::size_t k = 0; k < n; k++) check(p[k], b, name);
      }
    });
  }
  Sim& s_;
  const char* p_;
  const char* end_;
  const std::string where_;
  const std::string& name_;
  const bool with_particles_;
};

// ---------------------------------------------------------------------------------------------
// The header and the binding of a companion to its dump and its deck.

struct Header {
  std::uint64_t deck = 0;       // print of the deck's values
  std::uint64_t dump_hash = 0;  // checksum of the dump's bytes
  std::uint64_t dump_size = 0;  // size of the dump [bytes]
};

std::string header_line() { return Magic + std::to_string(Version) + "\n"; }

// The checksum and size of a file's bytes; false when it cannot be read.
bool file_checksum(const std::string& name, std::uint64_t& hash, std::uint64_t& size) {
  const InFile f = open_input(name);
  if (!f) return false;
  Hash64 h;
  std::vector<char> buf(1 << 20);
  std::size_t n;
  size = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), f.get())) > 0) {
    h.update(buf.data(), n);
    size += n;
  }
  if (std::ferror(f.get())) return false;
  hash = h.value();
  return true;
}

// The whole file in one piece (read at the size it has, then to its end).
bool whole_file(const std::string& name, std::string& text) {
  const InFile f = open_input(name);
  if (!f) return false;
  struct stat st;
  if (::fstat(fileno(f.get()), &st) == 0 && st.st_size > 0)
    text.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = std::fread(text.data(), 1, text.size(), f.get());
  text.resize(got);
  char buf[1 << 16];
  while ((got = std::fread(buf, 1, sizeof buf, f.get())) > 0) text.append(buf, got);
  return !std::ferror(f.get());
}

// Whether the last part of a path is short enough for the file system that would hold it.
bool name_fits(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const size_t base = slash == std::string::npos ? path.size() : path.size() - slash - 1;
  const long most = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  return most <= 0 || base <= static_cast<size_t>(most);
}

void not_exact(const std::string& dump, const std::string& why) {
  std::printf(
      "Restore: %s: %s. The run continues from the dump, but not exactly as the run that wrote "
      "it: the random stream, the carry-overs, the step count and the diagnostics start "
      "afresh.\n",
      dump.c_str(), why.c_str());
  std::fflush(stdout);
}

// Applies the items of a checked companion (body between the header and the trailer).
void apply(Sim& s, const std::string& bytes, const std::string& name, bool with_particles) {
  const std::size_t start = header_line().size() + sizeof(Header);
  const std::size_t end = bytes.size() - (sizeof Trailer - 1) - sizeof(std::uint64_t);
  StateReader in(s, bytes, start, end, name, with_particles);
  Carry c;
  state_items(s, c, in);
  if (!in.at_end()) throw Fatal("State: file " + name + " is damaged: data follow the last item");
  retemper(s.rng);  // the file holds the state; the stream's words follow from it
  if (!s.movie.first && s.movie.name.empty()) s.movie.name = s.dargv2 + ".movie.txt";
  s.continuation.carry = c;
}

}  // namespace

std::string state_name(const std::string& dump) { return dump + ".state"; }

void write_state(Sim& s, const std::string& dump, std::uint64_t dump_hash, std::uint64_t size,
                 int next_dump, int next_dat) {
  const std::string name = state_name(dump);
  if (!name_fits(name)) {
    std::printf(
        "Dump: the name of the companion state file of %s would be longer than the file system "
        "allows; the dump can be continued, but not exactly.\n",
        dump.c_str());
    return;
  }
  AtomicFile file(name, s.dargv2);
  if (!file.stream()) {
    std::printf("Dump: open of file %s failed.\n", name.c_str());
    s.run.output_failures++;
    return;
  }
  StateWriter out(s, file.stream());
  const std::string line = header_line();
  out.bytes(line.data(), line.size());
  const Header h{s.deckPrint.value(), dump_hash, size};
  out.put(h);
  Carry c{next_dump, next_dat, s.settled ? 1 : 0, s.settled ? s.last_step : 0};
  state_items(s, c, out);
  out.bytes(Trailer, sizeof Trailer - 1);
  out.put(out.checksum());
  if (!file.commit()) {
    std::printf("Dump: write of file %s failed; the dump beside it cannot be continued exactly.\n",
                name.c_str());
    s.run.output_failures++;
  }
}

bool continue_exactly(Sim& s, const std::string& dump) {
  const std::string name = state_name(dump);
  std::string bytes;
  errno = 0;
  if (!whole_file(name, bytes)) {
    if (errno == ENOENT || errno == ENAMETOOLONG) {
      not_exact(dump, "it has no companion state file " + name);
      return false;
    }
    throw Fatal("State: file " + name + " cannot be read: " + std::strerror(errno));
  }
  const std::string line = header_line();
  if (bytes.compare(0, std::strlen(Magic), Magic) != 0)
    throw Fatal("State: file " + name + " is damaged: it is not a companion state file");
  if (bytes.compare(0, line.size(), line) != 0) {
    not_exact(dump, "its companion state file " + name + " is of another version");
    return false;
  }
  const std::size_t tail = (sizeof Trailer - 1) + sizeof(std::uint64_t);
  if (bytes.size() < line.size() + sizeof(Header) + tail)
    throw Fatal("State: file " + name + " is damaged: it ends early");
  Hash64 check;
  check.update(bytes.data(), bytes.size() - sizeof(std::uint64_t));
  std::uint64_t stored;
  std::memcpy(&stored, bytes.data() + bytes.size() - sizeof stored, sizeof stored);
  if (bytes.compare(bytes.size() - tail, sizeof Trailer - 1, Trailer) != 0 ||
      stored != check.value())
    throw Fatal("State: file " + name + " is damaged: its checksum does not match its content");
  Header h;
  std::memcpy(&h, bytes.data() + line.size(), sizeof h);
  if (h.deck != s.deckPrint.value()) {
    not_exact(dump, "its companion state file " + name + " was written by a run of another deck");
    return false;
  }
  std::uint64_t hash = 0, size = 0;
  if (!file_checksum(dump, hash, size))
    throw Fatal("Dump: file " + dump + " cannot be read: " + std::strerror(errno));
  if (hash != h.dump_hash || size != h.dump_size) {
    not_exact(dump, "its companion state file " + name + " belongs to another dump");
    return false;
  }
  // the moment set can only be the deck's, or one of the two a movie switches between (none
  // and set 3); whether the movie's sums take the flow from set 3 follows from the deck as
  // the movie's first step found it
  const int deck_qtp = s.qtp;
  apply(s, bytes, name, true);
  if (s.qtp != deck_qtp && !(s.mflag != 0 && (s.qtp == 0 || s.qtp == 3)))
    throw Fatal("State: file " + name + " is damaged: qtp is neither the deck's nor the movie's");
  if (!s.movie.first) s.movie.own_moments = deck_qtp == 3 || (deck_qtp == 0 && s.mvstep == 2);
  s.continuation.exact = true;
  s.continuation.bytes = std::move(bytes);
  s.continuation.name = name;
  return true;
}

void reapply_state(Sim& s) {
  if (s.continuation.bytes.empty()) return;
  apply(s, s.continuation.bytes, s.continuation.name, false);
  std::string().swap(s.continuation.bytes);
}

}  // namespace tesmo
