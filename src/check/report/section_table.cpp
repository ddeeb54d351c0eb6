/*
 * Holds one fixed row per section of the check and the functions that look rows up, filter them
 * and turn their limits into help text. A row joins a section's names and flags with a function
 * that words its limits from the Thresholds passed in, so the help quotes the very values it is
 * given. The enum value serves as the array index, which ties the order of the rows to the order
 * of the enumerators. The lists of judged sections and the help block are built by walking the
 * rows, so they follow that order too, except that the help puts the record last.
 */
#include "check/report/section_table.h"

#include "check/numerics/text_format.h"
#include "check/sections/table_physics.h"

namespace cavmap {
namespace {

std::string figure(double value) {
  return format_number("%g", value);
}

// Takes a fraction and writes it as a percentage: the default table_frequency of 0.02 gives "2%".
std::string percent(double relative) {
  return format_number("%g", relative * 100) + "%";
}

// For a row with no limits to state. The row still needs a callable function, since
// thresholds_help calls the pointer without testing it; an empty list adds no line.
std::vector<std::string> no_help(const Thresholds&) {
  return {};
}

}  // namespace

// The row at index i must be the one whose enumerator has the value i, because section_row indexes
// by that value. A new section therefore needs its enumerator and its row at the same position,
// and the size 10 raised both here and in the header's declaration.
const std::array<SectionRow, 10> section_table{{
    {Section::record, 0, "record", "", true, true,
     [](const Thresholds&) -> std::vector<std::string> {
       return {"a table whose SHA-256 is not the record's is a finding too."};
     }},
    {Section::faithfulness, 1, "faithfulness",
     "1. faithfulness: map against the conversion's interpolation of the table", true, true,
     [](const Thresholds& limits) -> std::vector<std::string> {
       return {"1. faithfulness: " + figure(limits.faithfulness) +
               " (E of EMAX, H of the largest |H|)"};
     }},
    {Section::resolution, 2, "resolution",
     "2. resolution: bilinear against cubic interpolation of the table", true, true,
     [](const Thresholds& limits) -> std::vector<std::string> {
       return {"2. resolution: " + figure(limits.resolution) + " of EMAX (root mean square)"};
     }},
    {Section::energy_gain, 3, "energy_gain",
     "3. the axis: V0 and the crest energy gain at amplitude |EMAX|, of the map's planes "
     "against the table's nodes",
     true, true,
     [](const Thresholds& limits) -> std::vector<std::string> {
       // One figure where V0 and the gain are held to the same.
       const std::string relative = limits.voltage == limits.gain
                                        ? figure(limits.voltage)
                                        : figure(limits.voltage) + " (V0), " + figure(limits.gain);
       // With the default limits both voltage and gain are 1e-3, so relative is the single figure
       // "0.001"; a gain of 2e-3 would make it "0.001 (V0), 0.002".
       return {"3. V0 and the crest gain at |EMAX| (v = c and the particle), map against table:",
               "   " + relative +
                   " (relative); their crest phases: " + figure(limits.crest_phase_deg) + " deg"};
     }},
    {Section::table_physics, 4, "table_physics", "4. the table's own physics", true, true,
     [](const Thresholds& limits) -> std::vector<std::string> {
       // The upper bound is divided by 1e3 because it is printed in GHz, while the lower one stays
       // in MHz.
       return {
           "4. the table's frequency against the stated one: " + percent(limits.table_frequency) +
               "; with none",
           "   stated, outside " + figure(plausible_low_mhz) + " MHz to " +
               figure(plausible_high_mhz / 1e3) + " GHz; without a frequency the lengths are not",
           "   verified (Maxwell's equations hold in any unit of length)"};
     }},
    {Section::map_physics, 5, "map_physics", "5. the map's own physics", true, true,
     [](const Thresholds& limits) -> std::vector<std::string> {
       return {"5. the map's frequency against the table's: " + percent(limits.map_frequency)};
     }},
    {Section::tracker_view, 6, "tracker_view",
     "6. the map as the tracker sees it: read linearly between its points, against the "
     "table's nodes",
     true, true,
     [](const Thresholds& limits) -> std::vector<std::string> {
       return {"6. the map read linearly between its points against the table's nodes in the",
               "   beam region: " + figure(limits.tracker_view) + " of EMAX (root mean square)"};
     }},
    {Section::driving, 7, "driving",
     "7. how to drive the map: the amplitude and crest phase for a wanted energy gain, of "
     "the map (one half) and of the cell",
     false, true, no_help},
    {Section::transverse, 8, "transverse",
     "8. the RF focusing: the radial kick off the axis through the map as the tracker reads "
     "it, against the table and the paraxial closed form",
     true, true,
     [](const Thresholds& limits) -> std::vector<std::string> {
       return {"8. the RF focusing (the radial kick off the axis), map against table: " +
                   figure(limits.transverse) + " of",
               "   each part's (electric, magnetic) largest value over the phases, where the",
               "   piece's T at its crest is " + figure(limits.transverse_from_t) + " or more"};
     }},
    {Section::pair, 9, "pair",
     "9. the cell of two maps: the side 1 map, then the side -1 map, as the tracker builds it",
     true, false,
     [](const Thresholds& limits) -> std::vector<std::string> {
       return {"9. the cell of two maps: the jump where they meet, " + figure(limits.join_jump) +
                   " of EMAX over the beam",
               "   region; their crest gain and phase against the table's cell as in 3"};
     }},
}};

// Works because the enumerators count up from 0 without gaps: Section::pair, the tenth, reads
// index 9. The index is not range-checked, so the argument must be a declared enumerator.
const SectionRow& section_row(Section section) {
  return section_table[static_cast<std::size_t>(section)];
}

std::vector<Section> judged_sections() {
  std::vector<Section> judged;
  for (const SectionRow& row : section_table) {
    if (row.judged) judged.push_back(row.section);
  }
  return judged;
}

std::vector<Section> judged_sections_of_each_map() {
  std::vector<Section> judged;
  for (const SectionRow& row : section_table) {
    // The pair is judged but has of_each_map false, and driving is not judged, so eight of the ten
    // rows pass here against nine in judged_sections.
    if (row.judged && row.of_each_map) judged.push_back(row.section);
  }
  return judged;
}

std::string thresholds_help() {
  std::string text = "thresholds (a figure beyond one is a finding):\n";
  // The record's line closes the block, after the numbered sections.
  for (const SectionRow& row : section_table) {
    if (row.section == Section::record) continue;
    // Continuation lines bring three spaces of their own, which after this indent of two line them
    // up with the text behind "3. ".
    for (const std::string& line : row.threshold_help(thresholds)) text += "  " + line + "\n";
  }
  for (const std::string& line : section_row(Section::record).threshold_help(thresholds)) {
    text += "  " + line + "\n";
  }
  return text;
}

}  // namespace cavmap
