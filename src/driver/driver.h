// The run driver: title, help, command line, start-up and the main cycle.
#pragma once

#include <string>

namespace tesmo {

struct Sim;

void display_title();
[[noreturn]] void usage(int tools, int argc, char** argv, int toolsHelp);
void innam(Sim& s, int iargc, char** pargv);
void start(Sim& s, int iargc, char** pargv);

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

// The advisory lock beside the deck that keeps a second run of it out of this directory.
void lock_deck(Sim& s);
void unlock_deck(Sim& s);

// Progress-dot interval for a dump interval (0 = no dots).
int dot_interval(int dmpstep);

// The whole program after the title: returns the exit status of a normal end.
int run(Sim& s, int argc, char** argv);
// Everything run does before the main cycle: seeding, title, start-up, the first field solve.
void prepare_run(Sim& s, int argc, char** argv);
// One pass of the main cycle; returns true when the run has reached its end.
bool cycle_step(Sim& s);

}  // namespace tesmo
