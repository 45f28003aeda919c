// The gas table file beside the deck and the table sets of the gases.
#pragma once

#include <string>
#include <vector>

#include "collisions/tableset.h"

namespace tesmo {

struct Sim;

// The sections of a gas table file, gas 1 to 3 (a gas without a section has an empty origin);
// shipped sets are looked up in the atomic-data directory `atdata` (ending in a slash).
std::vector<TableSet> read_gas_file(const std::string& path, const std::string& atdata);

// The table sets of the gases whose selectors ask for them (electron selectors 5, ion selector
// 8), from B.gas beside the deck, checked against the deck; nothing is read when none asks.
void read_table_sets(Sim& s);

// Ion tables given by the ion's energy on an atom at rest are brought to the centre-of-mass
// energy (times the atom's share of the pair's mass, nimiu).
void table_frames(Sim& s);

}  // namespace tesmo
