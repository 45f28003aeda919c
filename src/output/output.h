// Dumps, phase-space files, data files and the movie file.
#pragma once

#include <cstdint>
#include <string>

namespace tesmo {

struct Sim;

// A dump and its companion state file; the numbers are those the run's next dump and data
// file take (the display's Save: the run's own).
void Dump(Sim& s, const std::string& name);
void Dump(Sim& s, const std::string& name, int next_dump, int next_dat);
void Restore(Sim& s, const std::string& name);

// The companion state file of a dump: its name, writing it, and continuing from it. The run
// continues exactly (true) when the companion is there, of this version, of this deck and of
// this very dump; otherwise a line on standard output says why not (false). A damaged
// companion is refused. reapply_state sets the state again after the step-zero pass.
std::string state_name(const std::string& dump);
void write_state(Sim& s, const std::string& dump, std::uint64_t dump_checksum,
                 std::uint64_t dump_size, int next_dump, int next_dat);
bool continue_exactly(Sim& s, const std::string& dump);
void reapply_state(Sim& s);

void DumpCoords(Sim& s, const std::string& phTemplate, const std::string& allTemplate, int dumpNo);
void cridatfile(Sim& s, int kind, const std::string& blockTemplate, const std::string& allTemplate,
                int datNo);
void movf(Sim& s, const std::string& stem, int mvstep, int mflag);

}  // namespace tesmo
