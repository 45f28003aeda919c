// The events of one neutral-collision test, shared by the units of the Monte Carlo collisions.
// A picked particle is particle p of species e (an electron) or sp (an ion); cell is the cell
// it lies in, E its energy [eV] (the centre-of-mass energy for an ion) and vel its speed
// [cells/step] (the relative speed for an ion).
#pragma once

#include "collisions/collisions.h"

namespace tesmo {

struct Sim;

// The incident direction: the velocity of particle p of species sp divided in place by its
// speed vel [cells/step], the unit vector a scattering then turns. Returns the components.
struct Velocity {
  float *vx, *vy, *vz;
};
Velocity unit_direction(Sim& s, int sp, int p, float vel);
// Speed [cells/step] of an electron of species e with energy E [eV]; a negative energy (an
// ionization or excitation whose threshold the grid rounded) counts by its magnitude.
float electron_speed(const Sim& s, int e, float E);

// Adds an event at position x [cells] to a profile over the nodes, linearly weighted to the
// two nodes of its cell; the wall nodes, having half a cell, count twice.
void add_event(Sim& s, float* prof, double x);

void elastic_electron(Sim& s, int j, int e, int p, float E, float vel);
ElasticJob elastic_draws(Sim& s, int j, int e, int p, float E, float vel);
// g: relative velocity to the neutral velocity vn; both in cells/step.
void elastic_ion(Sim& s, int j, int k, int sp, int p, float E, float vel, float* g,
                 const float* vn);
// Counts the excitation and takes its energy loss; true when, through the excited states of
// the first gas, it becomes an ionization instead (the caller then ionizes). r and del are
// what the test left of its random number and the collision weight.
bool excitation(Sim& s, int j, int e, int p, int cell, float& E, float vel, float r, float del);
void ionization(Sim& s, int j, int e, int p, int cell, float E, float vel);
// True when the ion left species sp for the ion species of gas k (slot p then holds the last
// picked particle and must be tested again).
bool charge_exchange(Sim& s, int j, int k, int sp, int p, const float* vn);

}  // namespace tesmo
