// The constants of physics the check computes with, each written once (CODATA 2018): the
// check's sections and its tracking take them from here, never typing a digit of their own.
#pragma once

#include <numbers>

namespace cavmap {

inline constexpr double pi = std::numbers::pi;
inline constexpr double radians_per_degree = pi / 180.0;

inline constexpr double speed_of_light = 299792458.0;                       // m/s
inline constexpr double speed_of_light_cm_per_s = speed_of_light * 100.0;  // cm/s, exact
inline constexpr double vacuum_permeability = 1.25663706212e-6;            // mu0, H/m
inline constexpr double vacuum_permittivity = 8.8541878128e-12;            // eps0, F/m
// Z0 = mu0 c, in ohm: Z0 H is the E of equal force on a charge moving at v = c.
inline constexpr double impedance_of_free_space = 376.730313668;

// Rest energies, in MeV.
inline constexpr double electron_rest_mev = 0.51099895;
inline constexpr double proton_rest_mev = 938.27208816;
inline constexpr double h_minus_rest_mev = 939.294;  // the H- ion: a proton and two electrons, bound

}  // namespace cavmap
