// cavmap_fieldgen: writes a field table of the analytic TM011 mode of tm011_mode.h, for
// trying the converter and for tests that know the exact field, in any of the three formats
// that the converter reads.
//
//   cavmap_fieldgen [--format shy|sf7|t7] [--units cm|mm] [--crlf] [--nr N] [--nz N]
//                   [--zmin CM] [--zmax CM] [--half] [--rmax CM] [--order r|z] [--output FILE]
//
// --half writes the mode from its end wall at z = 0 to the cavity's middle: a half cell
// whose mirror plane is z = 0, where Ez peaks and Er vanishes, as the converter assumes of
// a table's z min; with its mirror image it is the cell of a standing wave whose Ez is
// Ez(0) cos(pi z / L) from -L/2 to L/2 (L the cavity's length), as in the middle cell of a
// chain of cells in the pi mode.
//
// An SHY table is a header of free text and numbered parameters, the column heading, three
// more lines, and two lines per node: K L H-PH Z R EZ ER |E| B-PH, then the stored energy
// density. An SF7 table imitates the layout of the solver's SF7 output: a banner, the corners
// and increments of the rectangle, an E0 line, the column heading Z R Ez Er |E| H and its
// units, one row per node with z changing fastest, and a stored-energy trailer. A T7 file
// holds z min, z max and the z increments, the frequency, r min, r max and the r increments,
// then Ez Er |E| H per node. The SF7 table in mm and the T7 file hold the very numbers of the
// SF7 table in cm (lengths with the decimal point moved), so all three give the same map.
// Refused options end the program with status 2, a failed write with status 1.
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "tm011_mode.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kWriteFailureStatus = 1;

// The usage text, filled in with the mode's dimensions and the defaults.
constexpr const char kUsage[] =
    "usage: cavmap_fieldgen [--format shy|sf7|t7] [--units cm|mm] [--crlf] [--nr N] [--nz N]\n"
    "                       [--zmin CM] [--zmax CM] [--half] [--rmax CM] [--order r|z]\n"
    "                       [--output FILE]\n"
    "Writes a field table of an analytic TM011 pillbox mode (radius %g cm, length %g cm,\n"
    "%g MV/m on axis).\n"
    "  --format F     shy: a Superfish/SHY table (default); sf7: an SF7 rectangle table;\n"
    "                 t7: a T7 file\n"
    "  --units U      lengths of an SF7 table in cm (default) or mm\n"
    "  --crlf         end lines with CR LF instead of LF\n"
    "  --nr N         radial nodes, 2 or more (default 41)\n"
    "  --nz N         longitudinal nodes, 2 or more (default 161)\n"
    "  --zmin CM      z of the first node (default 0, the near end wall)\n"
    "  --zmax CM      z of the last node (default %g, the far end wall)\n"
    "  --half         a half cell: from z = 0 to the cavity's middle (%g cm), 81 nodes along\n"
    "                 z unless --nz says otherwise; its mirror plane is z = 0, where Ez\n"
    "                 peaks: with its mirror image the cell of a standing wave in the pi mode\n"
    "  --rmax CM      r of the last node, at most %g (default %g, the side wall)\n"
    "  --order r|z    which coordinate changes fastest between SHY records (default r);\n"
    "                 SF7 and T7 rows always have z changing fastest\n"
    "  --output FILE  write to FILE instead of standard output\n";

// The heading the reader looks for, then the columns after it, each name and unit ending in
// the last character of its record field (a blank, then a number right-justified).
constexpr const char kColumnHeading[] = "   K   L        H-PH";
struct Column {
  const char* name;
  const char* unit;
  std::size_t last;
};
constexpr std::array kColumns = {
    Column{"", "(A/m)", 21},    Column{"Z", "(cm)", 32},    Column{"R", "(cm)", 43},
    Column{"EZ", "(MV/m)", 56}, Column{"ER", "(MV/m)", 69}, Column{"|E|", "(MV/m)", 82},
    Column{"B-PH", "(G)", 95},
};
// L always keeps a blank before it, so that indices of any size stay apart.
constexpr const char kRecordLine[] = "%4d %3d %12.5E %s %s %12.5E %12.5E %12.5E %12.5E\n";
constexpr const char kSecondLine[] = " %12.5E\n";

enum class Format { shy, sf7, t7 };

struct Options {
  Format format = Format::shy;
  bool millimetres = false;
  bool crlf = false;
  bool order_given = false;
  int radial_nodes = 41;
  int longitudinal_nodes = 161;
  double zmin = 0.0;
  double zmax = cavmap::tm011::kCavityLength;
  double rmax = cavmap::tm011::kCavityRadius;
  bool radius_fastest = true;
  bool half = false;
  bool nz_given = false;
  bool z_range_given = false;
  std::string output;  // empty: standard output
};

[[noreturn]] void refuse(const std::string& message) {
  std::fprintf(stderr, "cavmap_fieldgen: %s\n", message.c_str());
  std::exit(kUsageStatus);
}

std::string formatted(const char* pattern, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, pattern, values...);
  return buffer;
}

int parse_count(std::string_view option, std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    refuse(std::string(option) + " needs a whole number of nodes, not \"" + std::string(text) +
           "\"");
  }
  return value;
}

double parse_length(std::string_view option, std::string_view text) {
  std::string_view digits = text;
  if (digits.size() > 1 && digits.front() == '+') digits.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
      !std::isfinite(value)) {
    refuse(std::string(option) + " needs a length in cm, not \"" + std::string(text) + "\"");
  }
  return value;
}

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") {
      namespace mode = cavmap::tm011;
      std::printf(kUsage, mode::kCavityRadius, mode::kCavityLength, mode::kPeakEz,
                  mode::kCavityLength, mode::kCavityLength / 2.0, mode::kCavityRadius,
                  mode::kCavityRadius);
      std::exit(0);
    }
    if (option == "--crlf") {
      options.crlf = true;
      continue;
    }
    if (option == "--half") {
      options.half = true;
      continue;
    }
    const bool known = option == "--nr" || option == "--nz" || option == "--zmin" ||
                       option == "--zmax" || option == "--rmax" || option == "--order" ||
                       option == "--output" || option == "--format" || option == "--units";
    if (!known) {
      refuse("unknown option \"" + std::string(option) + "\" (try --help)");
    }
    if (i + 1 >= argc) refuse(std::string(option) + " needs a value");
    const std::string_view value = argv[++i];
    if (option == "--nr") {
      options.radial_nodes = parse_count(option, value);
    } else if (option == "--nz") {
      options.longitudinal_nodes = parse_count(option, value);
      options.nz_given = true;
    } else if (option == "--zmin") {
      options.zmin = parse_length(option, value);
      options.z_range_given = true;
    } else if (option == "--zmax") {
      options.zmax = parse_length(option, value);
      options.z_range_given = true;
    } else if (option == "--rmax") {
      options.rmax = parse_length(option, value);
    } else if (option == "--order") {
      if (value != "r" && value != "z") {
        refuse("--order takes r or z (the coordinate that changes fastest), not \"" +
               std::string(value) + "\"");
      }
      options.radius_fastest = value == "r";
      options.order_given = true;
    } else if (option == "--format") {
      if (value == "shy") {
        options.format = Format::shy;
      } else if (value == "sf7") {
        options.format = Format::sf7;
      } else if (value == "t7") {
        options.format = Format::t7;
      } else {
        refuse("--format takes shy, sf7 or t7, not \"" + std::string(value) + "\"");
      }
    } else if (option == "--units") {
      if (value != "cm" && value != "mm") {
        refuse("--units takes cm or mm, not \"" + std::string(value) + "\"");
      }
      options.millimetres = value == "mm";
    } else {
      if (value.empty()) refuse("--output needs a file name");
      options.output = value;
    }
  }
  if (options.half) {
    if (options.z_range_given) refuse("--half sets the z range itself: leave out --zmin and --zmax");
    options.zmin = 0.0;
    options.zmax = cavmap::tm011::kCavityLength / 2.0;
    if (!options.nz_given) options.longitudinal_nodes = 81;
  }
  return options;
}

void check_mesh(const Options& options) {
  const int nr = options.radial_nodes;
  const int nz = options.longitudinal_nodes;
  if (nr < 2) refuse(formatted("--nr %d: a mesh needs at least 2 radial nodes", nr));
  if (nz < 2) refuse(formatted("--nz %d: a mesh needs at least 2 longitudinal nodes", nz));
  if (!(options.zmax > options.zmin)) {
    refuse(formatted("--zmax %g must be greater than --zmin %g", options.zmax, options.zmin));
  }
  if (!(options.rmax > 0.0)) refuse(formatted("--rmax %g must be greater than 0", options.rmax));
  if (options.millimetres && options.format != Format::sf7) {
    refuse("--units mm is for SF7 tables only: SHY tables and T7 files are in cm");
  }
  if (options.format != Format::shy && options.order_given && options.radius_fastest) {
    refuse("SF7 and T7 rows always have z changing fastest: --order r is for SHY tables");
  }
  if (options.rmax > cavmap::tm011::kCavityRadius) {
    refuse(formatted("--rmax %g lies beyond the cavity's side wall at r = %g cm", options.rmax,
                     cavmap::tm011::kCavityRadius));
  }
}

// A real in the ten columns of a header value: with an upper-case E, so that the reader
// takes it as a real, and with as many digits as fit.
std::string header_real(double value) {
  for (int digits = 6; digits > 0; --digits) {
    std::string text = formatted("%.*E", digits, value);
    if (text.size() <= 10) return text;
  }
  return formatted("%.0E", value);
}

// The bounds as the header states them. The records are laid out from these, so that the
// header and the node coordinates agree to the last printed digit.
double as_in_header(const char* name, double value) {
  const double stated = std::strtod(header_real(value).c_str(), nullptr);
  if (stated != value) {
    std::fprintf(stderr, "cavmap_fieldgen: %s %.17g is written as %s in the header\n", name, value,
                 header_real(value).c_str());
  }
  return stated;
}

std::vector<double> grid_lines(double first, double last, int count) {
  std::vector<double> lines(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The weighted form hits both ends, and zero in a symmetric range, exactly.
    lines[static_cast<std::size_t>(i)] = ((count - 1 - i) * first + i * last) / (count - 1);
  }
  return lines;
}

// Six decimals: the defaults (0.04 cm by 0.15 cm) and any spacing of whole micrometres are
// written exactly.
std::string coordinate_text(double value) {
  return formatted("%10.6f", value);
}

// The reader keeps coordinates in single precision and places a record on the grid line
// INT((x - first) / spacing + 0.1) + 1, with the spacing taken between the first two lines.
// A range too narrow for that, or too far from zero for its width, is refused rather than
// written in a form the reader would misplace.
void check_placement(const char* axis, const std::vector<double>& lines) {
  auto as_read = [](const std::string& text) {
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
  };
  const float origin = static_cast<float>(lines.front());
  const float spacing = as_read(coordinate_text(lines[1])) - as_read(coordinate_text(lines[0]));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const float offset = as_read(coordinate_text(lines[i])) - origin;
    const float position = offset / spacing + 0.1f;
    const bool lands = std::isfinite(position) && position >= static_cast<float>(i) &&
                       position < static_cast<float>(i + 1);
    if (!lands) {
      refuse(
          formatted("the %s range from %g to %g cm is too narrow for %zu nodes: their "
                    "coordinates cannot be told apart in single precision",
                    axis, lines.front(), lines.back(), lines.size()));
    }
  }
}

struct Table {
  std::vector<double> z;
  std::vector<double> r;
};

void write_header(std::FILE* out, const Table& table, bool radius_fastest) {
  namespace mode = cavmap::tm011;
  const int nz = static_cast<int>(table.z.size());
  const int nr = static_cast<int>(table.r.size());
  auto parameter = [out](int number, const std::string& value, const char* meaning) {
    std::fprintf(out, "    (%3d)   %10s  %s\n", number, value.c_str(), meaning);
  };
  auto integer = [](int value) { return formatted("%d", value); };

  std::fputs(" Field table of an analytic TM011 pillbox mode, written by cavmap_fieldgen\n", out);
  std::fputs(" Ez = E0 J0(kr r) cos(kz z), Er = E0 (kz/kr) J1(kr r) sin(kz z),\n", out);
  std::fputs(" Hphi = (E0/Z0) (k/kr) J1(kr r) cos(kz z); E ~ sin(wt), H ~ cos(wt)\n", out);
  std::fprintf(out, " Records in order of increasing %s, %s changing fastest\n",
               radius_fastest ? "z" : "r", radius_fastest ? "r" : "z");
  std::fputs("\n", out);
  std::fputs(" Cavity and mode parameters:\n", out);
  parameter(1, header_real(mode::frequency_mhz()), "Frequency (MHz)");
  parameter(2, header_real(mode::kCavityRadius), "Cavity radius (cm)");
  parameter(3, header_real(mode::kCavityLength), "Cavity length (cm)");
  parameter(4, header_real(mode::kPeakEz), "E0, peak Ez on axis (MV/m)");
  parameter(5, header_real(mode::kRadialWavenumber), "kr (1/cm)");
  parameter(6, header_real(mode::kLongitudinalWavenumber), "kz (1/cm)");
  parameter(7, integer(1), "Longitudinal mode number p");
  std::fputs("\n", out);
  std::fputs(" Mesh of the table:\n", out);
  parameter(42, integer(1), "KMIN, first z index");
  parameter(43, integer(nz), "KMAX, last z index");
  parameter(44, integer(1), "LMIN, first r index");
  parameter(45, integer(nr), "LMAX, last r index");
  parameter(54, header_real(table.z.front()), "Zmin (cm)");
  parameter(55, header_real(table.z.back()), "Zmax (cm)");
  parameter(56, header_real(table.r.front()), "Rmin (cm)");
  parameter(57, header_real(table.r.back()), "Rmax (cm)");
  parameter(58, header_real((table.z.back() - table.z.front()) / (nz - 1)), "Delta z (cm)");
  parameter(59, header_real((table.r.back() - table.r.front()) / (nr - 1)), "Delta r (cm)");
  std::fputs("\n", out);

  std::string heading = kColumnHeading;
  std::string units;
  for (const Column& column : kColumns) {
    heading += std::string(column.last - heading.size() - std::strlen(column.name), ' ');
    heading += column.name;
    units += std::string(column.last - units.size() - std::strlen(column.unit), ' ');
    units += column.unit;
  }
  std::fprintf(out, "%s\n%s\n\n %s\n", heading.c_str(), units.c_str(),
               std::string(kColumns.back().last - 1, '-').c_str());
}

// The eighth and ninth values are |E| and the azimuthal flux density mu0 Hphi; the second
// line holds the time-averaged stored energy density, (eps0 |E|^2 + mu0 Hphi^2) / 4.
void write_record(std::FILE* out, int k, int l, double z, double r) {
  namespace mode = cavmap::tm011;
  const double ez = mode::ez(r, z);
  const double er = mode::er(r, z);
  const double hphi = mode::hphi(r, z);
  const double magnitude = std::hypot(ez, er);
  const double bphi_gauss = mode::kVacuumPermeability * hphi * 1e4;
  const double volts_per_metre = magnitude * 1e6;
  const double energy_density = (mode::kVacuumPermittivity * volts_per_metre * volts_per_metre +
                                 mode::kVacuumPermeability * hphi * hphi) /
                                4.0;
  std::fprintf(out, kRecordLine, k, l, hphi, coordinate_text(z).c_str(), coordinate_text(r).c_str(),
               ez, er, magnitude, bphi_gauss);
  std::fprintf(out, kSecondLine, energy_density);
}

void write_table(std::FILE* out, const Table& table, bool radius_fastest) {
  write_header(out, table, radius_fastest);
  const int nz = static_cast<int>(table.z.size());
  const int nr = static_cast<int>(table.r.size());
  const int outer_count = radius_fastest ? nz : nr;
  const int inner_count = radius_fastest ? nr : nz;
  for (int outer = 1; outer <= outer_count; ++outer) {
    for (int inner = 1; inner <= inner_count; ++inner) {
      const int k = radius_fastest ? outer : inner;
      const int l = radius_fastest ? inner : outer;
      write_record(out, k, l, table.z[static_cast<std::size_t>(k - 1)],
                   table.r[static_cast<std::size_t>(l - 1)]);
    }
  }
}

// Lengths of SF7 tables and T7 files. The corners are written as the shortest text that
// holds them, and the grid lines are laid out from these texts, so that the header and the
// rows agree; the rows' coordinates are written in exponent form.
std::string corner_text(double value) {
  return formatted("%.7g", value);
}

// The same decimal number times ten: the decimal point moved one place to the right, or the
// exponent raised by one. A length in cm thus becomes the same length in mm without any
// rounding, so that the converter must give the same map for both.
std::string times_ten(const std::string& text) {
  const std::size_t exponent_at = text.find_first_of("Ee");
  if (exponent_at != std::string::npos) {
    const int exponent = std::atoi(text.c_str() + exponent_at + 1);
    return text.substr(0, exponent_at + 1) + formatted("%+03d", exponent + 1);
  }
  const bool negative = !text.empty() && text.front() == '-';
  const std::string digits = negative ? text.substr(1) : text;
  const std::size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
  whole += fraction.empty() ? '0' : fraction.front();
  if (!fraction.empty()) fraction.erase(0, 1);
  while (whole.size() > 1 && whole.front() == '0') whole.erase(0, 1);
  return (negative ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

std::string length_text(const std::string& centimetres, bool millimetres) {
  return millimetres ? times_ten(centimetres) : centimetres;
}

// The field values of a row, in the solver's exponent form with seven significant digits.
struct RowValues {
  std::string ez;
  std::string er;
  std::string magnitude;
  std::string hphi;
};

RowValues row_values(double z, double r) {
  namespace mode = cavmap::tm011;
  const double ez = mode::ez(r, z);
  const double er = mode::er(r, z);
  return {formatted("%.6E", ez), formatted("%.6E", er), formatted("%.6E", std::hypot(ez, er)),
          formatted("%.6E", mode::hphi(r, z))};
}

// Stored energy of the tabulated rectangle, time-averaged, by the midpoint rule over its
// cells: (eps0 |E|^2 + mu0 Hphi^2) / 4 over the ring volumes 2 pi r dr dz, in joules.
struct StoredEnergy {
  double electric = 0.0;
  double magnetic = 0.0;
};

StoredEnergy stored_energy(const Table& table) {
  namespace mode = cavmap::tm011;
  StoredEnergy energy;
  for (std::size_t k = 0; k + 1 < table.z.size(); ++k) {
    for (std::size_t l = 0; l + 1 < table.r.size(); ++l) {
      const double z = (table.z[k] + table.z[k + 1]) / 2;
      const double r = (table.r[l] + table.r[l + 1]) / 2;
      const double volume = 2 * std::numbers::pi * (r / 100) *
                            ((table.r[l + 1] - table.r[l]) / 100) *
                            ((table.z[k + 1] - table.z[k]) / 100);
      const double e = std::hypot(mode::ez(r, z), mode::er(r, z)) * 1e6;
      const double h = mode::hphi(r, z);
      energy.electric += mode::kVacuumPermittivity * e * e / 4 * volume;
      energy.magnetic += mode::kVacuumPermeability * h * h / 4 * volume;
    }
  }
  return energy;
}

struct Corners {
  std::string z_min;  // in cm, as written in a table in cm
  std::string z_max;
  std::string r_min;
  std::string r_max;
};

void write_sf7_table(std::FILE* out, const Table& table, const Corners& corners, bool millimetres) {
  namespace mode = cavmap::tm011;
  const int nz = static_cast<int>(table.z.size());
  const int nr = static_cast<int>(table.r.size());
  const char* unit = millimetres ? "mm" : "cm";
  auto length = [millimetres](const std::string& centimetres) {
    return length_text(centimetres, millimetres);
  };
  std::fputs("Field table of an analytic TM011 pillbox mode\n", out);
  std::fputs("written by cavmap_fieldgen in the layout of the field solver's SF7 tables\n", out);
  std::fputs("\n", out);
  std::fputs("Ez = E0 J0(kr r) cos(kz z), Er = E0 (kz/kr) J1(kr r) sin(kz z),\n", out);
  std::fputs("Hphi = (E0/Z0) (k/kr) J1(kr r) cos(kz z); E ~ sin(wt), H ~ cos(wt)\n", out);
  std::fprintf(out, "Cavity radius %g cm, length %g cm, frequency %.6f MHz\n", mode::kCavityRadius,
               mode::kCavityLength, mode::frequency_mhz());
  std::fputs("\n", out);
  std::fputs("Electromagnetic fields for a rectangular area with corners at:\n", out);
  std::fprintf(out, "(Zmin,Rmin) = (%s,%s)\n", length(corners.z_min).c_str(),
               length(corners.r_min).c_str());
  std::fprintf(out, "(Zmax,Rmax) = (%s,%s)\n", length(corners.z_max).c_str(),
               length(corners.r_max).c_str());
  std::fprintf(out, "Z and R increments: %5d %5d\n", nz - 1, nr - 1);
  std::fprintf(out, "Interpolated fields normalized to E0 = %12.5E MV/m\n", mode::kPeakEz);
  std::fputs("\n", out);
  std::fputs("      Z             R              Ez            Er            |E|           H \n",
             out);
  std::fprintf(
      out, "    (%s)          (%s)           (MV/m)        (MV/m)        (MV/m)        (A/m) \n",
      unit, unit);
  for (int l = 0; l < nr; ++l) {
    for (int k = 0; k < nz; ++k) {
      const double z = table.z[static_cast<std::size_t>(k)];
      const double r = table.r[static_cast<std::size_t>(l)];
      const RowValues values = row_values(z, r);
      std::fprintf(out, "%14s%14s%14s%14s%14s%14s\n", length(formatted("%.6E", z)).c_str(),
                   length(formatted("%.6E", r)).c_str(), values.ez.c_str(), values.er.c_str(),
                   values.magnitude.c_str(), values.hphi.c_str());
    }
  }
  const StoredEnergy energy = stored_energy(table);
  std::fputs("\n", out);
  std::fputs("Stored-energy integrals for the rectangular area bounded by:\n", out);
  std::fprintf(out, " Z1 = %s %s   Z2 = %s %s\n", length(corners.z_min).c_str(), unit,
               length(corners.z_max).c_str(), unit);
  std::fprintf(out, " R1 = %s %s   R2 = %s %s\n", length(corners.r_min).c_str(), unit,
               length(corners.r_max).c_str(), unit);
  std::fputs("\n", out);
  std::fputs(" M   Electric U(J)   Magnetic U(J)\n", out);
  std::fprintf(out, " 1  %14.4E  %14.4E\n", energy.electric, energy.magnetic);
}

void write_t7_file(std::FILE* out, const Table& table, const Corners& corners) {
  const int nz = static_cast<int>(table.z.size());
  const int nr = static_cast<int>(table.r.size());
  std::fprintf(out, "%s %s %d\n", corners.z_min.c_str(), corners.z_max.c_str(), nz - 1);
  std::fprintf(out, "%.9g\n", cavmap::tm011::frequency_mhz());
  std::fprintf(out, "%s %s %d\n", corners.r_min.c_str(), corners.r_max.c_str(), nr - 1);
  for (int l = 0; l < nr; ++l) {
    for (int k = 0; k < nz; ++k) {
      const RowValues values =
          row_values(table.z[static_cast<std::size_t>(k)], table.r[static_cast<std::size_t>(l)]);
      std::fprintf(out, "%14s%14s%14s%14s\n", values.ez.c_str(), values.er.c_str(),
                   values.magnitude.c_str(), values.hphi.c_str());
    }
  }
}

// Hands the text to the output, each line end as CR LF when asked.
bool write_out(std::FILE* out, const char* text, std::size_t size, bool crlf) {
  if (!crlf) return std::fwrite(text, 1, size, out) == size;
  for (std::size_t at = 0; at < size; ++at) {
    if (text[at] == '\n' && std::fputc('\r', out) == EOF) return false;
    if (std::fputc(text[at], out) == EOF) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse_options(argc, argv);
  check_mesh(options);

  Table table;
  Corners corners;
  if (options.format == Format::shy) {
    table.z = grid_lines(as_in_header("--zmin", options.zmin), as_in_header("--zmax", options.zmax),
                         options.longitudinal_nodes);
    table.r = grid_lines(0.0, as_in_header("--rmax", options.rmax), options.radial_nodes);
    check_placement("z", table.z);
    check_placement("r", table.r);
  } else {
    corners = {corner_text(options.zmin), corner_text(options.zmax), corner_text(0.0),
               corner_text(options.rmax)};
    auto as_written = [](const std::string& text) { return std::strtod(text.c_str(), nullptr); };
    table.z = grid_lines(as_written(corners.z_min), as_written(corners.z_max),
                         options.longitudinal_nodes);
    table.r = grid_lines(0.0, as_written(corners.r_max), options.radial_nodes);
  }

  // The table is made in memory first, so that its line ends can be chosen as it goes out.
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* memory = open_memstream(&text, &size);
  if (memory == nullptr) {
    std::fprintf(stderr, "cavmap_fieldgen: no memory for the table\n");
    return kWriteFailureStatus;
  }
  switch (options.format) {
    case Format::shy:
      write_table(memory, table, options.radius_fastest);
      break;
    case Format::sf7:
      write_sf7_table(memory, table, corners, options.millimetres);
      break;
    case Format::t7:
      write_t7_file(memory, table, corners);
      break;
  }
  std::fclose(memory);

  std::FILE* out = stdout;
  if (!options.output.empty()) {
    out = std::fopen(options.output.c_str(), "w");
    if (out == nullptr) {
      std::fprintf(stderr, "cavmap_fieldgen: cannot open %s for writing: %s\n",
                   options.output.c_str(), std::strerror(errno));
      std::free(text);
      return kWriteFailureStatus;
    }
  }
  const bool handed = write_out(out, text, size, options.crlf);
  std::free(text);
  const bool written = handed && std::fflush(out) == 0 && std::ferror(out) == 0;
  const bool closed = out == stdout || std::fclose(out) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "cavmap_fieldgen: writing %s failed\n",
                 options.output.empty() ? "standard output" : options.output.c_str());
    return kWriteFailureStatus;
  }
  return 0;
}
