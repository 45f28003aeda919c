// Dumps, phase-space files, data files and the movie file.
#pragma once

#include <string>

namespace tesmo {

struct Sim;

void Dump(Sim& s, const std::string& name);
void Restore(Sim& s, const std::string& name);
void DumpCoords(Sim& s, const std::string& phTemplate, const std::string& allTemplate, int dumpNo);
void cridatfile(Sim& s, int kind, const std::string& blockTemplate, const std::string& allTemplate,
                int datNo);
void movf(Sim& s, const std::string& stem, int mvstep, int mflag);

}  // namespace tesmo
