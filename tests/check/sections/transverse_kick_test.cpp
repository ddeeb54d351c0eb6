#include "check/sections/transverse_kick.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>

#include "check/inputs/map_subject.h"
#include "check/inputs/checked_table.h"
#include "check/numerics/physical_constants.h"
#include "check/report/verdict.h"
#include "check/sections/axis_gain.h"
#include "check/sections/tracker_view.h"
#include "tm011_mode.h"

namespace cavmap {
namespace {

namespace fs = std::filesystem;

using Field = std::function<double(double r_cm, double z_cm)>;

// The kinds of the section's findings, as the report judges its figures.
std::vector<FindingKind> findings_of(const TransverseKickFigures& figures) {
  Report report;
  report.transverse = figures;
  judge(report);
  std::vector<FindingKind> kinds;
  for (const Finding& finding : report.findings_of(Section::transverse))
    kinds.push_back(finding.kind);
  return kinds;
}

// A table written as a T7 file from its fields (MV/m, A/m), read by the program's reader, and
// the map the conversion makes of it for one side.
class Converted {
 public:
  Converted(const std::string& name, double z_max, int z_increments, double r_max, int r_increments,
            double mhz, const Field& ez, const Field& er, const Field& h, int side) {
    dir_ = fs::temp_directory_path() / ("cavmap-transverse-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    const fs::path path = dir_ / (name + ".t7");
    {
      std::ofstream out(path, std::ios::binary);
      out << "0 " << z_max << ' ' << z_increments << '\n'
          << mhz << "\n0 " << r_max << ' ' << r_increments << '\n';
      for (int l = 0; l <= r_increments; ++l) {
        for (int k = 0; k <= z_increments; ++k) {
          const double r = r_max * l / r_increments;
          const double z = z_max * k / z_increments;
          const double e_z = ez(r, z);
          const double e_r = er(r, z);
          char row[160];
          std::snprintf(row, sizeof row, "%.10e %.10e %.10e %.10e\n", e_z, e_r,
                        std::hypot(e_z, e_r), h(r, z));
          out << row;
        }
      }
    }
    TableRead read = read_checked_table(path.string());
    if (!read.table) throw std::runtime_error(read.fault);
    table_ = std::move(*read.table);
    field_.values.resize(map_points * map_components);
    MeshMade made =
        lay_out_map(table_, side, 0.0f, [this](const MapMesh&, int plane, const float* values) {
          std::copy(values, values + points_per_plane * map_components,
                    field_.values.begin() + static_cast<std::ptrdiff_t>(MapField::at(plane, 0, 0)));
        });
    if (!made.mesh) throw std::runtime_error(made.fault);
    mesh_ = std::move(*made.mesh);
    frequency_mhz_ = mhz;
  }
  ~Converted() { fs::remove_all(dir_); }

  MapSubject subject() const { return {field_, table_, mesh_, frequency_mhz_}; }
  MapField& field() { return field_; }
  const MapMesh& mesh() const { return mesh_; }
  double frequency_mhz() const { return frequency_mhz_; }

  // The section for this map: the cell where asked, the crest phase given.
  TransverseKickFigures kick(bool cell, std::optional<Particle> particle, double crest_deg,
                             double beam_radius_cm, double crest_transit_time = 1.0) const {
    const MapSubject now = subject();
    const AxisLines lines = axis_lines(now);
    return transverse_kick({now, lines.map, cell, frequency_mhz_, particle, crest_deg,
                            crest_transit_time, frequency_mhz_, beam_radius_cm});
  }

 private:
  fs::path dir_;
  CheckedTable table_;
  MapField field_;
  MapMesh mesh_;
  double frequency_mhz_ = 0.0;
};

// The integral of f over [a, b] by Simpson's rule on n (even) intervals.
double simpson(const std::function<double(double)>& f, double a, double b, int n) {
  const double h = (b - a) / n;
  double sum = f(a) + f(b);
  for (int i = 1; i < n; ++i) sum += f(a + i * h) * (i % 2 ? 4.0 : 2.0);
  return sum * h / 3.0;
}

// The paraxial kick's two parts per cm of offset (MeV/cm) for a charge +e at constant speed
// beta through an on-axis field ez(s) (MV/m, s in cm from 0 to length) at phase phi:
// electric -(1/(2 beta)) [Ez cos theta]_ends - (k0 / (2 beta^2)) int Ez sin theta ds,
// magnetic (k0 / 2) int Ez sin theta ds, theta = k0 s / beta + phi. Integrated here
// independently of the section, on the closed-form field.
KickParts closed_form(const std::function<double(double)>& ez, double length_cm, double mhz,
                      double beta, double phase_deg) {
  const double k0 = 2.0 * std::numbers::pi * mhz * 1e6 / speed_of_light;  // 1/m
  const double phase = phase_deg * std::numbers::pi / 180.0;
  const auto theta = [&](double s_cm) { return k0 * s_cm * 0.01 / beta + phase; };
  const double sine_integral =  // MV
      simpson([&](double s) { return ez(s) * std::sin(theta(s)); }, 0.0, length_cm, 20000) * 0.01;
  const double ends = ez(length_cm) * std::cos(theta(length_cm)) - ez(0.0) * std::cos(theta(0.0));
  KickParts parts;
  parts.electric = (-ends / (2.0 * beta) - k0 / (2.0 * beta * beta) * sine_integral) * 0.01;
  parts.magnetic = k0 / 2.0 * sine_integral * 0.01;
  return parts;
}

// A paraxial half cell: on the axis a Gaussian Ez peaking at the mirror plane z = 0 and
// gone at z = 4 cm; off it Er = -(r/2) dEz/dz and H from Ampere's law, curl H = eps0 w E.
constexpr double gap_cm = 1.0;
constexpr double half_length_cm = 4.0;
constexpr double half_cell_mhz = 400.0;

Field gaussian_ez(double peak) {
  return [peak](double, double z) { return peak * std::exp(-(z / gap_cm) * (z / gap_cm)); };
}
Field gaussian_er(double peak) {
  return [peak](double r, double z) {
    return r / 2.0 * 2.0 * z / (gap_cm * gap_cm) * peak * std::exp(-(z / gap_cm) * (z / gap_cm));
  };
}
Field gaussian_h(double peak) {
  return [peak](double r, double z) {  // A/m: (r / 2) eps0 w Ez, r in m, Ez in V/m
    const double omega = 2.0 * std::numbers::pi * half_cell_mhz * 1e6;
    return r * 0.01 / 2.0 * vacuum_permittivity * omega * peak * 1e6 *
           std::exp(-(z / gap_cm) * (z / gap_cm));
  };
}

// The cell's on-axis field, s from 0 at the side 1 map's first plane to twice the half.
std::function<double(double)> gaussian_cell_axis(double peak) {
  return [peak](double s) {
    const double z = s - half_length_cm;
    return peak * std::exp(-(z / gap_cm) * (z / gap_cm));
  };
}

void expect_parts_near(const KickParts& kick, const KickParts& expected, double scale,
                       double tolerance, const std::string& what) {
  EXPECT_NEAR(kick.electric, expected.electric, tolerance * scale) << what;
  EXPECT_NEAR(kick.magnetic, expected.magnetic, tolerance * scale) << what;
}

double largest_part(const KicksOverPhases& kicks) {
  double most = 0.0;
  for (const KickParts& kick : kicks) {
    most = std::max({most, std::abs(kick.electric), std::abs(kick.magnetic)});
  }
  return most;
}

struct Case {
  const char* name;
  double peak;  // MV/m: small for a slow particle, whose speed then stays as it entered
  std::optional<Particle> particle;
  int side;
};

class HalfCellKick : public ::testing::TestWithParam<Case> {};

// Through the cell of a paraxial half cell, the map's and the table's kick, part by part,
// are the closed form at constant speed, at every phase; at v = c the parts cancel.
TEST_P(HalfCellKick, MapAndTableFollowTheClosedForm) {
  const Case& c = GetParam();
  const Converted half("half", half_length_cm, 200, 2.0, 20, half_cell_mhz, gaussian_ez(c.peak),
                       gaussian_er(c.peak), gaussian_h(c.peak), c.side);
  constexpr double crest = 17.0;
  const TransverseKickFigures figures = half.kick(true, c.particle, crest, 1.6);
  ASSERT_TRUE(figures.computed());
  EXPECT_TRUE(figures.cell);
  EXPECT_EQ(figures.sigma_h, -1);
  EXPECT_DOUBLE_EQ(figures.offsets_cm[0], 0.4);
  EXPECT_DOUBLE_EQ(figures.offsets_cm[1], 0.8);
  double beta = 1.0;
  if (c.particle) {
    const double total = *c.particle->kinetic_mev + c.particle->kind.rest_mev;
    beta = std::sqrt(1.0 - std::pow(c.particle->kind.rest_mev / total, 2));
  }
  const double scale = largest_part(figures.table);
  ASSERT_GT(scale, 0.0);
  for (std::size_t p = 0; p < transverse_deltas_deg.size(); ++p) {
    const KickParts expected = closed_form(gaussian_cell_axis(c.peak), 2.0 * half_length_cm,
                                           half_cell_mhz, beta, crest + transverse_deltas_deg[p]);
    const std::string what =
        std::string(c.name) + " delta " + std::to_string(transverse_deltas_deg[p]);
    expect_parts_near(figures.map[p], expected, scale, 3e-3, "map " + what);
    expect_parts_near(figures.table[p], expected, scale, 3e-3, "table " + what);
    // The field is linear in r: the outer offset's kick per offset is the inner's.
    EXPECT_NEAR(figures.map_outer[p].total(), figures.map[p].total(), 3e-3 * scale) << what;
    EXPECT_NEAR(figures.paraxial[p], expected.electric + expected.magnetic, 3e-3 * scale) << what;
  }
  EXPECT_LT(figures.electric_difference, thresholds.transverse);
  EXPECT_LT(figures.magnetic_difference, thresholds.transverse);
  EXPECT_TRUE(findings_of(figures).empty());
  if (!c.particle) {
    // v = c through field-free ends: no net kick, however strong each part.
    for (const KickParts& kick : figures.map) EXPECT_NEAR(kick.total(), 0.0, 2e-3 * scale);
    EXPECT_FALSE(figures.momentum_mev);
  } else {
    // The slow particle's electric part is 1 / beta^2 of the magnetic, with the other sign.
    EXPECT_NEAR(figures.map[2].electric, -figures.map[2].magnetic / (beta * beta), 3e-3 * scale);
    // f = p c / (-kick): focusing is a positive focal length.
    const double momentum = std::sqrt(*c.particle->kinetic_mev *
                                      (*c.particle->kinetic_mev + 2 * c.particle->kind.rest_mev));
    for (std::size_t p = 0; p < transverse_deltas_deg.size(); ++p) {
      if (!figures.focal_length_m[p]) continue;
      EXPECT_NEAR(*figures.focal_length_m[p] * -figures.map[p].total(), momentum * 0.01,
                  1e-9 * momentum);
    }
  }
}

// Over a whole turn in steps of 5 deg, the map's and the table's kick follow the closed form
// at every phase, the scan's -90, 0 and +90 deg are the section's own figures, and the gain
// is the on-axis integral q A int Ez cos(k0 s / beta + phi) ds at constant speed.
TEST_P(HalfCellKick, TheScanOverAWholeTurnFollowsTheClosedFormAndTheGain) {
  const Case& c = GetParam();
  const Converted half("half", half_length_cm, 200, 2.0, 20, half_cell_mhz, gaussian_ez(c.peak),
                       gaussian_er(c.peak), gaussian_h(c.peak), c.side);
  constexpr double crest = 17.0;
  const TransverseKickFigures figures = half.kick(true, c.particle, crest, 1.6);
  ASSERT_TRUE(figures.computed());
  const TransverseKickFigures::Scan& scan = figures.scan;
  ASSERT_EQ(scan.delta_deg.size(), 73u);
  ASSERT_EQ(scan.kick.size(), 73u);
  ASSERT_EQ(scan.kick_table.size(), 73u);
  ASSERT_EQ(scan.paraxial.size(), 73u);
  ASSERT_EQ(scan.gain_mev.size(), 73u);
  double beta = 1.0;
  if (c.particle) {
    const double total = *c.particle->kinetic_mev + c.particle->kind.rest_mev;
    beta = std::sqrt(1.0 - std::pow(c.particle->kind.rest_mev / total, 2));
  }
  const double scale = largest_part(figures.table);
  const auto axis = gaussian_cell_axis(c.peak);
  const double k0 = 2.0 * std::numbers::pi * half_cell_mhz * 1e6 / speed_of_light;  // 1/m
  const double peak_gain =
      simpson([&](double s) { return axis(s); }, 0.0, 2.0 * half_length_cm, 20000) * 0.01;
  for (std::size_t i = 0; i < scan.delta_deg.size(); ++i) {
    EXPECT_EQ(scan.delta_deg[i], -180.0 + 5.0 * static_cast<double>(i));
    const double phase = crest + scan.delta_deg[i];
    const KickParts expected =
        closed_form(axis, 2.0 * half_length_cm, half_cell_mhz, beta, phase);
    const std::string what = std::string(c.name) + " delta " + std::to_string(scan.delta_deg[i]);
    ASSERT_TRUE(scan.kick[i] && scan.kick_table[i] && scan.gain_mev[i]) << what;
    expect_parts_near(*scan.kick[i], expected, scale, 3e-3, "map " + what);
    expect_parts_near(*scan.kick_table[i], expected, scale, 3e-3, "table " + what);
    EXPECT_NEAR(scan.paraxial[i], expected.electric + expected.magnetic, 3e-3 * scale) << what;
    const double gain = simpson(
        [&](double s) {
          return axis(s) * std::cos(k0 * s * 0.01 / beta + phase * std::numbers::pi / 180.0);
        },
        0.0, 2.0 * half_length_cm, 20000) * 0.01;
    EXPECT_NEAR(*scan.gain_mev[i], gain, 3e-3 * peak_gain) << what;
  }
  for (std::size_t p = 0; p < transverse_deltas_deg.size(); ++p) {
    const std::size_t i = static_cast<std::size_t>((transverse_deltas_deg[p] + 180.0) / 5.0);
    EXPECT_EQ(scan.kick[i]->electric, figures.map[p].electric);
    EXPECT_EQ(scan.kick[i]->magnetic, figures.map[p].magnetic);
    EXPECT_EQ(scan.kick_table[i]->total(), figures.table[p].total());
    EXPECT_EQ(scan.paraxial[i], figures.paraxial[p]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Particles, HalfCellKick,
    ::testing::Values(Case{"light_side_minus", 10.0, std::nullopt, -1},
                      Case{"light_side_plus", 10.0, std::nullopt, 1},
                      Case{"protons_side_minus", 0.05, Particle{{proton_rest_mev, 1}, 2.5}, -1},
                      Case{"protons_side_plus", 0.05, Particle{{proton_rest_mev, 1}, 2.5}, 1}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// The bundled sample, a whole TM011 cavity between end walls (taken as the map alone): the
// ends' term of the closed form is what is left at v = c, and a heavy particle at half the
// speed of v_c, which the field hardly slows, follows the closed form too.
TEST(SampleKick, MapFollowsTheClosedFormAtVEqualsCAndHalfOfIt) {
  const Converted sample("sample", tm011::kCavityLength, 160, tm011::kCavityRadius, 40,
                         tm011::frequency_mhz(), tm011::ez, tm011::er, tm011::hphi, -1);
  const auto axis = [](double s) { return tm011::ez(0.0, s); };
  const double rest = 1e5;
  const double kinetic = rest * (2.0 / std::sqrt(3.0) - 1.0);  // beta = 1/2
  for (const std::optional<Particle>& particle :
       {std::optional<Particle>{}, std::optional<Particle>{Particle{{rest, 1}, kinetic}}}) {
    constexpr double crest = -30.0;
    const TransverseKickFigures figures = sample.kick(false, particle, crest, 1.0);
    ASSERT_TRUE(figures.computed());
    EXPECT_FALSE(figures.cell);
    const double beta = particle ? 0.5 : 1.0;
    const double scale = largest_part(figures.map);
    for (std::size_t p = 0; p < transverse_deltas_deg.size(); ++p) {
      const KickParts expected = closed_form(axis, tm011::kCavityLength, tm011::frequency_mhz(),
                                             beta, crest + transverse_deltas_deg[p]);
      const std::string what = (particle ? "beta 0.5" : "v = c") + std::string(" delta ") +
                               std::to_string(transverse_deltas_deg[p]);
      // The table's nodes: the mode's field bends in r as J1 does, (kr x)^2 / 8 at the inner
      // offset. The map's last plane, at the end wall where H is largest, holds the nodes'
      // values without interpolating in r (a step the tracker meets too): 1.5 % of the parts.
      expect_parts_near(figures.table[p], expected, scale, 3e-3, "table " + what);
      expect_parts_near(figures.map[p], expected, scale, 1.5e-2, "map " + what);
      EXPECT_NEAR(figures.table[p].total(), expected.electric + expected.magnetic, 3e-3 * scale)
          << what;
      EXPECT_NEAR(figures.paraxial[p], expected.electric + expected.magnetic, 3e-3 * scale) << what;
    }
  }
}

// Faults that pass the comparison of field values node by node, each a finding here: the
// map's H with the other time sign, and its radial field near the axis 5 % too strong.
TEST(HalfCellKickFault, TheOtherSignOfHAndAScaledRadialFieldAreFindings) {
  const double peak = 10.0;
  for (const int fault : {0, 1, 2}) {
    Converted half("fault", half_length_cm, 200, 2.0, 20, half_cell_mhz, gaussian_ez(peak),
                   gaussian_er(peak), gaussian_h(peak), -1);
    MapField& field = half.field();
    const MapMesh& mesh = half.mesh();
    for (int plane = 0; plane < map_planes; ++plane) {
      for (int row = 0; row < map_rows; ++row) {
        for (int column = 0; column < map_columns; ++column) {
          const std::size_t at = MapField::at(plane, row, column);
          if (fault == 1) {
            field.values[at + 3] = -field.values[at + 3];
            field.values[at + 4] = -field.values[at + 4];
          } else if (fault == 2 && mesh.radius(row, column) < 1.0f) {
            field.values[at + 0] *= 1.05f;
            field.values[at + 1] *= 1.05f;
          }
        }
      }
    }
    for (const std::optional<Particle>& particle :
         {std::optional<Particle>{},
          std::optional<Particle>{Particle{{proton_rest_mev, 1}, 2.5}}}) {
      const TransverseKickFigures figures = half.kick(true, particle, 0.0, 1.6);
      ASSERT_TRUE(figures.computed());
      const std::string what =
          "fault " + std::to_string(fault) + (particle ? " protons" : " v = c");
      std::vector<FindingKind> expected;
      if (fault == 1) expected = {FindingKind::transverse_magnetic};
      if (fault == 2) expected = {FindingKind::transverse_electric};
      EXPECT_EQ(findings_of(figures), expected)
          << what << " " << figures.electric_difference << " " << figures.magnetic_difference;
      // Where the piece's T is below 0.01 the phases from its crest mean little: not judged.
      const TransverseKickFigures faint = half.kick(true, particle, 0.0, 1.6, 0.005);
      EXPECT_FALSE(transverse_judged(faint)) << what;
      EXPECT_TRUE(findings_of(faint).empty()) << what;
      EXPECT_DOUBLE_EQ(faint.magnetic_difference, figures.magnetic_difference) << what;
    }
  }
}

// A particle named without an energy is at v = c with its own charge: an electron's kick at
// the same phase is the positive charge's, negated, with no focal length.
TEST(HalfCellKickCharge, AParticleWithoutAnEnergyIsAtVEqualsCWithItsCharge) {
  const Converted half("charge", half_length_cm, 80, 2.0, 10, half_cell_mhz, gaussian_ez(10.0),
                       gaussian_er(10.0), gaussian_h(10.0), -1);
  const TransverseKickFigures positive = half.kick(true, std::nullopt, 17.0, 1.6);
  const TransverseKickFigures electron =
      half.kick(true, at_light_speed({electron_rest_mev, -1}), 17.0, 1.6);
  ASSERT_TRUE(positive.computed() && electron.computed());
  EXPECT_TRUE(electron.speed_of_light);
  EXPECT_EQ(electron.charge, -1);
  EXPECT_FALSE(electron.momentum_mev);
  for (std::size_t p = 0; p < transverse_deltas_deg.size(); ++p) {
    EXPECT_EQ(electron.map[p].electric, -positive.map[p].electric);
    EXPECT_EQ(electron.map[p].magnetic, -positive.map[p].magnetic);
    EXPECT_EQ(electron.paraxial[p], -positive.paraxial[p]);
  }
}

// Without a frequency, or without a crest, the section gives no figures and says why.
TEST(HalfCellKickMissing, NoFrequencyOrNoCrestGivesNoFigures) {
  const Converted half("missing", half_length_cm, 80, 2.0, 10, half_cell_mhz, gaussian_ez(1.0),
                       gaussian_er(1.0), gaussian_h(1.0), -1);
  const MapSubject subject = half.subject();
  const AxisLines lines = axis_lines(subject);
  EXPECT_EQ(
      transverse_kick({subject, lines.map, true, std::nullopt, std::nullopt, 0.0, 1.0, 400.0, 1.0})
          .missing,
      TransverseMissing::no_frequency);
  EXPECT_EQ(transverse_kick(
                {subject, lines.map, true, 400.0, std::nullopt, std::nullopt, 1.0, 400.0, 1.0})
                .missing,
            TransverseMissing::no_crest);
  EXPECT_EQ(sigma_of_ampere(400.0), -1);
  EXPECT_EQ(sigma_of_ampere(-400.0), 1);
}

}  // namespace
}  // namespace cavmap
