// The command line of cavmap-check: the maps, the options that override their records,
// and the form of the output.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/numerics/axis_tracking.h"
#include "check/inputs/settings.h"

namespace cavmap {

struct CheckOptions {
  std::vector<std::string> maps;
  GivenSettings given;  // --table, --side, --offset, --frequency
  bool json = false;
  bool structure = false;
  std::optional<std::string> json_file;  // --json-file FILE: the JSON object written there too
  std::optional<std::string> csv_file;   // --csv FILE: the summary of the maps as CSV
  // --particle with --energy: the particle tracked along the axis; --particle alone: that
  // particle at v = c; neither: v = c, charge +e. The v = c figures take its charge.
  std::optional<Particle> particle;
  double wanted_gain_mev = 1.0;              // --gain MEV: the gain the amplitude is found for
  std::optional<double> beam_radius_cm;      // --beam-radius R: the region section 6 judges
};

// The options, or a usage fault (one line, without the program's name); --help sets help.
struct ParsedCommand {
  std::optional<CheckOptions> options;
  bool help = false;
  std::string fault;
};
ParsedCommand parse_check_command(const std::vector<std::string>& arguments);

// The text --help prints.
std::string check_help_text();

inline constexpr int check_consistent = 0;
inline constexpr int check_finding = 3;
inline constexpr int check_bad_input = 2;
inline constexpr int check_usage = 64;

}  // namespace cavmap
