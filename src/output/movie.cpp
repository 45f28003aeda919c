// Profile movie file: frames of the density, parallel flow, temperature, heat fluxes of every
// species and the potential, each averaged over a window of steps and appended to
// <deck>.movie.txt. The moments are switched on only around the windows.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "driver/ardun.h"
#include "output/output.h"

namespace tesmo {

namespace {

// The potential of the frames: its time average in full-diagnostics runs; a fast run keeps no
// time average, and its frames hold the potential itself.
const fvec& frame_potential(const Sim& s) {
  return s.phi_ave_show.empty() ? s.phi : s.phi_ave_show;
}

// The flow along the field in m/s. The movie's moment set gives it so; the full-diagnostics
// sets keep it in cells per step and only with a magnetic field, where without a field the
// flow along x is the flow along the field. The run's set decides, not whether the movie has
// switched its moments off for the moment.
float flow(const Sim& s, int isp, int j) {
  if (s.movie.own_moments) return s.Vpar[isp][j];
  return s.vscale * (s.bmag > 0 ? s.Vpar[isp][j] : s.Vx[isp][j]);
}

void add_window_step(Sim& s) {
  fcube& outt = s.movie.outt;
  for (int isp = 0; isp < s.nsp; isp++)
    for (int j = 0; j < s.ng; j++) {
      outt[0][isp][j] += s.srho[isp][j];
      outt[1][isp][j] += flow(s, isp, j);
      outt[2][isp][j] += s.Tx[isp][j];
      outt[3][isp][j] += s.Qtot[isp][j];
      outt[4][isp][j] += s.Qh[isp][j];
    }
  const float* pot = frame_potential(s).data();
  for (int j = 0; j < s.ng; j++) outt[5][0][j] += pot[j];
}

// Cuts the file back to `size` bytes, so that a frame cut short by a full disk or a file-size
// limit does not stand as a torn last frame.
void take_back(std::FILE* f, long size) {
  if (ftruncate(fileno(f), size) != 0) std::clearerr(f);
}

// One frame: a line per node with the window means of every species and of the potential.
void write_frame(Sim& s, int dk) {
  const fcube& outt = s.movie.outt;
  std::FILE* f = std::fopen(s.movie.name.c_str(), "a");
  if (!f) {
    std::printf("Movie: open of file %s failed.\n", s.movie.name.c_str());
    return;
  }
  std::fseek(f, 0, SEEK_END);
  const long start = std::ftell(f);  // a frame that cannot be completed is taken back
  const float n = static_cast<float>(dk);
  const float* pot = frame_potential(s).data();
  for (int j = 0; j < s.ng; j++) {
    std::fprintf(f, "%d", j);
    for (int isp = 0; isp < s.nsp; isp++) {
      const float density = ((s.nc2p * outt[0][isp][j]) / s.area) / s.dx / n;  // m^-3
      std::fprintf(
          f, "  %e  %e  %e  %e  %e", static_cast<double>(density),
          static_cast<double>(outt[1][isp][j] / n), static_cast<double>(outt[2][isp][j] / n),
          static_cast<double>(outt[3][isp][j] / n), static_cast<double>(outt[4][isp][j] / n));
    }
    std::fprintf(f, "  %e  %e\n", static_cast<double>(outt[5][0][j] / n),
                 static_cast<double>(pot[j]));
  }
  const bool ok = !std::ferror(f);
  const bool flushed = std::fflush(f) == 0 && ok;
  if (!flushed && start >= 0) take_back(f, start);
  if (std::fclose(f) != 0 || !flushed) {
    std::printf("Movie: write of file %s failed.\n", s.movie.name.c_str());
    s.run.output_failures++;
  }
}

void clear_sums(Sim& s) {
  for (fmat& k : s.movie.outt)
    for (fvec& row : k) std::fill(row.begin(), row.end(), 0.0f);
}

}  // namespace

// Windows of dk steps start at the first call and then every k + dk - 1 steps; the step before
// a window switches the moments on (set 3), the end of the window switches them off again.
// They stay on when the next window starts at once (k = 1: no step between could switch them
// on) and when the multi-step ionization reads the temperatures at every step: writing a
// movie must not change the physics.
void movf(Sim& s, const std::string& tchar, int k, int dk) {
  Sim::MovieState& mv = s.movie;
  mv.nstp += 1;
  if (s.qtp == 0 && mv.nstp == k - 1) s.qtp = 3;
  if (mv.first) {
    mv.first = false;
    mv.own_moments = s.qtp == 3;
    mv.name = tchar + ".movie.txt";
    mv.outt.assign(6, fmat(s.nsp, fvec(s.ng, 0.0f)));
    mv.outt[5].resize(1);  // the potential has one row
    mv.nstp = k;
  }
  if (mv.nstp == k) mv.mt = dk;
  if (mv.mt == 0) return;
  add_window_step(s);
  if (mv.mt == 1) {
    write_frame(s, dk);
    clear_sums(s);
    if (s.qtp == 3 && k > 1 && s.efi == 0) s.qtp = 0;
    mv.nstp = 0;
  }
  mv.mt -= 1;
}

}  // namespace tesmo
