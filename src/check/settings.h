// Where the table, side, offset and frequency of a check come from: an option on the
// command line overrides the map's record; without either, the side and offset take their
// defaults and a T7 table states its own frequency.
#pragma once

#include <optional>
#include <string>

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

struct MapSettings {
  Setting<std::string> table;
  Setting<int> side;
  Setting<double> offset;
  Setting<double> frequency;  // MHz
};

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

// The settings with the frequency a table states, when nothing else gave one.
void take_stated_frequency(MapSettings& settings, std::optional<double> stated_mhz);

// "settings: table T (record), side -1 (record), offset 0 cm (record), frequency ..."
std::string describe(const MapSettings& settings);

}  // namespace cavmap
