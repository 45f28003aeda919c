// Runs a deck in-process and reports what a sheath study looks at first: the particle count of
// every species over the run and the time-averaged potential, whose drop from the centre of the
// gap to each wall is given in units of Te/e beside the collisionless sheath-plus-presheath
// estimate 1/2 ln[(mi/(2 pi me))/(1 + Ti/Te)] + ln 2.
//   sheath_probe DECK [Te_eV [Ti_eV [FIRST_AVERAGED_STEP]]]
// The electrons are species 0 and the ions species 1; averaging starts at 2/3 of the run by
// default.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "driver/ardun.h"
#include "driver/driver.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DECK [Te_eV [Ti_eV [FIRST_AVERAGED_STEP]]]\n", argv[0]);
    return 1;
  }
  const double Te = argc > 2 ? std::atof(argv[2]) : 10.0;
  const double Ti = argc > 3 ? std::atof(argv[3]) : Te;
  tesmo::Sim s;
  try {
    char* args[] = {argv[0], argv[1]};
    tesmo::prepare_run(s, 2, args);
    const int first = argc > 4 ? std::atoi(argv[4]) : 2 * s.last_step / 3;
    const int report = s.last_step / 15 > 0 ? s.last_step / 15 : 1;
    std::vector<double> phi(s.ng, 0.0);
    long averaged = 0;
    bool done = false;
    while (!done) {
      done = tesmo::cycle_step(s);
      if (s.tstep >= first) {
        for (int j = 0; j < s.ng; j++) phi[j] += s.phi[j];
        averaged++;
      }
      if (s.tstep % report == 0 || done) {
        std::printf("\nstep %7d  t = %9.3e s  particles:", s.tstep, s.t);
        for (int isp = 0; isp < s.nsp; isp++) std::printf(" %d", s.np[isp]);
        std::printf("  phi(centre) = %.2f V\n", s.phi[s.nc / 2]);
      }
    }
    if (averaged == 0) {
      std::printf("no step was averaged\n");
      return 1;
    }
    for (double& p : phi) p /= averaged;
    std::printf("\ntime-averaged potential over steps %d to %d [V], every %d nodes:\n", first,
                s.tstep, s.nc / 20 > 0 ? s.nc / 20 : 1);
    for (int j = 0; j < s.ng; j += s.nc / 20 > 0 ? s.nc / 20 : 1)
      std::printf("  x = %8.5f m  phi = %8.3f\n", j * s.dx, phi[j]);
    const double centre = phi[s.nc / 2];
    const double mi_me = s.m[1] / s.m[0];
    const double estimate = 0.5 * std::log(mi_me / (2 * M_PI) / (1 + Ti / Te)) + std::log(2.0);
    std::printf("\ncentre-to-wall drop: left %.3f Te/e, right %.3f Te/e (Te = %g eV)\n",
                (centre - phi[0]) / Te, (centre - phi[s.nc]) / Te, Te);
    std::printf("sheath-plus-presheath estimate for mi/me = %.1f, Ti/Te = %g: %.3f Te/e\n", mi_me,
                Ti / Te, estimate);
  } catch (const tesmo::Fatal& f) {
    std::printf("%s\n", f.what());
    return 1;
  }
  return 0;
}
