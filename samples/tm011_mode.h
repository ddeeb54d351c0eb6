// The TM011 standing wave of a closed pillbox cavity, in closed form: the field that the
// sample generator tabulates and that tests compare converted maps with.
//
// The cavity runs from z = 0 to z = kCavityLength between two end walls, with its side wall
// at r = kCavityRadius. With kr = j01 / kCavityRadius (j01 the first zero of J0) and
// kz = pi / kCavityLength, the fields at their peaks are
//
//   Ez   =  E0 J0(kr r) cos(kz z)
//   Er   =  E0 (kz / kr) J1(kr r) sin(kz z)
//   Hphi =  (E0 / Z0) (k / kr) J1(kr r) cos(kz z),   k^2 = kr^2 + kz^2,
//
// so that Ez and the tangential Er vanish on the walls and div E = 0. E and H are a quarter
// period apart: the time dependence is E(r, z) sin(wt) and H(r, z) cos(wt), a choice that
// makes Hphi positive where Ez is, and every value here is the amplitude of its component.
// Lengths in cm, electric fields in MV/m, the magnetic field in A/m, all in double precision.
#pragma once

#include <cmath>
#include <numbers>

namespace cavmap::tm011 {

inline constexpr double kCavityRadius = 6.0;  // cm
inline constexpr double kCavityLength = 6.4;  // cm, end wall to end wall
inline constexpr double kPeakEz = 20.0;       // MV/m, E0: Ez on the axis at z = 0

inline constexpr double kFirstZeroOfJ0 = 2.404825557695773;
inline constexpr double kSpeedOfLight = 29979245800.0;           // cm/s
inline constexpr double kImpedanceOfFreeSpace = 376.730313668;   // ohm, mu0 c
inline constexpr double kVacuumPermittivity = 8.8541878128e-12;  // F/m
inline constexpr double kVacuumPermeability = 1.25663706212e-6;  // H/m

inline constexpr double kRadialWavenumber = kFirstZeroOfJ0 / kCavityRadius;          // 1/cm
inline constexpr double kLongitudinalWavenumber = std::numbers::pi / kCavityLength;  // 1/cm

inline double wavenumber() {  // 1/cm
  return std::sqrt(kRadialWavenumber * kRadialWavenumber +
                   kLongitudinalWavenumber * kLongitudinalWavenumber);
}

inline double frequency_mhz() {
  return kSpeedOfLight * wavenumber() / (2.0 * std::numbers::pi) / 1e6;
}

// J0 is even and J1 odd; the library functions take non-negative arguments only.
inline double bessel_j0(double x) {
  return std::cyl_bessel_j(0.0, std::abs(x));
}
inline double bessel_j1(double x) {
  const double magnitude = std::cyl_bessel_j(1.0, std::abs(x));
  return x < 0.0 ? -magnitude : magnitude;
}

inline double ez(double r, double z) {  // MV/m
  return kPeakEz * bessel_j0(kRadialWavenumber * r) * std::cos(kLongitudinalWavenumber * z);
}

inline double er(double r, double z) {  // MV/m
  return kPeakEz * (kLongitudinalWavenumber / kRadialWavenumber) *
         bessel_j1(kRadialWavenumber * r) * std::sin(kLongitudinalWavenumber * z);
}

inline double hphi(double r, double z) {  // A/m
  const double peak_ez_volts_per_metre = kPeakEz * 1e6;
  return peak_ez_volts_per_metre / kImpedanceOfFreeSpace * (wavenumber() / kRadialWavenumber) *
         bessel_j1(kRadialWavenumber * r) * std::cos(kLongitudinalWavenumber * z);
}

// The on-axis Ez of largest magnitude over z in [zmin, zmax], sign included, the one at the
// smallest z on equal magnitudes; over the cavity itself this is E0 at z = 0. On the axis
// Ez = E0 cos(kz z), whose extremes +-E0 lie at the multiples of kCavityLength.
inline double on_axis_peak_ez(double zmin, double zmax) {
  double peak = ez(0.0, zmin);
  const double first_wall = std::ceil(zmin / kCavityLength);
  if (first_wall * kCavityLength <= zmax) {
    const double extreme = std::fmod(std::abs(first_wall), 2.0) == 0.0 ? kPeakEz : -kPeakEz;
    if (std::abs(extreme) > std::abs(peak)) peak = extreme;
  }
  const double at_end = ez(0.0, zmax);
  if (std::abs(at_end) > std::abs(peak)) peak = at_end;
  return peak;
}

}  // namespace cavmap::tm011
