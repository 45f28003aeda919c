// Collisions with the neutral gases and between charged particles. Energies are in eV, cross
// sections in m^2, velocities in cells per step.
#pragma once

#include <string>
#include <vector>

#include "collisions/tableset.h"

namespace tesmo {

struct Sim;

// An electron's elastic collision with its draws taken (elastic_draws, in the stream's order):
// what is left draws nothing and changes electron p of species e alone, so it may run later
// on another thread (finish_elastic).
struct ElasticJob;
void finish_elastic(Sim& s, const ElasticJob& job);

// What threads beside the neutral collisions of a step take over. The collisions tell it when
// they are done moving the particles of species sp below index `below` (after the species'
// last pick): from then on those particles stay where the step leaves them, while the ones
// above are tested, appended or removed. They hand it the electrons' elastic collisions to
// finish, say when the tests of a pick are done, and ask before a species is picked again
// that its elastic collisions are finished.
class Beside {
 public:
  virtual void settled(int sp, int below) = 0;
  virtual void elastic(const ElasticJob& job) = 0;
  virtual void tests_done() = 0;
  virtual void finished(int sp) = 0;

 protected:
  ~Beside() = default;
};

// Monte Carlo collisions with the neutral gases, with what runs beside them, if given.
void mcc(Sim& s, Beside* beside = nullptr);
void bincc(Sim& s);  // binary Coulomb collisions
// One Coulomb collision of particle 1 with particle 2: their relative velocity turns by a
// random angle of mean square coef/|u|^3; each velocity follows by its fraction m1 or m2.
void ccvel(Sim& s, float* vx1, float* vy1, float* vz1, float* vx2, float* vy2, float* vz2, float m1,
           float m2, float coef);

// ---- cross sections (colcrsec.cpp) ----
float sigma1(Sim& s, int jj, float energy);             // electron elastic on gas jj
float sigma2(Sim& s, int jj, float energy, int exctp);  // excitation: slot 0 the total
float sigma3(Sim& s, int jj, float energy);             // electron-impact ionization
float sigma4(Sim& s, int ii, int k, float energy);      // elastic, ion of gas ii on gas k
float sigma5(Sim& s, int ii, int k, float energy);      // charge exchange, the same pair
// The three-segment formula with the elastic, excitation or ionization constants of gas j.
float forig_el(const Sim& s, float en, int j);
float forig_ex(const Sim& s, float en, int j);
float forig_i(const Sim& s, float en, int j);
float feh_i(float en);  // electron-impact ionization of atomic hydrogen (fit)
// Data set of a selector: the file name in tchr and dattp 0, or dattp 1 and the formula in
// s.fcrs. chtp 0 = electron on neutral; ctp the process; extp the excitation channel.
void dec1(Sim& s, std::string& tchr, int& dattp, int chtp, int ntp, int ctp, int extp);

CrossData read_crossec(const std::string& path);  // refuses a missing or malformed file
// tarr[n] = the cross section of the file crsarr (in the atomic-data directory) at n*de.
void tcrossec(Sim& s, float* tarr, const std::string& crsarr, int imax, float de);

// ---- what happens in a collision ----
// Turns the unit vector (vx, vy, vz) by a scattering angle drawn for the energy and sets its
// length to vel; with e_flag the speed first loses the recoil on the gas itype.
void newvel(Sim& s, float energy, float vel, float* vx, float* vy, float* vz, int itype, int e_flag,
            float ang);
// newvel in its two parts: the random numbers of a scattering, drawn in the stream's order
// (the law of the angle, its draw and the azimuth's), and the turn they give, which draws
// nothing and may run later on another thread. mm is the recoil ratio of the gas.
struct ScatterDraws {
  enum Law { NONE, ANISOTROPIC, ISOTROPIC };
  int law = NONE;
  float u = 0;     // the draw of the polar angle [1]
  float uphi = 0;  // the draw of the azimuth [1]
};
ScatterDraws scatter_draws(Sim& s, float energy, float ang);
void scatter(const ScatterDraws& d, float energy, float vel, float* vx, float* vy, float* vz,
             bool recoil, float mm, float ang);
// 2 m_e / m_gas of every gas, the fraction of the energy an electron's elastic collision
// can lose; made on the first call.
const std::vector<float>& recoil_ratios(Sim& s);

struct ElasticJob {
  int e, p;
  float E, vel;  // [eV], [cells/step]
  float mm;      // the recoil ratio of the gas [1]
  float ang;     // the anisotropy constant of the angle [1/eV]
  ScatterDraws d;
};
void Escat(Sim& s, float* en1, float* en2, int i);  // energy sharing of an ionization
float feh_ecr(Sim& s, float e_p);  // released-electron energy of hydrogen, in units of I, plus 1
// Probability that an excitation of gas 0 ionizes through the excited states, at electron
// temperature `energy` [eV] and density `density` [node counts].
float efsigma(Sim& s, float energy, float density);

// The multi-step ionization table file as read (effion.cpp); refuses a malformed file.
struct EffIonData {
  int rows = 0, cols = 0;
  float emin = 0;
  std::vector<float> dens;               // [cols] [m^-3]
  std::vector<std::vector<float>> seff;  // [cols][rows] [m^3/s]
};
EffIonData read_efi(const std::string& path, float scale);  // coefficients times scale

}  // namespace tesmo
