/*
 * Turns the words of the command line into a CheckOptions, a request for help or a fault, and
 * holds the help text. The words are read once from left to right, and the first fault ends the
 * reading with its message. Rules that join several options are tested after the loop, because the
 * options may come in any order. Nothing here opens a file or prints.
 */
#include "check/command/check_command.h"

#include <cmath>
#include <cstdlib>

#include "check/report/section_table.h"
#include "check/report/verdict.h"

namespace cavmap {
namespace {

// A real written in full, e.g. "0.5", "-1.5e-1"; nothing else of the text may follow.
std::optional<double> real_of(const std::string& text) {
  // Needed because strtod on an empty text consumes nothing and leaves end at the start, which is
  // also the text's end, so the test below would accept it as 0.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  // strtod also reads "inf" and "nan", and gives an infinity for a number too large such as 1e999,
  // so callers must test for a finite value themselves.
  const double value = std::strtod(text.c_str(), &end);
  // For "0.5cm" reading stops after "0.5", short of the end of the text, and the whole text is
  // refused.
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// The limits come from thresholds_help() and are not typed in here. The options are written by
// hand, so a change to parse_check_command needs the same change in this text.
std::string check_help_text() {
  return "usage: cavmap-check MAP.bfm [MAP.bfm ...] [--table TABLE] [--side {1,-1}]\n"
         "                    [--offset Y] [--frequency MHZ] [--particle P [--energy W]]\n"
         "                    [--gain MEV] [--beam-radius R] [--json] [--json-file FILE]\n"
         "                    [--csv FILE] [--structure]\n"
         "\n"
         "Check a cavmap field map (.bfm) against the table it was made from: faithfulness,\n"
         "resolution, energy gain on the axis, Maxwell's equations on the table and on the\n"
         "map, the map as a tracker reads it, how to drive it, and its RF focusing off the\n"
         "axis. The map's record gives the table, side and offset; without a record or\n"
         "--table, check only that the map is well formed. The side 1 and side -1 maps of one\n"
         "table, named together in any order, are also checked as the cell the tracker builds\n"
         "of them, with each element's phase.\n"
         "\n"
         "options:\n"
         "  --table TABLE    the SHY, SF7 or T7 field table the map was made from (default: the\n"
         "                   one its record names)\n"
         "  --side {1,-1}    the half of the cavity given to cavmap: 1 upstream, -1 downstream\n"
         "                   (default: the record's, else -1)\n"
         "  --offset Y       the dipole offset in y (cm) given to cavmap (default: the record's,\n"
         "                   else 0)\n"
         "  --frequency MHZ  the cavity's frequency in MHz (default: a T7 file's own); it gives\n"
         "                   the v = c voltage and is what the table's fields, and so its\n"
         "                   lengths, are judged against\n"
         "  --particle P     the particle tracked along the axis: e (electron, charge -e), e+\n"
         "                   (positron), p (proton), H- (H- ion, 939.294 MeV, charge -e), its\n"
         "                   rest energy in MeV (charge +e), or MASS:CHARGE, its rest energy in\n"
         "                   MeV and a non-zero whole charge in units of e (939.294:-1,\n"
         "                   3727.379:+2); the v = c figures are for its charge (default: v = c,\n"
         "                   charge +e)\n"
         "  --energy W       its kinetic energy in MeV where it enters the map (0: from rest);\n"
         "                   without it the particle is at v = c\n"
         "  --gain MEV       the energy gain to give the amplitude for (default 1 MeV)\n"
         "  --beam-radius R  the beam region in cm that section 6 judges (default: the table's\n"
         "                   bore, at most XAPER)\n"
         "  --structure      check only that the map is well formed (what cavmap-plot --check\n"
         "                   prints), not against its table\n"
         "  --json           print the figures as one JSON object (for several maps, an\n"
         "                   array of them) instead of the report and the summary\n"
         "  --json-file FILE write the JSON object to FILE besides printing the report\n"
         "  --csv FILE       write the summary of the maps to FILE as CSV\n"
         "  -h, --help       show this help and end\n"
         "\n"
         "With the record cavmap writes beside a map (MAP.bfm.json), the table, side, offset and "
         "a\n"
         "T7 file's frequency come from it; options override it. The report's first line says\n"
         "where each came from.\n"
         "\n" +
         thresholds_help() +
         "\n"
         "Several maps are checked one by one, each with its own record, and each report is\n"
         "printed; a summary follows, one line per map (--json: one JSON array). A map that\n"
         "cannot be read is a line with its reason, and the others are still checked.\n"
         "exit status: 0 consistent, 3 a finding, 2 bad input (one line on stderr), 64 a bad\n"
         "command line; for several maps, the worst of theirs (2 above 3 above 0).\n";
}

// The caller must look at help and fault before the options: these are moved into the result in
// the last step, so after a fault or a request for help they hold only their defaults. An option
// given twice keeps its last value, while map names add up.
ParsedCommand parse_check_command(const std::vector<std::string>& arguments) {
  ParsedCommand parsed;
  CheckOptions options;
  // Kept apart until the loop ends, since --energy may stand before the --particle it belongs to.
  std::optional<ParticleKind> particle;
  std::optional<double> energy;
  const auto fail = [&parsed](std::string fault) {
    parsed.fault = std::move(fault);
    return parsed;
  };
  for (std::size_t n = 0; n < arguments.size(); ++n) {
    std::string word = arguments[n];
    std::optional<std::string> attached;
    // --option=value as well as --option value.
    if (word.starts_with("--") && word.find('=') != std::string::npos) {
      // Split at the first equals sign, so "--table=a=b" names the table "a=b". "--table="
      // attaches an empty value, which still counts as given and does not fall through to the next
      // word.
      attached = word.substr(word.find('=') + 1);
      word = word.substr(0, word.find('='));
    }
    // Gives the attached value if there is one, else the next word, and moves n past it so that
    // the loop does not read it as an option or a map. The next word is taken even if it begins
    // with a dash, which is what lets "--offset -1.5" work.
    const auto value = [&](std::string& out) {
      if (attached) {
        out = *attached;
        return true;
      }
      // The option is the last word, so its value is missing; the caller words the fault.
      if (n + 1 >= arguments.size()) return false;
      out = arguments[++n];
      return true;
    };
    std::string text;
    if (word == "-h" || word == "--help") {
      // Help ends the reading at once, so later words are not examined and no map is required; a
      // fault in an earlier word has already returned.
      parsed.help = true;
      return parsed;
    } else if (word == "--json" || word == "--structure") {
      // These two are switches, so "--json=1" is a fault and not a value to be ignored.
      if (attached) return fail("argument " + word + ": ignored explicit argument '" + *attached + "'");
      (word == "--json" ? options.json : options.structure) = true;
    } else if (word == "--table") {
      if (!value(text)) return fail("argument --table: expected one argument");
      options.given.table = text;
    } else if (word == "--json-file") {
      if (!value(text)) return fail("argument --json-file: expected one argument");
      options.json_file = text;
    } else if (word == "--csv") {
      if (!value(text)) return fail("argument --csv: expected one argument");
      options.csv_file = text;
    } else if (word == "--side") {
      if (!value(text)) return fail("argument --side: expected one argument");
      // Compared as text, so "+1" and "1.0" are refused although they equal 1.
      if (text != "1" && text != "-1") {
        return fail("argument --side: invalid choice: '" + text + "' (choose from 1, -1)");
      }
      options.given.side = text == "1" ? 1 : -1;
    } else if (word == "--offset") {
      if (!value(text)) return fail("argument --offset: expected one argument");
      // The finite test is made after narrowing: 1e39 is an ordinary double but lies beyond the
      // largest float, about 3.4e38, so it becomes infinite and is refused. The value is kept as a
      // double, and check_map narrows it when it lays out the map.
      const std::optional<double> offset = real_of(text);
      // As the conversion takes it: a single-precision number of cm.
      if (!offset || !std::isfinite(static_cast<float>(*offset))) {
        return fail("argument --offset: invalid value: '" + text + "'");
      }
      options.given.offset = *offset;
    } else if (word == "--frequency") {
      if (!value(text)) return fail("argument --frequency: expected one argument");
      const std::optional<double> frequency = real_of(text);
      // Zero and negative numbers are refused along with infinities and NaN, so a frequency that
      // is present is above 0.
      if (!frequency || !std::isfinite(*frequency) || !(*frequency > 0)) {
        return fail("argument --frequency: invalid value: '" + text + "'");
      }
      options.given.frequency = *frequency;
    } else if (word == "--particle") {
      if (!value(text)) return fail("argument --particle: expected one argument");
      particle = particle_named(text);
      if (!particle) {
        return fail("argument --particle: invalid choice: '" + text +
                    "' (choose e, e+, p, H-, a rest energy in MeV, or MASS:CHARGE, a rest "
                    "energy in MeV and a non-zero whole charge in units of e)");
      }
    } else if (word == "--energy" || word == "--gain" || word == "--beam-radius") {
      if (!value(text)) return fail("argument " + word + ": expected one argument");
      const std::optional<double> number = real_of(text);
      // A particle may start from rest: its energy may be 0.
      const bool from_rest_allowed = word == "--energy";
      // "--energy 0" passes, while "--gain 0" and "--beam-radius 0" are refused; negative numbers
      // fail for all three.
      if (!number || !std::isfinite(*number) ||
          !(*number > 0 || (from_rest_allowed && *number == 0))) {
        return fail("argument " + word + ": invalid value: '" + text + "' (a number " +
                    (from_rest_allowed ? "of 0 or more" : "above 0") + ")");
      }
      if (word == "--energy") energy = *number;
      if (word == "--gain") options.wanted_gain_mev = *number;
      if (word == "--beam-radius") options.beam_radius_cm = *number;
    } else if (word.size() > 1 && word[0] == '-' && !real_of(word)) {
      // A word with a leading dash ends here unless it reads as a number or is a lone dash; those
      // two are taken as map names. A bare "--" is refused as well, so it cannot mark the end of
      // the options.
      return fail("unrecognized arguments: " + word);
    } else {
      // Maps may stand between options, and they keep the order in which they were given.
      options.maps.push_back(arguments[n]);
    }
  }
  // Tested after the loop because a map may follow the options.
  if (options.maps.empty()) return fail("the following arguments are required: MAP.bfm");
  // A particle without an energy is that particle at v = c; an energy needs its particle.
  if (energy && !particle) return fail("--energy needs --particle e|e+|p|H-|MASS|MASS:CHARGE");
  if (particle) options.particle = Particle{*particle, energy};
  // These test whether an option was given, not its value, so "--structure --offset 0" is refused
  // too, although 0 is the default offset.
  if (options.structure && (options.given.table || options.given.side || options.given.offset ||
                            options.given.frequency)) {
    return fail("--structure checks the map alone: it takes no --table, --side, --offset or "
                "--frequency");
  }
  parsed.options = std::move(options);
  return parsed;
}

}  // namespace cavmap
