// Physical and mathematical constants, each named once with its unit and the value this program
// has always used. Some are rounded (2π to 14 digits, π to 13 in one place): those values are
// part of the results, so a rounding is a constant of its own, not a spelling of the exact one.
#pragma once

namespace tesmo {

// ---- physical ----
inline constexpr double elementary_charge = 1.6022e-19;  // e [C], also joules per eV [J/eV]
inline constexpr double two_e = 3.2044e-19;  // 2e [C]: m v^2 [J] of a kinetic energy in eV (= 2e)
inline constexpr double elementary_charge_1e19 = 1.6022;   // e in units of 1e-19 C [1e-19 C]
inline constexpr double electron_mass_1e31 = 9.1094;       // m_e in units of 1e-31 kg [1e-31 kg]
inline constexpr double vacuum_permittivity = 8.8542e-12;  // epsilon_0 [F/m]

// sqrt(2e/m_e) 2/sqrt(π) 0.1 eV: a Maxwellian rate integral over 0.1 eV steps of sigma E
// exp(-E/T) becomes a rate coefficient [m s^-1 eV^(1/2)] (float, as the sum it scales)
inline constexpr float maxwell_rate_step = 66924.0f;

// ---- mathematical ----
inline constexpr double pi = 3.141592653589793;     // π to double precision [1]
inline constexpr double pi_13 = 3.1415926535898;    // π to 13 decimals: the sine-profile source
inline constexpr double two_pi = 6.28318530717959;  // 2π to 14 decimals: phases, azimuths, drive
inline constexpr double two_pi_exact = 6.283185307179586;  // 2π to double precision: gyration
inline constexpr double half_pi = 1.5707963267948966;      // π/2 [rad]: the incidence-angle range
inline constexpr double half_pi_10 = 1.570796327;  // π/2 to 9 decimals [rad]: a right angle
inline constexpr double rad_per_deg = 0.017453292519943306;  // π/180 [rad/degree]
inline constexpr double deg_per_rad = 57.29577951308232;     // 180/π [degree/rad]: plot scale
// 180/π as the spectrum phases have always used it, a few parts in 1e10 above the exact value
inline constexpr double deg_per_rad_phase = 57.29577952383886;  // [degree/rad]
// the double nearest to 1/(2^32 − 1): a 32-bit random integer onto [0, 1]
inline constexpr double inv_2_32_minus_1 = 2.3283064370807974e-10;  // [1]

}  // namespace tesmo
