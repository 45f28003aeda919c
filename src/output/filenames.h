// The names of the output files, built from the deck name.
#pragma once

#include <string>

namespace tesmo {

struct Sim;

// Output file names built from the deck name B; '%' in B is escaped so that a template only
// ever holds the fields the writers fill.
void build_names(Sim& s, const std::string& B);
// The names themselves, one builder per template: the dump, a data block, the combined data
// file, the phase-space file of one species at one dump, and its cumulative file.
std::string dump_name(const Sim& s, int dumpNo);
std::string block_name(const Sim& s, int datNo, const char* block);
std::string all_name(const Sim& s, int datNo);
std::string phase_name(const Sim& s, int isp, int dumpNo);
std::string phase_all_name(const Sim& s, int isp);
// Any of those templates filled with the fields it holds (extra arguments are ignored).
std::string fill_template(const std::string& tmpl, int a);
std::string fill_template(const std::string& tmpl, int a, int b);
std::string fill_template(const std::string& tmpl, int a, const char* b);

}  // namespace tesmo
