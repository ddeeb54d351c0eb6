// Where the table, side, offset and frequency of a check come from: an option on the
// command line overrides the map's record; without either, the side and offset take their
// defaults and a T7 table states its own frequency.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "record/record_reader.h"

namespace cavmap {

inline constexpr const char* from_given = "given";
inline constexpr const char* from_record = "record";
inline constexpr const char* from_table = "stated in the table";
inline constexpr const char* from_default = "default";

template <typename Value>
struct Setting {
  std::optional<Value> value;
  std::string source;  // empty when there is no value
};

// A frequency a record or a table states that is none: negative, or not a finite number
// (a stated 0 is taken as none stated, as static solvers write it).
struct RefusedFrequency {
  double mhz = 0.0;
  std::string source;  // from_record or from_table
};

struct MapSettings {
  Setting<std::string> table;
  Setting<int> side;
  Setting<double> offset;
  Setting<double> frequency;  // MHz, above 0
  std::vector<RefusedFrequency> refused_frequencies;
};

// "the frequency the table states, -3023.7 MHz, is not above 0: not used"
std::string refused_frequency_text(const RefusedFrequency& refused);

// What the command line gave for one map (nothing for an option not given).
struct GivenSettings {
  std::optional<std::string> table;
  std::optional<int> side;
  std::optional<double> offset;
  std::optional<double> frequency;
};

// Each option given, else the record's value, else the default. The fault (one line) is
// set when the record is to give the offset but holds none (an offset that was not finite).
struct Settled {
  MapSettings settings;
  std::string fault;
};
Settled settle(const std::optional<MapRecordFile>& record, const GivenSettings& given);

// The settings with the frequency a table states, when nothing else gave one. A record's or
// a table's frequency is held to the command line's rule: above 0 and finite; 0 is none
// stated, and anything else is refused (and kept, for the report to name).
void take_stated_frequency(MapSettings& settings, std::optional<double> stated_mhz);

// "settings: table T (record), side -1 (record), offset 0 cm (record), frequency ..."
std::string describe(const MapSettings& settings);

}  // namespace cavmap
