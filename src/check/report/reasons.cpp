/*
 * Turns a charge, a particle, a missing figure's cause and suspected faults into phrases for the
 * report. They are fragments without a full stop, which callers set into their own sentences,
 * brackets or JSON values. The two switches over enums have no default, and the return after each
 * gives an empty text for a value outside the enum.
 */
#include "check/report/reasons.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "check/numerics/text_format.h"

namespace cavmap {

std::string charge_text(int charge) {
  const std::string sign = charge < 0 ? "-" : "+";
  // Widened before the absolute value is taken, because the most negative int has no positive
  // counterpart in int. A charge of -1 gives "-e", 2 gives "+2e" and 0 gives "+0e".
  const long long magnitude = std::llabs(static_cast<long long>(charge));
  return sign + (magnitude == 1 ? std::string("e") : std::to_string(magnitude) + "e");
}

std::string particle_text(const Particle& particle) {
  const ParticleKind& kind_of = particle.kind;
  std::string kind;
  // The rest energies are compared exactly, so a name is given only to a value equal to the
  // constant: 0.511 is not an electron here but "particles of rest energy 0.511 MeV". The charge
  // must match too: the proton's rest energy with charge -1 reads "particles of rest energy
  // 938.272088 MeV and charge -e".
  if (kind_of.rest_mev == electron_rest_mev && kind_of.charge == -1) {
    kind = "electrons";
  } else if (kind_of.rest_mev == electron_rest_mev && kind_of.charge == 1) {
    kind = "positrons";
  } else if (kind_of.rest_mev == proton_rest_mev && kind_of.charge == 1) {
    kind = "protons";
  } else if (kind_of.rest_mev == h_minus_rest_mev && kind_of.charge == -1) {
    kind = "H- ions";
  } else {
    // A particle of charge +e, as a rest energy alone names it, has it said beside it.
    char rest[96];
    std::snprintf(rest, sizeof rest, "particles of rest energy %.9g MeV", kind_of.rest_mev);
    kind = rest;
    if (kind_of.charge != 1) kind += " and charge " + charge_text(kind_of.charge);
  }
  // Tested before the kinetic energy is dereferenced, as a particle at v = c need not have one.
  if (particle.at_light_speed()) return kind + " at v = c";
  if (*particle.kinetic_mev == 0.0) return kind + " from rest";
  char energy[64];
  std::snprintf(energy, sizeof energy, "%.6g MeV ", *particle.kinetic_mev);
  return std::string(energy) + kind;
}


std::string no_figure_text(const NoFigure& why) {
  char text[200];
  switch (why.cause) {
    // No cause gives no text, so a caller that puts the result in brackets must first know that
    // the figure is missing.
    case NoFigure::Cause::none:
      return "";
    case NoFigure::Cause::over_phase_budget:
      return "it needs more than " + std::to_string(why.steps) + " steps";
    case NoFigure::Cause::over_check_budget:
      return "the check's tracking needs more than " + std::to_string(why.steps) + " steps in all";
    case NoFigure::Cause::turns_back:
      return "the particle stops or turns back in the map at every phase";
    case NoFigure::Cause::cannot_start:
      std::snprintf(text, sizeof text,
                    "from rest it cannot start: the field at s = 0 is %.3g of EMAX, below %g",
                    why.start_field, kLeastStartingField);
      return text;
    case NoFigure::Cause::no_axis_field:
      return "the map has no field on its axis";
    case NoFigure::Cause::no_gain_at_light:
      return "the field gives no gain at v = c";
    case NoFigure::Cause::no_amplitude:
      return "no amplitude up to 1e12 times the least one gives the wanted gain";
    case NoFigure::Cause::turns_back_before_join:
      return "the particle turns back before the join";
    case NoFigure::Cause::gain_leaps:
      std::snprintf(text, sizeof text,
                    "the crest gain leaps over %.6g MeV at an amplitude of %.6g MV/m",
                    why.wanted_mev, why.amplitude_mv_per_m);
      return text;
  }
  return "";
}

std::string suspected_fault_text(SuspectedFault fault) {
  switch (fault) {
    case SuspectedFault::lengths_mm_as_cm:
      return "lengths in mm read as cm";
    case SuspectedFault::lengths_cm_as_mm:
      return "lengths in cm read as mm";
    case SuspectedFault::e_in_volts:
      return "E in V/m read as MV/m";
    case SuspectedFault::e_in_volts_lengths_in_mm:
      return "E in V/m and lengths in mm, read as MV/m and cm";
    case SuspectedFault::factor_of_a_million:
      return "H in kA/m or E in V/m where MV/m was meant, a factor 10^6";
    case SuspectedFault::stated_ten_times_high:
      return "a stated frequency ten times too high";
    case SuspectedFault::stated_ten_times_low:
      return "a stated frequency ten times too low";
    case SuspectedFault::stated_in_khz:
      return "a stated frequency in kHz, not MHz";
    case SuspectedFault::stated_in_ghz:
      return "a stated frequency in GHz, not MHz";
    case SuspectedFault::stated_in_hz:
      return "a stated frequency in Hz, not MHz";
  }
  return "";
}

std::string suspected_faults_text(const std::vector<SuspectedFault>& faults) {
  std::string text;
  // The separator goes before every fault but the first, so one fault stands alone and two read
  // "a, or b"; an empty list gives an empty string.
  for (std::size_t n = 0; n < faults.size(); ++n) {
    text += (n ? ", or " : "") + suspected_fault_text(faults[n]);
  }
  return text;
}

}  // namespace cavmap
