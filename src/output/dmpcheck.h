// The checks of restored particles, shared by the dump and its companion state file.
#pragma once

#include <string>

namespace tesmo {

struct Sim;

// Refuses the particles of species isp unless every position and velocity is finite and
// every particle stands between the walls (a species of wall mode 2 may stand beyond the right
// one); `where` names the file, as "Dump: file run.dmp".
void check_particles(const Sim& s, int isp, const std::string& where);

}  // namespace tesmo
