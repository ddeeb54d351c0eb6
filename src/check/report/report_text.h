// The report as the lines the command prints.
#pragma once

#include <string>
#include <vector>

#include "check/report/report.h"
#include "check/report/verdict.h"

namespace cavmap {

inline constexpr const char* not_judged_divergence =
    "shown, not judged: it falls with the spacing and has no level that marks a fault";

// The lines of each section's body and its verdict line (indented by the caller).
std::vector<std::string> faithfulness_lines(const Report& report, const FaithfulnessFigures& figures,
                                            double limit);
std::vector<std::string> resolution_lines(const Report& report, const ResolutionFigures& figures,
                                          double limit,
                                          const std::vector<std::string>& coarse_warnings);
std::vector<std::string> energy_gain_lines(const EnergyGainFigures& figures, const Thresholds& limits);
// Section 3's lines on the on-axis field at the map's first and last planes.
std::vector<std::string> map_ends_lines(const Report& report, const Thresholds& limits);
std::vector<std::string> table_physics_lines(const Report& report, const TablePhysicsFigures& figures,
                                             double limit,
                                             const std::string& frequency_source);
std::vector<std::string> map_physics_lines(const Report& report, const MapPhysicsFigures& figures,
                                           double limit, std::optional<double> table_mhz);
std::vector<std::string> tracker_view_lines(const Report& report, double limit);
std::vector<std::string> driving_lines(const Report& report);
// Section 7's title: of the map (one half) and the cell, or of the whole structure.
std::string driving_title(const Report& report);
// For a table that is not one half of a cell: the figures are of this standing-wave field
// alone; and, for a whole cell, what one period of a travelling-wave structure needs.
std::vector<std::string> whole_structure_lines(const Report& report);

// "crest phase 12.345 deg, gain 1.2 MeV, T = 0.75", or why there is none.
std::string crest_text(const CrestFigures& crest);
// "for 1 MeV: amplitude 12.3 MV/m at crest phase 4.567 deg", or why there is none.
std::string amplitude_text(const std::optional<AmplitudeFigures>& amplitude, double wanted);
// One stretch's driving line: its length, V0, E0, and with a frequency the crest (with
// T(beta) where it is given) and the amplitude for the wanted gain.
std::string drive_line(const std::string& name, const DriveFigures& figures, double wanted,
                       const std::string& stretch);
// "v = c (charge -e)": the v = c figures, named with the charge they are for.
std::string speed_of_light_name(int charge);

// "s = 3.2 cm (table z = 53.2 cm)" for a place the table's z gives.
std::string place_in_s(const Report& report, double z_cm);

// Every line: the settings line first when there is one, then the heading, the sections
// and the verdict.
std::vector<std::string> report_lines(const Report& report);

// The findings' one-line causes, all in the verdict's order, or those of one section.
std::vector<std::string> finding_texts(const Report& report);
std::vector<std::string> finding_texts(const Report& report, Section section);

// The last line alone: "verdict: consistent", or the findings and what was not verified.
std::string verdict_line(const Report& report);

}  // namespace cavmap
