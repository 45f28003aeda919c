// The names of the output files: the templates built once from the deck name, and the
// writers' way of filling them.
#include "output/filenames.h"

#include <cstdio>
#include <string>

#include "driver/ardun.h"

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

}  // namespace tesmo
