// The run driver: title, help, command line, start-up and the main cycle.
#pragma once

#include <string>

namespace tesmo {

struct Sim;

void display_title();
[[noreturn]] void usage(int tools, int argc, char** argv, int toolsHelp);
void innam(Sim& s, int iargc, char** pargv);
void start(Sim& s, int iargc, char** pargv);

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

// The neutral collisions on one thread, with the other threads finishing the electrons'
// elastic collisions beside them and, given `ahead`, forming the node counts of the particles
// they have settled: whether a step runs them so (more than one thread, enough particles),
// whether it counts beside them (a fast run, no Coulomb collisions in the step), and that run.
struct CountsAhead;
bool collisions_beside(const Sim& s);
bool counts_beside(const Sim& s);
void collide_beside(Sim& s, CountsAhead* ahead);

}  // namespace tesmo
