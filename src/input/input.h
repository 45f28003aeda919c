// Reading the input deck, checking it and deriving the run parameters.
#pragma once

#include <string>

namespace tesmo {

struct Sim;

void rgen(Sim& s, const std::string& deckName);  // general deck; leaves s.InputDeck open
void chker(Sim& s);                              // consistency checks of the general deck
void param(Sim& s);                              // run units, derived parameters, mover choice
void ccpar(Sim& s, int isp);                     // Coulomb-collision constants of a species
void srfpar(Sim& s, int isp);                    // wall-emission channels of a species
void mccpar(Sim& s);                             // per-gas collision-process constants

}  // namespace tesmo
