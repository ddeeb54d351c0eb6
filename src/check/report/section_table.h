// The check's sections, each written once: its number, title, JSON key and the thresholds
// it is judged by. The verdict, the text and JSON printers, the summary and the help all
// walk this table, so a section is named, ordered and judged in one place.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace cavmap {

// The figures beyond which a section has a finding.
struct Thresholds {
  double faithfulness = 1e-5;     // largest |map - table| in map units
  double resolution = 1e-2;       // rms of bilinear - cubic, of EMAX (or the largest |H|)
  double voltage = 1e-3;          // V0 (and |V|, of V0), map against table, relative
  double table_frequency = 0.02;  // the table's frequency against the stated one, relative
  double map_frequency = 0.05;    // the map's frequency against the table's, relative
  // The rms, in the beam region (r up to the bore, at most XAPER, over the nodes that carry
  // field), of the map read linearly between its points against the table's nodes, of
  // EMAX. The real tables give, in the beam region, 3.0e-4 (a pillbox) to 7.6e-3 (a buncher
  // cell whose field bends near its nose cone); a coaxial quarter-wave resonator, whose beam
  // region is 0.08 cm and whose field bends sharply at the inner conductor's end, 3.4e-2.
  // (Over every node within XAPER, which is shown but not judged, the same tables give up to
  // 8.4e-3 and the resonator 8.6e-2: near metal that figure mostly counts the nodes there.)
  double tracker_view = 2e-2;
  // The crest gain of the particle (or v = c) tracked through the map's planes against the
  // table's nodes at amplitude |EMAX|, of |q| V0 (the most the field can give: relative to
  // the gain itself a particle the field hardly accelerates would be judged on rounding); and
  // their crest phases, where the table's T is at least crest_phase_from_t (below it the gain
  // hardly depends on the phase, and the crest is not well defined). Sound real tables give
  // up to 5e-4 of V0 and 0.15 deg; a map checked as the other side, phases tens of degrees
  // apart.
  double gain = 1e-3;
  double crest_phase_deg = 0.5;
  double crest_phase_from_t = 0.01;
  // On-axis |Ez| of |EMAX| at the end of one half of a cell away from its mirror plane, where
  // the table stops: above it the field is cut there. Sound real half cells end at 0.0029 and
  // 0.0101.
  double cut_field = 0.02;
  // The RF focusing: the radial kick off the axis, map against table, its electric and its
  // magnetic part each of that part's largest |value| over the three phases (at v = c the
  // two nearly cancel, so their sum is never judged by its own size); judged only where the
  // piece's T at its crest is at least transverse_from_t, below which the phases from the
  // crest mean little.
  double transverse = 2e-2;
  double transverse_from_t = 0.01;
  // Where the side 1 and side -1 maps of one table meet: the largest jump of any component
  // over the beam region, of EMAX (H as Z0 H). A mirror plane gives 0 (EZ and H are one
  // plane of the table in both maps, EX and EY twice the table's Er there).
  double join_jump = 0.02;
};
inline constexpr Thresholds thresholds{};

// The record's findings come first, then the sections in the report's order; driving is
// shown, never judged; the RF focusing follows it, its phases taken from driving's crest. The
// pair is the cell of two maps checked together, after both maps' reports.
enum class Section {
  record,
  faithfulness,
  resolution,
  energy_gain,
  table_physics,
  map_physics,
  tracker_view,
  driving,
  transverse,
  pair,
};

struct SectionRow {
  Section section;
  int number;         // as the report and the help number it; 0 for the record
  const char* key;    // its JSON key, of its figures and of its findings
  const char* title;  // the report's heading (none for the record)
  bool judged;        // whether it can have findings
  // Whether it is a section of each map's own report (its text, its JSON's figures and
  // findings); the pair's is of two maps together.
  bool of_each_map;
  // The help's lines on its thresholds, without their indent; none for a section the help
  // does not list.
  std::vector<std::string> (*threshold_help)(const Thresholds& limits);
};

extern const std::array<SectionRow, 10> section_table;

const SectionRow& section_row(Section section);

// The sections that can have findings, in the verdict's order (the record first).
std::vector<Section> judged_sections();
// Those of them in each map's own report: all but the pair's.
std::vector<Section> judged_sections_of_each_map();

// The help's block of thresholds, each line ending with a line end: its heading, a line
// per section and the record's line last.
std::string thresholds_help();

}  // namespace cavmap
