/*
 * Decides which table, side, offset and frequency a check works with, and remembers where each
 * value came from. settle merges the command line with the map's record and the defaults, then
 * take_stated_frequency may fill a frequency that is still empty from the table. Both sort a
 * stated frequency with the same rule and keep a refused one in the settings, where describe and
 * refused_frequency_text find it for their wording. settle has to come first, since the other two
 * work on what it filled in.
 */
#include "check/inputs/settings.h"

#include <cmath>

#include "check/numerics/text_format.h"

namespace cavmap {
namespace {

// The first source that holds a value wins, and its label travels with it. With none, the result
// has no value and an empty source.
template <typename Value>
Setting<Value> pick(const std::optional<Value>& given, const std::optional<Value>& recorded,
                    const std::optional<Value>& fallback = std::nullopt) {
  if (given) return {given, from_given};
  if (recorded) return {recorded, from_record};
  if (fallback) return {fallback, from_default};
  return {};
}

// Whether a stated frequency is one the command line would take; a 0 is none stated.
enum class Stated { none, usable, refused };
// A NaN fails both comparisons with 0 and the finite test, so it comes out as refused, as do
// infinities and negative numbers.
Stated stated_kind(double mhz) {
  if (mhz == 0.0) return Stated::none;
  return std::isfinite(mhz) && mhz > 0.0 ? Stated::usable : Stated::refused;
}

}  // namespace

std::string refused_frequency_text(const RefusedFrequency& refused) {
  const char* who = refused.source == from_record ? "the record" : "the table";
  const char* why = std::isfinite(refused.mhz) ? "is not above 0" : "is not a finite number";
  return std::string("the frequency ") + who + " states, " + format_number("%.7g", refused.mhz) +
         " MHz, " + why + ": not used";
}

Settled settle(const std::optional<MapRecordFile>& record, const GivenSettings& given) {
  std::optional<std::string> recorded_table;
  std::optional<int> recorded_side;
  std::optional<double> recorded_offset;
  std::optional<double> recorded_frequency;
  Settled settled;
  if (record) {
    recorded_table = record->table_path();
    recorded_side = record->side;
    recorded_offset = record->offset_cm;
    if (record->frequency_mhz) {
      switch (stated_kind(*record->frequency_mhz)) {
        case Stated::usable:
          recorded_frequency = record->frequency_mhz;
          break;
        case Stated::refused:
          settled.settings.refused_frequencies.push_back({*record->frequency_mhz, from_record});
          break;
        case Stated::none:
          break;
      }
    }
    // An offset on the command line makes up for the missing one. Without it the return comes
    // before side and offset are picked, so such settings must not reach describe, which
    // dereferences both.
    if (!given.offset && !recorded_offset) {
      settled.fault = "the record's offset is not a finite number: give --offset";
      return settled;
    }
  }
  MapSettings& settings = settled.settings;
  settings.table = pick(given.table, recorded_table);
  // The fallback is spelled as an optional because a plain -1 would not let the template deduce
  // its type.
  settings.side = pick(given.side, recorded_side, std::optional<int>(-1));
  settings.offset = pick(given.offset, recorded_offset, std::optional<double>(0.0));
  // No fallback here: an empty frequency is what lets take_stated_frequency put in the table's.
  settings.frequency = pick(given.frequency, recorded_frequency);
  return settled;
}

void take_stated_frequency(MapSettings& settings, std::optional<double> stated_mhz) {
  if (settings.frequency.value || !stated_mhz) return;
  switch (stated_kind(*stated_mhz)) {
    case Stated::usable:
      settings.frequency = {stated_mhz, from_table};
      return;
    case Stated::refused: {
      // The record copies the table's (as its single-precision number): the same value is
      // named once, as the table's.
      for (RefusedFrequency& refused : settings.refused_frequencies) {
        // Compared as floats, a table's -3023.7 equals the record's -3023.69995. NaN never equals
        // itself, so a pair of them is matched separately.
        const float recorded = static_cast<float>(refused.mhz);
        const float stated = static_cast<float>(*stated_mhz);
        if (recorded == stated || (std::isnan(recorded) && std::isnan(stated))) {
          refused.mhz = *stated_mhz;
          refused.source = from_table;
          return;
        }
      }
      settings.refused_frequencies.push_back({*stated_mhz, from_table});
      return;
    }
    case Stated::none:
      return;
  }
}

std::string describe(const MapSettings& settings) {
  std::string text = "settings: ";
  if (settings.table.value) {
    text += "table " + *settings.table.value + " (" + settings.table.source + ")";
  } else {
    text += "no table";
  }
  text += ", side " + std::to_string(*settings.side.value) + " (" + settings.side.source + ")";
  text += ", offset " + format_number("%g", *settings.offset.value) + " cm (" +
          settings.offset.source + ")";
  if (settings.frequency.value) {
    text += ", frequency " + format_number("%.7g", *settings.frequency.value) + " MHz (" +
            settings.frequency.source + ")";
  } else if (!settings.refused_frequencies.empty()) {
    // The first entry is the record's if that was refused, because settle adds it before the table
    // is asked.
    const RefusedFrequency& refused = settings.refused_frequencies.front();
    text += ", no frequency (" +
            std::string(refused.source == from_record ? "the record" : "the table") + " states " +
            format_number("%.7g", refused.mhz) + " MHz, which is none)";
  } else {
    text += ", no frequency (none given or stated)";
  }
  return text;
}

}  // namespace cavmap
