// Reading the input deck, checking it and deriving the run parameters.
#pragma once

#include <string>
#include <vector>

namespace tesmo {

struct Sim;

void rgen(Sim& s, const std::string& deckName);  // general deck; leaves s.InputDeck open
void chker(Sim& s);                              // consistency checks of the general deck
void param(Sim& s);                              // run units, derived parameters, mover choice
void ccpar(Sim& s, int isp);                     // Coulomb-collision constants of a species
void srfpar(Sim& s, int isp);                    // wall-emission channels of a species
void mccpar(Sim& s);                             // per-gas collision-process constants

// Species blocks and their derived constants (read from the open deck).
void species(Sim& s, std::vector<int>& initnp, std::vector<float> fj0[2], int isp);
void specpar(Sim& s, int isp, std::vector<float> fj0[2]);
void neutinp(Sim& s);  // neutral background profiles

}  // namespace tesmo
